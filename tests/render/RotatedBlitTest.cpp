/*
 * Checks drawing static art at an angle, with 256 steps to a turn, along with the angle tables,
 * blend tables and rotated bounds. The fixture builds a small lettered flag and points the shared
 * span target at a 12 x 12 bitmap; the draw calls name no target, so it must be set before them.
 * Tests then read single pixels, compare whole pictures with golden files, or look at guard words
 * around the buffer. Hue records and the selected blend table are shared state too and are set
 * before the draws that use them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GoldenSupport.h"
#include "PictureSupport.h"
#include "RenderTestSupport.h"
#include "render/HueManager.h"
#include "render/MixingTables.h"
#include "render/PixelFormat.h"
#include "render/RotatedBlit.h"
#include "render/SpanOperators.h"

namespace {

using rendertest::ArtRun;
using rendertest::Picture;
using rendertest::Px;
using Pic = std::vector<std::string>;

// A 6 x 8 flag on a pole, every pixel its own letter so that a turned picture shows which
// source pixel went where; one gap in row 1.
std::vector<uint8_t> FlagArt() {
    // Rows 0 to 2 hold A to E, F to J and K to O in columns 0 to 4, and rows 3 to 7 a single Z in
    // column 0. Nothing is stored for column 5, although the art is 6 wide.
    std::vector<std::vector<ArtRun>> rows;
    char letter = 'A';
    for (int r = 0; r < 8; ++r) {
        std::vector<ArtRun> row;
        if (r < 3) {
            std::vector<uint16_t> px;
            for (int i = 0; i < 5; ++i) {
                px.push_back(Px(letter));
                letter = static_cast<char>(letter == 'Z' ? 'A' : letter + 1);
            }
            if (r == 1) {
                row.push_back({0, {px[0], px[1]}});
                row.push_back({1, {px[3], px[4]}});
            } else {
                row.push_back({0, px});
            }
        } else {
            row.push_back({0, {Px('Z')}});
        }
        rows.push_back(row);
    }
    return rendertest::MakeStaticArt(6, rows);
}

class RotatedBlitTest : public rendertest::RenderTest {
protected:
    // The base reset runs first so that it cannot undo what is set here. The bytes are a member
    // because the record is built from their pointer, and the target's address is read only after
    // Resize.
    void SetUp() override {
        RenderTest::SetUp();
        bytes = FlagArt();
        art = ArtRecord(bytes.data(), bytes.size());
        target.Resize(12, 12, rendertest::kBackground);
        SetSpanTarget(target.Pixels(), target.width, target.pixels.size());
    }
    std::vector<uint8_t> bytes;
    ArtRecord art;
    Bitmap16 target;
};

TEST(AngleTables, QuarterTurnsAreExactAndTheRestTruncatedTowardZero) {
    EXPECT_EQ(CosAngle(0), 65536);
    EXPECT_EQ(SinAngle(0), 0);
    EXPECT_EQ(CosAngle(64), 0);
    EXPECT_EQ(SinAngle(64), 65536);
    EXPECT_EQ(CosAngle(128), -65536);
    EXPECT_EQ(SinAngle(128), 0);
    EXPECT_EQ(SinAngle(192), -65536);
    // cos(pi / 4) * 65536 = 46340.95: truncated, and toward zero for the negative one.
    EXPECT_EQ(CosAngle(32), 46340);
    // Rounding down would give -46341; truncation drops the fraction on both sides of zero.
    EXPECT_EQ(CosAngle(96), -46340);
    EXPECT_EQ(CosAngle(256 + 32), 46340) << "angles wrap at one turn";
}

TEST(MixingTables, EachModeFollowsItsRule) {
    struct {
        int mode;
        int d;
        int s;
        int expected;
    } const cases[] = {
        {1, 31, 31, 30}, {1, 16, 8, 4},   {2, 20, 20, 31}, {2, 3, 4, 7},  {3, 10, 10, 23},
        {3, 20, 20, 31}, {4, 10, 10, 13}, {4, 31, 31, 31}, {5, 8, 8, 6},  {5, 31, 31, 31},
        {6, 10, 20, 0},  {6, 20, 5, 15},  {7, 10, 20, 10}, {7, 20, 5, 0},
    };
    // The destination level picks the row of a 32 x 32 table and the source level the column. The
    // order matters for modes 6 and 7: with d = 20 and s = 5, mode 6 gives 20 - 5 = 15, while mode
    // 7 takes 5 - 20 and stops at 0.
    for (const auto& c : cases) {
        EXPECT_EQ(MixingTable(c.mode)[c.d * 32 + c.s], c.expected) << c.mode << " " << c.d << " " << c.s;
    }
}

TEST(MixingTables, TheBlendOperatorsMixWithTheBuiltTables) {
    // No fixture resets this test, so it clears the span state itself before relying on the built
    // tables.
    ResetSpanState();
    // Mode 9 has bit 3 set: the multiply table.
    SelectBlendTable(9);
    uint16_t dst[1] = {pixel::Make(31, 16, 0)};
    // Channel by channel this gives 31 * 31 / 32 = 30, 16 * 8 / 32 = 4 and 0 * 31 / 32 = 0.
    const uint16_t src[1] = {pixel::Make(31, 8, 31)};
    SpanTableBlend(dst, src, 1);
    EXPECT_EQ(dst[0], pixel::Make(30, 4, 0));
    // Mode 6, a brighter source than destination: black in that channel; mode 7 the reverse.
    SelectBlendTable(6);
    dst[0] = pixel::Make(10, 20, 5);
    const uint16_t bright[1] = {pixel::Make(20, 10, 5)};
    SpanTableBlend(dst, bright, 1);
    EXPECT_EQ(dst[0], pixel::Make(0, 10, 0));
    SelectBlendTable(7);
    // The blend above overwrote the destination, so it is set again. Mode 7 then yields 20 - 10 =
    // 10 in red, and 0 where the source is not brighter.
    dst[0] = pixel::Make(10, 20, 5);
    SpanTableBlend(dst, bright, 1);
    EXPECT_EQ(dst[0], pixel::Make(10, 0, 0));
    // The plain mode still reads the zero table.
    SelectBlendTable(0);
    EXPECT_EQ(GetSelectedBlendTable()[31 * 32 + 31], 0);
}

TEST(MixingTables, GreyLevelIsTheMeanOfTheChannels) {
    EXPECT_EQ(GreyLevel(0x7FFF), 31);
    EXPECT_EQ(GreyLevel(pixel::Make(16, 16, 16)), 16);
    EXPECT_EQ(GreyLevel(pixel::Make(31, 0, 0)), 10);
    EXPECT_EQ(GreyLevel(pixel::Make(0, 0, 31)), 10);
    EXPECT_EQ(GreyLevel(0x8000 | pixel::Make(3, 3, 3)), 3) << "bit 15 is not a channel";
}

TEST_F(RotatedBlitTest, UnclippedAngleZeroMapsToTheMirroredCentre) {
    // Destination (x + X, y + Y) takes source (W / 2 + X, H / 2 - Y), the art's centre being
    // (3, 4).
    DrawArtRotated(art, Rect{0, 0, 12, 12}, 0, 0, 0);
    EXPECT_EQ(target.At(0, 2), Px('N'));
    EXPECT_EQ(target.At(0, 4), Px('D'));
    EXPECT_EQ(target.At(1, 3), Px('J')) << "source (4, 1)";
    EXPECT_EQ(target.At(0, 3), Px('I')) << "source (3, 1)";
    EXPECT_EQ(target.At(1, 1), rendertest::kBackground) << "source (4, 3) lies beside the pole";
    EXPECT_EQ(target.At(3, 0), rendertest::kBackground) << "source column 6 is beyond the art";
}

TEST_F(RotatedBlitTest, UnclippedQuarterTurnSwapsTheAxes) {
    // Angle 64: u = W / 2 - Y, v = H / 2 - X.
    DrawArtRotated(art, Rect{0, 0, 12, 12}, 0, 0, 64);
    EXPECT_EQ(target.At(2, 1), Px('M')) << "source (2, 2)";
    EXPECT_EQ(target.At(4, 3), Px('A')) << "source (0, 0)";
    EXPECT_EQ(target.At(0, 3), Px('Z')) << "source (0, 4), the pole";
    EXPECT_EQ(target.At(0, 0), rendertest::kBackground) << "source (3, 4) lies beside the pole";
}

TEST_F(RotatedBlitTest, GoldenTurnsOfTheFlag) {
    for (int angle : {0, 64, 128, 192}) {
        target.Fill(rendertest::kBackground);
        Rect bounds{0, 0, art.Width(), art.Height()};
        GetRotatedBounds(angle, &bounds);
        // The bounds are taken from the rect's edges while the art turns about a pixel, so a
        // half turn lands one pixel beyond them: a margin of one keeps every pixel in.
        bounds = Rect{bounds.left - 1, bounds.top - 1, bounds.right + 1, bounds.bottom + 1};
        DrawArtRotatedClipped(art, bounds, 1, 1, angle, Rect{0, 0, 12, 12});
        fonttest::ExpectGolden("rotated_flag_" + std::to_string(angle) + ".txt", Picture(target));
    }
}

TEST_F(RotatedBlitTest, ClippedFormsStayInsideTheClip) {
    Rect bounds{0, 0, art.Width(), art.Height()};
    DrawArtRotatedClipped(art, bounds, 2, 2, 0, Rect{3, 3, 5, 12});
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            if (x < 3 || x >= 5 || y < 3) {
                EXPECT_EQ(target.At(x, y), rendertest::kBackground) << x << "," << y;
            }
        }
    }
    // At angle zero the clipped form draws upright, unlike the unclipped one: the source position
    // is the destination less (2, 2).
    EXPECT_EQ(target.At(3, 3), Px('G')) << "source (1, 1)";
    EXPECT_EQ(target.At(4, 3), rendertest::kBackground) << "the gap is not written";
}

TEST_F(RotatedBlitTest, HuedFormsTakeTheRecordNamedAndBlendedFormsTheSelectedTable) {
    HueRecord& record = HueManager::MutableRecord(7);
    for (int i = 0; i < 32; ++i) {
        record.colors[i] = static_cast<uint16_t>(0x2000 + i);
    }
    const std::vector<uint8_t> grey =
        rendertest::MakeStaticArt(2, {{{0, {pixel::Make(16, 16, 16), pixel::Make(31, 31, 31)}}}});
    const ArtRecord greyArt(grey.data(), grey.size());
    DrawArtRotatedHueClipped(greyArt, Rect{0, 0, 2, 1}, 0, 0, 0, Rect{0, 0, 12, 12}, 7);
    EXPECT_EQ(target.At(0, 0), 0x2000 + 16);
    EXPECT_EQ(target.At(1, 0), 0x2000 + 31);

    SelectBlendTable(2);
    target.At(0, 1) = pixel::Make(20, 1, 2);
    DrawArtRotatedBlendClipped(greyArt, Rect{0, 0, 2, 1}, 0, 1, 0, Rect{0, 0, 12, 12});
    // Mode 2 adds with a cap: 20 + 16 stops at 31, 1 + 16 = 17 and 2 + 16 = 18.
    EXPECT_EQ(target.At(0, 1), pixel::Make(31, 17, 18));

    target.At(0, 2) = pixel::Make(1, 1, 1);
    record.colors[16] = pixel::Make(4, 5, 6);
    DrawArtRotatedHueBlendClipped(greyArt, Rect{0, 0, 2, 1}, 0, 2, 0, Rect{0, 0, 12, 12}, 7);
    // Grey 16 first becomes the record's entry 16, (4, 5, 6), and that colour is then added to (1,
    // 1, 1).
    EXPECT_EQ(target.At(0, 2), pixel::Make(5, 6, 7));
}

TEST_F(RotatedBlitTest, DrawingNearTheTargetEdgesWritesNothingOutside) {
    // Eight guard words stand on either side of the 144 target pixels. The rects passed below
    // reach far beyond the target, so its own size has to hold the writes back.
    std::vector<uint16_t> guard(12 * 12 + 16, 0x5555);
    SetSpanTarget(guard.data() + 8, 12, 12 * 12);
    for (int angle = 0; angle < 256; angle += 16) {
        DrawArtRotated(art, Rect{-100, -100, 100, 100}, -3, 9, angle);
        DrawArtRotatedClipped(art, Rect{-40, -40, 40, 40}, 8, -5, angle, Rect{-100, -100, 100, 100});
    }
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(guard[i], 0x5555);
        EXPECT_EQ(guard[guard.size() - 1 - i], 0x5555);
    }
}

TEST(RotatedBounds, AngleZeroKeepsEvenHeightsAndRaisesOddOnesByARow) {
    Rect even{10, 20, 16, 24};
    GetRotatedBounds(0, &even);
    EXPECT_EQ(even, (Rect{10, 20, 16, 24}));
    Rect odd{10, 20, 16, 25};
    GetRotatedBounds(0, &odd);
    // The height stays 5; the whole rect moves up by one row.
    EXPECT_EQ(odd, (Rect{10, 19, 16, 24}));
    Rect quarter{0, 0, 6, 8};
    GetRotatedBounds(64, &quarter);
    EXPECT_EQ(quarter.Width(), 8);
    EXPECT_EQ(quarter.Height(), 6);
}

} // namespace
