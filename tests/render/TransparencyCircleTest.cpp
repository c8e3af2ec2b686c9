/*
 * Tests the circle on the screen inside which drawn art gives way to what the frame already held.
 * The mix weighs the source by squared distance over squared radius, from nothing at the centre to
 * all of it at the rim; farther out the span operator's result stands alone. The tests cover the
 * settings, the mixing of one pixel, of a run and of whole art, and the choice of objects. The
 * circle is shared state, so the tests that draw set its position and radius first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GoldenSupport.h"
#include "LightTestSupport.h"
#include "RenderTestSupport.h"
#include "render/GraphicManager.h"
#include "render/PixelFormat.h"
#include "render/TransparencyCircle.h"

namespace {

using rendertest::ArtRun;

// All three 5-bit channels are 31, so over black a mixed channel is 31 times the squared distance
// over the squared radius, rounded down.
constexpr uint16_t kWhite = 0x7FFF;

// Each row is a single run with no skip, so the art has no gaps and an unchanged pixel inside it
// must come from the clip or the circle.
std::vector<uint8_t> SolidArt(int width, int height, uint16_t colour) {
    std::vector<std::vector<ArtRun>> rows(height, {{0, std::vector<uint16_t>(width, colour)}});
    return rendertest::MakeStaticArt(static_cast<uint16_t>(width), rows);
}

class TransparencyCircleTest : public rendertest::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        frame.Resize(96, 96, 0);
        // CircleSpan gets only a destination pointer, so a pixel's place on the screen has to come
        // from this target. Set it after Resize, which settles where the pixels lie.
        SetSpanTarget(frame.Pixels(), frame.width, frame.pixels.size());
    }
    Bitmap16 frame;
};

TEST_F(TransparencyCircleTest, StartsCentredWithRadius64AndHoldsItsSettingsInRange) {
    // The reference stays bound to the live settings, so the checks below see what each setter did
    // without fetching them again.
    const CircleTrans& c = GetCircleTrans();
    EXPECT_EQ(c.radius, 64);
    EXPECT_EQ(c.centreX, 320);
    EXPECT_EQ(c.centreY, 240);
    EXPECT_EQ(c.radiusSquared, 4096);
    EXPECT_EQ(c.shift, 12);
    EXPECT_TRUE(c.mixByShift);
    EXPECT_EQ(c.box, (Rect{320 - 65, 240 - 65, 320 + 65, 240 + 65}));

    // Radius 1 is raised to the minimum of 2, whose square 4 is 2 to the power of 2, hence the
    // shift; 300 is lowered to 256.
    SetCircleTransRadius(1);
    EXPECT_EQ(c.radius, 2);
    EXPECT_EQ(c.shift, 2);
    SetCircleTransRadius(300);
    EXPECT_EQ(c.radius, 256);
    SetCircleTransRadius(60);
    EXPECT_EQ(c.radiusSquared, 3600);
    EXPECT_EQ(c.shift, 0);
    EXPECT_FALSE(c.mixByShift) << "3600 is no power of two: the division form";

    SetCircleTransPos(-5, 1000);
    EXPECT_EQ(c.centreX, 0);
    EXPECT_EQ(c.centreY, 479);
    SetCircleTransPos(640, 480);
    EXPECT_EQ(c.centreX, 639);
    EXPECT_EQ(c.centreY, 479);
    EXPECT_EQ(c.box, (Rect{639 - 61, 479 - 61, 639 + 61, 479 + 61}));
}

TEST_F(TransparencyCircleTest, TheRimShowsTheSourceAndTheCentreTheDestination) {
    const uint16_t a = pixel::Make(31, 10, 3);
    const uint16_t b = pixel::Make(2, 20, 30);
    for (int radius : {64, 60}) {
        SetCircleTransRadius(radius);
        const int32_t rr = radius * radius;
        EXPECT_EQ(CircleMix(a, b, rr), a) << radius;
        EXPECT_EQ(CircleMix(a, b, 0), b) << radius;
        // Half the squared radius: 31 * 2048 / 4096 and 31 * 1800 / 3600 are both 15.5, cut to 15,
        // so both forms of the mix agree.
        EXPECT_EQ(CircleMix(pixel::Make(31, 31, 31), 0, rr / 2), pixel::Make(15, 15, 15)) << radius;
    }
}

TEST_F(TransparencyCircleTest, RunsOutsideTheCircleGoThroughTheOperatorWhole) {
    SetCircleTransPos(48, 48);
    SetCircleTransRadius(10);
    const std::vector<uint16_t> src(40, kWhite);
    // Row 30 is 18 rows above the centre: no pixel of it is near enough.
    CircleSpan(SpanCopy, frame.Row(30) + 20, src.data(), 40);
    for (int x = 20; x < 60; ++x) {
        EXPECT_EQ(frame.At(x, 30), kWhite);
    }
    // Through the centre: unchanged there, mixed inside, copied beyond the rim.
    CircleSpan(SpanCopy, frame.Row(48) + 20, src.data(), 40);
    EXPECT_EQ(frame.At(48, 48), 0);
    EXPECT_EQ(frame.At(53, 48), pixel::Make(7, 7, 7)) << "31 * 25 / 100";
    EXPECT_EQ(frame.At(58, 48), kWhite) << "on the rim";
    EXPECT_EQ(frame.At(59, 48), kWhite);
    EXPECT_EQ(frame.At(20, 48), kWhite);
}

TEST_F(TransparencyCircleTest, OtherOperatorsAreMixedWithWhatTheyWouldHaveWritten) {
    SetCircleTransPos(48, 48);
    SetCircleTransRadius(10);
    frame.Fill(pixel::Make(10, 10, 10));
    std::vector<uint16_t> src(40, kWhite);
    src[28] = 0; // at column 48 + 0 (the run starts at 20): transparent for the opaque copy
    src[33] = 0; // column 53
    src[38] = 0; // column 58, on the rim
    CircleSpan(SpanCopyOpaque, frame.Row(48) + 20, src.data(), 40);
    // The operator skips this source pixel, so its result is the old 10, and (10 * 25 + 10 * 75) /
    // 100 is 10 again.
    EXPECT_EQ(frame.At(53, 48), pixel::Make(10, 10, 10)) << "a transparent pixel stays what was there";
    EXPECT_EQ(frame.At(58, 48), pixel::Make(10, 10, 10));
    const int mixed = (31 * 36 + 10 * 64) / 100; // d = 6 * 6 of r * r = 100
    EXPECT_EQ(frame.At(54, 48), pixel::Make(mixed, mixed, mixed));
}

TEST_F(TransparencyCircleTest, ObjectsDrawnThroughTheCircle) {
    SetCircleTransPos(320, 240);
    SetCircleTransRadius(64);
    CircleTransCandidate wall;
    wall.graphic = 0x10;
    wall.z = 0;
    wall.height = 20;
    wall.playerZ = 0;
    // The circle's box is 255 to 385 across and 175 to 305 down, so this rect overlaps it.
    wall.screenRect = Rect{300, 200, 344, 324};
    struct {
        const char* name;
        void (*change)(CircleTransCandidate&);
        bool expected;
    } const cases[] = {
        {"a wall over the player", [](CircleTransCandidate&) {}, true},
        {"a dynamic item", [](CircleTransCandidate& o) { o.isDynamic = true; }, false},
        {"graphic 6038", [](CircleTransCandidate& o) { o.graphic = 6038; }, false},
        {"graphic 6066", [](CircleTransCandidate& o) { o.graphic = 6066; }, false},
        {"graphic 6067", [](CircleTransCandidate& o) { o.graphic = 6067; }, true},
        {"top 5 above the player", [](CircleTransCandidate& o) { o.height = 5; }, false},
        {"top 6 above the player", [](CircleTransCandidate& o) { o.height = 6; }, true},
        {"beside the box",
         [](CircleTransCandidate& o) {
             // The left edge equals the box's right edge, 385. Right edges are exclusive, so the
             // two share no pixel; the next case does the same at 255.
             o.screenRect = Rect{385, 200, 400, 300};
         },
         false},
        {"touching the box",
         [](CircleTransCandidate& o) {
             o.screenRect = Rect{100, 200, 255, 300};
         },
         false},
    };
    for (const auto& c : cases) {
        CircleTransCandidate o = wall;
        c.change(o);
        EXPECT_EQ(IsUnderCircleTrans(o), c.expected) << c.name;
    }
    // 300 - 1000 puts the wall at -700, far left of the box. Moving the rect by the same 1000
    // brings it back.
    GraphicManager::projection.viewScrollX = 1000;
    CircleTransCandidate scrolled = wall;
    EXPECT_FALSE(IsUnderCircleTrans(scrolled));
    scrolled.screenRect.left += 1000;
    scrolled.screenRect.right += 1000;
    EXPECT_TRUE(IsUnderCircleTrans(scrolled)) << "the view scroll is taken off the rect";
}

TEST_F(TransparencyCircleTest, ArtIsClippedAndDrawnDownToItsLastRow) {
    // A box ending at 3 keeps the circle away from the art, which covers columns 25 to 34 and rows
    // 30 to 39, so only clipping is tested.
    SetCircleTransPos(0, 0);
    SetCircleTransRadius(2);
    const std::vector<uint8_t> bytes = SolidArt(10, 10, kWhite);
    const ArtRecord art(bytes.data(), bytes.size());
    DrawArtThroughCircle(SpanCopy, art, Rect{20, 20, 40, 60}, 25, 30);
    EXPECT_EQ(frame.At(25, 39), kWhite) << "the art's last row";
    EXPECT_EQ(frame.At(25, 40), 0);
    EXPECT_EQ(frame.At(20, 30), 0);
    frame.Fill(0);
    DrawArtThroughCircle(SpanCopy, art, Rect{0, 0, 30, 32}, 25, 30);
    EXPECT_EQ(frame.At(29, 31), kWhite);
    EXPECT_EQ(frame.At(30, 31), 0) << "beyond the clip";
}

// A white wall through the circle over a black world, with the shift form (radius 32) and the
// division form (radius 40).
TEST_F(TransparencyCircleTest, GoldenCircleOverAWall) {
    const std::vector<uint8_t> bytes = SolidArt(90, 80, kWhite);
    const ArtRecord art(bytes.data(), bytes.size());
    // 32 * 32 is 1024, a power of two, and 40 * 40 is 1600, which is not. The larger circle also
    // reaches row 90, past the wall's last row, 87.
    for (int radius : {32, 40}) {
        frame.Fill(0);
        SetCircleTransPos(48, 50);
        SetCircleTransRadius(radius);
        DrawArtThroughCircle(SpanCopy, art, Rect{0, 0, 96, 96}, 3, 8);
        fonttest::ExpectGolden("circle_over_wall_" + std::to_string(radius) + ".txt",
                               lighttest::ChannelPicture(frame, 'y', 3));
    }
}

} // namespace
