// Loading the statics window of the forge's landscape: after a teleport (all 36 blocks of the
// window are new) and after one block step (a column of 6 blocks enters, one leaves), each
// against a memcpy of the same statics bytes.
#include "app/CDHDCache.h"
#include "app/KVReport.h"
#include "app/Settings.h"
#include "platform/UserFolders.h"
#include "render/CDrawItem.h"
#include "world/MapManager.h"
#include "world/ObjectLists.h"
#include "world/TileData.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The landscape's centre, and a place far from it with no statics.
constexpr int kLandscapeX = 1496;
constexpr int kLandscapeY = 1624;
constexpr int kEmptyX = 3000;
constexpr int kEmptyY = 3000;
// One block is 8 tiles, the same 8 as the shift by 3 in WindowBytes, so a step of this size moves
// the window by exactly one column wherever the centre lies within its block.
constexpr int kBlockStep = 8;

struct WorldData {
    fs::path user;
    WorldData() {
        KVReport::SetObserver([](const std::string&, const std::string&) {});
        user = fs::temp_directory_path() / "korvane-bench-world";
        platform::SetUserFoldersRoot(user);
        const fs::path fixture = KORVANE_FIXTURE_DIR;
        std::ifstream in(fixture / "tiledata.mul", std::ios::binary);
        // The parentheses around the first iterator keep this line from being read as the
        // declaration of a function.
        std::vector<uint8_t> tiledata((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        TileData::LoadFromMemory(tiledata.data(), tiledata.size());
        settings.UseVerData = false;
        settings.HdUsage = KVSettings::HD_USAGE_MAX_HD;
        CDHDCache::setFolders(fixture.string(), "");
        CDHDCache::startup();
        CDHDCache::Init();
        MapManager::startup();
    }
    // The map is invalidated before the cache is reset, the reverse of the order in which they
    // were started.
    ~WorldData() {
        MapManager::Invalidate();
        CDHDCache::ResetForTests();
        platform::SetUserFoldersRoot({});
        // A failed removal ends up in the error code and is ignored, since an exception must not
        // leave a destructor.
        std::error_code ec;
        fs::remove_all(user, ec);
    }
};

// The benchmarks call this for its setup alone, and must do so before WindowBytes or Teleport,
// which need the cache and the map started.
WorldData& Data() {
    static WorldData data;
    return data;
}

// The statics bytes of the window's blocks at a centre (only the columns from firstColumn on).
std::vector<uint8_t> WindowBytes(int cx, int cy, int firstColumn = 0) {
    std::vector<uint8_t> bytes;
    // The shift turns tiles into blocks, rounding down: tile 1495 lies in block 186, tile 1496 in
    // block 187.
    const int left = (cx - MapManager::kViewRadius) >> 3;
    const int top = (cy - MapManager::kViewRadius) >> 3;
    // firstColumn skips columns on the left without moving the right edge: 0 takes the whole
    // window, and kWindowBlocks - 1 only its last column.
    for (int bx = left + firstColumn; bx < left + MapManager::kWindowBlocks; ++bx) {
        for (int by = top; by < top + MapManager::kWindowBlocks; ++by) {
            int length = 0;
            uint32_t extra = 0;
            const uint8_t* p = CDHDCache::GetCacheItem(CDHDCache::STAIDX0, CDHDCache::STATICS0,
                                                       bx * MapManager::kBlocksHigh + by, &length, &extra);
            // Blocks without statics add nothing, so the result counts only bytes that exist.
            // Columns are appended from left to right, which lets the block step baseline cut the
            // first column off the front.
            if (p && length > 0) {
                bytes.insert(bytes.end(), p, p + length);
            }
        }
    }
    return bytes;
}

void Teleport(int x, int y) {
    MapManager::SetCenter(x, y, 0, 0);
    MapManager::LoadStatics();
}

void BM_StaticsWindowAfterTeleport(benchmark::State& state) {
    Data();
    // Taken before the loop, so reading the blocks here is not part of the measured time.
    const size_t bytes = WindowBytes(kLandscapeX, kLandscapeY).size();
    for (auto _ : state) {
        Teleport(kLandscapeX, kLandscapeY);
        benchmark::DoNotOptimize(pWorldTail);
        // Leaving for the far, empty place makes all the landscape's blocks new again for the next
        // pass. This trip is timed too, but adds no bytes to the count.
        Teleport(kEmptyX, kEmptyY);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_StaticsWindowAfterTeleport);

void BM_MemcpyOfTheTeleportBytes(benchmark::State& state) {
    Data();
    const std::vector<uint8_t> source = WindowBytes(kLandscapeX, kLandscapeY);
    std::vector<uint8_t> target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}
BENCHMARK(BM_MemcpyOfTheTeleportBytes);

void BM_StaticsWindowAfterOneBlockStep(benchmark::State& state) {
    Data();
    // Starts with the landscape already loaded, so the first timed step brings in one column and
    // not a whole window.
    Teleport(kLandscapeX, kLandscapeY);
    // Stepping east and back west: each step reads one new column of six blocks.
    const size_t east =
        WindowBytes(kLandscapeX + kBlockStep, kLandscapeY, MapManager::kWindowBlocks - 1).size();
    // The column that enters on the way back west is the first one of the home window: all its
    // bytes less those from column 1 on. With 900 bytes in all and 750 from column 1 on, it holds
    // 150.
    const size_t west =
        WindowBytes(kLandscapeX, kLandscapeY, 0).size() - WindowBytes(kLandscapeX, kLandscapeY, 1).size();
    for (auto _ : state) {
        MapManager::SetCenter(kLandscapeX + kBlockStep, kLandscapeY, 0, 0);
        MapManager::LoadStatics();
        MapManager::SetCenter(kLandscapeX, kLandscapeY, 0, 0);
        MapManager::LoadStatics();
    }
    // Each pass steps east and back, so it reads both columns.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (east + west)));
    // Two steps per pass, shown as a rate: 100 passes in half a second give 400 steps per second.
    state.counters["steps"] =
        benchmark::Counter(static_cast<double>(state.iterations() * 2), benchmark::Counter::kIsRate);
    // Moves away at the end, so a benchmark run after this one does not find the landscape already
    // loaded.
    Teleport(kEmptyX, kEmptyY);
}
BENCHMARK(BM_StaticsWindowAfterOneBlockStep);

void BM_MemcpyOfTheBlockStepBytes(benchmark::State& state) {
    Data();
    std::vector<uint8_t> source =
        WindowBytes(kLandscapeX + kBlockStep, kLandscapeY, MapManager::kWindowBlocks - 1);
    const std::vector<uint8_t> west = WindowBytes(kLandscapeX, kLandscapeY, 0);
    const size_t westLength = west.size() - WindowBytes(kLandscapeX, kLandscapeY, 1).size();
    // Joins the west column to the east one, so one memcpy moves the bytes of both steps of a
    // pass. The west column is the front of the window's bytes because WindowBytes goes column by
    // column from the left.
    source.insert(source.end(), west.begin(), west.begin() + static_cast<std::ptrdiff_t>(westLength));
    std::vector<uint8_t> target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}
BENCHMARK(BM_MemcpyOfTheBlockStepBytes);

} // namespace

BENCHMARK_MAIN();
