// The forge's dense scene drawn through the draw grid and then lit: noon, dusk and night around
// the lamp post at the crossroads and the camp fire, with the player's own light at dusk and
// night, in the monochrome and the coloured pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/LightFiles.h"
#include "render/LightManager.h"
#include "tests/render/GoldenSupport.h"
#include "tests/render/LightTestSupport.h"
#include "tests/world/DemoScene.h"
#include "tests/world/WorldFixture.h"
#include "world/LightSources.h"

namespace {

using namespace demoscene;

// Pins the whole path from world objects to lit pixels. SetUp loads the light files and installs
// GatherLightScene as the source the passes take their lights from; LitCrop then sets the levels,
// draws the frame, lights it in place and cuts out the part that is compared with a golden file.
// Levels, light source and span target are globals, so TearDown puts them back for the next test.
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kLampX = kStartX + 2;
constexpr int kLampY = kStartY + 2;

class LightSceneTest : public worldtest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        LoadTables();
        ResetDirtyRects();
        playerWalk = PlayerWalkState{};
        const auto idx = ReadFixture("lightidx.mul");
        const auto mul = ReadFixture("light.mul");
        thelightthingie::LoadFromMemory(idx.data(), idx.size(), mul.data(), mul.size());
        SetLightSceneSource(GatherLightScene);
    }
    void TearDown() override {
        SetLightSceneSource(nullptr);
        thelightthingie::ResetForTests();
        SetSpanTarget(nullptr, 0, 0);
        GraphicManager::projection = GraphicManager::Projection{};
        globalLightLevel = 0;
        personalLightLevel = 0;
        WorldTest::TearDown();
        ResetRenderHooks();
        AnimData::Reset();
        DrawManager::ResetForTests();
    }
    // The scene around the lamp post, drawn and lit; the middle 300 x 200 pixels as a picture.
    Bitmap16 LitCrop(int global, int personal, bool coloured) {
        globalLightLevel = global;
        personalLightLevel = personal;
        CenterView(kLampX, kLampY, 0, kWidth / 2, kHeight / 2);
        DrawFull(pixels, kWidth, kHeight);
        if (coloured) {
            CompositeLightsColored(Rect{0, 0, kWidth, kHeight});
        } else {
            CompositeLightsMono(Rect{0, 0, kWidth, kHeight});
        }
        Bitmap16 crop(300, 200);
        for (int y = 0; y < crop.height; ++y) {
            for (int x = 0; x < crop.width; ++x) {
                // The crop covers x 220-519 and y 180-379 of the frame, so the view's centre (400,
                // 300), where the lamp's tile is put, lands at (180, 120). Crop pixel (0, 0) reads
                // index 180 * 800 + 220 = 144220.
                crop.At(x, y) = pixels[static_cast<size_t>(y + 180) * kWidth + x + 220];
            }
        }
        return crop;
    }
    std::vector<uint16_t> pixels;
};

TEST_F(LightSceneTest, GoldenDenseSceneAtNoonDuskAndNight) {
    Build();
    const LightScene scene = [] {
        LightScene s;
        GatherLightScene(s);
        return s;
    }();
    // With either light missing from the scene the goldens would pin the wrong picture, so the
    // test stops here.
    ASSERT_GE(scene.sources.size(), 2u) << "the lamp post and the camp fire";
    struct {
        const char* name;
        int global;
        int personal;
    } const times[] = {{"noon", 0, 0}, {"dusk", 16, 4}, {"night", 31, 6}};
    for (const auto& t : times) {
        fonttest::ExpectGolden(std::string("light_scene_") + t.name + ".txt",
                               lighttest::ChannelPicture(LitCrop(t.global, t.personal, false), 'y', 3));
    }
    fonttest::ExpectGolden("light_scene_night_coloured.txt",
                           lighttest::ChannelPictures(LitCrop(31, 6, true), "rgb", 5));
}

TEST_F(LightSceneTest, AtNoonWithoutLightsThePassLeavesTheSceneAsDrawn) {
    Build();
    SetLightSceneSource(nullptr);
    CenterView(kLampX, kLampY, 0, kWidth / 2, kHeight / 2);
    DrawFull(pixels, kWidth, kHeight);
    // A copy, since the passes work on pixels in place. The coloured pass needs no redraw: the
    // mono pass before it must have left the frame unchanged.
    const std::vector<uint16_t> drawn = pixels;
    CompositeLightsMono(Rect{0, 0, kWidth, kHeight});
    EXPECT_EQ(pixels, drawn);
    CompositeLightsColored(Rect{0, 0, kWidth, kHeight});
    EXPECT_EQ(pixels, drawn);
}

} // namespace
