#pragma once
// The fixture of the effect, sequence and weather suites: the dense demo scene's tables from the
// forge (tile data, animdata, art and gump art), an empty gump list, the effects' world hooks,
// and a frame of the game area drawn through the draw grid.
#include "gump/CGumpManager.h"
#include "gump/CMissileGump.h"
#include "gump/CSequence.h"
#include "gump/ControlHooks.h"
#include "gump/WeatherManager.h"
#include "render/DirtyRects.h"
#include "render/RenderReset.h"
#include "tests/render/GoldenSupport.h"
#include "tests/world/DemoScene.h"
#include "tests/world/FrameCrop.h"
#include "tests/world/WorldFixture.h"
#include "world/AnimationLists.h"
#include "world/WorldActionHooks.h"

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace effectstest {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

using worldtest::CropText;

class EffectsTest : public worldtest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        demoscene::LoadTables();
        ResetDirtyRects();
        ResetAnimationListsForTests();
        CGumpManager::ResetForTests();
        ResetSequencesForTests();
        WeatherManager::ResetForTests();
        ResetWorldActionHooks();
        InstallAnimationListHooks();
        InstallEffectHooks();
        GetControlHooks().systemMessage = [this](int, int, const char* text) { messages.push_back(text); };
        GetWorldHooks().PlaySoundAt = [this](int sound, int, int, int, double) { sounds.push_back(sound); };
        GetWorldHooks().PlaySound = [this](int sound) { sounds.push_back(sound); };
    }
    void TearDown() override {
        CGumpManager::ResetForTests();
        ResetSequencesForTests();
        WeatherManager::ResetForTests();
        GetControlHooks().systemMessage = nullptr;
        SetSpanTarget(nullptr, 0, 0);
        GraphicManager::projection = GraphicManager::Projection{};
        ResetAnimationListsForTests();
        WorldTest::TearDown();
        ResetWorldActionHooks();
        ResetRenderHooks();
        AnimData::Reset();
        DrawManager::ResetForTests();
    }
    // Centres the view on a tile at the screen's middle.
    void Centre(int x, int y, int z = 0) { demoscene::CenterView(x, y, z, kWidth / 2, kHeight / 2); }
    void Draw() { demoscene::DrawFull(pixels, kWidth, kHeight); }
    // One tick of the gump manager (every effect steps once).
    static void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            CGumpManager::Update();
        }
    }
    static std::vector<CMissileGump*> Effects() {
        std::vector<CMissileGump*> found;
        for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
            if (g->IsMissileGump()) {
                found.push_back(static_cast<CMissileGump*>(g));
            }
        }
        return found;
    }
    static int MissileItemsInGrid() {
        int n = 0;
        DrawGrid::ForEach([&](CDrawItem* item) { n += item->IsMissile() ? 1 : 0; });
        return n;
    }

    std::vector<uint16_t> pixels;
    std::vector<std::string> messages;
    std::vector<int> sounds;
};

} // namespace effectstest
