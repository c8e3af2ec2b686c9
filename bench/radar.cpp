// The radar over the forge's landscape in its large frame (256 x 256): a full render, and the
// render after the player takes one step, each against a memcpy of the radar picture in the same
// run. The full render's goal is at most 20 times the memcpy.
#include "BenchRatios.h"
#include "app/CDHDCache.h"
#include "app/FileManager.h"
#include "app/KVReport.h"
#include "app/Settings.h"
#include "gump/CGumpManager.h"
#include "platform/Registry.h"
#include "platform/UserFolders.h"
#include "render/GraphicManager.h"
#include "render/RecordSource.h"
#include "render/RenderReset.h"
#include "windows/CRadarGump.h"
#include "world/CPlayerMobile.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kLandscapeX = 1496;
constexpr int kLandscapeY = 1624;

// One fixture shared by the three benchmarks: the render setup, a 400-body player standing on the
// landscape's centre, and the radar over them.
struct RadarData {
    fs::path user;
    MemoryRecordSource gumpArt;
    CRadarGump* radar = nullptr;
    // Order matters when changing this: the user folder root, gump art and ExePath are in place
    // before the file manager and the cache start, and the player has its position before the
    // radar is built.
    RadarData() {
        KVReport::SetObserver([](const std::string&, const std::string&) {});
        user = fs::temp_directory_path() / "korvane-bench-radar";
        platform::SetUserFoldersRoot(user);
        const fs::path fixture = KORVANE_FIXTURE_DIR;
        ResetRenderForTests();
        gumpArt.LoadIndexed(fixture / "gumpidx.mul", fixture / "gumpart.mul");
        SetGumpArtRecordSource(&gumpArt);
        platform::Registry::Set("ExePath", (fixture / "korvane").string());
        FileManager::startup();
        settings.UseVerData = false;
        settings.HdUsage = KVSettings::HD_USAGE_MAX_HD;
        CDHDCache::setFolders(fixture.string(), "");
        CDHDCache::startup();
        CDHDCache::Init();
        pPlayerObject = new CPlayerMobile(1, 400, 0);
        pPlayerObject->x = kLandscapeX;
        pPlayerObject->y = kLandscapeY;
        radar = new CRadarGump(0, 0, CRadarGump::kLargeArt);
    }
    // Teardown runs in the reverse of the setup order: radar, player, cache, file manager, then
    // the user folder.
    ~RadarData() {
        delete radar;
        delete pPlayerObject;
        pPlayerObject = nullptr;
        CDHDCache::ResetForTests();
        FileManager::ResetForTests();
        platform::SetUserFoldersRoot({});
        // With an error code, a folder that cannot be removed is left behind; the throwing form
        // would end the program from a destructor.
        std::error_code ec;
        fs::remove_all(user, ec);
    }
};

// Built on the first call, ahead of the caller's timed loop, and destroyed at program exit.
RadarData& Data() {
    static RadarData data;
    return data;
}

// The player stands still here, so every pass renders the same position.
void BM_RadarFullRender(benchmark::State& state) {
    RadarData& d = Data();
    for (auto _ : state) {
        d.radar->Render();
        benchmark::DoNotOptimize(d.radar->TurnedPicture().pixels.data());
    }
}
BENCHMARK(BM_RadarFullRender);

void BM_RadarRenderAfterOneStep(benchmark::State& state) {
    RadarData& d = Data();
    int step = 1;
    for (auto _ : state) {
        pPlayerObject->x = static_cast<int16_t>(pPlayerObject->x + step);
        // The sign flips each pass, so x goes 1496, 1497, 1496 and so on. Each render sees a
        // one-tile move, yet x cannot drift off the landscape or out of int16_t however many
        // passes run.
        step = -step;
        d.radar->Render();
        benchmark::DoNotOptimize(d.radar->TurnedPicture().pixels.data());
    }
}
BENCHMARK(BM_RadarRenderAfterOneStep);

void BM_MemcpyOfTheRadarPicture(benchmark::State& state) {
    // As many bytes as the shown picture, between page-aligned buffers.
    benchratio::MemcpyLoop(state, Data().radar->TurnedPicture().pixels.size() * sizeof(uint16_t));
}
BENCHMARK(BM_MemcpyOfTheRadarPicture);

// The goal finds both benchmarks by name, so renaming either function means changing its string
// too. If the memcpy takes 10 microseconds, the full render may take 200.
KORVANE_RATIO_GOAL("BM_RadarFullRender", "BM_MemcpyOfTheRadarPicture", 20);

} // namespace

KORVANE_BENCHMARK_MAIN_WITH_RATIOS();
