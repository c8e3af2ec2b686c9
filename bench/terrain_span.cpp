// The stretched-land span in each of its forms (plain, SSE2, AVX2) against a memcpy of the same
// pixels: rows of one land triangle (1 to 44 pixels, the texture walked on a slant and the shade
// changing along the row) and one long row of 640 pixels.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/BenchRatios.h"
#include "render/TerrainSpan.h"

namespace {

constexpr int kTextureSize = 64;

struct Rows {
    std::vector<uint8_t> texels;
    std::vector<TerrainSpanRow> rows;
    size_t pixels = 0;
    explicit Rows(int length) : texels(2 * kTextureSize * kTextureSize) {
        for (size_t i = 0; i < texels.size(); ++i) {
            texels[i] = static_cast<uint8_t>(i * 151 + 7);
        }
        // One triangle's rows when length is 0, else 44 rows of that length.
        for (int r = 0; r < 44; ++r) {
            TerrainSpanRow row;
            row.texels = texels.data();
            row.size = kTextureSize;
            row.u = int64_t{r} << 12;
            row.v = int64_t{63 - r} << 12;
            row.du = 1400;
            row.dv = -900;
            row.s = int64_t{3} << 12;
            row.ds = 300;
            rows.push_back(row);
            pixels += static_cast<size_t>(length ? length : r + 1);
        }
    }
};

void TerrainRows(benchmark::State& state, int length) {
    const int form = static_cast<int>(state.range(0));
    Rows d(length);
    std::vector<uint16_t> dst(640);
    for (auto _ : state) {
        for (size_t r = 0; r < d.rows.size(); ++r) {
            const size_t n = static_cast<size_t>(length ? length : static_cast<int>(r) + 1);
            bool drawn = true;
            switch (form) {
            case 0:
                terrainspan::Plain(dst.data(), n, d.rows[r]);
                break;
            case 1:
                drawn = terrainspan::Sse2(dst.data(), n, d.rows[r]);
                break;
            default:
                drawn = terrainspan::Avx2(dst.data(), n, d.rows[r]);
                break;
            }
            benchmark::DoNotOptimize(drawn);
        }
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    static const char* const kForms[] = {"plain", "SSE2", "AVX2"};
    state.SetLabel(kForms[form]);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.pixels * 2));
}

void BM_TerrainTriangleRows(benchmark::State& state) {
    TerrainRows(state, 0);
}
BENCHMARK(BM_TerrainTriangleRows)->DenseRange(0, 2);

void BM_TerrainRows640(benchmark::State& state) {
    TerrainRows(state, 640);
}
BENCHMARK(BM_TerrainRows640)->DenseRange(0, 2);

// 44 rows of 640 pixels.
void BM_Memcpy44Rows640(benchmark::State& state) {
    benchratio::MemcpyLoop(state, 44 * 640 * 2);
}
BENCHMARK(BM_Memcpy44Rows640);

} // namespace

KORVANE_BENCHMARK_MAIN_WITH_RATIOS()
