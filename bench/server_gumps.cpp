// Server-described gumps under hostile layouts: a key typed into a text entry that lies over one
// framed background, against the same key over 2,240 backgrounds of 2048 x 2048 (the layout's
// budget keeps what is drawn, and the key redraws only what lies under the entry, so the two
// should stay within a small ratio); and the whole picture of that large layout, against a
// memcpy of one 640 x 480 frame.
#include <benchmark/benchmark.h>

#include "bench/GumpFixture.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gump/CGumpManager.h"
#include "gump/GenericGump.h"
#include "render/GraphicManager.h"
#include "render/RecordSource.h"
#include "render/RenderReset.h"
#include "render/UnicodeFont.h"

namespace {

constexpr int kLargeLayoutBackgrounds = 2240;

// A text entry over the given number of full-size backgrounds, focused.
GenericGump* OpenLayout(int backgrounds) {
    SetUpFixtureGumpArtAndFonts();
    std::string layout;
    for (int i = 0; i < backgrounds; ++i) {
        layout += "{resizepic 0 0 3500 2048 2048}";
    }
    layout += "{textentry 20 20 200 20 0 1 0}";
    auto* gump = new GenericGump(0, 0, layout, {u"name"}, 1, 1);
    gump->HandleLButtonDown(30, 25);
    gump->HandleLButtonUp(30, 25);
    return gump;
}

void BM_ServerGumpKeyPress(benchmark::State& state) {
    GenericGump* gump = OpenLayout(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        gump->HandleKey(u'x');
        gump->HandleKey(8);
        benchmark::DoNotOptimize(gump->Frame(0)->Pixels());
    }
    state.counters["drawn"] = static_cast<double>(gump->drawnElements);
    CGumpManager::ResetForTests();
    UnicodeResetForTests();
}
BENCHMARK(BM_ServerGumpKeyPress)->Arg(1)->Arg(kLargeLayoutBackgrounds);

void BM_ServerGumpWholePicture(benchmark::State& state) {
    GenericGump* gump = OpenLayout(kLargeLayoutBackgrounds);
    for (auto _ : state) {
        gump->Render();
        benchmark::DoNotOptimize(gump->Frame(0)->Pixels());
    }
    state.counters["drawn"] = static_cast<double>(gump->drawnElements);
    CGumpManager::ResetForTests();
    UnicodeResetForTests();
}
BENCHMARK(BM_ServerGumpWholePicture);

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
