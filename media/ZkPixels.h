#pragma once
// The inner loops of the transform-coded frames: the 8 x 8 inverse transform and the conversion of
// a macroblock's samples into pixels. Each has a plain form and an AVX2 form that gives exactly the
// same results; the best one the processor runs is chosen once.
#include "media/ZkDecoder.h"

#include <cstddef>
#include <cstdint>

// A macroblock's samples: four luminance blocks (top left, top right, bottom left, bottom right)
// and one block of each colour difference, each 8 x 8 row by row.
struct ZkMacroblockSamples {
    alignas(32) int32_t luma[4][64];
    alignas(32) int32_t cb[64];
    alignas(32) int32_t cr[64];
};

// The macroblock's 16 rows go to out, pitch pixels apart: 16 pixels each, 32 with width doubling.
struct ZkPixelsOut {
    uint16_t* pixels;
    ptrdiff_t pitch;
};

// The inverse transform of coefficients stored column by column (entry k * 8 + r is row r,
// column k) into samples row by row.
void ZkTransformColumns(const float coefficients[64], int32_t samples[64]);

// A macroblock's pixels through the range tables (quantFlag 1) or the compact tables.
void ZkRangePixels(const ZkColorTables& t, bool doubled, const ZkMacroblockSamples& s, ZkPixelsOut out);
void ZkCompactPixels(const ZkColorTables& t, bool doubled, const ZkMacroblockSamples& s, ZkPixelsOut out);

// The pixel of one luminance sample and the colour differences it shares, as written: the low 16
// bits for one pixel, all 32 bits for a doubled pair.
uint32_t ZkRangePixel(const ZkColorTables& t, int32_t y, int32_t cb, int32_t cr, bool doubled);
uint32_t ZkCompactPixel(const ZkColorTables& t, int32_t y, int32_t cb, int32_t cr, bool doubled);

// The forms, for tests and benchmarks: the SSE2 and AVX2 ones return false (doing nothing) when
// the processor cannot run them.
namespace zkpixels {
void PlainTransform(const float coefficients[64], int32_t samples[64]);
bool Sse2Transform(const float coefficients[64], int32_t samples[64]);
bool Avx2Transform(const float coefficients[64], int32_t samples[64]);
void PlainRange(const ZkColorTables& t, bool doubled, const ZkMacroblockSamples& s, ZkPixelsOut out);
bool Avx2Range(const ZkColorTables& t, bool doubled, const ZkMacroblockSamples& s, ZkPixelsOut out);
void PlainCompact(const ZkColorTables& t, bool doubled, const ZkMacroblockSamples& s, ZkPixelsOut out);
bool Avx2Compact(const ZkColorTables& t, bool doubled, const ZkMacroblockSamples& s, ZkPixelsOut out);
} // namespace zkpixels
