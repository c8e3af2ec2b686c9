// The path search at its node limit: an open field of walkable land with a long wall across it
// and a goal that cannot be reached, so the search takes its full 5000 nodes; beside it, a
// reachable goal 60 tiles away. The baseline is the same number of step checks made directly.
#include "app/KVReport.h"
#include "bench/TempUserFolders.h"
#include "render/CDrawItem.h"
#include "world/CObj.h"
#include "world/LandTiles.h"
#include "world/MapManager.h"
#include "world/ObjectLists.h"
#include "world/PathManager.h"
#include "world/StepRules.h"
#include "world/TileData.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr uint16_t kLand = 0x300;
constexpr uint16_t kWall = 0x2000;
constexpr int kX = 1000;
constexpr int kY = 1000;
constexpr int kRadius = 31; // the draw grid holds 64 x 64 cells

struct Field {
    Field() {
        KVReport::SetObserver([](const std::string&, const std::string&) {});
        TileData::MutableItem(kWall).flags = TileFlags::Impassable;
        TileData::MutableItem(kWall).height = 20;
        MapManager::ResetForTests();
        MapManager::SetCenter(kX, kY, 0, 0);
        for (int y = kY - kRadius; y <= kY + kRadius; ++y) {
            for (int x = kX - kRadius; x <= kX + kRadius; ++x) {
                NewLandTile(kLand, x, y, 0)->AddToDrawList();
            }
        }
        // A wall closing a box around the goal.
        for (int i = -3; i <= 3; ++i) {
            for (const auto& [dx, dy] :
                 {std::pair{i, -3}, std::pair{i, 3}, std::pair{-3, i}, std::pair{3, i}}) {
                CObj* o = NewStaticObj(kWall);
                o->AddToWorld(kX + 20 + dx, kY + dy, 0);
            }
        }
        PathManager::startup();
    }
};

Field& TheField() {
    static Field field;
    return field;
}

void BM_UnreachableGoalAtTheNodeLimit(benchmark::State& state) {
    TheField();
    for (auto _ : state) {
        PathNode* goal =
            PathManager::FindPath(kX - 20, kY, 0, kX + 20, kY, 0, PathManager::kMaxSearchSteps, 0);
        benchmark::DoNotOptimize(goal);
    }
    state.counters["nodes"] = PathManager::SearchSteps();
}
BENCHMARK(BM_UnreachableGoalAtTheNodeLimit)->Unit(benchmark::kMillisecond);

void BM_ReachableGoalSixtyTilesAway(benchmark::State& state) {
    TheField();
    for (auto _ : state) {
        PathNode* goal = PathManager::FindPath(kX - 30, kY - 30, 0, kX + 30, kY + 30, 0, 500, 1);
        benchmark::DoNotOptimize(goal);
    }
    state.counters["nodes"] = PathManager::SearchSteps();
}
BENCHMARK(BM_ReachableGoalSixtyTilesAway)->Unit(benchmark::kMillisecond);

// Baseline: the step checks a 5000-node search makes (8 directions, diagonals three checks).
void BM_StepChecksOfAFullSearch(benchmark::State& state) {
    TheField();
    for (auto _ : state) {
        int z = 0;
        int possible = 0;
        for (int n = 0; n < PathManager::kMaxSearchSteps; ++n) {
            const int x = kX - 25 + n % 50;
            const int y = kY - 25 + (n / 50) % 50;
            for (int d = 0; d < 16; ++d) {
                possible += CalcStepZ(x + (d & 1), y + ((d >> 1) & 1), 0, d & 7, &z);
            }
        }
        benchmark::DoNotOptimize(possible);
    }
}
BENCHMARK(BM_StepChecksOfAFullSearch)->Unit(benchmark::kMillisecond);

} // namespace

KORVANE_BENCHMARK_MAIN()
