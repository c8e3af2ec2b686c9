// The light pass over a full 800 x 600 frame (monochrome and coloured, at night with a dozen of
// the forge's lights, and at noon without lights) and a 400 x 300 wall drawn through the transparency circle
// (radius 64, the shift form, and 60, the division form), each against a memcpy of the same frame in the same
// run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "render/GraphicManager.h"
#include "render/LightFiles.h"
#include "render/LightManager.h"
#include "render/RenderReset.h"
#include "render/StaticArt.h"
#include "render/TransparencyCircle.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

std::vector<uint8_t> ReadFixture(const char* name) {
    std::ifstream in(std::string(KORVANE_FIXTURE_DIR) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<uint16_t> Frame() {
    std::vector<uint16_t> frame(static_cast<size_t>(kWidth) * kHeight);
    for (size_t i = 0; i < frame.size(); ++i) {
        frame[i] = static_cast<uint16_t>((i * 37) & 0x7FFF);
    }
    return frame;
}

void SetUpLights() {
    ResetRenderForTests();
    const std::vector<uint8_t> idx = ReadFixture("lightidx.mul");
    const std::vector<uint8_t> mul = ReadFixture("light.mul");
    thelightthingie::LoadFromMemory(idx.data(), idx.size(), mul.data(), mul.size());
    SetLightSceneSource([](LightScene& scene) {
        scene.globalLevel = 26;
        scene.personalLevel = 4;
        for (int i = 0; i < 12; ++i) {
            scene.sources.push_back({1 + i % 4, static_cast<uint16_t>(i % 2 ? 0x0FAC : 0x0050),
                                     60 + (i % 4) * 200, 80 + (i / 4) * 200});
        }
    });
}

// range(0): 0 monochrome, 1 coloured, 2 monochrome at noon without lights.
void BM_LightPass800x600(benchmark::State& state) {
    SetUpLights();
    if (state.range(0) == 2) {
        SetLightSceneSource(nullptr);
    }
    // The pass costs the same whatever the pixels hold, so the frame is not restored between
    // passes.
    std::vector<uint16_t> frame = Frame();
    SetSpanTarget(frame.data(), kWidth, frame.size());
    const bool coloured = state.range(0) == 1;
    for (auto _ : state) {
        if (coloured) {
            CompositeLightsColored(Rect{0, 0, kWidth, kHeight});
        } else {
            CompositeLightsMono(Rect{0, 0, kWidth, kHeight});
        }
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 2);
    static const char* const kinds[] = {"monochrome", "coloured", "noon, no lights"};
    state.SetLabel(kinds[state.range(0)]);
}
BENCHMARK(BM_LightPass800x600)->Arg(0)->Arg(1)->Arg(2);

void BM_MemcpyFrame800x600(benchmark::State& state) {
    const std::vector<uint16_t> source = Frame();
    std::vector<uint16_t> frame(source.size());
    for (auto _ : state) {
        std::memcpy(frame.data(), source.data(), frame.size() * sizeof(uint16_t));
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 2);
}
BENCHMARK(BM_MemcpyFrame800x600);

std::vector<uint8_t> WallArt(int width, int height) {
    std::vector<uint8_t> runs;
    std::vector<uint16_t> offsets;
    auto put16 = [](std::vector<uint8_t>& b, uint32_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    };
    for (int r = 0; r < height; ++r) {
        offsets.push_back(static_cast<uint16_t>(runs.size() / 2));
        put16(runs, 0);
        put16(runs, static_cast<uint32_t>(width));
        for (int c = 0; c < width; ++c) {
            put16(runs, static_cast<uint32_t>(0x4210 + (c & 15)));
        }
        put16(runs, 0);
        put16(runs, 0);
    }
    std::vector<uint8_t> out;
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<uint32_t>(width));
    put16(out, static_cast<uint32_t>(height));
    for (uint16_t o : offsets) {
        put16(out, o);
    }
    out.insert(out.end(), runs.begin(), runs.end());
    return out;
}

// range(0): the radius (64 mixes by shifts, 60 by divisions). The wall covers the circle and a
// good deal around it, as a house wall in front of the player does.
void BM_WallThroughCircle(benchmark::State& state) {
    ResetRenderForTests();
    GraphicManager::setGameplayWindowPixelWidthAndHeight(kWidth, kHeight);
    SetCircleTransPos(kWidth / 2, kHeight / 2);
    SetCircleTransRadius(static_cast<int>(state.range(0)));
    std::vector<uint16_t> frame = Frame();
    SetSpanTarget(frame.data(), kWidth, frame.size());
    const std::vector<uint8_t> bytes = WallArt(400, 300);
    const ArtRecord art(bytes.data(), bytes.size());
    for (auto _ : state) {
        DrawArtThroughCircle(SpanCopy, art, Rect{0, 0, kWidth, kHeight}, 200, 150);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 400 * 300 * 2);
    state.SetLabel(state.range(0) == 64 ? "shift form" : "division form");
}
BENCHMARK(BM_WallThroughCircle)->Arg(64)->Arg(60);

void BM_MemcpyWall400x300(benchmark::State& state) {
    const std::vector<uint16_t> source = Frame();
    std::vector<uint16_t> frame(source.size());
    for (auto _ : state) {
        for (int r = 0; r < 300; ++r) {
            std::memcpy(frame.data() + (150 + r) * kWidth + 200, source.data() + r * 400,
                        400 * sizeof(uint16_t));
        }
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 400 * 300 * 2);
}
BENCHMARK(BM_MemcpyWall400x300);

} // namespace

BENCHMARK_MAIN();
