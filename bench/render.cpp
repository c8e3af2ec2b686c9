// Pixel throughput against a memcpy of the same pixels in the same run: a full 800 x 600 present
// of the back buffer, its ring scrolled or not, into a front image of the buffer's width (plain,
// with the 5:5:5 to 5:6:5 conversion, and drawn in 5:6:5 with use565 into a front image of the
// same layout, which copies), of a frame that changed everywhere and of one that did not, each
// with its time over a memcpy of the frame as the counter x_memcpy; the span copies
// against a memcpy of their span, and a 640 x 480 gump-art blit (5:5:5 and use565) against a
// memcpy of its pixels.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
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

void SetUpBackBuffer(bool scrolled) {
    ResetRenderForTests();
    GraphicManager::setGameplayWindowPixelWidthAndHeight(800, 600);
    GraphicManager::SetClientSize(800, 600);
    CreateBackBuffer();
    RenderWorld();
    for (size_t i = 0; i < BackBuffer::Size(); ++i) {
        BackBuffer::Pixels()[i] = static_cast<uint16_t>((i * 37) & 0x7FFF);
    }
    if (scrolled) {
        ScrollBackBuffer(-17, 33); // a wrapped ring: the present unwraps it
    }
}

double Median(std::vector<double> samples) {
    if (samples.empty()) {
        return 0;
    }
    std::nth_element(samples.begin(), samples.begin() + static_cast<ptrdiff_t>(samples.size() / 2),
                     samples.end());
    return samples[samples.size() / 2];
}

// The time of one memcpy of an 800 x 600 frame on this machine now: the median of a few
// hundred, so that each present case is measured against a baseline taken in the same run.
double MemcpyFrameNs() {
    std::vector<uint16_t> src(800 * 600, 0x1234);
    std::vector<uint16_t> dst(800 * 600);
    std::vector<double> samples;
    for (int i = 0; i < 300; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        std::memcpy(dst.data(), src.data(), src.size() * 2);
        benchmark::ClobberMemory();
        samples.push_back(
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count());
    }
    benchmark::DoNotOptimize(dst.data());
    return Median(std::move(samples));
}

// The destination offsets where the present's compare blocks start: one pixel changed at each
// makes a frame that differs everywhere (each block is then copied after a one-pixel compare).
std::vector<size_t> BlockStarts(size_t size, size_t start) {
    std::vector<size_t> at;
    const size_t firstRun = size - start;
    for (size_t k = 0; k < firstRun; k += PRESENT_COMPARE_BLOCK) {
        at.push_back(k);
    }
    for (size_t k = firstRun; k < size; k += PRESENT_COMPARE_BLOCK) {
        at.push_back(k);
    }
    return at;
}

// range(0): 0 drawn 5:5:5 into a 5:5:5 image, 1 drawn 5:5:5 into a 5:6:5 image (converting),
// 2 drawn 5:6:5 (use565) into a 5:6:5 image. range(1): the ring scrolled (two linear runs) or
// not (one). range(2): the frame changed everywhere since the last present, or not at all (the
// compare alone). The counter x_memcpy is the median time of a present over the median time of
// one memcpy of the frame.
void BM_Present800x600(benchmark::State& state) {
    const bool scrolled = state.range(1) != 0;
    const bool changed = state.range(2) != 0;
    SetUpBackBuffer(scrolled);
    const PixelLayout layout = state.range(0) ? PixelLayout::RGB565 : PixelLayout::RGB555;
    GraphicManager::SetUse565(state.range(0) == 2);
    std::vector<uint16_t> screen(800 * 600);
    const PixelTarget target{screen.data(), 800, 800, 600, layout};
    PresentTo(target, false);
    const std::vector<size_t> starts = BlockStarts(screen.size(), EffectiveRingStart());
    const double baseline = MemcpyFrameNs();
    std::vector<double> samples;
    for (auto _ : state) {
        if (changed) {
            for (size_t at : starts) {
                screen[at] ^= 1;
            }
        }
        const auto t0 = std::chrono::steady_clock::now();
        ChangedArea area;
        PresentTo(target, false, &area);
        benchmark::DoNotOptimize(screen.data());
        benchmark::DoNotOptimize(area.count);
        benchmark::ClobberMemory();
        samples.push_back(
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 800 * 600 * 2);
    state.counters["x_memcpy"] = Median(std::move(samples)) / baseline;
    static const char* const kinds[] = {"555", "555 to 565 converting", "use565, 565 image"};
    state.SetLabel(std::string(kinds[state.range(0)]) + (scrolled ? ", ring scrolled" : ", ring at 0") +
                   (changed ? ", changed everywhere" : ", unchanged"));
    GraphicManager::SetUse565(false);
}
BENCHMARK(BM_Present800x600)->ArgsProduct({{0, 1, 2}, {0, 1}, {0, 1}});

// A walking figure's frame: three rects of about 60 x 55 pixels changed. range(0): 0 the whole
// frame compared, 1 only the rects the frame's drawing reported. The counter x_memcpy is as above.
void BM_PresentWalkingStep800x600(benchmark::State& state) {
    const bool reported = state.range(0) != 0;
    SetUpBackBuffer(false);
    std::vector<uint16_t> screen(800 * 600);
    const PixelTarget target{screen.data(), 800, 800, 600, PixelLayout::RGB555};
    PresentTo(target, false);
    const Rect rects[] = {{277, 34, 335, 90}, {335, 34, 340, 85}, {282, 29, 340, 34}};
    FrameDamage::Area area;
    area.all = !reported;
    for (const Rect& r : rects) {
        area.rects[area.count++] = r;
    }
    const double baseline = MemcpyFrameNs();
    std::vector<double> samples;
    for (auto _ : state) {
        for (const Rect& r : rects) {
            screen[static_cast<size_t>(r.top + 1) * 800 + static_cast<size_t>(r.left + 1)] ^= 1;
        }
        const auto t0 = std::chrono::steady_clock::now();
        ChangedArea changed;
        PresentTo(target, false, &changed, &area);
        benchmark::DoNotOptimize(screen.data());
        benchmark::DoNotOptimize(changed.count);
        benchmark::ClobberMemory();
        samples.push_back(
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["x_memcpy"] = Median(std::move(samples)) / baseline;
    state.SetLabel(reported ? "the reported rects" : "the whole frame");
}
BENCHMARK(BM_PresentWalkingStep800x600)->Arg(0)->Arg(1);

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

// A span with every fifth pixel transparent, against BM_SpanMemcpy of the same count.
void BM_SpanCopyOpaque(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<uint16_t> src(static_cast<size_t>(count));
    for (size_t i = 0; i < src.size(); ++i) {
        src[i] = (i % 5 == 0) ? 0 : 0x1234;
    }
    std::vector<uint16_t> dst(static_cast<size_t>(count));
    SpanOperator op = SpanCopyOpaque;
    benchmark::DoNotOptimize(op);
    for (auto _ : state) {
        op(dst.data(), src.data(), count);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * count * 2);
}
BENCHMARK(BM_SpanCopyOpaque)->Arg(44)->Arg(640)->Arg(4096);

void BM_MemcpyPixels640x480(benchmark::State& state) {
    std::vector<uint16_t> src(640 * 480, 0x1234);
    std::vector<uint16_t> dst(640 * 480);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size() * 2);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 640 * 480 * 2);
}
BENCHMARK(BM_MemcpyPixels640x480);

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
