// Drawing the dense demo scene through the draw grid: a full 800 x 600 redraw, and the dirty
// rectangles of one walking step of a person, each against a memcpy of the whole frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "app/KVReport.h"
#include "bench/BenchRatios.h"
#include "platform/UserFolders.h"
#include "tests/world/DemoScene.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

struct SceneData {
    std::vector<uint16_t> pixels;
    demoscene::Scene scene;
    SceneData() {
        KVReport::SetObserver([](const std::string&, const std::string&) {});
        platform::SetUserFoldersRoot(std::filesystem::temp_directory_path() / "korvane-bench-drawing");
        MapManager::startup();
        DrawManager::ResetForTests();
        GraphicManager::setGameplayWindowPixelWidthAndHeight(kWidth, kHeight);
        demoscene::LoadTables();
        scene = demoscene::Build();
        demoscene::CenterView(demoscene::kStartX, demoscene::kStartY, 0, kWidth / 2, kHeight / 2);
        pixels.assign(static_cast<size_t>(kWidth) * kHeight, 0);
    }
};

SceneData& Data() {
    static SceneData data;
    return data;
}

void BM_FullRedraw(benchmark::State& state) {
    SceneData& d = Data();
    for (auto _ : state) {
        demoscene::DrawFull(d.pixels, kWidth, kHeight);
        benchmark::DoNotOptimize(d.pixels.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 2);
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMicrosecond);

// The walker steps one pixel east or west (by the step's parity) with the step's frame: its old
// and new rects are left dirty.
void TakeAStep(CMobile* walker, int step) {
    ResetDirtyRects();
    walker->RemoveFromDrawList();
    walker->walkFrame = step;
    walker->x = static_cast<int16_t>(walker->x + ((step & 1) ? 1 : -1));
    walker->AddToDrawList();
}

// One step of a walking person: its old and new rects are dirtied and redrawn.
void BM_WalkingStepDirtyRects(benchmark::State& state) {
    SceneData& d = Data();
    CMobile* walker = d.scene.people[1];
    SetSpanTarget(d.pixels.data(), kWidth, d.pixels.size());
    int step = 0;
    for (auto _ : state) {
        TakeAStep(walker, ++step);
        for (int i = 0; i < DirtyRectCount(); ++i) {
            DrawManager::DrawRect(DirtyRectAt(i));
        }
        benchmark::DoNotOptimize(d.pixels.data());
    }
}
BENCHMARK(BM_WalkingStepDirtyRects)->Unit(benchmark::kMicrosecond);

// The same step with the frame's rects drawn in one walk of the grid, as the frame draws them.
void BM_WalkingStepOneWalk(benchmark::State& state) {
    SceneData& d = Data();
    CMobile* walker = d.scene.people[1];
    SetSpanTarget(d.pixels.data(), kWidth, d.pixels.size());
    std::vector<Rect> rects;
    std::vector<ptrdiff_t> offsets;
    int step = 0;
    for (auto _ : state) {
        TakeAStep(walker, ++step);
        rects.clear();
        for (int i = 0; i < DirtyRectCount(); ++i) {
            rects.push_back(DirtyRectAt(i));
        }
        offsets.assign(rects.size(), 0);
        DrawManager::DrawRects(rects.data(), offsets.data(), static_cast<int>(rects.size()));
        benchmark::DoNotOptimize(d.pixels.data());
    }
    state.counters["rects"] = static_cast<double>(rects.size());
}
BENCHMARK(BM_WalkingStepOneWalk)->Unit(benchmark::kMicrosecond);

void BM_FrameMemcpy(benchmark::State& state) {
    benchratio::MemcpyLoop(state, static_cast<size_t>(kWidth) * kHeight * sizeof(uint16_t));
}
BENCHMARK(BM_FrameMemcpy)->Unit(benchmark::kMicrosecond);
KORVANE_RATIO_GOAL("BM_FullRedraw", "BM_FrameMemcpy", 40);

} // namespace

KORVANE_BENCHMARK_MAIN_WITH_RATIOS()
