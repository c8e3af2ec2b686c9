// A screen of 20 overlapping framed gumps over the world: save the world under them, draw them,
// put the world back (one CGumpManager::DrawAllGumps pass with its restore), against a memcpy
// of the same 640 x 480 frame.
#include <benchmark/benchmark.h>

#include "bench/GumpFixture.h"

#include <cstring>
#include <vector>

#include "gump/CGump.h"
#include "gump/CGumpManager.h"
#include "gump/FramedBackground.h"
#include "render/BackBuffer.h"
#include "render/GraphicManager.h"
#include "render/RecordSource.h"
#include "render/RenderReset.h"

namespace {

constexpr int kGumps = 20;
constexpr int kFrameArt = 2600;

void SetUpScreen() {
    SetUpFixtureGumpArt();
    CreateBackBuffer();
    for (size_t i = 0; i < BackBuffer::Size(); ++i) {
        BackBuffer::Pixels()[i] = static_cast<uint16_t>((i * 37) & 0x7FFF);
    }
    for (int i = 0; i < kGumps; ++i) {
        const int w = 160 + (i % 5) * 30;
        const int h = 120 + (i % 4) * 25;
        auto* g = new CGump(20 * i, 15 * i, nullptr, nullptr, 1, w, h);
        DrawFramedBackground(kFrameArt, *g->CreateFrame(0, w, h), 1);
        CGumpManager::AddGump(g, nullptr);
    }
}

void BM_TwentyFramedGumps(benchmark::State& state) {
    SetUpScreen();
    const Rect screen{0, 0, 640, 480};
    for (auto _ : state) {
        CGumpManager::DrawAllGumps(screen, 0);
        benchmark::DoNotOptimize(BackBuffer::Pixels());
        CGumpManager::DrawAllGumps(Rect{0, 0, 0, 0}, 1); // restore the world
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 640 * 480 * 2);
    CGumpManager::ResetForTests();
}
BENCHMARK(BM_TwentyFramedGumps);

void BM_MemcpyFrame(benchmark::State& state) {
    std::vector<uint16_t> from(640 * 480, 7);
    std::vector<uint16_t> to(640 * 480);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint16_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 640 * 480 * 2);
}
BENCHMARK(BM_MemcpyFrame);

} // namespace

BENCHMARK_MAIN();
