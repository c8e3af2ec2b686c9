// The inverse transform and the pixel output of the transform-coded frames, plain and AVX2. The
// AVX2 forms do the same operations in the same order on eight values at once (the transform's
// products stay single products, never fused), so their results are the plain forms' bit for bit.
#include "media/ZkPixels.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Defined for GCC and Clang on x86-64, because the AVX2 functions need their target attribute and
// CPU check. Without it the vector code drops out, the Sse2 and Avx2 entry points below return
// false, and the plain forms do the work.
#define KORVANE_ZK_PIXELS_X86 1
#include <immintrin.h>
#endif

namespace {

// Rounds half away from zero: the cast truncates toward zero, so the half must carry the value's
// own sign. 2.5 becomes 3.0 and gives 3, -2.5 becomes -3.0 and gives -3; adding +0.5 to both would
// turn -2.5 into -2. The vector transforms repeat this rule and must change with it.
int32_t Round(float v) {
    return static_cast<int32_t>(v >= 0 ? v + 0.5f : v - 0.5f);
}

// One pass of the fast transform over eight values.
void Butterfly(const float in[8], float out[8]) {
    // Even half of an eight-point inverse cosine transform, from inputs 0, 2, 4 and 6. Its inputs
    // must already carry the per-coefficient scale factors, which is why so few multiplications
    // remain. With in[0] alone non-zero, e0 to e3 all equal in[0], the odd half is zero and all
    // eight outputs equal in[0].
    const float t10 = in[0] + in[4];
    const float t11 = in[0] - in[4];
    const float t13 = in[2] + in[6];
    const float t12 = (in[2] - in[6]) * 1.414213562f - t13;
    const float e0 = t10 + t13, e3 = t10 - t13, e1 = t11 + t12, e2 = t11 - t12;
    // Odd half, from inputs 1, 3, 5 and 7. Inputs are paired as 5 with 3 and 1 with 7, and z5 is a
    // product shared by t10o and t12o.
    const float z13 = in[5] + in[3], z10 = in[5] - in[3], z11 = in[1] + in[7], z12 = in[1] - in[7];
    const float o7 = z11 + z13;
    const float t11o = (z11 - z13) * 1.414213562f;
    const float z5 = (z10 + z12) * 1.847759065f;
    const float t10o = z5 - z12 * 1.082392200f;
    const float t12o = z5 - z10 * 2.613125930f;
    // A chain: o6 needs o7, o5 needs o6 and o4 needs o5. Regrouping these subtractions changes the
    // float rounding, so Butterfly4 and Butterfly8 must keep the same grouping to give identical
    // samples.
    const float o6 = t12o - o7, o5 = t11o - o6, o4 = t10o - o5;
    // Outputs k and 7 - k share one even and one odd term, added for the first and subtracted for
    // the second.
    out[0] = e0 + o7;
    out[7] = e0 - o7;
    out[1] = e1 + o6;
    out[6] = e1 - o6;
    out[2] = e2 + o5;
    out[5] = e2 - o5;
    out[3] = e3 + o4;
    out[4] = e3 - o4;
}

// A sample of the compact tables' range (-64 to 63) as a table index.
int Clamp7(int32_t s) {
    // The mask puts negative samples in the upper half of the 128-entry tables: 63 stays 63, -1
    // becomes 127 and -64 becomes 64. The clamp has to come first, since 64 masked alone would
    // land on the entry of -64.
    return std::clamp(s, -64, 63) & 127;
}

// Row y of the macroblock: its eight luminance samples of half h (0 left, 1 right).
const int32_t* LumaRow(const ZkMacroblockSamples& s, int y, int h) {
    // The four 8 x 8 luminance blocks are ordered top left, top right, bottom left, bottom right.
    // Row 9 of the right half is block 1 * 2 + 1 = 3, starting at its sample 8.
    return s.luma[(y / 8) * 2 + h] + (y % 8) * 8;
}

// Each colour-difference sample's offsets into the tables are worked out once for the 2 x 2
// luminance samples that share it.
template <bool Doubled>
void PlainRangeOf(const ZkColorTables& t, const ZkMacroblockSamples& s, ZkPixelsOut out) {
    // With no colour difference, luminance 0 reads entry 96 of the red clamp table, 250 of the
    // green and 73 of the blue. ZkRangePixel and Avx2RangeOf use the same three numbers, so a
    // change here must be made there as well.
    const uint32_t* const redBase = t.rangeRed + t.rangeBias + 96;
    const uint32_t* const greenBase = t.rangeGreen + t.rangeBias + 250;
    const uint32_t* const blueBase = t.rangeBlue + t.rangeBias + 73;
    for (int cy = 0; cy < 8; ++cy) {
        for (int cx = 0; cx < 8; ++cx) {
            // The mask keeps the index inside the 256-entry tables by wrapping, not clamping: -3
            // reads entry 253.
            const int b = s.cb[cy * 8 + cx] & 255;
            const int r = s.cr[cy * 8 + cx] & 255;
            const uint32_t* red = redBase + t.redOfCr[r];
            // These pointers already include the bias and the colour offset, so the inner loop
            // indexes them directly with the luminance value, which may be negative as long as the
            // range tables cover it.
            const uint32_t* green = greenBase + t.greenOfCr[r] - t.greenOfCb[b];
            const uint32_t* blue = blueBase + t.blueOfCb[b];
            for (int dy = 0; dy < 2; ++dy) {
                const int y = cy * 2 + dy;
                // Four colour columns span one luminance block. For cx = 5 this is the right block
                // (5 / 4 = 1) at offset 2, which gives pixels 10 and 11 of the row.
                const int32_t* luma = LumaRow(s, y, cx / 4) + (cx % 4) * 2;
                uint16_t* row = out.pixels + y * out.pitch;
                for (int dx = 0; dx < 2; ++dx) {
                    // Clamping luminance to the limits the range tables were built for keeps all
                    // three lookups inside them; the tables themselves then do the clamping of
                    // each colour.
                    const int32_t v = std::clamp(luma[dx], t.lumaLow, t.lumaHigh);
                    const uint32_t p = red[v] + green[v] + blue[v];
                    const int x = cx * 2 + dx;
                    if constexpr (Doubled) {
                        // The low half of the sum is the left pixel of the pair and the high half
                        // the right one, the order in which StoreRow writes a whole 32-bit lane.
                        row[x * 2] = static_cast<uint16_t>(p);
                        row[x * 2 + 1] = static_cast<uint16_t>(p >> 16);
                    } else {
                        row[x] = static_cast<uint16_t>(p);
                    }
                }
            }
        }
    }
}

} // namespace

// One pixel by the same lookups as PlainRangeOf. When not doubling, the upper half is masked off
// because the table entries carry the second pixel of a pair there.
uint32_t ZkRangePixel(const ZkColorTables& t, int32_t y, int32_t cb, int32_t cr, bool doubled) {
    const int b = cb & 255;
    const int r = cr & 255;
    const int32_t luma = std::clamp(y, t.lumaLow, t.lumaHigh);
    const uint32_t p = t.rangeRed[t.rangeBias + 96 + t.redOfCr[r] + luma] +
                       t.rangeGreen[t.rangeBias + 250 + t.greenOfCr[r] - t.greenOfCb[b] + luma] +
                       t.rangeBlue[t.rangeBias + 73 + t.blueOfCb[b] + luma];
    return doubled ? p : (p & 0xFFFF);
}

// One pixel by the compact tables. The signed contributions may leave borrows above bit 15, so the
// sum is cut to 16 bits before it is duplicated: 0x1234 gives 0x12341234 when doubling. Both
// pixels of a pair are therefore equal, unlike those of ZkRangePixel.
uint32_t ZkCompactPixel(const ZkColorTables& t, int32_t y, int32_t cb, int32_t cr, bool doubled) {
    const int32_t chroma = t.cbToPixel[Clamp7(cb)] + t.crToPixel[Clamp7(cr)];
    const uint32_t p = static_cast<uint16_t>(t.lumaToPixel[Clamp7(y)] + chroma);
    return doubled ? (p | (p << 16)) : p;
}

namespace zkpixels {

// Two passes of Butterfly, first along rows into work, then along columns into samples. Values
// stay in float between the passes and are rounded once at the end, so no rounding error from the
// first pass is multiplied by the second.
void PlainTransform(const float coefficients[64], int32_t samples[64]) {
    float work[64];
    for (int r = 0; r < 8; ++r) {
        float in[8];
        for (int k = 0; k < 8; ++k) {
            // Coefficients are stored transposed: coefficient k of row r is at k * 8 + r, so
            // coefficient 3 of row 2 is entry 26. The samples come out in ordinary row order. This
            // layout lets the vector forms load eight rows' worth of one coefficient without a
            // transpose beforehand.
            in[k] = coefficients[k * 8 + r];
        }
        Butterfly(in, work + r * 8);
    }
    for (int c = 0; c < 8; ++c) {
        float in[8];
        float out[8];
        for (int k = 0; k < 8; ++k) {
            in[k] = work[k * 8 + c];
        }
        Butterfly(in, out);
        for (int k = 0; k < 8; ++k) {
            samples[k * 8 + c] = Round(out[k]);
        }
    }
}

// Picks the instantiation once per macroblock, so the pixel loop has no test for doubling. The
// full 16 rows of 16 pixels, or 32 when doubled, are written with no clipping, so out must have
// room for all of them.
void PlainRange(const ZkColorTables& t, bool doubled, const ZkMacroblockSamples& s, ZkPixelsOut out) {
    if (doubled) {
        PlainRangeOf<true>(t, s, out);
    } else {
        PlainRangeOf<false>(t, s, out);
    }
}

void PlainCompact(const ZkColorTables& t, bool doubled, const ZkMacroblockSamples& s, ZkPixelsOut out) {
    // The colour part is summed once per colour-difference sample, as four pixels share it. Pixel
    // x = 9, y = 5 takes entry (5 / 2) * 8 + 9 / 2 = 20.
    int32_t chroma[64];
    for (int c = 0; c < 64; ++c) {
        chroma[c] = t.cbToPixel[Clamp7(s.cb[c])] + t.crToPixel[Clamp7(s.cr[c])];
    }
    for (int y = 0; y < 16; ++y) {
        uint16_t* row = out.pixels + y * out.pitch;
        for (int x = 0; x < 16; ++x) {
            // The cast discards whatever the signed contributions carried or borrowed beyond bit
            // 15.
            const uint16_t p = static_cast<uint16_t>(t.lumaToPixel[Clamp7(LumaRow(s, y, x / 8)[x % 8])] +
                                                     chroma[(y / 2) * 8 + x / 2]);
            if (doubled) {
                row[x * 2] = p;
                row[x * 2 + 1] = p;
            } else {
                row[x] = p;
            }
        }
    }
}

} // namespace zkpixels

#ifdef KORVANE_ZK_PIXELS_X86
// The doubled output stores a pixel pair as one 32-bit lane, and the low half is the left pixel
// only if the low bytes come first in memory.
static_assert(std::endian::native == std::endian::little);

namespace {

// Butterfly on four lanes at once; v[k] is input k and becomes output k.
inline void Butterfly4(__m128 v[8]) {
    // Mirrors Butterfly line by line, with the same constants and grouping. Working in place is
    // possible because the eight inputs are all consumed before v[0] is written.
    const __m128 sqrt2 = _mm_set1_ps(1.414213562f);
    const __m128 t10 = _mm_add_ps(v[0], v[4]);
    const __m128 t11 = _mm_sub_ps(v[0], v[4]);
    const __m128 t13 = _mm_add_ps(v[2], v[6]);
    const __m128 t12 = _mm_sub_ps(_mm_mul_ps(_mm_sub_ps(v[2], v[6]), sqrt2), t13);
    const __m128 e0 = _mm_add_ps(t10, t13), e3 = _mm_sub_ps(t10, t13);
    const __m128 e1 = _mm_add_ps(t11, t12), e2 = _mm_sub_ps(t11, t12);
    const __m128 z13 = _mm_add_ps(v[5], v[3]), z10 = _mm_sub_ps(v[5], v[3]);
    const __m128 z11 = _mm_add_ps(v[1], v[7]), z12 = _mm_sub_ps(v[1], v[7]);
    const __m128 o7 = _mm_add_ps(z11, z13);
    const __m128 t11o = _mm_mul_ps(_mm_sub_ps(z11, z13), sqrt2);
    const __m128 z5 = _mm_mul_ps(_mm_add_ps(z10, z12), _mm_set1_ps(1.847759065f));
    const __m128 t10o = _mm_sub_ps(z5, _mm_mul_ps(z12, _mm_set1_ps(1.082392200f)));
    const __m128 t12o = _mm_sub_ps(z5, _mm_mul_ps(z10, _mm_set1_ps(2.613125930f)));
    const __m128 o6 = _mm_sub_ps(t12o, o7);
    const __m128 o5 = _mm_sub_ps(t11o, o6);
    const __m128 o4 = _mm_sub_ps(t10o, o5);
    v[0] = _mm_add_ps(e0, o7);
    v[7] = _mm_sub_ps(e0, o7);
    v[1] = _mm_add_ps(e1, o6);
    v[6] = _mm_sub_ps(e1, o6);
    v[2] = _mm_add_ps(e2, o5);
    v[5] = _mm_sub_ps(e2, o5);
    v[3] = _mm_add_ps(e3, o4);
    v[4] = _mm_sub_ps(e3, o4);
}

// Gives the same samples as PlainTransform using four-lane vectors, so each pass runs Butterfly4
// twice. Loads and stores are unaligned, so neither array needs special alignment.
void Sse2TransformOf(const float coefficients[64], int32_t samples[64]) {
    // The row pass on rows 0-3 (lo) and 4-7 (hi): lane r of lo[k] is row r's coefficient k.
    __m128 lo[8];
    __m128 hi[8];
    for (int k = 0; k < 8; ++k) {
        lo[k] = _mm_loadu_ps(coefficients + k * 8);
        hi[k] = _mm_loadu_ps(coefficients + k * 8 + 4);
    }
    Butterfly4(lo);
    Butterfly4(hi);
    // The column pass on columns 0-3 (left) and 4-7 (right) wants lane c of left[k] to be row k,
    // column c: four 4 x 4 transposes.
    __m128 left[8] = {lo[0], lo[1], lo[2], lo[3], hi[0], hi[1], hi[2], hi[3]};
    // Example of the regrouping: the value at row 5, column 6 is lane 1 of hi[6], which is placed
    // in right[6]; the transpose moves it to lane 2 of right[5].
    __m128 right[8] = {lo[4], lo[5], lo[6], lo[7], hi[4], hi[5], hi[6], hi[7]};
    _MM_TRANSPOSE4_PS(left[0], left[1], left[2], left[3]);
    _MM_TRANSPOSE4_PS(left[4], left[5], left[6], left[7]);
    _MM_TRANSPOSE4_PS(right[0], right[1], right[2], right[3]);
    _MM_TRANSPOSE4_PS(right[4], right[5], right[6], right[7]);
    Butterfly4(left);
    Butterfly4(right);
    const __m128 zero = _mm_setzero_ps();
    const __m128 plusHalf = _mm_set1_ps(0.5f);
    const __m128 minusHalf = _mm_set1_ps(-0.5f);
    auto store = [&](__m128 v, int32_t* at) {
        // Half away from zero (v >= 0 takes + 0.5, as Round does), then truncated.
        const __m128 nonNegative = _mm_cmpge_ps(v, zero);
        // Selects +0.5 or -0.5 per lane with and, andnot and or, as SSE2 has no blend instruction.
        const __m128 half =
            _mm_or_ps(_mm_and_ps(nonNegative, plusHalf), _mm_andnot_ps(nonNegative, minusHalf));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_cvttps_epi32(_mm_add_ps(v, half)));
    };
    for (int k = 0; k < 8; ++k) {
        store(left[k], samples + k * 8);
        store(right[k], samples + k * 8 + 4);
    }
}

// Butterfly on eight lanes at once; v[k] is input k and becomes output k.
__attribute__((target("avx2"))) inline void Butterfly8(__m256 v[8]) {
    // Same steps as Butterfly4. The target attribute names avx2 and not fma; adding fma could let
    // the compiler merge a product with the following addition, and the last bits would then
    // differ from the plain form.
    const __m256 sqrt2 = _mm256_set1_ps(1.414213562f);
    const __m256 t10 = _mm256_add_ps(v[0], v[4]);
    const __m256 t11 = _mm256_sub_ps(v[0], v[4]);
    const __m256 t13 = _mm256_add_ps(v[2], v[6]);
    const __m256 t12 = _mm256_sub_ps(_mm256_mul_ps(_mm256_sub_ps(v[2], v[6]), sqrt2), t13);
    const __m256 e0 = _mm256_add_ps(t10, t13), e3 = _mm256_sub_ps(t10, t13);
    const __m256 e1 = _mm256_add_ps(t11, t12), e2 = _mm256_sub_ps(t11, t12);
    const __m256 z13 = _mm256_add_ps(v[5], v[3]), z10 = _mm256_sub_ps(v[5], v[3]);
    const __m256 z11 = _mm256_add_ps(v[1], v[7]), z12 = _mm256_sub_ps(v[1], v[7]);
    const __m256 o7 = _mm256_add_ps(z11, z13);
    const __m256 t11o = _mm256_mul_ps(_mm256_sub_ps(z11, z13), sqrt2);
    const __m256 z5 = _mm256_mul_ps(_mm256_add_ps(z10, z12), _mm256_set1_ps(1.847759065f));
    const __m256 t10o = _mm256_sub_ps(z5, _mm256_mul_ps(z12, _mm256_set1_ps(1.082392200f)));
    const __m256 t12o = _mm256_sub_ps(z5, _mm256_mul_ps(z10, _mm256_set1_ps(2.613125930f)));
    const __m256 o6 = _mm256_sub_ps(t12o, o7);
    const __m256 o5 = _mm256_sub_ps(t11o, o6);
    const __m256 o4 = _mm256_sub_ps(t10o, o5);
    v[0] = _mm256_add_ps(e0, o7);
    v[7] = _mm256_sub_ps(e0, o7);
    v[1] = _mm256_add_ps(e1, o6);
    v[6] = _mm256_sub_ps(e1, o6);
    v[2] = _mm256_add_ps(e2, o5);
    v[5] = _mm256_sub_ps(e2, o5);
    v[3] = _mm256_add_ps(e3, o4);
    v[4] = _mm256_sub_ps(e3, o4);
}

// Transposes an 8 x 8 matrix of floats in place. AVX unpacks and shuffles stay within each 128-bit
// half, so the first two stages build groups of four: u0 holds lane 0 of v[0] to v[3] in its low
// half and lane 4 in its high half. The final permutes join halves, 0x20 the low ones for results
// 0 to 3 and 0x31 the high ones for results 4 to 7.
__attribute__((target("avx2"))) inline void Transpose8(__m256 v[8]) {
    const __m256 t0 = _mm256_unpacklo_ps(v[0], v[1]), t1 = _mm256_unpackhi_ps(v[0], v[1]);
    const __m256 t2 = _mm256_unpacklo_ps(v[2], v[3]), t3 = _mm256_unpackhi_ps(v[2], v[3]);
    const __m256 t4 = _mm256_unpacklo_ps(v[4], v[5]), t5 = _mm256_unpackhi_ps(v[4], v[5]);
    const __m256 t6 = _mm256_unpacklo_ps(v[6], v[7]), t7 = _mm256_unpackhi_ps(v[6], v[7]);
    const __m256 u0 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 u1 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 u2 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 u3 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 u4 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 u5 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 u6 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 u7 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(3, 2, 3, 2));
    v[0] = _mm256_permute2f128_ps(u0, u4, 0x20);
    v[1] = _mm256_permute2f128_ps(u1, u5, 0x20);
    v[2] = _mm256_permute2f128_ps(u2, u6, 0x20);
    v[3] = _mm256_permute2f128_ps(u3, u7, 0x20);
    v[4] = _mm256_permute2f128_ps(u0, u4, 0x31);
    v[5] = _mm256_permute2f128_ps(u1, u5, 0x31);
    v[6] = _mm256_permute2f128_ps(u2, u6, 0x31);
    v[7] = _mm256_permute2f128_ps(u3, u7, 0x31);
}

// Must run only after HaveAvx2 has returned true, as with the other functions marked for avx2
// here; a processor without these instructions would fault.
__attribute__((target("avx2"))) void Avx2TransformOf(const float coefficients[64], int32_t samples[64]) {
    // Lane r of v[k] is row r's coefficient k: the row pass works on all eight rows at once.
    __m256 v[8];
    for (int k = 0; k < 8; ++k) {
        v[k] = _mm256_loadu_ps(coefficients + k * 8);
    }
    Butterfly8(v);
    // Now lane r of v[k] is the row pass's value at row r, column k; the column pass wants lane c
    // of v[k] to be row k, column c.
    Transpose8(v);
    Butterfly8(v);
    const __m256 zero = _mm256_setzero_ps();
    const __m256 plusHalf = _mm256_set1_ps(0.5f);
    const __m256 minusHalf = _mm256_set1_ps(-0.5f);
    for (int k = 0; k < 8; ++k) {
        // Half away from zero (v >= 0 takes + 0.5, as Round does), then truncated.
        const __m256 half = _mm256_blendv_ps(minusHalf, plusHalf, _mm256_cmp_ps(v[k], zero, _CMP_GE_OQ));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(samples + k * 8),
                            _mm256_cvttps_epi32(_mm256_add_ps(v[k], half)));
    }
}

// Reads eight 32-bit table entries, the scale of 4 turning indexes into byte offsets. Nothing
// checks the indexes, so callers must mask or clamp them first. The untyped pointer accepts both
// the signed and the unsigned tables.
__attribute__((target("avx2"))) inline __m256i Gather(const void* table, __m256i index) {
    return _mm256_i32gather_epi32(static_cast<const int*>(table), index, 4);
}

// An aligned load: p must be a multiple of 32 bytes or the instruction faults. The sample arrays
// therefore need 32-byte alignment; a row of eight samples is exactly 32 bytes, so every later row
// is then aligned too.
__attribute__((target("avx2"))) inline __m256i Load8(const int32_t* p) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
}

// Eight pixels of a row into the frame: the low 16 bits of each, or all 32 bits for the doubled
// pairs. a and b are the row's left and right halves.
template <bool Doubled>
__attribute__((target("avx2"))) inline void StoreRow(uint16_t* row, __m256i a, __m256i b) {
    if constexpr (Doubled) {
        // Eight lanes are sixteen 16-bit pixels, so the right half starts at row + 16 and the
        // doubled row is 32 pixels long. The frame needs no alignment.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row), a);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + 16), b);
    } else {
        // The pack saturates to 0 to 65535, so bits above the pixel must go first: 0x00051234
        // would otherwise become 0xFFFF instead of 0x1234.
        const __m256i low = _mm256_set1_epi32(0xFFFF);
        const __m256i packed = _mm256_packus_epi32(_mm256_and_si256(a, low), _mm256_and_si256(b, low));
        // The pack works per 128-bit half and leaves the 64-bit groups as a low, b low, a high, b
        // high. 0xD8 picks groups 0, 2, 1, 3, which restores left to right order.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row), _mm256_permute4x64_epi64(packed, 0xD8));
    }
}

// The vector form of PlainRangeOf, handling a row of eight colour-difference samples and the two
// pixel rows beneath it per step. The results must stay equal to the plain form's, since the
// processor decides which of them runs.
template <bool Doubled>
__attribute__((target("avx2"))) void Avx2RangeOf(const ZkColorTables& t, const ZkMacroblockSamples& s,
                                                 ZkPixelsOut out) {
    const __m256i low = _mm256_set1_epi32(t.lumaLow);
    const __m256i high = _mm256_set1_epi32(t.lumaHigh);
    const __m256i byte = _mm256_set1_epi32(255);
    const __m256i redBias = _mm256_set1_epi32(t.rangeBias + 96);
    const __m256i greenBias = _mm256_set1_epi32(t.rangeBias + 250);
    const __m256i blueBias = _mm256_set1_epi32(t.rangeBias + 73);
    // Repeats each colour-difference column for two pixels. Pixel 10 is lane 2 of the right half,
    // where spread[1] holds 5, matching 10 / 2.
    const __m256i spread[2] = {_mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3),
                               _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7)};
    for (int cy = 0; cy < 8; ++cy) {
        // Each colour-difference sample's offsets into the three tables, once for the two rows
        // and two columns that share it.
        const __m256i b = _mm256_and_si256(Load8(s.cb + cy * 8), byte);
        const __m256i r = _mm256_and_si256(Load8(s.cr + cy * 8), byte);
        const __m256i red = _mm256_add_epi32(Gather(t.redOfCr, r), redBias);
        const __m256i green =
            _mm256_add_epi32(_mm256_sub_epi32(Gather(t.greenOfCr, r), Gather(t.greenOfCb, b)), greenBias);
        const __m256i blue = _mm256_add_epi32(Gather(t.blueOfCb, b), blueBias);
        __m256i offsets[2][3];
        for (int h = 0; h < 2; ++h) {
            offsets[h][0] = _mm256_permutevar8x32_epi32(red, spread[h]);
            offsets[h][1] = _mm256_permutevar8x32_epi32(green, spread[h]);
            offsets[h][2] = _mm256_permutevar8x32_epi32(blue, spread[h]);
        }
        for (int y = cy * 2; y < cy * 2 + 2; ++y) {
            __m256i px[2];
            for (int h = 0; h < 2; ++h) {
                // Luminance is clamped before the offsets are added, as in PlainRangeOf, which
                // keeps the unchecked gathers inside the range tables.
                const __m256i luma = _mm256_min_epi32(_mm256_max_epi32(Load8(LumaRow(s, y, h)), low), high);
                px[h] = _mm256_add_epi32(
                    _mm256_add_epi32(Gather(t.rangeRed, _mm256_add_epi32(luma, offsets[h][0])),
                                     Gather(t.rangeGreen, _mm256_add_epi32(luma, offsets[h][1]))),
                    Gather(t.rangeBlue, _mm256_add_epi32(luma, offsets[h][2])));
            }
            StoreRow<Doubled>(out.pixels + y * out.pitch, px[0], px[1]);
        }
    }
}

// Clamp7 on eight lanes; the result is a valid index into the 128-entry compact tables.
__attribute__((target("avx2"))) inline __m256i Clamp7x8(__m256i v) {
    const __m256i clamped =
        _mm256_min_epi32(_mm256_max_epi32(v, _mm256_set1_epi32(-64)), _mm256_set1_epi32(63));
    return _mm256_and_si256(clamped, _mm256_set1_epi32(127));
}

// The vector form of PlainCompact. The colour sum is gathered once per row of eight samples, then
// spread over two columns and used for two pixel rows.
template <bool Doubled>
__attribute__((target("avx2"))) void Avx2CompactOf(const ZkColorTables& t, const ZkMacroblockSamples& s,
                                                   ZkPixelsOut out) {
    const __m256i spread[2] = {_mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3),
                               _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7)};
    const __m256i low = _mm256_set1_epi32(0xFFFF);
    for (int cy = 0; cy < 8; ++cy) {
        const __m256i chroma = _mm256_add_epi32(Gather(t.cbToPixel, Clamp7x8(Load8(s.cb + cy * 8))),
                                                Gather(t.crToPixel, Clamp7x8(Load8(s.cr + cy * 8))));
        const __m256i shared[2] = {_mm256_permutevar8x32_epi32(chroma, spread[0]),
                                   _mm256_permutevar8x32_epi32(chroma, spread[1])};
        for (int y = cy * 2; y < cy * 2 + 2; ++y) {
            __m256i px[2];
            for (int h = 0; h < 2; ++h) {
                const __m256i p =
                    _mm256_add_epi32(Gather(t.lumaToPixel, Clamp7x8(Load8(LumaRow(s, y, h)))), shared[h]);
                if constexpr (Doubled) {
                    // The pixel's low 16 bits twice.
                    const __m256i p16 = _mm256_and_si256(p, low);
                    px[h] = _mm256_or_si256(p16, _mm256_slli_epi32(p16, 16));
                } else {
                    // Bits above the pixel may remain here, because StoreRow masks them before
                    // packing.
                    px[h] = p;
                }
            }
            StoreRow<Doubled>(out.pixels + y * out.pitch, px[0], px[1]);
        }
    }
}

// The processor is queried on the first call and the answer kept, so the check is cheap enough to
// repeat for every block.
bool HaveAvx2() {
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported;
}

} // namespace
#endif

namespace zkpixels {

// Returns true when samples were written. No processor check is needed because SSE2 is part of the
// x86-64 baseline.
bool Sse2Transform(const float coefficients[64], int32_t samples[64]) {
#ifdef KORVANE_ZK_PIXELS_X86
    Sse2TransformOf(coefficients, samples);
    return true;
#else
    (void)coefficients;
    (void)samples;
    return false;
#endif
}

// False means that samples is untouched and the caller must use another form; the same holds for
// the output of Avx2Range and Avx2Compact.
bool Avx2Transform(const float coefficients[64], int32_t samples[64]) {
#ifdef KORVANE_ZK_PIXELS_X86
    if (!HaveAvx2()) {
        return false;
    }
    Avx2TransformOf(coefficients, samples);
    return true;
#else
    (void)coefficients;
    (void)samples;
    return false;
#endif
}

bool Avx2Range(const ZkColorTables& t, bool doubled, const ZkMacroblockSamples& s, ZkPixelsOut out) {
#ifdef KORVANE_ZK_PIXELS_X86
    if (!HaveAvx2()) {
        return false;
    }
    if (doubled) {
        Avx2RangeOf<true>(t, s, out);
    } else {
        Avx2RangeOf<false>(t, s, out);
    }
    return true;
#else
    (void)t;
    (void)doubled;
    (void)s;
    (void)out;
    return false;
#endif
}

bool Avx2Compact(const ZkColorTables& t, bool doubled, const ZkMacroblockSamples& s, ZkPixelsOut out) {
#ifdef KORVANE_ZK_PIXELS_X86
    if (!HaveAvx2()) {
        return false;
    }
    if (doubled) {
        Avx2CompactOf<true>(t, s, out);
    } else {
        Avx2CompactOf<false>(t, s, out);
    }
    return true;
#else
    (void)t;
    (void)doubled;
    (void)s;
    (void)out;
    return false;
#endif
}

} // namespace zkpixels

// Tries the widest form first and falls through on false, so exactly one form fills samples.
// Coefficients must be in the transposed order that PlainTransform reads and already scaled for
// Butterfly.
void ZkTransformColumns(const float coefficients[64], int32_t samples[64]) {
    if (!zkpixels::Avx2Transform(coefficients, samples) && !zkpixels::Sse2Transform(coefficients, samples)) {
        zkpixels::PlainTransform(coefficients, samples);
    }
}

// There is no SSE2 step as in the transform: the work is mostly table lookups, and gather
// instructions arrived with AVX2.
void ZkRangePixels(const ZkColorTables& t, bool doubled, const ZkMacroblockSamples& s, ZkPixelsOut out) {
    if (!zkpixels::Avx2Range(t, doubled, s, out)) {
        zkpixels::PlainRange(t, doubled, s, out);
    }
}

void ZkCompactPixels(const ZkColorTables& t, bool doubled, const ZkMacroblockSamples& s, ZkPixelsOut out) {
    if (!zkpixels::Avx2Compact(t, doubled, s, out)) {
        zkpixels::PlainCompact(t, doubled, s, out);
    }
}
