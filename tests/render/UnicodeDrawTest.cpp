/*
 * Draws Unicode text into small bitmaps and checks the pixels: plain and styled lines against
 * golden pictures, then clipping, selection colours and wrapping at chosen points. The fixture
 * builds a four-glyph font by hand, while the glyph test makes a font file of random bits and
 * compares the drawing with a simple column walk of its own. Font data, the style stack,
 * anti-aliasing and the space width are global, so tests reset them and undo each style they push.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "render/Bitmap16.h"
#include "render/Rect.h"
#include "render/UnicodeFont.h"
#include "render/UnicodeText.h"
#include "tests/render/FontTestSupport.h"
#include "tests/render/GoldenSupport.h"

using fonttest::BuildUnicodeFont;
using fonttest::Picture;
using fonttest::UniGlyph;

namespace {

constexpr uint16_t kRed = 0x7C00;
constexpr uint16_t kBlue = 0x001F;
// Halving shifts each channel's lowest bit into the channel below, and the mask removes it: 0x7C00
// >> 1 is 0x3E00, masked to 0x3C00, which is red 15 of 31.
constexpr uint16_t kHalfRed = (kRed >> 1) & 0x3DEF;

const std::map<uint16_t, char> kLegend = {{kRed, '#'}, {kBlue, 'b'}, {kHalfRed, '+'}};

class UnicodeDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        UnicodeResetForTests();
        std::map<char16_t, UniGlyph> glyphs;
        // The first two numbers are the offsets from the pen: this H starts 4 rows below the y it
        // is drawn at, and the v further down starts 1 column to the right.
        glyphs[u'H'] = UniGlyph{0, 4, {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}};
        glyphs[u'i'] = UniGlyph{0, 6, {"#", ".", "#", "#", "#"}};
        glyphs[u'v'] = UniGlyph{1, 7, {"#...#", ".#.#.", "..#.."}};
        glyphs[u'e'] = UniGlyph{0, 0, {}, 3}; // height 0: advances, draws nothing
        font = BuildUnicodeFont(glyphs);
        // The same font goes into slots 0 to 2, so the glyphs are alike whichever of them is in
        // use.
        for (int i = 0; i < 3; ++i) {
            UnicodeSetFontData(i, font.data(), font.size());
        }
        UnicodeSetSpaceWidth(4);
    }
    void TearDown() override { UnicodeResetForTests(); }

    // Held as a member so that the pointer given to UnicodeSetFontData stays good for the whole
    // test.
    std::vector<uint8_t> font;
};

TEST_F(UnicodeDrawTest, PlainLineGolden) {
    Bitmap16 picture(26, 18);
    const Rect clip{0, 0, 26, 18};
    UnicodeDrawString(picture.Pixels(), picture.width, u"Hi vHe i", 1, 0, kRed, clip);
    fonttest::ExpectGolden("unicode_plain.txt", Picture(picture, kLegend));
}

TEST_F(UnicodeDrawTest, StyledLineGolden) {
    // Bold and underlined, then italic with anti-aliasing, one under the other.
    Bitmap16 picture(30, 36);
    const Rect clip{0, 0, 30, 36};
    PushUnicodeStyle(0x10 | 0x20); // bold, underline (font 1)
    UnicodeDrawString(picture.Pixels(), picture.width, u"Hi vH", 1, 0, kRed, clip);
    // Popped before the next push, so the second line is italic only.
    PopUnicodeStyle();
    PushUnicodeStyle(0x8); // italic
    UnicodeSetAntiAlias(true);
    UnicodeDrawString(picture.Pixels(), picture.width, u"Hi vH", 1, 18, kRed, clip);
    UnicodeSetAntiAlias(false);
    PopUnicodeStyle();
    fonttest::ExpectGolden("unicode_styled.txt", Picture(picture, kLegend));
}

TEST_F(UnicodeDrawTest, DrawingStaysInsideTheClip) {
    Bitmap16 picture(20, 20, 0);
    // The text starts at -2, left of the bitmap, and crosses this 6 by 3 window with bold,
    // underline and slant all on.
    const Rect clip{3, 6, 9, 9};
    PushUnicodeStyle(0x10 | 0x20 | 0x8);
    UnicodeDrawString(picture.Pixels(), picture.width, u"HHHH iv", -2, 0, kRed, clip);
    PopUnicodeStyle();
    int inside = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            const bool in = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
            if (!in) {
                EXPECT_EQ(picture.At(x, y), 0) << x << "," << y;
            } else if (picture.At(x, y)) {
                ++inside;
            }
        }
    }
    // Without this the test would also pass if nothing were drawn at all.
    EXPECT_GT(inside, 0);
    // Nothing at all for null and empty texts.
    Bitmap16 empty(8, 8, 0);
    UnicodeDrawString(empty.Pixels(), 8, nullptr, 0, 0, kRed, Rect{0, 0, 8, 8});
    UnicodeDrawString(empty.Pixels(), 8, u"", 0, 0, kRed, Rect{0, 0, 8, 8});
    UnicodeDrawStringWrap(empty.Pixels(), 8, 8, nullptr, 0, 0, kRed, Rect{0, 0, 8, 8}, true);
    for (uint16_t p : empty.pixels) {
        EXPECT_EQ(p, 0);
    }
}

// Glyph files as a hostile install could hold them: rows of random bits, set bits past the
// glyph's width included, widths past one and two bytes, offsets either side of the pen.
// Each glyph drawn under every style and at random points and clips must set exactly the pixels
// a plain walk over its columns sets, each tested against the clip on its own.
TEST(UnicodeGlyphDrawing, ClippedGlyphsSetTheSamePixelsAsAPlainWalk) {
    UnicodeResetForTests();
    // A fixed seed and unsigned wraparound give the same fonts and positions on every run, so a
    // failure can be repeated.
    uint32_t seed = 12345;
    const auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    constexpr int kGlyphs = 24;
    // The file opens with a 4-byte offset, low byte first, for each of the 65536 code units. Glyph
    // data is appended behind this table, so the current file size is the next glyph's offset.
    std::vector<uint8_t> file(65536 * 4, 0);
    for (int g = 0; g < kGlyphs; ++g) {
        const uint32_t offset = static_cast<uint32_t>(file.size());
        for (int i = 0; i < 4; ++i) {
            file[static_cast<size_t>(u'A' + g) * 4 + static_cast<size_t>(i)] =
                static_cast<uint8_t>(offset >> (8 * i));
        }
        // The first three widths are 0, 9 and 18, giving rows of 0, 2 and 3 bytes whatever the
        // random numbers bring; the others run from 0 to 27.
        const int width = g < 3 ? g * 9 : static_cast<int>(next(28));
        const int height = static_cast<int>(next(20));
        file.push_back(static_cast<uint8_t>(static_cast<int8_t>(static_cast<int>(next(9)) - 4)));
        file.push_back(static_cast<uint8_t>(static_cast<int8_t>(static_cast<int>(next(13)) - 6)));
        file.push_back(static_cast<uint8_t>(width));
        file.push_back(static_cast<uint8_t>(height));
        for (int b = 0; b < (width + 7) / 8 * height; ++b) {
            file.push_back(static_cast<uint8_t>(next(256)));
        }
    }
    // Handed over only once the file is complete, since push_back may move the bytes.
    UnicodeSetFontData(1, file.data(), file.size());
    SetUnicodeFont(1);

    constexpr int kSide = 48;
    constexpr uint16_t kColour = 0x7C1F;
    for (int style = 0; style < 8; ++style) {
        const bool bold = style & 1;
        const bool italic = style & 2;
        const bool antiAlias = style & 4;
        // Underline is left out because the walk below plots glyph pixels only.
        PushUnicodeStyle((bold ? 0x10u : 0u) | (italic ? 0x8u : 0u));
        UnicodeSetAntiAlias(antiAlias);
        for (int round = 0; round < 300; ++round) {
            const char16_t ch = static_cast<char16_t>(u'A' + next(kGlyphs));
            const int x = static_cast<int>(next(kSide + 20)) - 10;
            const int y = static_cast<int>(next(kSide + 20)) - 10;
            const int left = static_cast<int>(next(kSide));
            const int top = static_cast<int>(next(kSide));
            // The + 1 lets the clip reach the bitmap's edge, and a draw of 0 makes it empty.
            // Braces evaluate left to right, which keeps the random sequence the same everywhere.
            const Rect clip{left, top, left + static_cast<int>(next(kSide - left + 1)),
                            top + static_cast<int>(next(kSide - top + 1))};
            Bitmap16 drawn(kSide, kSide, 0);
            UnicodeDrawString(drawn.Pixels(), kSide, std::u16string(1, ch).c_str(), x, y, kColour, clip);

            Bitmap16 expected(kSide, kSide, 0);
            UnicodeGlyph glyph;
            // The glyph is looked up with the renderer's own function, so this test compares
            // drawing, not the parsing of the file.
            ASSERT_TRUE(FindUnicodeGlyph(file.data(), file.size(), ch, glyph));
            const auto plot = [&](int px, int py, uint16_t c) {
                if (px >= clip.left && px < clip.right && py >= clip.top && py < clip.bottom) {
                    expected.Pixels()[py * kSide + px] = c;
                }
            };
            for (int r = 0; r < glyph.height; ++r) {
                const uint8_t* bits = glyph.rows + r * glyph.RowBytes();
                // Italic moves a row right by half its distance from the bottom row: for height 7
                // the shifts are 3, 2, 2, 1, 1, 0, 0.
                const int shift = italic ? (glyph.height - 1 - r) / 2 : 0;
                bool first = true;
                for (int column = 0; column < glyph.width; ++column) {
                    if (bits[column / 8] & (0x80 >> (column % 8))) {
                        const uint16_t c = (antiAlias && first) ? ((kColour >> 1) & 0x3DEF) : kColour;
                        // Cleared even when the clip hides the pixel, so the half-bright one stays
                        // the row's first set pixel and does not move to the first visible one.
                        first = false;
                        const int px = x + glyph.offsetX + column + shift;
                        plot(px, y + glyph.offsetY + r, c);
                        // The second pixel takes the same colour, and a set bit in the next column
                        // then overwrites it. The walk must therefore go left to right.
                        if (bold) {
                            plot(px + 1, y + glyph.offsetY + r, c);
                        }
                    }
                }
            }
            ASSERT_EQ(drawn.pixels, expected.pixels)
                << "style " << style << " glyph " << static_cast<int>(ch - u'A') << " at " << x << "," << y;
        }
        UnicodeSetAntiAlias(false);
        PopUnicodeStyle();
    }
    UnicodeResetForTests();
}

TEST_F(UnicodeDrawTest, SelectionColoursItsRange) {
    Bitmap16 picture(30, 18);
    const Rect clip{0, 0, 30, 18};
    // H at 0-4 (advance 6), i at 6 (advance 2), H at 8-12, H at 14-18.
    UnicodeDrawStringSelected(picture.Pixels(), picture.width, u"HiHH", 0, 0, kRed, clip, kBlue, 1, 2);
    // The range 1 to 2 includes both ends: the i and the second H are blue, their neighbours stay
    // red.
    EXPECT_EQ(picture.At(0, 4), kRed);
    EXPECT_EQ(picture.At(6, 6), kBlue);
    EXPECT_EQ(picture.At(8, 4), kBlue);
    EXPECT_EQ(picture.At(14, 4), kRed);
}

TEST_F(UnicodeDrawTest, WrappedLinesAreEighteenApartAndCentred) {
    Bitmap16 picture(20, 54);
    const Rect clip{0, 0, 20, 54};
    // "HH HH H": each H advances 6, so two fit a wrap width of 14.
    UnicodeDrawStringWrap(picture.Pixels(), 14, picture.width, u"HH HH H", 0, 0, kRed, clip, false);
    // H begins 4 rows below its line's top, so the three lines show at 4, 4 + 18 = 22 and 4 + 36 =
    // 40.
    EXPECT_EQ(picture.At(0, 4), kRed);
    EXPECT_EQ(picture.At(0, 22), kRed);
    EXPECT_EQ(picture.At(0, 40), kRed);
    EXPECT_EQ(picture.At(6, 40), 0);

    Bitmap16 centred(20, 54);
    UnicodeDrawStringWrap(centred.Pixels(), 14, centred.width, u"HH HH H", 0, 0, kRed, clip, true);
    EXPECT_EQ(centred.At(1, 4), kRed);  // (14 - 12) / 2
    EXPECT_EQ(centred.At(4, 40), kRed); // (14 - 6) / 2
    EXPECT_EQ(centred.At(3, 40), 0);

    // A selection counted over the whole text: characters 3-4 are the second line's "HH".
    Bitmap16 selected(20, 54);
    // The space at the first break still counts: H and H are 0 and 1, the space is 2, so the
    // second line starts at 3.
    UnicodeDrawStringWrapSelected(selected.Pixels(), 14, selected.width, u"HH HH H", 0, 0, kRed, clip, kBlue,
                                  3, 4);
    EXPECT_EQ(selected.At(0, 4), kRed);
    EXPECT_EQ(selected.At(0, 22), kBlue);
    EXPECT_EQ(selected.At(6, 22), kBlue);
    EXPECT_EQ(selected.At(0, 40), kRed);
}

} // namespace
