// The Zk decoder at 640 x 480, each frame kind against a memcpy of the frame it writes, in the
// same run (goal: at most 10x for the palette kinds 1 and 2, 60x for the transform-coded kinds 3
// and 4), and the whole forged intro decoded without pacing against the time it plays (150
// frames at 15 a second: goal at least 20 times faster). Frames from the forge's
// "music/bench640.wve" and "music/intro.wve".
#include "app/ByteReader.h"
#include "bench/BenchRatios.h"
#include "media/MoviePlayer.h"
#include "media/ZkDecoder.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

struct Frame {
    int kind;
    std::vector<uint8_t> payload;
};

std::vector<uint8_t> ReadFixture(const std::string& name) {
    std::ifstream in(std::string(KORVANE_FIXTURE_DIR) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

const std::vector<Frame>& Frames() {
    static const std::vector<Frame> frames = [] {
        std::vector<Frame> out;
        const std::vector<uint8_t> file = ReadFixture("music/bench640.wve");
        ByteReader r(file);
        while (r.Remaining() >= 8) {
            char tag[4];
            r.Bytes(tag, 4);
            const uint32_t size = r.U32LE();
            ByteReader payload = r.Sub(size < 8 ? 0 : size - 8);
            int kind = 0;
            if (MovieTagRole(tag, kind) == 1 && r.Ok()) {
                out.push_back({kind, std::vector<uint8_t>(payload.Data(), payload.Data() + payload.Size())});
            }
        }
        return out;
    }();
    return frames;
}

struct Decoder {
    ZkDecoder zk;
    std::vector<uint16_t> current = std::vector<uint16_t>(kWidth * kHeight);
    std::vector<uint16_t> previous = std::vector<uint16_t>(kWidth * kHeight);
    Decoder() { ZkOpen(zk, PixelLayout::RGB555, false, 100, kWidth, kHeight); }
    bool Decode(const Frame& f) {
        return ZkDecodeFrame(zk, f.kind, f.payload, ZkFrame{current.data(), kWidth},
                             ZkFrame{previous.data(), kWidth});
    }
};

void MemcpyFrame(benchmark::State& state) {
    benchratio::MemcpyLoop(state, static_cast<size_t>(kWidth) * kHeight * sizeof(uint16_t));
}
BENCHMARK(MemcpyFrame);

// Frame `index` of the benchmark movie, with the frames before it decoded once first (the delta
// frame needs its key frame, the copied macroblocks their previous frame).
void DecodeFrame(benchmark::State& state) {
    const std::vector<Frame>& frames = Frames();
    const size_t index = static_cast<size_t>(state.range(0));
    if (index >= frames.size()) {
        state.SkipWithError("music/bench640.wve lacks the frame");
        return;
    }
    Decoder d;
    for (size_t i = 0; i < index; ++i) {
        d.Decode(frames[i]);
        d.previous = d.current;
    }
    for (auto _ : state) {
        if (frames[index].kind == ZK_KIND_DELTA) {
            // The delta frame's reference is its key frame again each time.
            std::swap(d.zk.indexFrame, d.zk.prevIndexFrame);
        }
        benchmark::DoNotOptimize(d.Decode(frames[index]));
        benchmark::ClobberMemory();
    }
    state.SetLabel("kind " + std::to_string(frames[index].kind));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 2);
}
// Key frame, delta frame, compact transform, MPEG-1 intra, MPEG-1 with copied macroblocks.
BENCHMARK(DecodeFrame)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond);
KORVANE_RATIO_GOAL("DecodeFrame/0", "MemcpyFrame", 10);
KORVANE_RATIO_GOAL("DecodeFrame/1", "MemcpyFrame", 10);
KORVANE_RATIO_GOAL("DecodeFrame/2", "MemcpyFrame", 60);
KORVANE_RATIO_GOAL("DecodeFrame/3", "MemcpyFrame", 60);
KORVANE_RATIO_GOAL("DecodeFrame/4", "MemcpyFrame", 60);

// The forged intro (150 frames of 320 x 240, 10 s of play) read and decoded without pacing.
void DecodeWholeIntro(benchmark::State& state) {
    std::vector<uint16_t> a(kWidth * kHeight);
    std::vector<uint16_t> b(kWidth * kHeight);
    const std::string path = std::string(KORVANE_FIXTURE_DIR) + "/music/intro.wve";
    int frames = 0;
    for (auto _ : state) {
        MovieParams params;
        params.flags = MOVIE_CALLER_MEMORY | MOVIE_SOUND | MOVIE_DOUBLE_WIDTH;
        params.pFrameMemory = a.data();
        params.pPrevFrameMemory = b.data();
        frames = MovieDecodeAll(path, params);
    }
    state.counters["frames"] = frames;
    // The playing time over the decoding time: how many times faster than it plays.
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(frames) / 15.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(DecodeWholeIntro)->Unit(benchmark::kMillisecond);

} // namespace

KORVANE_BENCHMARK_MAIN_WITH_RATIOS();
