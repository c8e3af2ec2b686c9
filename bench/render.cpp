// Pixel throughput: a full 800 x 600 present of the ring-scrolled back buffer (plain and with
// the 5:6:5 conversion), the span copy against memcpy, and a 640 x 480 gump-art blit.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "render/BackBuffer.h"
#include "render/DirtyRects.h"
#include "render/FramePresentation.h"
#include "render/GraphicManager.h"
#include "render/GumpArt.h"
#include "render/RecordSource.h"
#include "render/RenderReset.h"
#include "render/SpanOperators.h"

namespace {

void SetUpBackBuffer() {
    ResetRenderForTests();
    GraphicManager::setGameplayWindowPixelWidthAndHeight(800, 600);
    GraphicManager::SetClientSize(800, 600);
    CreateBackBuffer();
    RenderWorld();
    for (size_t i = 0; i < BackBuffer::Size(); ++i) {
        BackBuffer::Pixels()[i] = static_cast<uint16_t>((i * 37) & 0x7FFF);
    }
    ScrollBackBuffer(-17, 33); // a wrapped ring: the present unwraps it
}

void BM_Present800x600(benchmark::State& state) {
    SetUpBackBuffer();
    const PixelLayout layout = state.range(0) ? PixelLayout::RGB565 : PixelLayout::RGB555;
    const bool linear = state.range(1) != 0;
    std::vector<uint16_t> screen(800 * 600);
    const PixelTarget target{screen.data(), 800, 800, 600, layout};
    for (auto _ : state) {
        PresentTo(target, linear);
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 800 * 600 * 2);
    state.SetLabel(std::string(layout == PixelLayout::RGB565 ? "565 converting" : "555") +
                   (linear ? ", linear runs" : ", rectangles"));
}
BENCHMARK(BM_Present800x600)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1});

void BM_MemcpyFrame800x600(benchmark::State& state) {
    std::vector<uint16_t> src(800 * 600, 0x1234);
    std::vector<uint16_t> dst(800 * 600);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size() * 2);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 800 * 600 * 2);
}
BENCHMARK(BM_MemcpyFrame800x600);

void BM_SpanCopy(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<uint16_t> src(count, 0x1234);
    std::vector<uint16_t> dst(count);
    SpanOperator op = SpanCopy;
    benchmark::DoNotOptimize(op);
    for (auto _ : state) {
        op(dst.data(), src.data(), count);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * count * 2);
}
BENCHMARK(BM_SpanCopy)->Arg(44)->Arg(640)->Arg(4096);

void BM_SpanMemcpy(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<uint16_t> src(count, 0x1234);
    std::vector<uint16_t> dst(count);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), static_cast<size_t>(count) * 2);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * count * 2);
}
BENCHMARK(BM_SpanMemcpy)->Arg(44)->Arg(640)->Arg(4096);

void BM_SpanCopyOpaque(benchmark::State& state) {
    std::vector<uint16_t> src(640);
    for (size_t i = 0; i < src.size(); ++i) {
        src[i] = (i % 5 == 0) ? 0 : 0x1234;
    }
    std::vector<uint16_t> dst(640);
    for (auto _ : state) {
        SpanCopyOpaque(dst.data(), src.data(), 640);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 640 * 2);
}
BENCHMARK(BM_SpanCopyOpaque);

void BM_GumpArt640x480(benchmark::State& state) {
    ResetRenderForTests();
    MemoryRecordSource source;
    const bool fromFixture = source.LoadIndexed(std::string(KORVANE_FIXTURE_DIR) + "/gumpidx.mul",
                                                std::string(KORVANE_FIXTURE_DIR) + "/gumpart.mul");
    int w = 0;
    int h = 0;
    SetGumpArtRecordSource(&source);
    GetGumpArtSize(0x1000, &w, &h);
    if (!fromFixture || w != 640 || h != 480) {
        state.SkipWithError("the forged gump art 0x1000 is missing");
        return;
    }
    GraphicManager::SetUse565(state.range(0) != 0);
    std::vector<uint16_t> dst(640 * 480);
    for (auto _ : state) {
        DrawGumpArt(SpanCopy, 0x1000, 0, 0, dst.data(), 640, 480);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 640 * 480 * 2);
    state.SetLabel(state.range(0) ? "use565" : "5:5:5");
    SetGumpArtRecordSource(nullptr);
}
BENCHMARK(BM_GumpArt640x480)->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
