// The screen-missile list: a missile's frames, its lifetime, the areas it dirties, the cap, and
// its picture drawn where it flew to.
#include "world/ScreenMissiles.h"
#include "render/DirtyRects.h"
#include "render/GraphicManager.h"
#include "render/StaticArt.h"
#include "tests/world/DemoScene.h"
#include "tests/world/WorldFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class ScreenMissilesTest : public worldtest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        demoscene::LoadTables();
        ScreenMissiles::ResetForTests();
        ResetDirtyRects();
    }
    void TearDown() override {
        ScreenMissiles::ResetForTests();
        SetSpanTarget(nullptr, 0, 0);
        GraphicManager::projection = GraphicManager::Projection{};
        WorldTest::TearDown();
    }
};

TEST_F(ScreenMissilesTest, AMissileStepsItsFramesFliesAndLeavesAtTheEndOfItsLifetime) {
    ScreenMissile arrow;
    arrow.graphic = ScreenMissiles::kAnimatedGraphic;
    arrow.dx = 10;
    arrow.dy = -4;
    arrow.lifetime = 10;
    ASSERT_TRUE(ScreenMissiles::Add(arrow, 100, 200));
    ScreenMissile m = arrow;
    m.x = 100;
    m.y = 200;
    std::vector<int> frames;
    int updates = 0;
    while (UpdateScreenMissile(m)) {
        frames.push_back(m.frame);
        ++updates;
    }
    EXPECT_EQ(updates, 9);
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 0, 1}));
    EXPECT_FLOAT_EQ(m.x, 190);
    EXPECT_FLOAT_EQ(m.y, 164);
    // Other graphics keep their first frame; the list lets a missile go when it is done.
    ScreenMissile stone;
    stone.graphic = 0x1000;
    stone.lifetime = 2;
    stone.frame = 3;
    EXPECT_TRUE(UpdateScreenMissile(stone));
    EXPECT_EQ(stone.frame, 0);
    for (int i = 0; i < 10; ++i) {
        ScreenMissiles::UpdateAll();
    }
    EXPECT_EQ(ScreenMissiles::Count(), 0);
}

TEST_F(ScreenMissilesTest, TheListIsCappedAndAFlyingMissileDirtiesAndDrawsItsArea) {
    ScreenMissile crate;
    crate.graphic = 0x1000; // forge art, 30 x 26
    crate.lifetime = 100;
    crate.dx = 4;
    for (int i = 0; i < ScreenMissiles::kMaxMissiles; ++i) {
        ASSERT_TRUE(ScreenMissiles::Add(crate, 200, 200));
    }
    EXPECT_FALSE(ScreenMissiles::Add(crate, 200, 200));
    ScreenMissiles::ResetForTests();
    ASSERT_TRUE(ScreenMissiles::Add(crate, 200, 200));
    ScreenMissiles::UpdateAll();
    ASSERT_GT(DirtyRectCount(), 0);
    std::vector<uint16_t> pixels(640 * 480, 0);
    SetSpanTarget(pixels.data(), 640, pixels.size());
    ScreenMissiles::DrawAll(Rect{0, 0, 640, 480});
    int drawn = 0;
    int left = 640;
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (pixels[i]) {
            ++drawn;
            left = std::min(left, static_cast<int>(i % 640));
        }
    }
    EXPECT_GT(drawn, 400);
    EXPECT_GE(left, 204 - 30); // drawn about its new place, 4 pixels on
    // The view scrolls: the missile stays in the world, so it moves on the screen.
    GraphicManager::projection.viewScrollX += 50;
    std::fill(pixels.begin(), pixels.end(), 0);
    ScreenMissiles::DrawAll(Rect{0, 0, 640, 480});
    int leftAfter = 640;
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (pixels[i]) {
            leftAfter = std::min(leftAfter, static_cast<int>(i % 640));
        }
    }
    EXPECT_EQ(leftAfter, left - 50);
}

} // namespace
