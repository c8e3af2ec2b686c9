// The HTML document: parsing into runs, the body attributes, layout and link hit tests, the
// followed-link ring and the messenger's date and delimiter routines.
#include "gump/HTMLDocument.h"

#include "render/GraphicManager.h"
#include "render/PixelFormat.h"
#include "render/UnicodeFont.h"
#include "render/UnicodeText.h"
#include "tests/render/FontTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using fonttest::Block;
using fonttest::BuildUnicodeFont;
using fonttest::UniGlyph;

// Every printable ASCII character is a 3 x 7 block in all three fonts, so each advances the
// same in every size.
class HTMLDocumentTest : public ::testing::Test {
protected:
    // The fonts and the visited ring are global, so both are reset here and again in TearDown.
    // Otherwise a target followed in one test would be drawn as visited in the next.
    void SetUp() override {
        UnicodeResetForTests();
        HTMLVisitedRing::Shutdown();
        std::map<char16_t, UniGlyph> glyphs;
        // The range stops at 0x7E and leaves out the space, whose width is therefore measured
        // separately below.
        for (char16_t c = 0x21; c < 0x7F; ++c) {
            glyphs[c] = Block(3, 7, 0, 4);
        }
        // Kept in a member so that the bytes outlive SetUp, as the font table is handed only a
        // pointer and a length.
        font = BuildUnicodeFont(glyphs);
        for (int i = 0; i < 3; ++i) {
            UnicodeSetFontData(i, font.data(), font.size());
        }
        // Without smoothing, lit pixels have the exact text colour, which the colour checks below
        // compare directly.
        UnicodeSetAntiAlias(false);
        // Measured instead of written as numbers, so the layout tests follow the font code's own
        // spacing.
        advance = UnicodeGetCharWidth(u'a');
        space = UnicodeGetCharWidth(u' ');
    }
    void TearDown() override {
        UnicodeResetForTests();
        HTMLVisitedRing::Shutdown();
    }
    // The lit columns of picture row y (first and last), or -1, -1.
    static std::pair<int, int> LitColumns(const std::vector<uint16_t>& pixels, int width, int y) {
        int first = -1;
        int last = -1;
        for (int x = 0; x < width; ++x) {
            // Any nonzero pixel counts as lit, so this suits only pictures drawn without a
            // background and cleared beforehand.
            if (pixels[static_cast<size_t>(y) * width + x]) {
                if (first < 0) {
                    first = x;
                }
                last = x;
            }
        }
        return {first, last};
    }

    std::vector<uint8_t> font;
    int advance = 0;
    int space = 0;
};

// The defaults describe ordinary text: -1 for no colour of its own, -1 for no link, and no indent.
// Most rows in the table therefore give only the text and the style bits.
struct ExpectedRun {
    std::u16string text;
    uint32_t style;
    int32_t colour = -1;
    int32_t link = -1;
    int32_t indent = 0;
};

// Each row gives a source text, its flags and the exact runs it must split into. Styles are bits
// that add up: bold 0x10 with italic 0x08 gives 0x18, and small 0x02 under underline 0x20 gives
// 0x22. A line break belongs to the run's text as a newline, and a closing tag with nothing open
// ends the document.
TEST_F(HTMLDocumentTest, ParseTable) {
    const struct {
        const char16_t* html;
        uint32_t flags;
        // An empty list means that the source must produce no runs at all.
        std::vector<ExpectedRun> runs;
    } cases[] = {
        {u"<B>bold</B> plain", 0, {{u"bold", 0x10}, {u" plain", 0}}},
        {u"<b>low</b>", 0, {{u"low", 0x10}}},
        {u"<STRONG>s<EM>e</EM></STRONG>", 0, {{u"s", 0x80}, {u"e", 0x40}}},
        {u"one<BR>two", 0, {{u"one", 0}, {u"\ntwo", 0}}},
        {u"<CENTER>mid</CENTER>after", 0, {{u"\nmid\n", 0x8000}, {u"after", 0}}},
        {u"</B>hidden", 0, {}},
        {u"shown</X>hidden", 0, {{u"shown", 0}}},
        // Misnested: the B closing inside I is skipped; the I closing returns to B.
        {u"<B>x<I>y</B>z</I>w", 0, {{u"x", 0x10}, {u"y", 0x18}, {u"z", 0x18}, {u"w", 0x10}}},
        {u"<B>unclosed", 0, {{u"unclosed", 0x10}}},
        {u"<H1>a</H1><H2>b</H2><H6>c</H6>", 0, {{u"a", 0x100}, {u"b", 0x200}, {u"c", 0x2000}}},
        {u"<H1><H3>n</H3></H1>", 0, {{u"n", 0x400}}},
        {u"<BQ>q</BQ>", 0, {{u"\nq\n", 0, kHtmlQuoteColour, -1, kHtmlQuoteIndent}}},
        {u"<DIV ALIGN=RIGHT>r</DIV>", 0, {{u"\nr\n", 0x4000}}},
        {u"<CENTER><P ALIGN=\"left\">l</P></CENTER>", 0, {{u"\n", 0x8000}, {u"\nl\n", 0}, {u"\n", 0x8000}}},
        {u"<P ALIGN=center>c</P>", 0, {{u"\nc\n", 0x8000}}},
        {u"<SMALL>s</SMALL><BIG>g</BIG>", 0, {{u"s", 0x02}, {u"g", 0x04}}},
        {u"<U><BASEFONT SIZE=2 COLOR=#FF0000>s</BASEFONT>t", 0, {{u"s", 0x22, 0x7C00}, {u"t", 0}}},
        {u"<BASEFONT SIZE=BIG>g", 0, {{u"g", 0x04}}},
        {u"<A HREF=\"http://k.example/\">link</A> x", 0, {{u"link", 0x10000, -1, 0}, {u" x", 0}}},
        {u"<A NAME=\"top\">t</A>", 0, {{u"t", 0, -1, 0}}},
        // Unknown tags and entities stay out of the way: the tag is skipped, the entity is text.
        {u"a<FONT FACE=x>b&amp;c", 0, {{u"a", 0}, {u"b&amp;c", 0}}},
        // A backslash makes "<" ordinary; inside double quotes "<" starts nothing. Both stay.
        {u"a\\<B>b", 0, {{u"a\\<B>b", 0}}},
        {u"\"<B>\"", 0, {{u"\"<B>\"", 0}}},
        {u"<B>x</B>", kHtmlPlainText, {{u"<B>x</B>", 0}}},
        {u"<A HREF=\"u\">l</A>tail", kHtmlLinksOff, {{u"l", 0}}},
        {u"<I>x</I>y", kHtmlAllBold, {{u"x", 0x18}, {u"y", 0x10}}},
        {u"x", kHtmlAllItalic, {{u"x", 0x08}}},
        {u"<BODY TEXT=red>in</BODY>out", 0, {{u"in", 0}}},
    };
    for (const auto& c : cases) {
        // Narrows each character to a char for the failure message, which is enough for the ASCII
        // sources in the table.
        SCOPED_TRACE(std::string(c.html, c.html + std::char_traits<char16_t>::length(c.html)));
        HTMLDocument doc(c.html, c.flags, 0x7FFF);
        // Fatal, because the loop below indexes both lists by the same number.
        ASSERT_EQ(doc.runs.size(), c.runs.size());
        for (size_t i = 0; i < c.runs.size(); ++i) {
            EXPECT_EQ(doc.runs[i].text, c.runs[i].text) << i;
            EXPECT_EQ(doc.runs[i].style, c.runs[i].style) << i;
            EXPECT_EQ(doc.runs[i].colour, c.runs[i].colour) << i;
            EXPECT_EQ(doc.runs[i].link, c.runs[i].link) << i;
            EXPECT_EQ(doc.runs[i].indent, c.runs[i].indent) << i;
        }
    }
}

TEST_F(HTMLDocumentTest, LinksReadTheirAttributes) {
    // The backslash keeps the quote inside the name, and the ">" between quotes does not end the
    // tag.
    HTMLDocument doc(u"<A INT NAME=\"n\\\"q\" HREF=\"page>2\">x</A>", 0, 1);
    ASSERT_EQ(doc.links.size(), 1u);
    EXPECT_TRUE(doc.links[0].internal);
    EXPECT_EQ(doc.links[0].name, u"n\"q");
    EXPECT_EQ(doc.links[0].target, u"page>2");
    ASSERT_EQ(doc.runs.size(), 1u);
    EXPECT_EQ(doc.runs[0].text, u"x");

    // A link inside a link is not opened; a long target is cut at 256 characters.
    const std::u16string longTarget(600, u'z');
    // The target of 600 characters checks the cut, and the inner tag checks that no second link is
    // opened while the first is still open.
    HTMLDocument nested((u"<A HREF=\"" + longTarget + u"\">a<A HREF=\"b\">b</A>").c_str(), 0, 1);
    ASSERT_EQ(nested.links.size(), 1u);
    EXPECT_EQ(nested.links[0].target.size(), static_cast<size_t>(kHtmlMaxAttribute));
}

TEST_F(HTMLDocumentTest, TheFiveHundredAndFirstLinkIsPlainText) {
    std::u16string html;
    // The bound is inclusive, so this writes one link more than the limit.
    for (int i = 0; i <= kHtmlMaxLinks; ++i) {
        html += u"<A HREF=\"http://k.example/\">x</A>";
    }
    HTMLDocument doc(html.c_str(), 0, 1);
    EXPECT_EQ(doc.links.size(), static_cast<size_t>(kHtmlMaxLinks));
    ASSERT_FALSE(doc.runs.empty());
    // The last tag is skipped like an unknown one, and its closing tag ends the document.
    EXPECT_EQ(doc.runs.back().link, -1);
    // The run must lack the link style as well as the link index, or it would look like a link
    // that cannot be followed.
    EXPECT_EQ(doc.runs.back().style & kHtmlLink, 0u);
}

TEST_F(HTMLDocumentTest, NestingDeeperThanTheCapIsShownAsText) {
    std::u16string html;
    // Far deeper than the cap, so a parser that followed every level would stand out.
    for (int i = 0; i < 100000; ++i) {
        html += u"<B>";
    }
    html += u"deep";
    HTMLDocument doc(html.c_str(), 0, 1);
    ASSERT_FALSE(doc.runs.empty());
    // The bound allows one run for each open level and one for the text left over at the cap.
    EXPECT_LE(doc.runs.size(), static_cast<size_t>(kHtmlMaxDepth + 1));
    const std::u16string& rest = doc.runs.back().text;
    // The last run holds the rest of the source untouched, from the first tag that was not opened
    // to the final word.
    EXPECT_EQ(rest.substr(rest.size() - 4), u"deep");
    EXPECT_EQ(rest.substr(0, 3), u"<B>");
}

TEST_F(HTMLDocumentTest, RunsStopAtTheLimit) {
    std::u16string html;
    // Every "a" starts a run of its own, as the break before it splits the text, so the source
    // asks for at least 50 runs too many.
    for (int i = 0; i < kHtmlMaxRuns + 50; ++i) {
        html += u"a<BR>";
    }
    HTMLDocument doc(html.c_str(), 0, 1);
    EXPECT_EQ(doc.runs.size(), static_cast<size_t>(kHtmlMaxRuns));
    const char16_t t[] = u"x";
    // A valid range, refused only because the list is full.
    EXPECT_FALSE(doc.AddRun(t, t + 1, 0, -1, -1, 0));
    EXPECT_FALSE(doc.AddRun(nullptr, t, 0, -1, -1, 0));
    // Emptied first, so that the refusal below comes from the reversed range and not from the run
    // limit.
    doc.Clear();
    EXPECT_FALSE(doc.AddRun(t + 1, t, 0, -1, -1, 0));
    EXPECT_TRUE(doc.AddRun(t, t + 1, 0, -1, -1, 0));
}

TEST_F(HTMLDocumentTest, BodyAttributesSetColoursMarginsAndTitle) {
    HTMLDocument doc(u"<TITLE>My page</TITLE><BODY TEXT=red BGCOLOR=\"#00FF00\" LINK=7 VLINK=9 TOPMARGIN=3 "
                     u"LEFTMARGIN=4 RIGHTMARGIN=5 BOTTOMMARGIN=6>hello</BODY>",
                     0, 1);
    EXPECT_EQ(doc.title, u"My page");
    // Colours are stored with five bits a channel: full red becomes 31 << 10 = 0x7C00 and full
    // green 31 << 5 = 0x03E0. A plain number such as LINK=7 is taken as the stored value itself.
    EXPECT_EQ(doc.textColour, 0x7C00);
    EXPECT_EQ(doc.backgroundColour, 0x03E0);
    EXPECT_EQ(doc.linkColour, 7);
    EXPECT_EQ(doc.visitedColour, 9);
    EXPECT_EQ(doc.topMargin, 3);
    EXPECT_EQ(doc.leftMargin, 4);
    EXPECT_EQ(doc.rightMargin, 5);
    EXPECT_EQ(doc.bottomMargin, 6);
    ASSERT_EQ(doc.runs.size(), 1u);
    EXPECT_EQ(doc.runs[0].text, u"hello");

    HTMLDocument big(u"<BODY BGCOLOR=40000 TEXT=12>x", 0, 1);
    EXPECT_EQ(big.backgroundColour, 0); // above 0x7FFF: ignored
    EXPECT_EQ(big.textColour, 12);

    const std::u16string longTitle = u"<TITLE>" + std::u16string(400, u't') + u"</TITLE>";
    HTMLDocument titled(longTitle.c_str(), 0, 1);
    EXPECT_EQ(titled.title.size(), static_cast<size_t>(kHtmlMaxTitle));
    // In plain text the tags are not read, so the title keeps its default.
    HTMLDocument plain(u"<TITLE>x</TITLE>", kHtmlPlainText, 1);
    EXPECT_EQ(plain.title, u"KORVANE");
}

TEST_F(HTMLDocumentTest, BreaksAndCentredLinesAreDrawnOnTheirOwnLines) {
    constexpr int kW = 100;
    constexpr int kH = 80;
    std::vector<uint16_t> pixels(kW * kH);
    HTMLDocument doc(u"ab<BR>cd<CENTER>mid</CENTER>end", 0, 0x7FFF);
    // The two -1 values mean no selection and no caret, and the final false leaves the background
    // unpainted, so only glyph pixels are nonzero.
    const int height = doc.Render(pixels.data(), kW, kH, nullptr, 0, -1, -1, false);
    // The lines are "ab", "cd", "mid" and "end". The centred block brings its own breaks before
    // and after, so no empty line appears around it.
    EXPECT_EQ(height, 4 * kHtmlLineHeight);
    // Glyph rows lie 4 below each line's top.
    EXPECT_EQ(LitColumns(pixels, kW, 4).first, 0);
    EXPECT_EQ(LitColumns(pixels, kW, 4 + 18).first, 0);
    const auto centre = LitColumns(pixels, kW, 4 + 36);
    const int lineWidth = 3 * advance;
    // With an advance of 4 the line is 12 wide, so it starts at (100 - 12 - 1) / 2 = 43, rounded
    // down.
    EXPECT_EQ(centre.first, (kW - lineWidth - 1) / 2);
    EXPECT_EQ(LitColumns(pixels, kW, 4 + 54).first, 0);
}

TEST_F(HTMLDocumentTest, WordsWrapAtTheRightMarginAndDotsEndAnEllipsisLine) {
    constexpr int kW = 40;
    constexpr int kH = 60;
    std::vector<uint16_t> pixels(kW * kH);
    // Three four-letter words in 40 pixels: two fit on the first line when their widths allow.
    HTMLDocument doc(u"aaaa bbbb cccc", 0, 0x7FFF);
    // Render returns a height in pixels, so dividing by the line height gives the number of lines.
    const int lines = doc.Render(pixels.data(), kW, kH, nullptr, 0, -1, -1, false) / kHtmlLineHeight;
    // Two words take 32 of the 40 pixels, so the result depends on whether the space between them
    // is at most 8 wide.
    EXPECT_EQ(lines, (4 * advance) * 2 + space <= kW ? 2 : 3);

    std::fill(pixels.begin(), pixels.end(), 0);
    // Sixteen letters need 64 pixels and have no space to wrap at. The overlong line is shortened
    // instead of continued, so only the newline starts a second one.
    HTMLDocument dots(u"abcdefghijklmnop\nxy", kHtmlEllipsis, 0x7FFF);
    EXPECT_EQ(dots.Render(pixels.data(), kW, kH, nullptr, 0, -1, -1, false), 2 * kHtmlLineHeight);
    const auto first = LitColumns(pixels, kW, 4);
    EXPECT_LT(first.second, kW);
    // The line ends in three dots drawn inside the right limit.
    EXPECT_GT(first.second, kW - 3 * advance - advance);
    EXPECT_EQ(LitColumns(pixels, kW, 4 + 18).first, 0); // the next line is drawn
}

TEST_F(HTMLDocumentTest, LinksAreHitFollowedAndRememberedAsVisited) {
    constexpr int kW = 200;
    constexpr int kH = 100;
    std::vector<uint16_t> pixels(kW * kH);
    // The links are numbered in source order, and anchors count too: 0 is the anchor "top", 1
    // points to it, 2 has an empty target, 3 is internal and 4 is a web address.
    HTMLDocument doc(u"<A NAME=\"top\">Top</A><BR>x<BR>y<BR><A HREF=\"#TOP\">up</A> <A HREF=\"\">none</A> "
                     u"<A INT HREF=\"page\">in</A> <A HREF=\"http://k.example/\">web</A>",
                     0, 0x7FFF);
    // Has to come before any hit test, because layout is what fills in the link rectangles.
    doc.Render(pixels.data(), kW, kH, nullptr, 0, -1, -1, false);
    ASSERT_EQ(doc.links.size(), 5u);
    // Returns the top left corner of a link's first rectangle, a point that must itself count as
    // inside.
    const auto hit = [&](int link) {
        const Rect& r = doc.links[static_cast<size_t>(link)].rects.at(0);
        return std::pair<int, int>{r.left, r.top};
    };
    // Starts with old text so that the checks can tell a cleared target from one never written.
    std::u16string target = u"stale";
    auto [ax, ay] = hit(1);
    // For an anchor the result is the y to scroll to, here 0 because "Top" is on the first line.
    // The empty target tells it apart from a page, and the names match although their case
    // differs.
    EXPECT_EQ(doc.GetLinkAt(ax, ay, target), 0); // the anchor's first y
    EXPECT_TRUE(target.empty());
    auto [nx, ny] = hit(2);
    EXPECT_EQ(doc.GetLinkAt(nx, ny, target), -1); // an empty target does nothing
    // Neither the anchor jump nor the empty link was remembered; only followed pages enter the
    // ring.
    EXPECT_EQ(HTMLVisitedRing::Count(), 0);
    auto [ix, iy] = hit(3);
    // With a target filled in, 1 marks an internal page and 0 an outside address.
    EXPECT_EQ(doc.GetLinkAt(ix, iy, target), 1);
    EXPECT_EQ(target, u"page");
    auto [wx, wy] = hit(4);
    EXPECT_EQ(doc.GetLinkAt(wx, wy, target), 0);
    EXPECT_EQ(target, u"http://k.example/");
    EXPECT_EQ(HTMLVisitedRing::Count(), 2);
    EXPECT_EQ(HTMLVisitedRing::Position(), 0);
    // A miss returns -1 and also clears the target left by the previous hit.
    EXPECT_EQ(doc.GetLinkAt(kW - 1, kH - 1, target), -1);
    EXPECT_TRUE(target.empty());

    // A visited link is drawn in the visited colour, in any document.
    HTMLDocument again(u"<A HREF=\"HTTP://K.EXAMPLE/\">web</A>", 0, 0x7FFF);
    std::fill(pixels.begin(), pixels.end(), 0);
    again.Render(pixels.data(), kW, kH, nullptr, 0, -1, -1, false);
    // Column 0 of row 4 is the first lit pixel of the first letter, so it carries the link's
    // colour.
    EXPECT_EQ(pixels[static_cast<size_t>(4) * kW + 0], kHtmlDefaultVisitedColour);
    HTMLDocument fresh(u"<A HREF=\"http://other.example/\">web</A>", 0, 0x7FFF);
    std::fill(pixels.begin(), pixels.end(), 0);
    fresh.Render(pixels.data(), kW, kH, nullptr, 0, -1, -1, false);
    EXPECT_EQ(pixels[static_cast<size_t>(4) * kW + 0], kHtmlDefaultLinkColour);
}

TEST_F(HTMLDocumentTest, LinkRectanglesFollowWrappedLinesAndAreCapped) {
    constexpr int kW = 30;
    constexpr int kH = 400;
    std::vector<uint16_t> pixels(kW * kH);
    std::u16string words;
    for (int i = 0; i < 200; ++i) {
        // At most three of these words fit in 30 pixels, so 200 words need at least 67 lines, each
        // with its own piece of the link.
        words += u"ab ";
    }
    HTMLDocument doc((u"<A HREF=\"http://k.example/\">" + words + u"</A>").c_str(), 0, 0x7FFF);
    doc.Render(pixels.data(), kW, kH, nullptr, 0, -1, -1, false);
    ASSERT_EQ(doc.links.size(), 1u);
    EXPECT_EQ(doc.links[0].rects.size(), static_cast<size_t>(kHtmlMaxLinkRects));
    // The second rectangle lies exactly one line below the first, so each wrapped line gets a
    // separate one.
    EXPECT_EQ(doc.links[0].rects[1].top, kHtmlLineHeight);
}

TEST_F(HTMLDocumentTest, SelectionInvertsCellsAndTheCaretIsOneColumn) {
    constexpr int kW = 60;
    constexpr int kH = 20;
    std::vector<uint16_t> pixels(kW * kH);
    HTMLDocument doc(u"abc", 0, 0x7FFF);
    // The selection runs from 1 up to but not including 2, so only "b" is inverted; "a" keeps its
    // colour in the check below.
    doc.Render(pixels.data(), kW, kH, nullptr, 0, 1, 2, false);
    // Character 1's cell is inverted: its empty pixels become 1, its lit ones 0.
    EXPECT_EQ(pixels[0 * kW + advance], 1);
    EXPECT_EQ(pixels[4 * kW + advance], 0);
    EXPECT_EQ(pixels[4 * kW + 0], 0x7FFF);
    std::fill(pixels.begin(), pixels.end(), 0);
    // Equal ends mean a caret instead of a selection. Index 3 is just past "c", so it stands at
    // three advances.
    doc.Render(pixels.data(), kW, kH, nullptr, 0, 3, 3, false);
    EXPECT_EQ(pixels[0 * kW + 3 * advance], 1); // the caret after the last character
    EXPECT_EQ(pixels[0 * kW + 3 * advance + 1], 0);
    // A read-only document shows neither.
    HTMLDocument fixed(u"abc", kHtmlReadOnly, 0x7FFF);
    std::fill(pixels.begin(), pixels.end(), 0);
    fixed.Render(pixels.data(), kW, kH, nullptr, 0, 3, 3, false);
    // The same call drew a caret above; the read-only flag alone suppresses it.
    EXPECT_EQ(pixels[0 * kW + 3 * advance], 0);
}

TEST_F(HTMLDocumentTest, ShrinkDrawsARunThatDoesNotFitOneSizeSmaller) {
    // Fonts of three widths: big (font 0) 7, normal (font 1) 3, small (font 2) 1.
    std::map<char16_t, UniGlyph> big;
    std::map<char16_t, UniGlyph> normal;
    std::map<char16_t, UniGlyph> small;
    for (char16_t c = u'a'; c <= u'z'; ++c) {
        big[c] = Block(7, 7, 0, 4);
        normal[c] = Block(3, 7, 0, 4);
        small[c] = Block(1, 7, 0, 4);
    }
    const std::vector<uint8_t> files[3] = {BuildUnicodeFont(big), BuildUnicodeFont(normal),
                                           BuildUnicodeFont(small)};
    // Replaces the equal fonts from SetUp, since shrinking would not show if all sizes had the
    // same width. The font data stays in a local that lasts until the end of the test.
    for (int i = 0; i < 3; ++i) {
        UnicodeSetFontData(i, files[i].data(), files[i].size());
    }
    constexpr int kW = 40;
    std::vector<uint16_t> pixels(kW * 18);
    // Captures by reference, so each call reads the picture as last drawn.
    const auto lastLit = [&] { return LitColumns(pixels, kW, 4).second; };
    // "abcdef" big is 6 x 8 = 48 wide: too wide; normal (6 x 4 = 24) fits.
    HTMLDocument fits(u"<BIG>abcdef</BIG>", kHtmlShrink | kHtmlSingleLine, 0x7FFF);
    fits.Render(pixels.data(), kW, 18, nullptr, 0, -1, -1, false);
    // The sixth letter starts at 5 x 4 = 20 and lights three columns, up to 22.
    EXPECT_EQ(lastLit(), 6 * 4 - 2);
    // Twelve letters do not fit even at the normal size: small (2 each).
    std::fill(pixels.begin(), pixels.end(), 0);
    HTMLDocument small2(u"<BIG>abcdefghijkl</BIG>", kHtmlShrink | kHtmlSingleLine, 0x7FFF);
    small2.Render(pixels.data(), kW, 18, nullptr, 0, -1, -1, false);
    // The twelfth letter starts at 22 and lights one column. Big needs 96 pixels and normal 48, so
    // both are too wide for the picture.
    EXPECT_EQ(lastLit(), 12 * 2 - 2);
    // Without the flag the big run is drawn as it is, cut by the picture.
    std::fill(pixels.begin(), pixels.end(), 0);
    HTMLDocument plain(u"<BIG>abcdef</BIG>", kHtmlSingleLine, 0x7FFF);
    plain.Render(pixels.data(), kW, 18, nullptr, 0, -1, -1, false);
    EXPECT_EQ(lastLit(), 4 * 8 + 6); // the fifth big letter; the sixth starts at the edge
}

TEST_F(HTMLDocumentTest, ColoursFollowTheDisplaysPixelFormat) {
    constexpr int kW = 20;
    constexpr int kH = 18;
    std::vector<uint16_t> pixels(kW * kH);
    HTMLDocument doc(u"<BODY BGCOLOR=#0000FF TEXT=#FF0000>a", 0, 1);
    // A global switch, turned back right after drawing so that a failing check below cannot leave
    // it on for other tests.
    GraphicManager::SetUse565(true);
    doc.Render(pixels.data(), kW, kH, nullptr, 0, 0, 1, true);
    GraphicManager::SetUse565(false);
    // The last pixel lies beyond the text, so it shows the background painted by the final true.
    EXPECT_EQ(pixels[static_cast<size_t>(kH - 1) * kW + kW - 1], pixel::To565(0x001F));
    // The selected character's cell is inverted within 16 bits: red becomes cyan in 5:6:5.
    EXPECT_EQ(pixels[4 * kW + 0], static_cast<uint16_t>(~pixel::To565(0x7C00)));
}

TEST_F(HTMLDocumentTest, CaretPlacementMapsPointsAndIndicesBothWays) {
    HTMLDocument doc(u"abc\ndef", 0, 0x7FFF);
    // Points and results are in the clip rectangle's coordinates, so the text's origin is at (10,
    // 20) and not at 0.
    const Rect clip{10, 20, 110, 120};
    EXPECT_EQ(doc.CharIndexAt(10, 20, &clip, 0), 0);
    EXPECT_EQ(doc.CharIndexAt(10 + advance, 20, &clip, 0), 1);
    EXPECT_EQ(doc.CharIndexAt(100, 20, &clip, 0), 3); // beyond the line: its end
    // The newline takes index 3, so "d" is 4 and "e", one advance into the second line, is 5.
    EXPECT_EQ(doc.CharIndexAt(10 + advance, 20 + 18, &clip, 0), 5);
    EXPECT_EQ(doc.CharIndexAt(10, 19, &clip, 0), -1); // above the text
    EXPECT_EQ(doc.CharIndexAt(10, 20, nullptr, 0), -1);
    int x = 0;
    int y = 0;
    // The reverse of the lookup above: index 5 leads back to one advance in and one line of 18
    // down, at y 38.
    ASSERT_TRUE(doc.CharPosition(5, x, y, &clip, 0));
    EXPECT_EQ(x, 10 + advance);
    EXPECT_EQ(y, 38);
    EXPECT_FALSE(doc.CharPosition(-1, x, y, &clip, 0));
    HTMLDocument fixed(u"abc", kHtmlReadOnly, 1);
    // A read-only document has no caret, so no point in it maps to an index.
    EXPECT_EQ(fixed.CharIndexAt(10, 20, &clip, 0), -1);
}

TEST_F(HTMLDocumentTest, NothingIsDrawnWithoutPixelsFontOrRuns) {
    std::vector<uint16_t> pixels(100);
    HTMLDocument empty(u"", 0, 1);
    // With no runs the height is 0, even though painting the background was requested.
    EXPECT_EQ(empty.Render(pixels.data(), 10, 10, nullptr, 0, -1, -1, true), 0);
    HTMLDocument doc(u"a", 0, 1);
    EXPECT_EQ(doc.Render(nullptr, 10, 10, nullptr, 0, -1, -1, true), 0);
    EXPECT_EQ(doc.Render(pixels.data(), 0, 10, nullptr, 0, -1, -1, true), 0);
    // No font: every font file is unmapped (fonts not mapped yet are mapped by the first
    // request instead).
    for (int i = 0; i < 3; ++i) {
        // Null data marks the font as absent, whereas a plain reset would let the next request map
        // it again.
        UnicodeSetFontData(i, nullptr, 0);
    }
    EXPECT_EQ(doc.Render(pixels.data(), 10, 10, nullptr, 0, -1, -1, true), 0);
}

TEST_F(HTMLDocumentTest, VisitedRingKeepsTheLastFiveHundredTargets) {
    // The inclusive bound adds one target more than there are slots. Each is distinct: the letter
    // cycles through 26, and the number of "x" grows by one with each cycle.
    for (int i = 0; i <= HTMLVisitedRing::kSlots; ++i) {
        HTMLVisitedRing::Add(u"http://k.example/" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                             std::u16string(static_cast<size_t>(i / 26), u'x'));
    }
    // Counts the additions, so it goes past the number of slots once old targets are overwritten.
    EXPECT_EQ(HTMLVisitedRing::Count(), HTMLVisitedRing::kSlots + 1);
    // Target 500 replaced target 0 in slot 0.
    EXPECT_FALSE(HTMLVisitedRing::Contains(u"http://k.example/A"));
    ASSERT_NE(HTMLVisitedRing::Slot(0), nullptr);
    // 500 % 26 = 6 gives "G", and 500 / 26 = 19 gives the number of "x" after it.
    EXPECT_EQ(*HTMLVisitedRing::Slot(0), u"http://k.example/" +
                                             std::u16string(1, static_cast<char16_t>(u'A' + 500 % 26)) +
                                             std::u16string(500 / 26, u'x'));
    EXPECT_TRUE(HTMLVisitedRing::Contains(u"HTTP://K.EXAMPLE/B")); // target 1, case ignored
    // The valid slots end one below kSlots; an index past them gives null.
    EXPECT_EQ(HTMLVisitedRing::Slot(HTMLVisitedRing::kSlots), nullptr);
    HTMLVisitedRing::Shutdown();
    EXPECT_EQ(HTMLVisitedRing::Count(), 0);
    EXPECT_EQ(HTMLVisitedRing::Position(), -1);
    EXPECT_FALSE(HTMLVisitedRing::Contains(u"http://k.example/B"));
}

// Counts whole days since 1970 and then adds the time. For 5 January 1998 that is 28 years of 365
// days, 7 leap days and 4 days more, or 10231 days. Month and day start at 1, and years before
// 1970 are not handled.
std::time_t Utc(int year, int month, int day, int hour, int minute, int second) {
    // Days from the civil date, independent of the test machine's zone.
    int64_t days = 0;
    for (int y = 1970; y < year; ++y) {
        days += (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0)) ? 366 : 365;
    }
    static const int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int m = 1; m < month; ++m) {
        // The leap day is added only once February has been passed, so dates in January and
        // February are not shifted.
        days +=
            kMonthDays[m - 1] + ((m == 2 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) ? 1 : 0);
    }
    days += day - 1;
    return static_cast<std::time_t>(days * 86400 + hour * 3600 + minute * 60 + second);
}

// A result of 0 means parsed, -2 that the text could not be read and -3 that a field is out of
// range. The offset is removed to reach UTC: 12:00 at +0100 is 11:00, and at -0130 it is 13:30.
// The weekday is not checked against the date: several rows say "Wed" for other days.
TEST_F(HTMLDocumentTest, DateTable) {
    const struct {
        const char* text;
        int result;
        std::time_t utc;
    } cases[] = {
        {"Mon, Jan 05 10:20:30 1998 GMT", 0, Utc(1998, 1, 5, 10, 20, 30)},
        {"  Mon, Jan 05 10:20:30 1998", 0, Utc(1998, 1, 5, 10, 20, 30)}, // no zone: UT
        {"Tue, Feb 10 12:00:00 1998 +0100", 0, Utc(1998, 2, 10, 11, 0, 0)},
        {"Tue, Mar 10 12:00:00 1998 -0130", 0, Utc(1998, 3, 10, 13, 30, 0)},
        {"Wed, Apr 01 00:00:00 1998 EST", 0, Utc(1998, 4, 1, 5, 0, 0)},
        {"Wed, May 01 00:00:00 1998 PDT", 0, Utc(1998, 5, 1, 7, 0, 0)},
        {"Wed, Jun 01 00:00:00 1998 Z", 0, Utc(1998, 6, 1, 0, 0, 0)},
        {"Wed, Jul 01 00:00:00 1998 UT", 0, Utc(1998, 7, 1, 0, 0, 0)},
        {"Wed, Aug 01 00:00:00 1998 CDT", 0, Utc(1998, 8, 1, 5, 0, 0)},
        {"Wed, Sep 01 00:00:00 1998 MST", 0, Utc(1998, 9, 1, 7, 0, 0)},
        {"Wed, Oct 01 00:00:00 1998 GMT", 0, Utc(1998, 10, 1, 0, 0, 0)},
        {"Wed, Nov 01 00:00:00 1998 GMT", 0, Utc(1998, 11, 1, 0, 0, 0)},
        {"Wed, Dec 31 23:59:59 1999 GMT", 0, Utc(1999, 12, 31, 23, 59, 59)},
        {"Wed, Dec 31 23:59:59 1999 XYZ", -2, 0}, // an unknown three-letter zone
        {"Wed, Dec 31 23:59:59 1999 J", -2, 0},
        {"Wed, Dec 31 23:59:59 1999 +01x0", -2, 0},
        {"Wed, Qec 31 23:59:59 1999 GMT", -2, 0}, // an unknown month
        {"Wed, Dec 31 23:59", -2, 0},             // too few fields
        {"", -2, 0},
        {"Wed, Dec 32 23:59:59 1999 GMT", -3, 0},
        {"Wed, Dec 31 23:59:59 99999 GMT", -3, 0},
        {"Wed, Dec 31 23:59:59 99999999999999999999 GMT", -2, 0}, // 9 digits at most: the rest is the zone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::tm out{};
        ASSERT_EQ(ParseHTMLDate(out, c.text), c.result);
        // Rows that must fail give no time, so the output fields are not looked at.
        if (c.result == 0) {
            // The parser returns local time, so the expected UTC value is converted by the same
            // machine's zone. It is fetched after the parse because localtime returns shared
            // storage that a later call may overwrite.
            const std::tm* expected = std::localtime(&c.utc);
            ASSERT_NE(expected, nullptr);
            EXPECT_EQ(out.tm_year, expected->tm_year);
            EXPECT_EQ(out.tm_mon, expected->tm_mon);
            EXPECT_EQ(out.tm_mday, expected->tm_mday);
            EXPECT_EQ(out.tm_hour, expected->tm_hour);
            EXPECT_EQ(out.tm_min, expected->tm_min);
            EXPECT_EQ(out.tm_sec, expected->tm_sec);
        }
    }
}

TEST_F(HTMLDocumentTest, DelimitedTextIsTheFirstPairOnTheLine) {
    EXPECT_EQ(ExtractDelimitedText(u"Name (the subject) (x)", u'(', 100), u"the subject");
    // An opening bracket is closed by its counterpart, while a quote, as in the next case, is
    // closed by the same character.
    EXPECT_EQ(ExtractDelimitedText(u"a <b@c> d", u'<', 100), u"b@c");
    EXPECT_EQ(ExtractDelimitedText(u"'quoted' x", u'\'', 100), u"quoted");
    // The search stops at the end of the first line, so a pair on the second is not found.
    EXPECT_EQ(ExtractDelimitedText(u"first line\n(second)", u'(', 100), u"");
    // With no closing character, the text runs to the end.
    EXPECT_EQ(ExtractDelimitedText(u"(open to the end", u'(', 100), u"open to the end");
    // The limit counts one place for a terminator, so 4 leaves room for three characters, and 0
    // below yields nothing.
    EXPECT_EQ(ExtractDelimitedText(u"(abcdef)", u'(', 4), u"abc");
    EXPECT_EQ(ExtractDelimitedText(u"(a)", u'(', 0), u"");
}

} // namespace
