#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/KVReport.h"
#include "app/Settings.h"
#include "app/Verdata.h"
#include "platform/MessageBox.h"
#include "render/Bitmap16.h"
#include "render/FontManager.h"
#include "render/GraphicManager.h"
#include "render/HueManager.h"
#include "render/Rect.h"
#include "render/SpanOperators.h"
#include "tests/render/FontTestSupport.h"
#include "tests/render/GoldenSupport.h"
#include "tests/support/ReportLog.h"
#include "tests/support/TestSupport.h"

using fonttest::AsciiGlyph;
using fonttest::BuildFontsFile;
using fonttest::SolidGlyph;

namespace {

constexpr uint16_t kGrey = 0x4210;   // grey level 16
constexpr uint16_t kOrange = 0x7E00; // not grey: red 31, green 16

// Font 1: grey letters 4 wide and 6 high, 'g' 8 high with 2 rows below the baseline, the blank
// 3 wide, the full stop 2 wide and 'W' 10 wide. Font 2: orange letters 6 wide and 10 high.
std::vector<uint8_t> TestFonts() {
    std::vector<std::map<unsigned, AsciiGlyph>> fonts(3);
    for (unsigned c = 'a'; c <= 'z'; ++c) {
        fonts[1][c] = SolidGlyph(4, 6, 0, kGrey);
        fonts[2][c] = SolidGlyph(6, 10, 0, kOrange);
    }
    fonts[1]['g'] = SolidGlyph(4, 8, 2, kGrey);
    fonts[1][' '] = SolidGlyph(3, 6, 0, 0);
    fonts[1]['.'] = SolidGlyph(2, 1, 0, kGrey);
    fonts[1]['W'] = SolidGlyph(10, 6, 0, kGrey);
    fonts[2][' '] = SolidGlyph(3, 10, 0, 0);
    return BuildFontsFile(fonts, {false, true, true});
}

class FontManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        KVReport::ResetForTests();
        FontManager::ResetForTests();
        HueManager::ResetForTests();
        ResetSpanState();
        GraphicManager::SetUse565(false);
        settings.ShadedFonts = false;
        bytes = TestFonts();
        ASSERT_TRUE(FontManager::LoadFontsFromBytes(bytes.data(), bytes.size()));
        platform::SetMessageBoxSink([this](const std::string& caption, const std::string& text) {
            boxes.push_back(caption + "|" + text);
        });
    }
    void TearDown() override {
        FontManager::ResetForTests();
        GraphicManager::SetUse565(false);
        platform::SetMessageBoxSink(nullptr);
        KVReport::ResetForTests();
    }

    bool Reported(const std::string& text) const { return reports.CountText(text) > 0; }

    std::vector<uint8_t> bytes;
    std::vector<std::string> boxes;
    testsupport::ReportLog reports;
};

TEST_F(FontManagerTest, Queries) {
    EXPECT_FALSE(FontManager::IsFontLoaded(25));
    EXPECT_FALSE(FontManager::IsFontLoaded(-1));
    EXPECT_FALSE(FontManager::IsFontLoaded(0));
    EXPECT_TRUE(FontManager::IsFontLoaded(1));
    EXPECT_TRUE(FontManager::HasGlyph(1, 'a'));
    EXPECT_FALSE(FontManager::HasGlyph(1, 'A')); // width 0
    EXPECT_FALSE(FontManager::HasGlyph(1, '\n'));
    EXPECT_FALSE(FontManager::HasGlyph(1, 'a' + 256)); // past 255, not wrapped onto 'a'
    EXPECT_FALSE(FontManager::HasGlyph(0, 'a'));
    EXPECT_EQ(FontManager::GetCharWidth(1, 'a'), 4);
    EXPECT_EQ(FontManager::GetCharWidth(1, 10), 0);
    EXPECT_EQ(FontManager::GetCharWidth(1, 300), 0);
    EXPECT_EQ(FontManager::GetCharWidth(26, 'a'), 0);
    EXPECT_EQ(FontManager::GetStringWidthN(1, 3, "abcdef"), 12);
    EXPECT_EQ(FontManager::GetStringWidthN(1, 0, "abcdef"), 0);

    int width = 0, height = 0, baseline = 0;
    ASSERT_EQ(FontManager::GetStringInfo(1, "ag\n", width, height, baseline), 1);
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 8); // 6 above the baseline, 2 below
    EXPECT_EQ(baseline, 5);
    EXPECT_EQ(FontManager::GetStringInfo(0, "ag", width, height, baseline), 0);

    EXPECT_EQ(FontManager::GetFitCount(1, "abcd", 8), 1); // 4 < 8, then 4 is not < 4
    EXPECT_EQ(FontManager::GetFitCount(1, "abcd", 9), 2);
}

TEST_F(FontManagerTest, FindBreak) {
    struct Case {
        const char* text;
        int width;
        int index;
        int reached;
    };
    const Case cases[] = {
        {"abc", 100, -1, 12},    // fits: -1 and the text's width
        {"abc def", 14, 2, 15},  // the blank at 3 overflows: break before it
        {"abc def", 20, 2, 23},  // overflow inside "def": break at the blank
        {"abcdef", 10, 1, 12},   // no blank: cut before the overflowing character
        {"a bcdef", 12, 2, 15},  // a blank at index 1 is not a break candidate
        {"a bc def", 18, 3, 22}, // the blank at 4 is
        {"abc", 2, -1, 4},       // not even the first character fits
    };
    for (const Case& c : cases) {
        int reached = -1;
        EXPECT_EQ(FontManager::FindBreak(1, c.text, c.width, &reached), c.index) << c.text << " " << c.width;
        EXPECT_EQ(reached, c.reached) << c.text << " " << c.width;
    }
    EXPECT_EQ(FontManager::FindBreak(0, "abc", 1), -1);
}

TEST_F(FontManagerTest, WrapHeights) {
    // "abc def hij" at 20: three lines of 6 pixels.
    EXPECT_EQ(FontManager::DrawstringBuf(0, 0, 1, 0, "abc def hij", 20, nullptr, 0, Rect{}, 0, 18, false),
              54);
    EXPECT_EQ(FontManager::DrawstringBuf(0, 0, 1, 0, "abc def hij", 20, nullptr, 0, Rect{}, 0, 0, false), 18);
    // A line holding 'g' measures 8.
    EXPECT_EQ(FontManager::DrawstringBuf(0, 0, 1, 0, "abc deg hij", 20, nullptr, 0, Rect{}, 0, 0, false), 20);

    int largest = 0, total = 0, first = 0;
    ASSERT_EQ(FontManager::CalcInfoWrap(1, "abc deg hij", 20, largest, total, first, 0), 1);
    EXPECT_EQ(largest, 12);
    EXPECT_EQ(total, 20);
    EXPECT_EQ(first, 5);
    EXPECT_EQ(FontManager::CalcInfoWrap(0, "abc", 20, largest, total, first, 0), 0);
    EXPECT_EQ(FontManager::CalcInfoWrap(1, nullptr, 20, largest, total, first, 0), 0);

    // A word wider than the wrap width is cut at the last character that fits.
    ASSERT_EQ(FontManager::CalcInfoWrap(1, "abcdefhijk", 14, largest, total, first, 0), 1);
    EXPECT_EQ(total, 4 * 6); // abc / def / hij / k
    EXPECT_EQ(largest, 12);

    // Continuation lines indented by two blanks: "abc" / "  def" / "  hij".
    ASSERT_EQ(FontManager::CalcInfoWrap(1, "abc def hij", 20, largest, total, first, 2), 1);
    EXPECT_EQ(total, 18);
    EXPECT_EQ(largest, 18);

    // Invalid and empty font slots.
    EXPECT_EQ(FontManager::DrawstringBuf(0, 0, 30, 0, "abc", 20, nullptr, 0, Rect{}, 0, 18, false), 0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(FontManager::DrawstringBuf(0, 0, 0, 0, "abc", 20, nullptr, 0, Rect{}, 0, 18, false), 0);
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(FontManagerTest, LargeIndentStillMovesOnAndStaysInItsBuffer) {
    // An indent wider than the wrap width: every continuation line holds the indent and at least
    // one character of the text, so the layout ends.
    int largest = 0, total = 0, first = 0;
    ASSERT_EQ(FontManager::CalcInfoWrap(1, "abcdefhi", 14, largest, total, first, 6), 1);
    EXPECT_EQ(total, 7 * 6); // abc, then each of d-i after the indent, then the indent alone
    for (int indent : {3, 5, 40, 255, 256, 1000, 1 << 30}) {
        const std::string text(200, 'a');
        ASSERT_EQ(FontManager::CalcInfoWrap(1, text.c_str(), 30, largest, total, first, indent), 1);
        EXPECT_GT(total, 0);
        EXPECT_LE(total, 6 * 201) << indent; // at most one line per character
        EXPECT_EQ(FontManager::DrawstringBuf(0, 0, 1, 0, "abc defghijklmnop qr", 20, nullptr, 0, Rect{},
                                             indent, 18, false) %
                      18,
                  0);
    }
}

TEST_F(FontManagerTest, OverLongTextsAreCutAndLogged) {
    const std::string text(300, 'a');
    int largest = 0, total = 0, first = 0;
    FontManager::CalcInfoWrap(1, text.c_str(), 100000, largest, total, first, 0);
    EXPECT_TRUE(Reported("FontManager::CalcInfoWrap - OVERFLOW: msg is 301 bytes\n"));
    EXPECT_EQ(largest, 255 * 4);
    FontManager::DrawstringBuf(0, 0, 1, 0, text.c_str(), 100000, nullptr, 0, Rect{}, 0, 0, false);
    EXPECT_TRUE(Reported("FontManager::DrawstringBuf - OVERFLOW: msg is 301 bytes\n"));
    int x = 0, y = 0;
    FontManager::GetStringWrapEndXY(1, 299, text.c_str(), 100000, x, y);
    EXPECT_TRUE(Reported("FontManager::GetStringWrapEndXY - msg is 301 bytes\n"));
    EXPECT_TRUE(Reported("FontManager::GetStringWrapEndXY - OVERFLOW: msg is 301 bytes\n"));
    EXPECT_EQ(x, 255 * 4);
    Bitmap16 picture(8, 8);
    FontManager::DrawStringBufEllips(0, 5, 1, 0, text.c_str(), picture.Pixels(), 8, Rect{0, 0, 8, 8});
    EXPECT_TRUE(Reported("FontManager::DrawStringBufEllips - OVERFLOW: msg is 301 bytes\n"));
    reports.Clear();
    const std::string fits(254, 'a');
    FontManager::CalcInfoWrap(1, fits.c_str(), 100000, largest, total, first, 0);
    EXPECT_FALSE(Reported("OVERFLOW"));
    // 255 bytes are logged though nothing is cut.
    const std::string longest(255, 'a');
    FontManager::CalcInfoWrap(1, longest.c_str(), 100000, largest, total, first, 0);
    EXPECT_TRUE(Reported("FontManager::CalcInfoWrap - OVERFLOW: msg is 256 bytes\n"));
    EXPECT_EQ(largest, 255 * 4);
}

TEST_F(FontManagerTest, CaretPositions) {
    // "abc def ghi" at 20: lines start at 0, 4 and 8.
    struct Caret {
        int index, x, y;
    };
    const Caret carets[] = {{0, 0, 0},  {2, 8, 0},    {3, 12, 0},   {4, 0, 6}, {6, 8, 6},
                            {8, 0, 12}, {11, 12, 12}, {40, 12, 12}, {-3, 0, 0}};
    for (const Caret& c : carets) {
        int x = -1, y = -1;
        FontManager::GetStringWrapEndXY(1, c.index, "abc def ghi", 20, x, y);
        EXPECT_EQ(x, c.x) << c.index;
        EXPECT_EQ(y, c.y) << c.index;
    }
    int x = 5, y = 5;
    FontManager::GetStringWrapEndXY(0, 2, "abc", 20, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // The second line begins with a taller glyph: its caret y is the first line's height.
    FontManager::GetStringWrapEndXY(1, 4, "gbc def", 20, x, y);
    EXPECT_EQ(y, 8);

    EXPECT_EQ(FontManager::TrimToFit(1, "abc def ghi", 20, 100, 100), 11);
    EXPECT_EQ(FontManager::TrimToFit(1, "abc def ghi", 20, 100, 6), 7);
    EXPECT_EQ(FontManager::TrimToFit(1, "abc def ghi", 20, 5, 0), 1);
    EXPECT_EQ(FontManager::TrimToFit(1, "abcdef", 100, 8, 0), 2);
}

TEST_F(FontManagerTest, DrawStringStopsAtALineFeed) {
    Bitmap16 picture(30, 8);
    ASSERT_EQ(FontManager::DrawString(0, 5, 1, 0, "ab\ncd", picture.Pixels(), 30, Rect{0, 0, 30, 8}), 1);
    EXPECT_EQ(picture.At(0, 0), kGrey);
    EXPECT_EQ(picture.At(7, 5), kGrey);
    for (int x = 8; x < 30; ++x) {
        EXPECT_EQ(picture.At(x, 0), 0) << x;
    }
    EXPECT_EQ(FontManager::DrawString(0, 5, 0, 0, "ab", picture.Pixels(), 30, Rect{0, 0, 30, 8}), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(FontManager::DrawString(0, 5, 25, 0, "ab", picture.Pixels(), 30, Rect{0, 0, 30, 8}), 0);
    EXPECT_EQ(FontManager::DrawStringBufEllips(0, 5, 0, 0, "ab", picture.Pixels(), 30, Rect{0, 0, 30, 8}), 0);
    EXPECT_EQ(
        FontManager::DrawWideStringBufEllips(0, 5, 0, 0, u"ab", picture.Pixels(), 30, Rect{0, 0, 30, 8}), 0);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0], "Error|Missing Font!");
}

TEST_F(FontManagerTest, GlyphClipping) {
    Bitmap16 picture(12, 12);
    const Rect clip{2, 3, 10, 7};
    // Horizontally the glyph is drawn whole or not at all.
    EXPECT_EQ(FontManager::DrawGlyph(1, 1, 8, 0, 'a', picture.Pixels(), 12, clip), 0);
    EXPECT_EQ(FontManager::DrawGlyph(1, 7, 8, 0, 'a', picture.Pixels(), 12, clip), 0);
    EXPECT_EQ(FontManager::DrawGlyph(1, 6, 8, 0, 'a', picture.Pixels(), 12, clip), 4);
    EXPECT_EQ(FontManager::DrawGlyph(1, 2, 8, 0, ' ', picture.Pixels(), 12, clip), 3);
    EXPECT_EQ(FontManager::DrawGlyph(1, 2, 8, 0, 'A', picture.Pixels(), 12, clip), 0);
    EXPECT_EQ(FontManager::DrawGlyph(1, 2, 8, 0, 9, picture.Pixels(), 12, clip), 0);
    // Rows 3-8 of the glyph, clipped to 3-6.
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            const bool drawn = x >= 6 && x < 10 && y >= 3 && y < 7;
            EXPECT_EQ(picture.At(x, y), drawn ? kGrey : 0) << x << "," << y;
        }
    }
}

TEST_F(FontManagerTest, HueGreyOnlyShadingAnd565) {
    HueRecord& record = HueManager::MutableRecord(4); // hue 5
    for (int i = 0; i < 32; ++i) {
        record.colors[i] = static_cast<uint16_t>(0x0400 + i);
    }
    auto draw = [](int font, int hue) {
        Bitmap16 picture(8, 12);
        FontManager::DrawGlyph(font, 0, 9, hue, 'a', picture.Pixels(), 8, Rect{0, 0, 8, 12});
        return picture;
    };
    // The font with the grey-only flag 0 recolours every pixel by its red channel.
    EXPECT_EQ(draw(2, 5).At(0, 0), 0x0400 + 31);
    EXPECT_EQ(draw(2, 0).At(0, 0), kOrange);
    // With the flag, grey pixels are hued and others kept.
    CFont* grey = const_cast<CFont*>(FontManager::GetFont(2));
    grey->greyOnly = 1;
    EXPECT_EQ(draw(2, 5).At(0, 0), kOrange);
    EXPECT_EQ(draw(1, 5).At(0, 4), 0x0400 + 31 - 15); // font 1 is not grey-only: red 16
    const_cast<CFont*>(FontManager::GetFont(1))->greyOnly = 1;
    EXPECT_EQ(draw(1, 5).At(0, 4), 0x0400 + 16);
    EXPECT_EQ(GetSpanHue(), 0); // the current hue is given back

    // Shading darkens row n by (n + 1) / 2 levels per channel, never below 1.
    settings.ShadedFonts = true;
    const Bitmap16 shaded = draw(2, 0);                 // rows 0-9 of a 10-high glyph from the top at 0
    EXPECT_EQ(shaded.At(0, 0), kOrange | 1);            // s = 0: only the empty blue becomes 1
    EXPECT_EQ(shaded.At(0, 1), 0x7800 | (15 << 5) | 1); // red 30, green 15, blue 0 -> 1
    EXPECT_EQ(shaded.At(0, 9), ((31 - 5) << 10) | ((16 - 5) << 5) | 1);
    settings.ShadedFonts = false;

    // use565 converts every pixel under the glyph.
    GraphicManager::SetUse565(true);
    EXPECT_EQ(draw(2, 0).At(0, 0), ((kOrange >> 5) << 6) | (kOrange & 0x1F));
    GraphicManager::SetUse565(false);
}

TEST_F(FontManagerTest, Ellipsis) {
    auto draw = [](const char* text, int right) {
        Bitmap16 picture(40, 8);
        FontManager::DrawStringBufEllips(0, 5, 1, 0, text, picture.Pixels(), 40, Rect{0, 0, right, 8});
        return picture;
    };
    // "abcd" is 16 wide: it fits in 16 and no full stops are drawn.
    Bitmap16 fits = draw("abcd", 16);
    EXPECT_EQ(fits.At(15, 5), kGrey);
    EXPECT_EQ(fits.At(15, 0), kGrey);
    // In 15 it does not: 3 full stops take 6, so "ab" (8) + 6 = 14 <= 15 stays.
    Bitmap16 cut = draw("abcd", 15);
    EXPECT_EQ(cut.At(7, 0), kGrey);  // 'b'
    EXPECT_EQ(cut.At(8, 0), 0);      // no 'c': the dots lie on the baseline only
    EXPECT_EQ(cut.At(8, 5), kGrey);  // first dot at 8-9
    EXPECT_EQ(cut.At(13, 5), kGrey); // last dot ends at 13
    EXPECT_EQ(cut.At(14, 5), 0);
    // Nothing of the text fits: the dots alone.
    Bitmap16 dots = draw("W", 7);
    EXPECT_EQ(dots.At(0, 5), kGrey);
    EXPECT_EQ(dots.At(0, 0), 0);
}

TEST_F(FontManagerTest, WideEllipsisDrawsEachKeptCharacterOnce) {
    Bitmap16 picture(40, 8);
    const char16_t text[] = {u'a', u'b', u'c', u'd', u'e', u'f', 0};
    FontManager::DrawWideStringBufEllips(0, 5, 1, 0, text, picture.Pixels(), 40, Rect{0, 0, 20, 8});
    // 20 - 6 = 14: "abc" (12) stays, then the dots at 12, 14, 16.
    int letters = 0, dots = 0;
    for (int x = 0; x < 40; ++x) {
        letters += picture.At(x, 0) != 0;
        dots += picture.At(x, 5) != 0 && picture.At(x, 0) == 0;
    }
    EXPECT_EQ(letters, 12);
    EXPECT_EQ(dots, 6);
    // A character above 255 has no glyph and ends the drawing.
    Bitmap16 wide(40, 8);
    const char16_t high[] = {u'a', 0x4E00, u'b', 0};
    FontManager::DrawWideStringBufEllips(0, 5, 1, 0, high, wide.Pixels(), 40, Rect{0, 0, 40, 8});
    EXPECT_EQ(wide.At(3, 0), kGrey);
    EXPECT_EQ(wide.At(4, 0), 0);
}

TEST_F(FontManagerTest, CentredWrappedLines) {
    Bitmap16 picture(24, 20);
    const int height = FontManager::DrawstringBuf(0, 2, 1, 0, "abcd ab", 20, picture.Pixels(), 24,
                                                  Rect{0, 0, 24, 20}, 0, 0, true);
    EXPECT_EQ(height, 12);
    EXPECT_EQ(picture.At(2, 2), kGrey); // (20 - 16) / 2
    EXPECT_EQ(picture.At(1, 2), 0);
    EXPECT_EQ(picture.At(6, 8), kGrey); // (20 - 8) / 2
    EXPECT_EQ(picture.At(5, 8), 0);
}

TEST(FontFile, TruncatedFilesAreRefused) {
    FontManager::ResetForTests();
    std::vector<std::map<unsigned, AsciiGlyph>> fonts(2);
    fonts[0]['a'] = SolidGlyph(4, 4, 0, kGrey);
    fonts[1]['a'] = SolidGlyph(4, 4, 0, kGrey);
    const auto whole = BuildFontsFile(fonts, {true, true});
    ASSERT_TRUE(FontManager::LoadFontsFromBytes(whole.data(), whole.size()));
    EXPECT_TRUE(FontManager::IsFontLoaded(1));
    // Font 0 takes bytes 0-704, font 1 705-1409, then the headers of the absent fonts.
    ASSERT_EQ(whole.size(), 1433u);
    for (size_t cut : {size_t{1409}, size_t{719}, size_t{1}, size_t{0}}) {
        EXPECT_FALSE(FontManager::LoadFontsFromBytes(whole.data(), cut)) << cut;
        EXPECT_FALSE(FontManager::IsFontLoaded(1)) << cut;
    }
    // A font cut short is dropped; the one before it stays.
    EXPECT_FALSE(FontManager::LoadFontsFromBytes(whole.data(), 1403));
    EXPECT_TRUE(FontManager::IsFontLoaded(0));
    EXPECT_FALSE(FontManager::IsFontLoaded(1));
    // The headers of the last fonts missing: the fonts read stay.
    EXPECT_FALSE(FontManager::LoadFontsFromBytes(whole.data(), 1420));
    EXPECT_TRUE(FontManager::IsFontLoaded(1));
    FontManager::ResetForTests();
}

TEST(FontFile, PatchReplacesOneFont) {
    FontManager::ResetForTests();
    std::vector<std::map<unsigned, AsciiGlyph>> fonts(1);
    fonts[0]['a'] = SolidGlyph(7, 3, 1, kGrey);
    const auto file = BuildFontsFile(fonts, {true});
    // The records without the presence byte and the 24 headers of the absent fonts after them.
    const std::vector<uint8_t> patch(file.begin() + 1, file.end() - 24);
    ASSERT_TRUE(FontManager::ReplaceFontFromBytes(3, patch.data(), patch.size()));
    EXPECT_EQ(FontManager::GetCharWidth(3, 'a'), 7);
    EXPECT_EQ(FontManager::GetFont(3)->Descent('a'), 1);
    EXPECT_EQ(FontManager::GetFont(3)->greyOnly, 0u);
    EXPECT_FALSE(FontManager::ReplaceFontFromBytes(3, patch.data(), patch.size() - 1));
    EXPECT_EQ(FontManager::GetCharWidth(3, 'a'), 7); // the old font stays
    EXPECT_FALSE(FontManager::ReplaceFontFromBytes(25, patch.data(), patch.size()));
    FontManager::ResetForTests();
}

TEST(FontFile, VerdataPatchesReplaceTheirFonts) {
    FontManager::ResetForTests();
    const auto verdata = testsupport::ReadFileBytes(testsupport::FixtureDir() / "verdata.mul");
    Verdata::loadFromMemory(verdata.data(), verdata.size());
    bool patched[FontManager::kFontCount] = {};
    Verdata::applyFontPatches([&](int font, const std::vector<Verdata::FontGlyph>&) {
        if (font >= 0 && font < FontManager::kFontCount) {
            patched[font] = true;
        }
    });
    FontManager::ApplyVerdataPatches();
    int count = 0;
    for (int font = 0; font < FontManager::kFontCount; ++font) {
        EXPECT_EQ(FontManager::IsFontLoaded(font), patched[font]) << font;
        count += patched[font];
    }
    EXPECT_GT(count, 0); // the forged file patches at least one font
    Verdata::release();
    FontManager::ResetForTests();
}

TEST(FontGolden, AsciiLineInTwoFonts) {
    FontManager::ResetForTests();
    HueManager::ResetForTests();
    GraphicManager::SetUse565(false);
    const auto bytes = testsupport::ReadFileBytes(testsupport::FixtureDir() / "fonts.mul");
    ASSERT_TRUE(FontManager::LoadFontsFromBytes(bytes.data(), bytes.size()));
    Bitmap16 picture(80, 24);
    const Rect clip{0, 0, 80, 24};
    int width = 0, height = 0, baseline = 0;
    ASSERT_EQ(FontManager::GetStringInfo(3, "Korvane 1.0", width, height, baseline), 1);
    FontManager::DrawString(1, 1 + baseline, 3, 0, "Korvane 1.0", picture.Pixels(), 80, clip);
    ASSERT_EQ(FontManager::GetStringInfo(4, "Quest: go!", width, height, baseline), 1);
    FontManager::DrawString(1, 12 + baseline, 4, 0, "Quest: go!", picture.Pixels(), 80, clip);
    std::map<uint16_t, char> legend;
    for (const uint16_t p : picture.pixels) {
        if (p && !legend.count(p)) {
            legend[p] = static_cast<char>('A' + legend.size());
        }
    }
    fonttest::ExpectGolden("ascii_two_fonts.txt", fonttest::Picture(picture, legend));
    FontManager::ResetForTests();
}

} // namespace
