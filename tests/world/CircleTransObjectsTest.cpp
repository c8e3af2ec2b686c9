// The transparency circle's test of world objects.
#include "WorldFixture.h"

#include "render/GraphicManager.h"
#include "render/TransparencyCircle.h"
#include "world/CircleTransObjects.h"

#include "render/StaticArt.h"

#include <vector>

namespace {

constexpr uint16_t kWall = 0x0010; // forge tile data: 20 high

using CircleTransObjectsTest = worldtest::WorldTest;

TEST_F(CircleTransObjectsTest, AStaticWallAboveThePlayerIsSeenThroughButItemsAreNot) {
    // The projection and the circle are global, so both start from a known state.
    GraphicManager::projection = GraphicManager::Projection{};
    ResetCircleTransForTests();
    CObj* wall = NewStaticObj(kWall);
    wall->AddToWorld(30, 30, 0);
    // Nothing has been drawn yet, so the screen rectangle is set by hand.
    wall->rect = Rect{300, 200, 344, 324};
    EXPECT_FALSE(IsUnderCircleTrans(wall)) << "no player yet";
    MakePlayer(29, 29, 0);
    EXPECT_TRUE(IsUnderCircleTrans(wall));
    // The wall's top is at 20: that is 20 above a player at 0 but just 5 above one at 15, too
    // little to count as in the way.
    pPlayerObject->z = 15;
    EXPECT_FALSE(IsUnderCircleTrans(wall)) << "the wall's top is 5 above the player";
    pPlayerObject->z = 0;
    // Graphic, tile and rectangle match the wall, so the kind of object alone makes the
    // difference.
    CDynamicObj* item = NewDynamicObj(0x40000009, kWall, 0);
    item->AddToWorld(30, 30, 0);
    item->rect = wall->rect;
    EXPECT_FALSE(IsUnderCircleTrans(item));
    EXPECT_FALSE(IsUnderCircleTrans(nullptr));
}

} // namespace

namespace {

TEST_F(CircleTransObjectsTest, AWallUnderTheCircleIsDrawnThroughItAndPickedThrough) {
    GraphicManager::projection = GraphicManager::Projection{};
    ResetCircleTransForTests();
    SetCircleTransPos(50, 50);
    SetCircleTransRadius(16);
    MakePlayer(29, 29, 0);
    CObj* wall = NewStaticObj(kWall);
    wall->AddToWorld(30, 30, 0);
    // A 100 x 100 wall of one colour in place of the forge's art, over a black target.
    std::vector<uint8_t> art;
    auto put16 = [&](uint32_t v) {
        art.push_back(static_cast<uint8_t>(v));
        art.push_back(static_cast<uint8_t>(v >> 8));
    };
    std::vector<uint8_t> runs;
    put16(0);
    put16(0);
    put16(100);
    put16(100);
    for (int r = 0; r < 100; ++r) {
        // Row starts are counted in 16-bit words. A row takes 2 for its run header, 100 pixels and
        // 2 for the end mark, so row 3 starts at 312.
        put16(static_cast<uint32_t>(r * (2 + 100 + 2)));
    }
    for (int r = 0; r < 100; ++r) {
        put16(0);
        put16(100);
        for (int c = 0; c < 100; ++c) {
            put16(0x7FFF);
        }
        put16(0);
        put16(0);
    }
    SetReplacedArt(0x4000 + kWall, art.data(), art.size());
    wall->rect = Rect{0, 0, 100, 100};
    std::vector<uint16_t> pixels(100 * 100, 0);
    SetSpanTarget(pixels.data(), 100, pixels.size());
    settings.UseCircleTrans = true;
    wall->Draw(Rect{0, 0, 100, 100});
    EXPECT_EQ(pixels[50 * 100 + 50], 0) << "the centre shows what was behind";
    // This point is about 57 pixels from the centre at 50, 50, well beyond the radius of 16.
    EXPECT_EQ(pixels[10 * 100 + 10], 0x7FFF) << "outside the circle the wall is solid";
    EXPECT_FALSE(wall->HitTest(50, 50));
    settings.UseCircleTrans = false;
    EXPECT_TRUE(wall->HitTest(50, 50));
    // The target is blackened again so that the white can come from the second draw alone.
    pixels.assign(pixels.size(), 0);
    wall->Draw(Rect{0, 0, 100, 100});
    EXPECT_EQ(pixels[50 * 100 + 50], 0x7FFF);
    ClearReplacedArt();
    // The span target points into the local vector and must be dropped before that is destroyed.
    SetSpanTarget(nullptr, 0, 0);
}

} // namespace
