// GetCacheItem against a plain memcpy of the same bytes: hits in the direct (MaxHD) path and in
// the block cache, and misses that copy an item from its file into the block cache.
#include "app/CDHDCache.h"
#include "app/KVReport.h"
#include "app/Settings.h"
#include "platform/UserFolders.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kItems = 40;

// A small install whose art file holds kItems items of `size` bytes each; the other files hold
// a few bytes so that every one of the 17 can be mapped.
struct BenchInstall {
    fs::path root;
    explicit BenchInstall(int size) {
        root = fs::temp_directory_path() / ("korvane-bench-cache-" + std::to_string(size));
        fs::remove_all(root);
        fs::create_directories(root / "install");
        fs::create_directories(root / "empty");
        static const char* const names[] = {"map0.mul",    "staidx0.mul",  "statics0.mul", "anim.idx",
                                            "anim.mul",    "soundidx.mul", "sound.mul",    "texidx.mul",
                                            "texmaps.mul", "gumpidx.mul",  "gumpart.mul",  "multi.idx",
                                            "multi.mul",   "skills.idx",   "skills.mul"};
        for (const char* n : names) {
            Write(n, std::vector<char>(196, 1));
        }
        std::vector<char> index;
        std::vector<char> data;
        for (int i = 0; i < kItems; ++i) {
            uint32_t fields[3] = {static_cast<uint32_t>(data.size()), static_cast<uint32_t>(size), 0};
            for (uint32_t f : fields) {
                for (int b = 0; b < 4; ++b) {
                    index.push_back(static_cast<char>(f >> (8 * b)));
                }
            }
            data.insert(data.end(), static_cast<size_t>(size), static_cast<char>(i));
        }
        Write("artidx.mul", index);
        Write("art.mul", data);
        platform::SetUserFoldersRoot(root / "user");
    }
    ~BenchInstall() {
        platform::SetUserFoldersRoot({});
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    void Write(const char* name, const std::vector<char>& bytes) {
        std::ofstream out(root / "install" / name, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    void Start(bool maxHD) {
        settings.HdUsage = maxHD ? KVSettings::HD_USAGE_MAX_HD : KVSettings::HD_USAGE_CACHED_CD;
        settings.UseVerData = false;
        settings.CacheSize = 1;
        CDHDCache::setFolders((root / (maxHD ? "install" : "empty")).string(), (root / "install").string());
        CDHDCache::startup();
        CDHDCache::Init();
    }
};

// Baseline: copying the item's bytes.
void BM_Memcpy(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0));
    std::vector<char> from(size, 1);
    std::vector<char> to(size);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), size);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// Asks for items 0 to cycle - 1 in turn, one lookup per iteration.
void MeasureLookups(benchmark::State& state, int cycle) {
    int item = 0;
    for (auto _ : state) {
        int length = 0;
        const uint8_t* p = CDHDCache::GetCacheItem(CDHDCache::ARTIDX, CDHDCache::ART, item, &length, nullptr);
        benchmark::DoNotOptimize(p);
        item = (item + 1) % cycle;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
    CDHDCache::ResetForTests();
}

void BM_GetCacheItemHitDirect(benchmark::State& state) {
    BenchInstall install(static_cast<int>(state.range(0)));
    install.Start(true);
    MeasureLookups(state, kItems);
}

void BM_GetCacheItemHitCached(benchmark::State& state) {
    BenchInstall install(static_cast<int>(state.range(0)));
    install.Start(false);
    // Four items stay in the cache; every lookup is a hit that moves its block to the front.
    for (int i = 0; i < 4; ++i) {
        CDHDCache::GetCacheItem(CDHDCache::ARTIDX, CDHDCache::ART, i, nullptr, nullptr);
    }
    MeasureLookups(state, 4);
}

void BM_GetCacheItemMissCached(benchmark::State& state) {
    BenchInstall install(static_cast<int>(state.range(0)));
    install.Start(false);
    // Cycling through more bytes than the one-million-byte cache holds makes every lookup a miss
    // (the least recently used block is always the one asked for next) once the cache is full.
    for (int i = 0; i < kItems; ++i) {
        CDHDCache::GetCacheItem(CDHDCache::ARTIDX, CDHDCache::ART, i, nullptr, nullptr);
    }
    MeasureLookups(state, kItems);
}

} // namespace

// 2,048 bytes is a land tile; 60,000 bytes makes 40 items overflow the one-million-byte cache.
BENCHMARK(BM_Memcpy)->Arg(2048)->Arg(60000);
BENCHMARK(BM_GetCacheItemHitDirect)->Arg(2048)->Arg(60000);
BENCHMARK(BM_GetCacheItemHitCached)->Arg(2048)->Arg(60000);
BENCHMARK(BM_GetCacheItemMissCached)->Arg(60000);

BENCHMARK_MAIN();
