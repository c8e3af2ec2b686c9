#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/KVReport.h"
#include "platform/MessageBox.h"
#include "render/Bitmap16.h"
#include "render/Rect.h"
#include "render/UnicodeFont.h"
#include "render/UnicodeText.h"
#include "tests/render/FontTestSupport.h"

using fonttest::Block;
using fonttest::BuildUnicodeFont;
using fonttest::UniGlyph;

namespace {

// Font 1 (the plain font of PushUnicodeStyle): lower-case letters are 4 x 7 blocks, so each
// advances 5 with anti-aliasing off; 'w' is wide (9), the ideographs are 8 wide and the full
// stop 2. Font 0 and font 2 differ in width so a test can see which one is selected.
class UnicodeTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        UnicodeResetForTests();
        KVReport::ResetForTests();
        std::map<char16_t, UniGlyph> plain;
        for (char16_t c = u'a'; c <= u'z'; ++c) {
            plain[c] = Block(4, 7, 0, 4);
        }
        plain[u'w'] = Block(9, 7, 0, 4);
        plain[u'.'] = Block(1, 1, 0, 10);
        for (char16_t c = 0x4E00; c < 0x4E10; ++c) {
            plain[c] = Block(7, 7, 0, 4);
        }
        plain[0x3002] = Block(3, 3, 0, 8);
        plain[0x300C] = Block(3, 7, 0, 4);
        std::map<char16_t, UniGlyph> narrow;
        for (char16_t c = u'a'; c <= u'z'; ++c) {
            narrow[c] = Block(2, 7, 0, 4);
        }
        std::map<char16_t, UniGlyph> wide;
        for (char16_t c = u'a'; c <= u'z'; ++c) {
            wide[c] = Block(6, 7, 0, 4);
        }
        files[0] = BuildUnicodeFont(narrow);
        files[1] = BuildUnicodeFont(plain);
        files[2] = BuildUnicodeFont(wide);
        for (int i = 0; i < 3; ++i) {
            UnicodeSetFontData(i, files[i].data(), files[i].size());
        }
        SetUnicodeFont(1);
    }
    void TearDown() override {
        UnicodeResetForTests();
        platform::SetMessageBoxSink(nullptr);
    }

    std::vector<uint8_t> files[3];
};

TEST_F(UnicodeTextTest, AdvancesFollowStyleAndAntiAliasing) {
    EXPECT_EQ(UnicodeGetCharWidth(u'a'), 5);
    EXPECT_EQ(UnicodeGetCharWidth(u' '), 8);
    UnicodeSetAntiAlias(true);
    EXPECT_EQ(UnicodeGetCharWidth(u'a'), 4); // one pixel less with anti-aliasing
    UnicodeSetAntiAlias(false);

    PushUnicodeStyle(UNICODE_STYLE_BOLD & ~UNICODE_STYLE_FONT0); // bold, still font 1
    EXPECT_EQ(GetUnicodeFont(), 1);
    EXPECT_EQ(UnicodeGetCharWidth(u'a'), 6);
    PopUnicodeStyle();
    PushUnicodeStyle(0x1040); // italic bits that do not choose font 0
    EXPECT_EQ(UnicodeGetCharWidth(u'a'), 6);
    PopUnicodeStyle();

    // A character without a glyph: counted by the measuring functions as the extra pixels only,
    // skipped by UnicodeCalcInfo.
    EXPECT_EQ(UnicodeGetCharWidth(u'A'), 1);
    EXPECT_EQ(UnicodeGetStringWidth(u"aAa"), 11);
    int width = -1, height = -1, zero = -1;
    UnicodeCalcInfo(u"aAa a", width, height, zero);
    EXPECT_EQ(width, 5 + 5 + 8 + 5);
    EXPECT_EQ(height, UNICODE_LINE_HEIGHT);
    EXPECT_EQ(zero, 0);
    EXPECT_EQ(UnicodeGetWidthN(2, u"abc"), 10);
    EXPECT_EQ(UnicodeGetWidthN(0, u"abc"), 0);
    EXPECT_EQ(UnicodeGetWidthN(-3, u"abc"), 0);
    EXPECT_EQ(UnicodeGetWidthN(10, u"ab"), 10);
}

TEST_F(UnicodeTextTest, NullTextsMeasureZero) {
    std::vector<std::string> errors;
    KVReport::SetObserver([&](const std::string&, const std::string& text) { errors.push_back(text); });
    int width = 7, height = 0, zero = 3;
    UnicodeCalcInfo(nullptr, width, height, zero);
    EXPECT_EQ(width, 0);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find("UnicodeCalcInfo: text == 0. code may have crashed. setting width to 0."),
              std::string::npos);
    int largest = 11, h = 12, z = 13;
    UnicodeCalcInfoWrap(nullptr, 50, largest, h, z);
    EXPECT_EQ(largest, 11); // left unchanged
    EXPECT_EQ(h, 12);
    EXPECT_EQ(UnicodeGetStringWidth(nullptr), 0);
    EXPECT_EQ(UnicodeFindBreak(nullptr, 10), -2);
    KVReport::SetObserver(nullptr);
}

TEST_F(UnicodeTextTest, FitCountNeedsStrictlyLessThanWhatIsLeft) {
    EXPECT_EQ(UnicodeGetFitCount(u"abcd", 10), 1); // 5 < 10, then 5 is not < 5
    EXPECT_EQ(UnicodeGetFitCount(u"abcd", 11), 2);
    EXPECT_EQ(UnicodeGetFitCount(u"abcd", 100), 4);
    EXPECT_EQ(UnicodeGetFitCount(u"abcd", 0), 0);
}

TEST_F(UnicodeTextTest, WordWidthStopsAtBlankOrCjkBreak) {
    EXPECT_EQ(UnicodeGetWordWidth(u"abc def"), 15);
    EXPECT_EQ(UnicodeGetWordWidth(u"abc"), 15);
    // A break is allowed between two ideographs: the word stops after the character before them.
    const char16_t cjk[] = {u'a', 0x4E00, 0x4E01, 0x4E02, 0};
    EXPECT_EQ(UnicodeGetWordWidth(cjk), 5);
}

TEST_F(UnicodeTextTest, FindBreak) {
    struct Case {
        std::u16string text;
        int width;
        int expected;
    };
    const Case cases[] = {
        {u"abc", 100, -2},     // fits
        {u"abc def", 22, 2},   // "abc " is 23 > 22: the blank at 3 makes 2 the candidate
        {u"abc def", 30, 2},   // "abc de" overflows at 'e': break at the blank
        {u"abcdefgh", 12, 1},  // no blank: the word is cut before the overflowing character
        {u"a bcdefgh", 20, 2}, // the blank at index 1 is not a candidate: the word is cut
        {u"abc", 3, -2},       // not even the first character fits
        {u"\nabc", 100, -1},   // a leading line feed: an empty first line
        {u"ab\ncd", 100, 1},   // the line ends before a line feed
        {u"ab\rcd", 100, 1},   // or a carriage return
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UnicodeFindBreak(c.text.c_str(), c.width), c.expected) << "width " << c.width;
    }
}

TEST_F(UnicodeTextTest, CjkBreakRule) {
    EXPECT_FALSE(UnicodeCanBreak(0x4E00, 0x3002)); // no line starts with the ideographic full stop
    EXPECT_TRUE(UnicodeCanBreak(0x4E00, 0x4E01));
    EXPECT_FALSE(UnicodeCanBreak(u'A', u'B'));     // Latin text breaks at blanks only
    EXPECT_FALSE(UnicodeCanBreak(0x300C, 0x4E00)); // no line ends with an opening bracket
    EXPECT_TRUE(UnicodeCanBreak(u'A', 0x4E00));
    EXPECT_TRUE(UnicodeCanBreak(0x4E00, 0));
    EXPECT_FALSE(UnicodeCanBreak(0x4E00, 0xFF0C)); // full-width comma
    EXPECT_TRUE(UnicodeCanBreak(0xAC00, 0xAC01));  // Hangul
    EXPECT_TRUE(UnicodeCanBreak(0xF900, u'a'));
    EXPECT_FALSE(UnicodeCanBreak(0x2FFF, u'a'));

    // Ideographs are 8 wide: three fit in 24 and the text breaks between ideographs, but the
    // full stop does not start a line, so it stays with the ideograph before it.
    const char16_t text[] = {0x4E00, 0x4E01, 0x4E02, 0x4E03, 0};
    EXPECT_EQ(UnicodeFindBreak(text, 24), 2);
    const char16_t withStop[] = {0x4E00, 0x4E01, 0x3002, 0x4E03, 0x4E04, 0};
    // Widths 8, 8, 4, 8: no break is allowed before the full stop at index 2, so the overflow at
    // index 3 breaks after the full stop.
    EXPECT_EQ(UnicodeFindBreak(withStop, 24), 2);
    int largest = 0, height = 0, zero = 0;
    UnicodeCalcInfoWrap(withStop, 24, largest, height, zero);
    EXPECT_EQ(height, 2 * UNICODE_LINE_HEIGHT);
    EXPECT_EQ(largest, 20);
}

TEST_F(UnicodeTextTest, WrappedLayoutAndCarets) {
    const char16_t* text = u"abc def ghi";
    int largest = 0, height = 0, zero = 1;
    UnicodeCalcInfoWrap(text, 30, largest, height, zero);
    EXPECT_EQ(height, 3 * UNICODE_LINE_HEIGHT);
    EXPECT_EQ(largest, 15);
    EXPECT_EQ(zero, 0);

    struct Caret {
        int count;
        int x;
        int y;
    };
    const Caret carets[] = {
        {0, 0, 0},  {2, 10, 0},  {3, 15, 0}, // the dropped blank ends the first line
        {4, 0, 18}, {6, 10, 18}, {8, 0, 36}, {11, 15, 36}, {50, 15, 36},
    };
    for (const Caret& c : carets) {
        int x = -1, y = -1;
        UnicodeGetWrapEndXY(c.count, text, 30, x, y);
        EXPECT_EQ(x, c.x) << "count " << c.count;
        EXPECT_EQ(y, c.y) << "count " << c.count;
    }
    EXPECT_EQ(UnicodeTrimToFit(text, 30, 100, 100), 11);
    EXPECT_EQ(UnicodeTrimToFit(text, 30, 100, 18), 7); // the last character of the second line
    EXPECT_EQ(UnicodeTrimToFit(text, 30, 9, 0), 1);
    EXPECT_EQ(UnicodeTrimToFit(text, 30, -1, -1), 0);
}

TEST_F(UnicodeTextTest, LeadingAndDoubledLineFeeds) {
    int largest = 0, height = 0, zero = 0;
    UnicodeCalcInfoWrap(u"\nab", 100, largest, height, zero);
    EXPECT_EQ(height, 2 * UNICODE_LINE_HEIGHT);
    EXPECT_EQ(largest, 10);
    int x = -1, y = -1;
    UnicodeGetWrapEndXY(1, u"\nab", 100, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 18);
    UnicodeCalcInfoWrap(u"a\r\nb", 100, largest, height, zero);
    EXPECT_EQ(height, 3 * UNICODE_LINE_HEIGHT); // CR ends the first line, LF makes an empty one
    UnicodeCalcInfoWrap(u"", 100, largest, height, zero);
    EXPECT_EQ(height, UNICODE_LINE_HEIGHT);
    EXPECT_EQ(largest, 0);
}

TEST_F(UnicodeTextTest, WrapEndsWithTinyAndNegativeWidths) {
    int largest = 0, height = 0, zero = 0;
    UnicodeCalcInfoWrap(u"abcdef", 0, largest, height, zero);
    EXPECT_EQ(height, UNICODE_LINE_HEIGHT); // not even one character fits: one line
    UnicodeCalcInfoWrap(u"abcdef", 6, largest, height, zero);
    EXPECT_EQ(height, 6 * UNICODE_LINE_HEIGHT); // one character per line
    UnicodeCalcInfoWrap(u"ab cd", -100, largest, height, zero);
    EXPECT_EQ(height, UNICODE_LINE_HEIGHT);
}

TEST_F(UnicodeTextTest, PushAndPopKeepOneSavedLevel) {
    UnicodeResetForTests();
    for (int i = 0; i < 3; ++i) {
        UnicodeSetFontData(i, files[i].data(), files[i].size());
    }
    EXPECT_EQ(GetUnicodeFont(), 0);
    EXPECT_EQ(GetUnicodeStyle(), 0u);

    EXPECT_EQ(PushUnicodeStyle(0x8000), 0); // centred: font 1
    EXPECT_EQ(GetUnicodeFont(), 1);
    EXPECT_TRUE(UnicodeIsCentered());
    EXPECT_FALSE(UnicodeIsRightAligned());
    PushUnicodeStyle(0x2 | UNICODE_STYLE_UNDERLINE); // font 2 wins over the 0x704 bits
    EXPECT_EQ(GetUnicodeFont(), 2);
    EXPECT_TRUE(UnicodeIsUnderlined());
    PopUnicodeStyle();
    EXPECT_EQ(GetUnicodeFont(), 1); // the first push's state, not the one from before both
    EXPECT_EQ(GetUnicodeStyle(), 0x8000u);
    PopUnicodeStyle();
    EXPECT_EQ(GetUnicodeFont(), 1);
    EXPECT_EQ(GetUnicodeStyle(), 0x8000u);

    PushUnicodeStyle(0x400); // in the 0x704 mask: font 0
    EXPECT_EQ(GetUnicodeFont(), 0);
    EXPECT_FALSE(UnicodeIsBold());
    PopUnicodeStyle();

    // Font 2 unmapped: its styles fall back to font 0, and so does SetUnicodeFont.
    UnicodeSetFontData(2, nullptr, 0);
    PushUnicodeStyle(0x2);
    EXPECT_EQ(GetUnicodeFont(), 0);
    PopUnicodeStyle();
    SetUnicodeFont(2);
    EXPECT_EQ(GetUnicodeFont(), 0);
    SetUnicodeFont(7);
    EXPECT_EQ(GetUnicodeFont(), 0);

    // The selected font decides the measure.
    SetUnicodeFont(1);
    EXPECT_EQ(UnicodeGetCharWidth(u'a'), 5);
    SetUnicodeFont(0);
    EXPECT_EQ(UnicodeGetCharWidth(u'a'), 3);
}

TEST_F(UnicodeTextTest, StyleMasks) {
    struct Case {
        uint32_t style;
        bool bold, italic, underline, right, centred;
    };
    const Case cases[] = {
        {0, false, false, false, false, false},      {0x10, true, false, false, false, false},
        {0x800, true, false, false, false, false},   {0x8, false, true, false, false, false},
        {0x1000, false, true, false, false, false},  {0x20, false, false, true, false, false},
        {0x10000, false, false, true, false, false}, {0x4000, false, false, false, true, false},
        {0x8000, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        PushUnicodeStyle(c.style);
        EXPECT_EQ(UnicodeIsBold(), c.bold) << std::hex << c.style;
        EXPECT_EQ(UnicodeIsItalic(), c.italic) << std::hex << c.style;
        EXPECT_EQ(UnicodeIsUnderlined(), c.underline) << std::hex << c.style;
        EXPECT_EQ(UnicodeIsRightAligned(), c.right) << std::hex << c.style;
        EXPECT_EQ(UnicodeIsCentered(), c.centred) << std::hex << c.style;
        PopUnicodeStyle();
    }
}

TEST_F(UnicodeTextTest, SpaceWidthWarningStoresTheValue) {
    std::vector<std::string> boxes;
    platform::SetMessageBoxSink(
        [&](const std::string& caption, const std::string& text) { boxes.push_back(caption + "|" + text); });
    UnicodeSetSpaceWidth(20);
    EXPECT_TRUE(boxes.empty());
    UnicodeSetSpaceWidth(25);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "UnicodeSetSpaceWidth()|Unreasonable width of space character.");
    EXPECT_EQ(UnicodeGetSpaceWidth(), 25);
    EXPECT_EQ(UnicodeGetCharWidth(u' '), 25);
    UnicodeSetSpaceWidth(0);
    EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(UnicodeTextTest, GlyphLookUp) {
    int ox = -1, oy = -1, w = -1, h = -1;
    EXPECT_NE(GetUnicodeGlyph(u'a', ox, oy, w, h), nullptr);
    EXPECT_EQ(ox, 0);
    EXPECT_EQ(oy, 4);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 7);
    EXPECT_EQ(GetUnicodeGlyph(u' ', ox, oy, w, h), nullptr);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(GetUnicodeGlyph(u'Z', ox, oy, w, h), nullptr);
    EXPECT_EQ(w, 0);
    EXPECT_TRUE(UnicodeHasGlyph(u' '));
    EXPECT_TRUE(UnicodeHasGlyph(u'q'));
    EXPECT_FALSE(UnicodeHasGlyph(u'Q'));
    EXPECT_TRUE(UnicodeFontsLoaded());
    SetFeatureFlags(0x801F);
    EXPECT_EQ(GetFeatureFlags(), 0x801Fu);
}

TEST(UnicodeFontFile, MalformedGlyphsAreRefused) {
    auto file = BuildUnicodeFont({{u'a', Block(8, 2)}});
    UnicodeGlyph glyph;
    ASSERT_TRUE(FindUnicodeGlyph(file.data(), file.size(), u'a', glyph));
    EXPECT_EQ(glyph.width, 8);
    EXPECT_EQ(glyph.height, 2);
    EXPECT_FALSE(FindUnicodeGlyph(file.data(), file.size(), u'b', glyph));

    auto put = [&](char16_t c, uint32_t offset) {
        for (int i = 0; i < 4; ++i) {
            file[c * 4 + i] = static_cast<uint8_t>(offset >> (8 * i));
        }
    };
    const size_t base = file.size();
    // A glyph whose rows run past the end of the file.
    file.insert(file.end(), {0, 0, 16, 100, 0xFF});
    put(u'c', static_cast<uint32_t>(base));
    EXPECT_FALSE(FindUnicodeGlyph(file.data(), file.size(), u'c', glyph));
    // Negative sizes.
    const size_t negative = file.size();
    file.insert(file.end(), {0, 0, 0xF0, 2, 0, 0});
    put(u'd', static_cast<uint32_t>(negative));
    EXPECT_FALSE(FindUnicodeGlyph(file.data(), file.size(), u'd', glyph));
    file.insert(file.end(), {0, 0, 2, 0x80});
    put(u'e', static_cast<uint32_t>(file.size() - 4));
    EXPECT_FALSE(FindUnicodeGlyph(file.data(), file.size(), u'e', glyph));
    // Offsets past the end, and a header cut by the end.
    put(u'f', 0xFFFFFFF0u);
    EXPECT_FALSE(FindUnicodeGlyph(file.data(), file.size(), u'f', glyph));
    put(u'g', static_cast<uint32_t>(file.size() - 2));
    EXPECT_FALSE(FindUnicodeGlyph(file.data(), file.size(), u'g', glyph));
    // A file too short for its table has no glyphs at all.
    EXPECT_FALSE(FindUnicodeGlyph(file.data(), 1000, u'a', glyph));
    EXPECT_FALSE(FindUnicodeGlyph(nullptr, 0, u'a', glyph));
    // A glyph of height 0 at the very end is fine.
    file.insert(file.end(), {1, 2, 3, 0});
    put(u'h', static_cast<uint32_t>(file.size() - 4));
    ASSERT_TRUE(FindUnicodeGlyph(file.data(), file.size(), u'h', glyph));
    EXPECT_EQ(glyph.offsetX, 1);
    EXPECT_EQ(glyph.height, 0);
}

TEST(UnicodeColor, Names) {
    EXPECT_EQ(UnicodeColorByName(u"Blue"), 0x001F);
    EXPECT_EQ(UnicodeColorByName(u"BLUEISH"), 0x001F);
    EXPECT_EQ(UnicodeColorByName(u"DarkGreen"), 0x0168);
    EXPECT_EQ(UnicodeColorByName(u"pink"), -1);
    EXPECT_EQ(UnicodeColorByName(u"grey"), 0x3DEF);
    EXPECT_EQ(UnicodeColorByName(u"teal"), 0x01EF);
    EXPECT_EQ(UnicodeColorByName(u"blu"), -1);
    EXPECT_EQ(UnicodeColorByName(u""), -1);
    EXPECT_EQ(UnicodeColorByName(nullptr), -1);
}

TEST(UnicodeColor, Parse) {
    EXPECT_EQ(ParseUnicodeColor(u"#FF0000"), 0x7C00);
    EXPECT_EQ(ParseUnicodeColor(u"#00ff00"), 0x03E0);
    EXPECT_EQ(ParseUnicodeColor(u"#0000F8"), 0x001F);
    EXPECT_EQ(ParseUnicodeColor(u"#000007"), 0);
    EXPECT_EQ(ParseUnicodeColor(u"42"), 42);
    EXPECT_EQ(ParseUnicodeColor(u"-5"), -1);
    EXPECT_EQ(ParseUnicodeColor(u"red"), -1);
    EXPECT_EQ(ParseUnicodeColor(nullptr), -1);
}

} // namespace
