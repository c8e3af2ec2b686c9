// Recentring the map window on the forge's landscape with the player in the world: one step (a
// column of land cells enters, one leaves, the rest are kept), a jump far away and back (every
// land cell and statics block is new), and the view made again after a world reset. Each against
// a memcpy of the map blocks that the land window reads.
#include "app/CDHDCache.h"
#include "app/KVReport.h"
#include "app/Settings.h"
#include "bench/BenchRatios.h"
#include "platform/UserFolders.h"
#include "render/CDrawItem.h"
#include "world/CPlayerMobile.h"
#include "world/MapManager.h"
#include "world/TileData.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The landscape's centre (slopes and statics around it), and a place far from it.
constexpr int kLandscapeX = 1496;
constexpr int kLandscapeY = 1624;
constexpr int kFarX = 3000;
constexpr int kFarY = 3000;
// The map blocks under a 37 x 37 land square, with the neighbours its corners and slopes read.
constexpr size_t kWindowMapBytes = 7 * 7 * MapManager::kMapBlockSize;

struct WorldData {
    fs::path user;
    WorldData() {
        KVReport::SetObserver([](const std::string&, const std::string&) {});
        user = fs::temp_directory_path() / "korvane-bench-map-recentre";
        platform::SetUserFoldersRoot(user);
        const fs::path fixture = KORVANE_FIXTURE_DIR;
        std::ifstream in(fixture / "tiledata.mul", std::ios::binary);
        std::vector<uint8_t> tiledata((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        TileData::LoadFromMemory(tiledata.data(), tiledata.size());
        settings.UseVerData = false;
        settings.HdUsage = KVSettings::HD_USAGE_MAX_HD;
        CDHDCache::setFolders(fixture.string(), "");
        CDHDCache::startup();
        CDHDCache::Init();
        MapManager::startup();
        // With the player in the world a new centre brings the window up to date.
        pPlayerObject = new CPlayerMobile(1, 400, 0);
        pPlayerObject->AddToWorld(kLandscapeX, kLandscapeY, 0);
    }
    ~WorldData() {
        MapManager::Invalidate();
        delete pPlayerObject;
        pPlayerObject = nullptr;
        CDHDCache::ResetForTests();
        platform::SetUserFoldersRoot({});
        std::error_code ec;
        fs::remove_all(user, ec);
    }
};

WorldData& Data() {
    static WorldData data;
    return data;
}

void BM_RecentreOneStep(benchmark::State& state) {
    Data();
    MapManager::SetCenter(kLandscapeX, kLandscapeY, 0, 0);
    for (auto _ : state) {
        MapManager::SetCenter(kLandscapeX + 1, kLandscapeY, 0, 0);
        MapManager::SetCenter(kLandscapeX, kLandscapeY, 0, 0);
    }
    state.counters["recentres"] =
        benchmark::Counter(static_cast<double>(state.iterations() * 2), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RecentreOneStep);

void BM_RecentreFarAndBack(benchmark::State& state) {
    Data();
    MapManager::SetCenter(kLandscapeX, kLandscapeY, 0, 0);
    for (auto _ : state) {
        MapManager::SetCenter(kFarX, kFarY, 0, 0);
        MapManager::SetCenter(kLandscapeX, kLandscapeY, 0, 0);
    }
    state.counters["recentres"] =
        benchmark::Counter(static_cast<double>(state.iterations() * 2), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RecentreFarAndBack);

void BM_RebuildAfterAWorldReset(benchmark::State& state) {
    Data();
    for (auto _ : state) {
        MapManager::Invalidate();
        MapManager::SetCenter(kLandscapeX, kLandscapeY, 0, 0);
    }
}
BENCHMARK(BM_RebuildAfterAWorldReset);

void BM_MemcpyOfTheWindowMapBytes(benchmark::State& state) {
    benchratio::MemcpyLoop(state, kWindowMapBytes);
}
BENCHMARK(BM_MemcpyOfTheWindowMapBytes);

// Before the block look-ups were shared and the cells passed back whole: about 990x, 14,000x and
// 10,900x.
KORVANE_RATIO_GOAL("BM_RecentreOneStep", "BM_MemcpyOfTheWindowMapBytes", 600);
KORVANE_RATIO_GOAL("BM_RecentreFarAndBack", "BM_MemcpyOfTheWindowMapBytes", 7000);
KORVANE_RATIO_GOAL("BM_RebuildAfterAWorldReset", "BM_MemcpyOfTheWindowMapBytes", 5500);

} // namespace

KORVANE_BENCHMARK_MAIN_WITH_RATIOS()
