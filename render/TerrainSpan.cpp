#include "render/TerrainSpan.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KORVANE_TERRAIN_SPAN_X86 1
#include <immintrin.h>
#endif

namespace {

constexpr int kFix = 12;
// The vector forms keep u, v and s in 32-bit lanes: they run only when every value of the row
// fits with room for the 16 steps of a block past its end.
constexpr int64_t kLaneLimit = int64_t{1} << 30;
constexpr int64_t kStepLimit = int64_t{1} << 24;
constexpr size_t kCountLimit = size_t{1} << 20;
// Rows at least this long are drawn through gathers by the AVX2 form.
constexpr size_t kGatherRow = 64;

inline uint16_t ReadTexel(const TerrainSpanRow& row, int64_t u, int64_t v) {
    const int last = row.size - 1;
    const int tu = std::clamp(static_cast<int>(u >> kFix), 0, last);
    const int tv = std::clamp(static_cast<int>(v >> kFix), 0, last);
    const uint8_t* p =
        row.texels + 2 * (static_cast<size_t>(tv) * static_cast<size_t>(row.size) + static_cast<size_t>(tu));
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint16_t ShadePixel(uint16_t c, int s) {
    const int k = 32 - std::clamp(s, 0, 31);
    const int r = ((c >> 10) & 31) * k / 32;
    const int g = ((c >> 5) & 31) * k / 32;
    const int b = (c & 31) * k / 32;
    return static_cast<uint16_t>((r << 10) | (g << 5) | b);
}

void PlainLoop(uint16_t* dst, size_t count, const TerrainSpanRow& row) {
    int64_t u = row.u;
    int64_t v = row.v;
    int64_t s = row.s;
    for (size_t i = 0; i < count; ++i) {
        uint16_t c = ReadTexel(row, u, v);
        if (row.grey) {
            c = row.grey[c & 0x7FFF];
        }
        dst[i] = ShadePixel(c, static_cast<int>(s >> kFix));
        u += row.du;
        v += row.dv;
        s += row.ds;
    }
}

// Whether the row's values stay in the vector forms' lanes (the values are linear in the pixel,
// so the two ends bound them).
inline bool FitsLane(int64_t start, int64_t step, int64_t last) {
    const int64_t end = start + step * last;
    return step > -kStepLimit && step < kStepLimit && start > -kLaneLimit && start < kLaneLimit &&
           end > -kLaneLimit && end < kLaneLimit;
}

inline bool FitsLanes(size_t count, const TerrainSpanRow& row) {
    if (row.grey || !row.texels || (row.size != 64 && row.size != 128) || count > kCountLimit) {
        return false;
    }
    const int64_t last = static_cast<int64_t>(count) - 1;
    return FitsLane(row.u, row.du, last) && FitsLane(row.v, row.dv, last) && FitsLane(row.s, row.ds, last);
}

#ifdef KORVANE_TERRAIN_SPAN_X86
static_assert(std::endian::native == std::endian::little);

// Shades eight texels by their levels (16-bit lanes), as ShadePixel does.
inline __m128i Shade8(__m128i c, __m128i level) {
    const __m128i five = _mm_set1_epi16(31);
    const __m128i k =
        _mm_sub_epi16(_mm_set1_epi16(32), _mm_min_epi16(_mm_max_epi16(level, _mm_setzero_si128()), five));
    const __m128i r = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(c, 10), five), k), 5);
    const __m128i g = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(c, 5), five), k), 5);
    const __m128i b = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(c, five), k), 5);
    return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, 10), _mm_slli_epi16(g, 5)), b);
}

// Four consecutive values of a lane start and step: start, start + step, ...
inline __m128i Ramp4(int64_t start, int64_t step) {
    const int32_t d = static_cast<int32_t>(step);
    return _mm_add_epi32(_mm_set1_epi32(static_cast<int32_t>(start)), _mm_setr_epi32(0, d, 2 * d, 3 * d));
}

// Whole texel coordinates of eight pixels, clamped to the texture, in 16-bit lanes (the signed
// saturation of the pack keeps every value's side of the clamp).
inline __m128i Clamped8(__m128i a, __m128i b, __m128i last) {
    const __m128i whole = _mm_packs_epi32(_mm_srai_epi32(a, kFix), _mm_srai_epi32(b, kFix));
    return _mm_min_epi16(_mm_max_epi16(whole, _mm_setzero_si128()), last);
}

inline uint16_t TexelAt(const uint8_t* texels, int index) {
    uint16_t t;
    std::memcpy(&t, texels + 2 * static_cast<size_t>(index), sizeof t);
    return t;
}
// Pixels from..count in blocks of eight. The texels are read one by one (a gather is slower than
// eight loads on some processors); the last block is drawn whole into a scratch row and only its
// pixels of the row are copied: its lanes past the end are at most 15 steps further on, still
// inside 32 bits, and the clamp keeps their texels inside the texture.
inline void Blocks8(uint16_t* dst, size_t from, size_t count, const TerrainSpanRow& row) {
    const int64_t n = static_cast<int64_t>(from);
    const int64_t u = row.u + n * row.du;
    const int64_t v = row.v + n * row.dv;
    const int64_t s = row.s + n * row.ds;
    const __m128i shift = _mm_cvtsi32_si128(row.size == 128 ? 7 : 6);
    const __m128i last = _mm_set1_epi16(static_cast<int16_t>(row.size - 1));
    // Lanes 4-7 are lanes 0-3 four steps on (exact: every value is inside 32 bits).
    __m128i u0 = Ramp4(u, row.du), u1 = _mm_add_epi32(u0, _mm_set1_epi32(static_cast<int32_t>(4 * row.du)));
    __m128i v0 = Ramp4(v, row.dv), v1 = _mm_add_epi32(v0, _mm_set1_epi32(static_cast<int32_t>(4 * row.dv)));
    __m128i s0 = Ramp4(s, row.ds), s1 = _mm_add_epi32(s0, _mm_set1_epi32(static_cast<int32_t>(4 * row.ds)));
    const __m128i du = _mm_set1_epi32(static_cast<int32_t>(8 * row.du));
    const __m128i dv = _mm_set1_epi32(static_cast<int32_t>(8 * row.dv));
    const __m128i ds = _mm_set1_epi32(static_cast<int32_t>(8 * row.ds));
    for (size_t i = from; i < count; i += 8) {
        const __m128i tu = Clamped8(u0, u1, last);
        const __m128i tv = Clamped8(v0, v1, last);
        const __m128i index = _mm_add_epi16(_mm_sll_epi16(tv, shift), tu);
        const __m128i c =
            _mm_setr_epi16(static_cast<int16_t>(TexelAt(row.texels, _mm_extract_epi16(index, 0))),
                           static_cast<int16_t>(TexelAt(row.texels, _mm_extract_epi16(index, 1))),
                           static_cast<int16_t>(TexelAt(row.texels, _mm_extract_epi16(index, 2))),
                           static_cast<int16_t>(TexelAt(row.texels, _mm_extract_epi16(index, 3))),
                           static_cast<int16_t>(TexelAt(row.texels, _mm_extract_epi16(index, 4))),
                           static_cast<int16_t>(TexelAt(row.texels, _mm_extract_epi16(index, 5))),
                           static_cast<int16_t>(TexelAt(row.texels, _mm_extract_epi16(index, 6))),
                           static_cast<int16_t>(TexelAt(row.texels, _mm_extract_epi16(index, 7))));
        const __m128i level = _mm_packs_epi32(_mm_srai_epi32(s0, kFix), _mm_srai_epi32(s1, kFix));
        const __m128i pixels = Shade8(c, level);
        if (count - i >= 8) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), pixels);
        } else {
            uint16_t scratch[8];
            _mm_storeu_si128(reinterpret_cast<__m128i*>(scratch), pixels);
            std::memcpy(dst + i, scratch, (count - i) * sizeof(uint16_t));
        }
        u0 = _mm_add_epi32(u0, du);
        u1 = _mm_add_epi32(u1, du);
        v0 = _mm_add_epi32(v0, dv);
        v1 = _mm_add_epi32(v1, dv);
        s0 = _mm_add_epi32(s0, ds);
        s1 = _mm_add_epi32(s1, ds);
    }
}
#endif

} // namespace

namespace terrainspan {

void Plain(uint16_t* dst, size_t count, const TerrainSpanRow& row) {
    PlainLoop(dst, count, row);
}

bool Sse2(uint16_t* dst, size_t count, const TerrainSpanRow& row) {
#ifdef KORVANE_TERRAIN_SPAN_X86
    if (!FitsLanes(count, row)) {
        return false;
    }
    Blocks8(dst, 0, count, row);
    return true;
#else
    (void)dst;
    (void)count;
    (void)row;
    return false;
#endif
}

#ifdef KORVANE_TERRAIN_SPAN_X86
namespace {

__attribute__((target("avx2"))) inline __m256i Ramp8(int64_t start, int64_t step) {
    return _mm256_setr_epi32(static_cast<int32_t>(start), static_cast<int32_t>(start + step),
                             static_cast<int32_t>(start + 2 * step), static_cast<int32_t>(start + 3 * step),
                             static_cast<int32_t>(start + 4 * step), static_cast<int32_t>(start + 5 * step),
                             static_cast<int32_t>(start + 6 * step), static_cast<int32_t>(start + 7 * step));
}

// Two vectors of eight 32-bit lanes as sixteen 16-bit lanes in order.
__attribute__((target("avx2"))) inline __m256i Pack16(__m256i a, __m256i b, bool saturateSigned) {
    const __m256i packed = saturateSigned ? _mm256_packs_epi32(a, b) : _mm256_packus_epi32(a, b);
    return _mm256_permute4x64_epi64(packed, 0xD8);
}

__attribute__((target("avx2"))) inline __m256i Clamp32(__m256i x, __m256i last) {
    return _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(x, kFix), _mm256_setzero_si256()), last);
}

// Eight texels by index. Each is read as four bytes at its own place, except the very last of
// the texture, read as the two bytes before it and its own, so nothing past the texels is read.
__attribute__((target("avx2"))) inline __m256i Gather8(const uint8_t* texels, __m256i index,
                                                       __m256i lastIndex) {
    const __m256i atLast = _mm256_cmpeq_epi32(index, lastIndex);
    const __m256i words =
        _mm256_i32gather_epi32(reinterpret_cast<const int*>(texels), _mm256_add_epi32(index, atLast), 2);
    const __m256i shifted = _mm256_srlv_epi32(words, _mm256_and_si256(atLast, _mm256_set1_epi32(16)));
    return _mm256_and_si256(shifted, _mm256_set1_epi32(0xFFFF));
}

__attribute__((target("avx2"))) bool Avx2Rows(uint16_t* dst, size_t count, const TerrainSpanRow& row) {
    if (count < kGatherRow) {
        Blocks8(dst, 0, count, row);
        return true;
    }
    const __m128i shift = _mm_cvtsi32_si128(row.size == 128 ? 7 : 6);
    const __m256i last = _mm256_set1_epi32(row.size - 1);
    const __m256i lastIndex = _mm256_set1_epi32(row.size * row.size - 1);
    __m256i u0 = Ramp8(row.u, row.du), u1 = Ramp8(row.u + 8 * row.du, row.du);
    __m256i v0 = Ramp8(row.v, row.dv), v1 = Ramp8(row.v + 8 * row.dv, row.dv);
    __m256i s0 = Ramp8(row.s, row.ds), s1 = Ramp8(row.s + 8 * row.ds, row.ds);
    const __m256i du = _mm256_set1_epi32(static_cast<int32_t>(16 * row.du));
    const __m256i dv = _mm256_set1_epi32(static_cast<int32_t>(16 * row.dv));
    const __m256i ds = _mm256_set1_epi32(static_cast<int32_t>(16 * row.ds));
    const __m256i five = _mm256_set1_epi16(31);
    const __m256i thirtyTwo = _mm256_set1_epi16(32);
    // Long rows by blocks of sixteen through gathers, the rest by blocks of eight: the set-up of
    // a gather costs more than eight loads on some processors, which short rows would not repay.
    size_t i = 0;
    for (; count - i >= 16; i += 16) {
        const __m256i index0 =
            _mm256_add_epi32(_mm256_sll_epi32(Clamp32(v0, last), shift), Clamp32(u0, last));
        const __m256i index1 =
            _mm256_add_epi32(_mm256_sll_epi32(Clamp32(v1, last), shift), Clamp32(u1, last));
        const __m256i c =
            Pack16(Gather8(row.texels, index0, lastIndex), Gather8(row.texels, index1, lastIndex), false);
        const __m256i level = Pack16(_mm256_srai_epi32(s0, kFix), _mm256_srai_epi32(s1, kFix), true);
        const __m256i k = _mm256_sub_epi16(
            thirtyTwo, _mm256_min_epi16(_mm256_max_epi16(level, _mm256_setzero_si256()), five));
        const __m256i r =
            _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi16(c, 10), five), k), 5);
        const __m256i g =
            _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi16(c, 5), five), k), 5);
        const __m256i b = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(c, five), k), 5);
        const __m256i pixels =
            _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(r, 10), _mm256_slli_epi16(g, 5)), b);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), pixels);
        u0 = _mm256_add_epi32(u0, du);
        u1 = _mm256_add_epi32(u1, du);
        v0 = _mm256_add_epi32(v0, dv);
        v1 = _mm256_add_epi32(v1, dv);
        s0 = _mm256_add_epi32(s0, ds);
        s1 = _mm256_add_epi32(s1, ds);
    }
    Blocks8(dst, i, count, row);
    return true;
}

} // namespace
#endif

bool Avx2(uint16_t* dst, size_t count, const TerrainSpanRow& row) {
#ifdef KORVANE_TERRAIN_SPAN_X86
    static const bool supported = __builtin_cpu_supports("avx2");
    if (!supported || !FitsLanes(count, row)) {
        return false;
    }
    return Avx2Rows(dst, count, row);
#else
    (void)dst;
    (void)count;
    (void)row;
    return false;
#endif
}

} // namespace terrainspan

void DrawTerrainSpan(uint16_t* dst, size_t count, const TerrainSpanRow& row) {
    using Form = bool (*)(uint16_t*, size_t, const TerrainSpanRow&);
#ifdef KORVANE_TERRAIN_SPAN_X86
    static const Form form = __builtin_cpu_supports("avx2") ? terrainspan::Avx2 : terrainspan::Sse2;
#else
    static const Form form = terrainspan::Sse2;
#endif
    if (!form(dst, count, row)) {
        terrainspan::Plain(dst, count, row);
    }
}
