#pragma once
// One row of a stretched land triangle: each pixel is the texel at (u, v), clamped to the
// texture, darkened by the shade level s (32 - s thirty-seconds of each colour, s clamped to
// 0-31). u, v and s are fixed-point with 12 fraction bits and step by du, dv and ds per pixel.
// Besides the plain loop there are SSE2 and AVX2 forms that give exactly the same pixels; the
// best one the processor runs is chosen once.
#include <cstddef>
#include <cstdint>

struct TerrainSpanRow {
    const uint8_t* texels = nullptr; // size * size little-endian 5:5:5 texels
    int size = 0;                    // 64 or 128
    int64_t u = 0;
    int64_t v = 0;
    int64_t s = 0;
    int64_t du = 0;
    int64_t dv = 0;
    int64_t ds = 0;
    const uint16_t* grey = nullptr; // when set, each texel goes through this 32768-entry table
};

// Writes count pixels of the row to dst.
void DrawTerrainSpan(uint16_t* dst, size_t count, const TerrainSpanRow& row);

// The forms, for tests and benchmarks: each returns false (drawing nothing) when the processor
// cannot run it, the row is grey or its values leave the 32-bit range; the plain one always draws.
namespace terrainspan {
void Plain(uint16_t* dst, size_t count, const TerrainSpanRow& row);
bool Sse2(uint16_t* dst, size_t count, const TerrainSpanRow& row);
bool Avx2(uint16_t* dst, size_t count, const TerrainSpanRow& row);
} // namespace terrainspan
