// What 200 running effects (missiles in flight, fixed fires, explosions) and 500 weather
// particles cost in a frame of the dense demo scene: each frame the effects take their step
// (moving through the draw grid, dirtying their rects), each effect's art is drawn into the frame
// and every particle is drawn over the game area. Reported against a memcpy of the whole frame in
// the same run (the counter "x_memcpy": frame time / memcpy time). A second benchmark adds the
// redraw of the world under the dirty rects the effects leave, which is the world drawing's cost
// (a full redraw of this scene is itself some 50 memcpy times).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <vector>

#include "app/KVReport.h"
#include "gump/CGumpManager.h"
#include "gump/CMissileGump.h"
#include "gump/GumpScreen.h"
#include "gump/WeatherManager.h"
#include "platform/UserFolders.h"
#include "tests/world/DemoScene.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kEffects = 200;
constexpr int kParticles = 500;

struct EffectsScene {
    std::vector<uint16_t> pixels;
    std::vector<CWeatherParticleGump*> particles;
    demoscene::Scene scene;
    int made = 0;
    EffectsScene() {
        KVReport::SetObserver([](const std::string&, const std::string&) {});
        platform::SetUserFoldersRoot(std::filesystem::temp_directory_path() / "korvane-bench-effects");
        MapManager::startup();
        DrawManager::ResetForTests();
        GraphicManager::setGameplayWindowPixelWidthAndHeight(kWidth, kHeight);
        demoscene::LoadTables();
        scene = demoscene::Build();
        demoscene::CenterView(demoscene::kStartX, demoscene::kStartY, 0, kWidth / 2, kHeight / 2);
        InstallEffectHooks();
        pixels.assign(static_cast<size_t>(kWidth) * kHeight, 0);
        demoscene::DrawFull(pixels, kWidth, kHeight);
        // The particles draw into the same frame.
        GumpScreen& screen = CurrentGumpScreen();
        screen.pixels = pixels.data();
        screen.size = pixels.size();
        screen.pitch = kWidth;
        screen.width = kWidth;
        screen.height = kHeight;
        screen.offset = 0;
        for (int i = 0; i < kParticles; ++i) {
            auto* p =
                new CWeatherParticleGump((i * 37) % kWidth, (i * 53) % kHeight,
                                         i % 2 ? WeatherManager::kSnowFlake : WeatherManager::kRainDrop);
            p->dx = 2 + i % 4;
            p->dy = 2 + i % 5;
            particles.push_back(p);
        }
        TopUp();
    }
    // Keeps 200 effects running: a third each of missiles between places, missiles from the
    // player to a person, and fires on the ground.
    void TopUp() {
        using namespace demoscene;
        while (EffectCount() < kEffects) {
            const int i = made++;
            const int dx = i % 13 - 6;
            const int dy = (i / 13) % 11 - 5;
            CMobile* person = scene.people[static_cast<size_t>(i) % scene.people.size()];
            switch (i % 3) {
            case 0:
                PlayGraphicEffect(0, nullptr, nullptr, 14036, kStartX + dx, kStartY + dy, 0, kStartX - dx,
                                  kStartY - dy, 5, 2, 0, 0, 0, 0, 1);
                break;
            case 1:
                PlayGraphicEffect(0, scene.player, person, 14036, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0);
                break;
            default:
                PlayGraphicEffect(2, nullptr, nullptr, 14089, kStartX + dx, kStartY + dy, 0, 0, 0, 0, 9, 40,
                                  0, 1, 0, 0);
                break;
            }
        }
    }
};

EffectsScene& Scene() {
    static EffectsScene scene;
    return scene;
}

double MemcpyMicroseconds() {
    std::vector<uint16_t> a(static_cast<size_t>(kWidth) * kHeight, 1);
    std::vector<uint16_t> b(a.size());
    constexpr int kRuns = 200;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRuns; ++i) {
        std::memcpy(b.data(), a.data(), a.size() * sizeof(uint16_t));
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / kRuns;
}

// One frame's effect work; with `redraw` the world under the dirty rects is drawn again first.
void EffectsFrame(benchmark::State& state, bool redraw) {
    EffectsScene& s = Scene();
    const Rect screen{0, 0, kWidth, kHeight};
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ResetDirtyRects();
        CGumpManager::Update();
        s.TopUp();
        SetSpanTarget(s.pixels.data(), kWidth, s.pixels.size());
        if (redraw) {
            for (int i = 0; i < DirtyRectCount(); ++i) {
                DrawManager::DrawRect(DirtyRectAt(i));
            }
        } else {
            for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
                if (g->IsMissileGump()) {
                    if (CMissileDrawItem* item = static_cast<CMissileGump*>(g)->pDrawItem) {
                        item->Draw(screen);
                    }
                }
            }
        }
        for (CWeatherParticleGump* p : s.particles) {
            p->x = (p->x - p->dx + kWidth) % kWidth;
            p->y = (p->y + p->dy) % kHeight;
            p->Draw(screen);
        }
        benchmark::DoNotOptimize(s.pixels.data());
    }
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    const double frame = spent.count() / static_cast<double>(state.iterations());
    state.counters["x_memcpy"] = frame / MemcpyMicroseconds();
    state.counters["effects"] = EffectCount();
}

void BM_EffectsAndWeatherOfAFrame(benchmark::State& state) {
    EffectsFrame(state, false);
}
BENCHMARK(BM_EffectsAndWeatherOfAFrame)->Unit(benchmark::kMicrosecond);

void BM_EffectsAndWeatherWithTheWorldRedrawn(benchmark::State& state) {
    EffectsFrame(state, true);
}
BENCHMARK(BM_EffectsAndWeatherWithTheWorldRedrawn)->Unit(benchmark::kMicrosecond);

void BM_FrameMemcpy(benchmark::State& state) {
    std::vector<uint16_t> a(static_cast<size_t>(kWidth) * kHeight, 1);
    std::vector<uint16_t> b(a.size());
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * sizeof(uint16_t));
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 2);
}
BENCHMARK(BM_FrameMemcpy)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
