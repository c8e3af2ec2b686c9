// The transform-coded frames: 16 x 16 macroblocks of four 8 x 8 luminance blocks and one block
// of each colour difference (4:2:0). Kind 3 has its own compact coefficient coding; kind 4 is
// the intra coding of MPEG-1 video, with macroblocks that may be copied from the previous frame.
#include "app/KVReport.h"
#include "media/ZkDecoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <emmintrin.h>

namespace {

// Natural positions of the scan order: the usual zig-zag with rows and columns exchanged.
constexpr std::array<uint8_t, 64> MakeScan() {
    constexpr uint8_t zigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                    12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                    35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                    58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
    std::array<uint8_t, 64> scan{};
    for (int i = 0; i < 64; ++i) {
        scan[i] = static_cast<uint8_t>((zigzag[i] % 8) * 8 + zigzag[i] / 8);
    }
    return scan;
}
constexpr std::array<uint8_t, 64> kScan = MakeScan();

// The default intra quantiser matrix of MPEG-1 video.
constexpr int kIntraMatrix[64] = {8,  16, 19, 22, 26, 27, 29, 34, 16, 16, 22, 24, 27, 29, 34, 37,
                                  19, 22, 26, 27, 29, 34, 34, 38, 22, 22, 26, 27, 29, 34, 37, 40,
                                  22, 26, 27, 29, 32, 35, 40, 48, 26, 27, 29, 32, 35, 40, 48, 58,
                                  26, 27, 29, 34, 38, 46, 56, 69, 27, 29, 35, 38, 46, 56, 69, 83};

double TransformWeight(int k) {
    return k == 0 ? 1.0 : std::sqrt(2.0) * std::cos(k * M_PI / 16.0);
}

struct ScaleTables {
    int32_t scale[64];   // 8192 / (a(i) a(j)), to the nearest integer
    float flowGraph[64]; // what takes a dequantised coefficient into the transform's input
};

const ScaleTables& Scales() {
    static const ScaleTables tables = [] {
        ScaleTables t{};
        for (int i = 0; i < 8; ++i) {
            for (int j = 0; j < 8; ++j) {
                const double a = TransformWeight(i) * TransformWeight(j);
                t.scale[i * 8 + j] = static_cast<int32_t>(std::lround(8192.0 / a));
                t.flowGraph[i * 8 + j] = static_cast<float>(a * a / 131072.0);
            }
        }
        return t;
    }();
    return tables;
}

// Zeroes a block's coefficients with sixteen vector stores: a string store, which the compiler
// picks for an initialiser or a loop of this size, starts too slowly for one block.
inline void ClearCoefficients(float coefficients[64]) {
    const __m128 zero = _mm_setzero_ps();
    float* at = coefficients;
    // Written out, so that it is not turned back into a string store.
    _mm_storeu_ps(at + 0, zero);
    _mm_storeu_ps(at + 4, zero);
    _mm_storeu_ps(at + 8, zero);
    _mm_storeu_ps(at + 12, zero);
    _mm_storeu_ps(at + 16, zero);
    _mm_storeu_ps(at + 20, zero);
    _mm_storeu_ps(at + 24, zero);
    _mm_storeu_ps(at + 28, zero);
    _mm_storeu_ps(at + 32, zero);
    _mm_storeu_ps(at + 36, zero);
    _mm_storeu_ps(at + 40, zero);
    _mm_storeu_ps(at + 44, zero);
    _mm_storeu_ps(at + 48, zero);
    _mm_storeu_ps(at + 52, zero);
    _mm_storeu_ps(at + 56, zero);
    _mm_storeu_ps(at + 60, zero);
}

// A sample of the compact tables' range (-64 to 63) as a table index.
int ClampSample7(int32_t s) {
    if (static_cast<uint32_t>(s + 64) <= 127u) [[likely]] {
        return s & 127;
    }
    return s < 0 ? 64 : 63;
}

// A decoded macroblock, before it is written into the frame (clipped at the frame's edges).
struct Tile {
    uint16_t pixels[16][32];
};

void WriteTile(const ZkDecoder& zk, const Tile& tile, ZkFrame frame, int mbx, int mby) {
    const int scale = zk.doubleWidth ? 2 : 1;
    const int x0 = mbx * 16;
    const int y0 = mby * 16;
    const int rows = std::min(16, zk.frameHeight - y0);
    const int cols = std::min(16, zk.frameWidth - x0) * scale;
    for (int y = 0; y < rows; ++y) {
        std::memcpy(frame.pixels + static_cast<size_t>(y0 + y) * frame.pitch + x0 * scale, tile.pixels[y],
                    static_cast<size_t>(cols) * 2);
    }
}

void FillQuarter(const ZkDecoder& zk, Tile& tile, int qx, int qy, uint16_t pixel) {
    const int scale = zk.doubleWidth ? 2 : 1;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8 * scale; ++x) {
            tile.pixels[qy * 8 + y][qx * 8 * scale + x] = pixel;
        }
    }
}

// The six blocks' samples in the compact tables: the colour differences' part is worked out
// once for the four pixels that share it.
void CompactPixels(const ZkDecoder& zk, const int32_t luma[4][64], const int32_t cb[64], const int32_t cr[64],
                   Tile& tile) {
    const ZkColorTables& t = zk.tables;
    int32_t chroma[64];
    for (int c = 0; c < 64; ++c) {
        chroma[c] = t.cbToPixel[ClampSample7(cb[c])] + t.crToPixel[ClampSample7(cr[c])];
    }
    for (int y = 0; y < 16; ++y) {
        const int32_t* shared = chroma + (y / 2) * 8;
        uint16_t* out = tile.pixels[y];
        for (int half = 0; half < 2; ++half) {
            const int32_t* row = luma[(y / 8) * 2 + half] + (y % 8) * 8;
            for (int x = 0; x < 8; ++x) {
                const uint16_t p =
                    static_cast<uint16_t>(t.lumaToPixel[ClampSample7(row[x])] + shared[half * 4 + x / 2]);
                if (zk.doubleWidth) {
                    out[(half * 8 + x) * 2] = p;
                    out[(half * 8 + x) * 2 + 1] = p;
                } else {
                    out[half * 8 + x] = p;
                }
            }
        }
    }
}

// Each colour-difference sample is shared by a 2 x 2 square of luminance samples: its offsets
// into the clamp tables are worked out once and the square's four pixels made from them, each
// from its sample kept within the extended tables' bounds. The luminance blocks are walked one
// at a time, two rows of samples together, so the pointers and bounds stay in registers.
template <bool Doubled>
void RangePixelsOf(const ZkColorTables& t, const int32_t luma[4][64], const int32_t cb[64],
                   const int32_t cr[64], Tile& tile) {
    const int32_t low = t.lumaLow;
    const int32_t high = t.lumaHigh;
    const uint32_t* const redBase = t.rangeRed + t.rangeBias + 96;
    const uint32_t* const greenBase = t.rangeGreen + t.rangeBias + 250;
    const uint32_t* const blueBase = t.rangeBlue + t.rangeBias + 73;
    constexpr int kScale = Doubled ? 2 : 1;
    for (int q = 0; q < 4; ++q) {
        const int qx = q & 1;
        const int qy = q >> 1;
        for (int cy = 0; cy < 4; ++cy) {
            const int32_t* top = luma[q] + cy * 16;
            const int32_t* bottom = top + 8;
            const int c0 = (qy * 4 + cy) * 8 + qx * 4;
            uint16_t* outTop = tile.pixels[qy * 8 + cy * 2] + qx * 8 * kScale;
            uint16_t* outBottom = tile.pixels[qy * 8 + cy * 2 + 1] + qx * 8 * kScale;
            for (int cx = 0; cx < 4; ++cx) {
                const int b = cb[c0 + cx] & 255;
                const int r = cr[c0 + cx] & 255;
                const uint32_t* red = redBase + t.redOfCr[r];
                const uint32_t* green = greenBase + t.greenOfCr[r] - t.greenOfCb[b];
                const uint32_t* blue = blueBase + t.blueOfCb[b];
                const int32_t y0 = std::clamp(top[cx * 2], low, high);
                const int32_t y1 = std::clamp(top[cx * 2 + 1], low, high);
                const int32_t y2 = std::clamp(bottom[cx * 2], low, high);
                const int32_t y3 = std::clamp(bottom[cx * 2 + 1], low, high);
                const uint32_t p0 = red[y0] + green[y0] + blue[y0];
                const uint32_t p1 = red[y1] + green[y1] + blue[y1];
                const uint32_t p2 = red[y2] + green[y2] + blue[y2];
                const uint32_t p3 = red[y3] + green[y3] + blue[y3];
                if constexpr (Doubled) {
                    // Each pixel twice, the second raised by half a step: the two halves as made.
                    const uint64_t upper = p0 | (static_cast<uint64_t>(p1) << 32);
                    const uint64_t lower = p2 | (static_cast<uint64_t>(p3) << 32);
                    std::memcpy(outTop + cx * 4, &upper, sizeof(upper));
                    std::memcpy(outBottom + cx * 4, &lower, sizeof(lower));
                } else {
                    const uint32_t upper = (p0 & 0xFFFF) | (p1 << 16);
                    const uint32_t lower = (p2 & 0xFFFF) | (p3 << 16);
                    std::memcpy(outTop + cx * 2, &upper, sizeof(upper));
                    std::memcpy(outBottom + cx * 2, &lower, sizeof(lower));
                }
            }
        }
    }
}

void RangePixels(const ZkDecoder& zk, const int32_t luma[4][64], const int32_t cb[64], const int32_t cr[64],
                 Tile& tile) {
    if (zk.doubleWidth) {
        RangePixelsOf<true>(zk.tables, luma, cb, cr, tile);
    } else {
        RangePixelsOf<false>(zk.tables, luma, cb, cr, tile);
    }
}

// Bits from the lowest bit of each byte upward (kind 3). Reads past the end give zero bits and
// are seen by Overrun.
class LowBits {
public:
    LowBits(const uint8_t* data, size_t size) : p(data), n(size) {}
    uint32_t Peek(int bits) const {
        const size_t byte = pos >> 3;
        uint64_t window = 0;
        if (byte + 8 <= n) {
            for (int i = 7; i >= 0; --i) {
                window = (window << 8) | p[byte + i];
            }
        } else {
            for (size_t i = 8; i-- > 0;) {
                window = (window << 8) | (byte + i < n ? p[byte + i] : 0);
            }
        }
        return static_cast<uint32_t>((window >> (pos & 7)) & ((uint64_t{1} << bits) - 1));
    }
    void Skip(int bits) { pos += static_cast<size_t>(bits); }
    uint32_t Read(int bits) {
        const uint32_t v = Peek(bits);
        pos += static_cast<size_t>(bits);
        return v;
    }
    bool Overrun() const { return pos > n * 8; }

private:
    const uint8_t* p;
    size_t n;
    size_t pos = 0;
};

// Bits of 32-bit little-endian words, each from its most significant bit down (kind 4). Reads
// past the end give zero bits and are seen by Overrun.
class WordBits {
public:
    WordBits(const uint8_t* data, size_t size) : p(data), n(size) {}
    uint32_t Peek(int bits) const {
        const size_t word = pos >> 5;
        const uint64_t window = (static_cast<uint64_t>(Word(word)) << 32) | Word(word + 1);
        return static_cast<uint32_t>((window << (pos & 31)) >> (64 - bits));
    }
    void Skip(int bits) { pos += static_cast<size_t>(bits); }
    uint32_t Read(int bits) {
        const uint32_t v = Peek(bits);
        pos += static_cast<size_t>(bits);
        return v;
    }
    bool Overrun() const { return pos > n * 8; }

private:
    uint32_t Word(size_t index) const {
        const size_t at = index * 4;
        if (at + 4 <= n) {
            return static_cast<uint32_t>(p[at]) | (static_cast<uint32_t>(p[at + 1]) << 8) |
                   (static_cast<uint32_t>(p[at + 2]) << 16) | (static_cast<uint32_t>(p[at + 3]) << 24);
        }
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i) {
            v |= static_cast<uint32_t>(at + i < n ? p[at + i] : 0) << (8 * i);
        }
        return v;
    }
    const uint8_t* p;
    size_t n;
    size_t pos = 0;
};

// The DCT coefficient codes of MPEG-1 video (without the sign bit): code, length, run, level.
struct CoefficientCode {
    uint16_t bits;
    uint8_t length;
    uint8_t run;
    uint8_t level;
};
constexpr CoefficientCode kCoefficientCodes[] = {
    {0b11, 2, 0, 1},
    {0b011, 3, 1, 1},
    {0b0100, 4, 0, 2},
    {0b0101, 4, 2, 1},
    {0b00101, 5, 0, 3},
    {0b00111, 5, 3, 1},
    {0b00110, 5, 4, 1},
    {0b000110, 6, 1, 2},
    {0b000111, 6, 5, 1},
    {0b000101, 6, 6, 1},
    {0b000100, 6, 7, 1},
    {0b0000110, 7, 0, 4},
    {0b0000100, 7, 2, 2},
    {0b0000111, 7, 8, 1},
    {0b0000101, 7, 9, 1},
    {0b00100110, 8, 0, 5},
    {0b00100001, 8, 0, 6},
    {0b00100101, 8, 1, 3},
    {0b00100100, 8, 3, 2},
    {0b00100111, 8, 10, 1},
    {0b00100011, 8, 11, 1},
    {0b00100010, 8, 12, 1},
    {0b00100000, 8, 13, 1},
    {0b0000001010, 10, 0, 7},
    {0b0000001100, 10, 1, 4},
    {0b0000001011, 10, 2, 3},
    {0b0000001111, 10, 4, 2},
    {0b0000001001, 10, 5, 2},
    {0b0000001110, 10, 14, 1},
    {0b0000001101, 10, 15, 1},
    {0b0000001000, 10, 16, 1},
    {0b000000011101, 12, 0, 8},
    {0b000000011000, 12, 0, 9},
    {0b000000010011, 12, 0, 10},
    {0b000000010000, 12, 0, 11},
    {0b000000011011, 12, 1, 5},
    {0b000000010100, 12, 2, 4},
    {0b000000011100, 12, 3, 3},
    {0b000000010010, 12, 4, 3},
    {0b000000011110, 12, 6, 2},
    {0b000000010101, 12, 7, 2},
    {0b000000010001, 12, 8, 2},
    {0b000000011111, 12, 17, 1},
    {0b000000011010, 12, 18, 1},
    {0b000000011001, 12, 19, 1},
    {0b000000010111, 12, 20, 1},
    {0b000000010110, 12, 21, 1},
    {0b0000000011010, 13, 0, 12},
    {0b0000000011001, 13, 0, 13},
    {0b0000000011000, 13, 0, 14},
    {0b0000000010111, 13, 0, 15},
    {0b0000000010110, 13, 1, 6},
    {0b0000000010101, 13, 1, 7},
    {0b0000000010100, 13, 2, 5},
    {0b0000000010011, 13, 3, 4},
    {0b0000000010010, 13, 5, 3},
    {0b0000000010001, 13, 9, 2},
    {0b0000000010000, 13, 10, 2},
    {0b0000000011111, 13, 22, 1},
    {0b0000000011110, 13, 23, 1},
    {0b0000000011101, 13, 24, 1},
    {0b0000000011100, 13, 25, 1},
    {0b0000000011011, 13, 26, 1},
    {0b00000000011111, 14, 0, 16},
    {0b00000000011110, 14, 0, 17},
    {0b00000000011101, 14, 0, 18},
    {0b00000000011100, 14, 0, 19},
    {0b00000000011011, 14, 0, 20},
    {0b00000000011010, 14, 0, 21},
    {0b00000000011001, 14, 0, 22},
    {0b00000000011000, 14, 0, 23},
    {0b00000000010111, 14, 0, 24},
    {0b00000000010110, 14, 0, 25},
    {0b00000000010101, 14, 0, 26},
    {0b00000000010100, 14, 0, 27},
    {0b00000000010011, 14, 0, 28},
    {0b00000000010010, 14, 0, 29},
    {0b00000000010001, 14, 0, 30},
    {0b00000000010000, 14, 0, 31},
    {0b000000000011000, 15, 0, 32},
    {0b000000000010111, 15, 0, 33},
    {0b000000000010110, 15, 0, 34},
    {0b000000000010101, 15, 0, 35},
    {0b000000000010100, 15, 0, 36},
    {0b000000000010011, 15, 0, 37},
    {0b000000000010010, 15, 0, 38},
    {0b000000000010001, 15, 0, 39},
    {0b000000000010000, 15, 0, 40},
    {0b000000000011111, 15, 1, 8},
    {0b000000000011110, 15, 1, 9},
    {0b000000000011101, 15, 1, 10},
    {0b000000000011100, 15, 1, 11},
    {0b000000000011011, 15, 1, 12},
    {0b000000000011010, 15, 1, 13},
    {0b000000000011001, 15, 1, 14},
    {0b0000000000010011, 16, 1, 15},
    {0b0000000000010010, 16, 1, 16},
    {0b0000000000010001, 16, 1, 17},
    {0b0000000000010000, 16, 1, 18},
    {0b0000000000010100, 16, 6, 3},
    {0b0000000000011010, 16, 11, 2},
    {0b0000000000011001, 16, 12, 2},
    {0b0000000000011000, 16, 13, 2},
    {0b0000000000010111, 16, 14, 2},
    {0b0000000000010110, 16, 15, 2},
    {0b0000000000010101, 16, 16, 2},
    {0b0000000000011111, 16, 27, 1},
    {0b0000000000011110, 16, 28, 1},
    {0b0000000000011101, 16, 29, 1},
    {0b0000000000011100, 16, 30, 1},
    {0b0000000000011011, 16, 31, 1},
};

// What the next 16 bits start with: length 0 for no code. The codes of up to 12 bits all have a
// one among their first 8 bits and those of 13 to 16 bits none, so two small tables answer for
// the 16 bits (the first 12 of them, or the last 8 after eight zeros), where one of 65,536 entries
// would crowd the caches the colour conversion needs.
struct CodeEntry {
    uint8_t length = 0;
    uint8_t run = 0;
    uint8_t level = 0;
};
struct CodeTables {
    std::array<CodeEntry, 4096> upTo12;
    std::array<CodeEntry, 256> after8Zeros;
    const CodeEntry& Find(uint32_t next16) const {
        return (next16 >> 8) != 0 ? upTo12[next16 >> 4] : after8Zeros[next16 & 0xFF];
    }
};
const CodeTables& CodeLookup() {
    static const CodeTables tables = [] {
        CodeTables t{};
        for (const CoefficientCode& c : kCoefficientCodes) {
            const CodeEntry entry{c.length, c.run, c.level};
            if (c.length <= 12) {
                const int spare = 12 - c.length;
                const uint32_t first = static_cast<uint32_t>(c.bits) << spare;
                for (uint32_t k = 0; k < (1u << spare); ++k) {
                    t.upTo12[first | k] = entry;
                }
            } else {
                const int spare = 16 - c.length;
                const uint32_t first = (static_cast<uint32_t>(c.bits) << spare) & 0xFF;
                for (uint32_t k = 0; k < (1u << spare); ++k) {
                    t.after8Zeros[first | k] = entry;
                }
            }
        }
        return t;
    }();
    return tables;
}

// dct_dc_size_luminance and dct_dc_size_chrominance: -1 for no code.
int ReadDcSize(WordBits& bits, bool chroma) {
    if (!chroma) {
        const uint32_t two = bits.Peek(2);
        if (two == 0) {
            bits.Skip(2);
            return 1;
        }
        if (two == 1) {
            bits.Skip(2);
            return 2;
        }
        const uint32_t three = bits.Peek(3);
        if (three == 0b100) {
            bits.Skip(3);
            return 0;
        }
        if (three == 0b101) {
            bits.Skip(3);
            return 3;
        }
        if (three == 0b110) {
            bits.Skip(3);
            return 4;
        }
        // 1110 5, 11110 6, 111110 7, 1111110 8
        for (int length = 4; length <= 7; ++length) {
            const uint32_t v = bits.Peek(length);
            if (v == ((1u << length) - 2)) {
                bits.Skip(length);
                return length + 1;
            }
        }
        return -1;
    }
    const uint32_t two = bits.Peek(2);
    if (two != 3) {
        bits.Skip(2);
        return static_cast<int>(two);
    }
    // 110 3, 1110 4, ... 11111110 8
    for (int length = 3; length <= 8; ++length) {
        if (bits.Peek(length) == ((1u << length) - 2)) {
            bits.Skip(length);
            return length;
        }
    }
    return -1;
}

// The AC coefficients of one kind 4 block; false on a bad code.
bool ReadMpegCoefficients(WordBits& bits, const ZkDecoder& zk, float coefficients[64]) {
    const auto& lookup = CodeLookup();
    int position = 1;
    for (;;) {
        const uint32_t next = bits.Peek(16);
        if (next >> 14 == 0b10 || (next >> 3) == 0) {
            // End of block, or 13 or more zero bits, which end it as well.
            bits.Skip(2);
            return true;
        }
        int run = 0;
        int level = 0;
        if (next >> 10 == 0b000001) {
            bits.Skip(6);
            run = static_cast<int>(bits.Read(6));
            const uint32_t byte = bits.Read(8);
            if (byte == 0) {
                level = static_cast<int>(bits.Read(8));
            } else if (byte == 128) {
                level = static_cast<int>(bits.Read(8)) - 256;
            } else {
                level = static_cast<int8_t>(byte);
            }
        } else {
            const CodeEntry& e = lookup.Find(next);
            if (e.length == 0) {
                return false;
            }
            bits.Skip(e.length);
            run = e.run;
            level = bits.Read(1) ? -e.level : e.level;
        }
        position += run;
        if (position > 63 || bits.Overrun()) {
            return false;
        }
        const int at = kScan[position];
        coefficients[at] = static_cast<float>(level) * zk.levelScale[at];
        ++position;
        if (position > 63) {
            // A full block needs no end code; the one that follows is taken when it is there.
            if (bits.Peek(2) == 0b10) {
                bits.Skip(2);
            }
            return true;
        }
    }
}

// The kind 3 coefficients of one block after its DC; false on a bad code.
bool ReadCompactCoefficients(LowBits& bits, const ZkDecoder& zk, float coefficients[64]) {
    int position = 1;
    while (position < 64) {
        const uint32_t code = bits.Peek(8);
        int zeros = 0;
        int level = 0;
        switch (code & 7) {
        case 0b000:
            zeros = 1;
            bits.Skip(3);
            break;
        case 0b100:
            zeros = 2;
            bits.Skip(3);
            break;
        case 0b010:
            level = 1;
            bits.Skip(3);
            break;
        case 0b110:
            level = -1;
            bits.Skip(3);
            break;
        case 0b001:
            zeros = 2 * static_cast<int>(code >> 3);
            bits.Skip(8);
            break;
        case 0b101:
            zeros = 2 * static_cast<int>(code >> 3) + 1;
            bits.Skip(8);
            break;
        default: {
            const uint32_t six = code >> 2;
            bits.Skip(8);
            if (six == 63) {
                level = static_cast<int8_t>(bits.Read(8));
            } else {
                level = static_cast<int32_t>(six << 26) >> 26;
            }
            break;
        }
        }
        if (bits.Overrun()) {
            return false;
        }
        if (level == 0) {
            if (position + zeros > 64) {
                return false;
            }
            position += zeros;
            continue;
        }
        const int at = kScan[position];
        coefficients[at] = static_cast<float>(level) * zk.levelScale[at];
        ++position;
    }
    return true;
}

} // namespace

void ZkBuildDequantTable(ZkDecoder& zk, int kind) {
    const ScaleTables& s = Scales();
    const int quality = std::clamp(zk.quality, 0, 100);
    if (kind == ZK_KIND_COMPACT_DCT) {
        const int e = (100 - quality) * 22 / 100 + 8;
        const int f = (100 - quality) * 50 / 100 + 10 - e;
        for (int i = 0; i < 8; ++i) {
            for (int j = 0; j < 8; ++j) {
                zk.dequant[i * 8 + j] = s.scale[i * 8 + j] * ((i + j) * f / 14 + e);
            }
        }
    } else if (quality == 100) {
        for (int k = 0; k < 64; ++k) {
            zk.dequant[k] = s.scale[k] * 8;
        }
    } else {
        for (int k = 0; k < 64; ++k) {
            const int64_t m = static_cast<int64_t>(kIntraMatrix[k] * (107 - quality) * 0.0625 * 65536.0);
            const int64_t product = static_cast<int64_t>(s.scale[k]) * m;
            zk.dequant[k] = static_cast<int32_t>((product >> 16) + ((product >> 15) & 1));
        }
        zk.dequant[0] = s.scale[0] * 8;
    }
    for (int k = 0; k < 64; ++k) {
        zk.transformScale[k] = s.flowGraph[k];
        zk.levelScale[k] = static_cast<float>(zk.dequant[k]) * s.flowGraph[k];
    }
}

namespace {

int32_t Round(float v) {
    return static_cast<int32_t>(v >= 0 ? v + 0.5f : v - 0.5f);
}

} // namespace

void ZkInverseTransform(float c[64], int32_t samples[64]) {
    // Whether every coefficient after the DC is zero, sixteen comparisons of four.
    const __m128 zeros = _mm_setzero_ps();
    __m128 nonZero =
        _mm_and_ps(_mm_cmpneq_ps(_mm_loadu_ps(c), zeros), _mm_castsi128_ps(_mm_setr_epi32(0, -1, -1, -1)));
    for (int k = 4; k < 64; k += 4) {
        nonZero = _mm_or_ps(nonZero, _mm_cmpneq_ps(_mm_loadu_ps(c + k), zeros));
    }
    const bool acZero = _mm_movemask_ps(nonZero) == 0;
    if (acZero) {
        // A flat block: every sample is the DC.
        const int32_t dc = Round(c[0]);
        for (int k = 0; k < 64; ++k) {
            samples[k] = dc;
        }
        return;
    }
    float work[64];
    // Rows.
    for (int r = 0; r < 8; ++r) {
        const float* in = c + r * 8;
        float* out = work + r * 8;
        if (in[1] == 0 && in[2] == 0 && in[3] == 0 && in[4] == 0 && in[5] == 0 && in[6] == 0 && in[7] == 0) {
            for (int k = 0; k < 8; ++k) {
                out[k] = in[0];
            }
            continue;
        }
        float t10 = in[0] + in[4];
        float t11 = in[0] - in[4];
        float t13 = in[2] + in[6];
        float t12 = (in[2] - in[6]) * 1.414213562f - t13;
        const float e0 = t10 + t13, e3 = t10 - t13, e1 = t11 + t12, e2 = t11 - t12;
        const float z13 = in[5] + in[3], z10 = in[5] - in[3], z11 = in[1] + in[7], z12 = in[1] - in[7];
        const float o7 = z11 + z13;
        const float t11o = (z11 - z13) * 1.414213562f;
        const float z5 = (z10 + z12) * 1.847759065f;
        const float t10o = z5 - z12 * 1.082392200f;
        const float t12o = z5 - z10 * 2.613125930f;
        const float o6 = t12o - o7, o5 = t11o - o6, o4 = t10o - o5;
        out[0] = e0 + o7;
        out[7] = e0 - o7;
        out[1] = e1 + o6;
        out[6] = e1 - o6;
        out[2] = e2 + o5;
        out[5] = e2 - o5;
        out[3] = e3 + o4;
        out[4] = e3 - o4;
    }
    // Columns, four at a time: the same operations in the same order as for one column, so the
    // samples are those of the scalar form.
    const __m128 sqrt2 = _mm_set1_ps(1.414213562f);
    const __m128 c1847 = _mm_set1_ps(1.847759065f);
    const __m128 c1082 = _mm_set1_ps(1.082392200f);
    const __m128 c2613 = _mm_set1_ps(2.613125930f);
    const __m128 zero = _mm_setzero_ps();
    const __m128 plusHalf = _mm_set1_ps(0.5f);
    const __m128 minusHalf = _mm_set1_ps(-0.5f);
    for (int col = 0; col < 8; col += 4) {
        const float* in = work + col;
        auto at = [in](int k) { return _mm_loadu_ps(in + k * 8); };
        const __m128 t10 = _mm_add_ps(at(0), at(4));
        const __m128 t11 = _mm_sub_ps(at(0), at(4));
        const __m128 t13 = _mm_add_ps(at(2), at(6));
        const __m128 t12 = _mm_sub_ps(_mm_mul_ps(_mm_sub_ps(at(2), at(6)), sqrt2), t13);
        const __m128 e0 = _mm_add_ps(t10, t13), e3 = _mm_sub_ps(t10, t13);
        const __m128 e1 = _mm_add_ps(t11, t12), e2 = _mm_sub_ps(t11, t12);
        const __m128 z13 = _mm_add_ps(at(5), at(3)), z10 = _mm_sub_ps(at(5), at(3));
        const __m128 z11 = _mm_add_ps(at(1), at(7)), z12 = _mm_sub_ps(at(1), at(7));
        const __m128 o7 = _mm_add_ps(z11, z13);
        const __m128 t11o = _mm_mul_ps(_mm_sub_ps(z11, z13), sqrt2);
        const __m128 z5 = _mm_mul_ps(_mm_add_ps(z10, z12), c1847);
        const __m128 t10o = _mm_sub_ps(z5, _mm_mul_ps(z12, c1082));
        const __m128 t12o = _mm_sub_ps(z5, _mm_mul_ps(z10, c2613));
        const __m128 o6 = _mm_sub_ps(t12o, o7);
        const __m128 o5 = _mm_sub_ps(t11o, o6);
        const __m128 o4 = _mm_sub_ps(t10o, o5);
        const __m128 out[8] = {_mm_add_ps(e0, o7), _mm_add_ps(e1, o6), _mm_add_ps(e2, o5),
                               _mm_add_ps(e3, o4), _mm_sub_ps(e3, o4), _mm_sub_ps(e2, o5),
                               _mm_sub_ps(e1, o6), _mm_sub_ps(e0, o7)};
        for (int k = 0; k < 8; ++k) {
            // Round: half away from zero (v >= 0 takes + 0.5, as in Round), then truncated.
            const __m128 nonNegative = _mm_cmpge_ps(out[k], zero);
            const __m128 half =
                _mm_or_ps(_mm_and_ps(nonNegative, plusHalf), _mm_andnot_ps(nonNegative, minusHalf));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(samples + k * 8 + col),
                             _mm_cvttps_epi32(_mm_add_ps(out[k], half)));
        }
    }
}

bool ZkDecodeCompactDct(ZkDecoder& zk, std::span<const uint8_t> data, ZkFrame current) {
    const int mbCols = (zk.frameWidth + 15) / 16;
    const int mbRows = (zk.frameHeight + 15) / 16;
    const ZkColorTables& t = zk.tables;
    size_t pos = 0;
    Tile tile;
    for (int mby = 0; mby < mbRows; ++mby) {
        for (int mbx = 0; mbx < mbCols; ++mbx) {
            if (pos >= data.size() || data[pos] + pos + 1 > data.size()) {
                KVReport::warning(
                    "ZkDecodeFrame: a transform-coded frame ends in macroblock %d of %d; frame cut.\n",
                    mby * mbCols + mbx, mbCols * mbRows);
                return false;
            }
            const size_t n = data[pos];
            const uint8_t* body = data.data() + pos + 1;
            pos += 1 + n;
            if (n == 3 || n == 6 || n == 12) {
                const int step = n == 12 ? 2 : 1;
                int values[6];
                for (int k = 0; k < 6; ++k) {
                    const int at = n == 3 ? (k < 4 ? 0 : k - 3) : k * step;
                    const int64_t v = static_cast<int8_t>(body[at]) * static_cast<int64_t>(zk.dequant[0]);
                    values[k] = ClampSample7(static_cast<int32_t>((v + 0x8000) >> 16) >> 1);
                }
                const int32_t chroma = t.cbToPixel[values[4]] + t.crToPixel[values[5]];
                for (int q = 0; q < 4; ++q) {
                    FillQuarter(zk, tile, q % 2, q / 2,
                                static_cast<uint16_t>(t.lumaToPixel[values[q]] + chroma));
                }
                WriteTile(zk, tile, current, mbx, mby);
                continue;
            }
            if (n < 13) {
                continue; // the macroblock keeps what the frame holds
            }
            LowBits bits(body, n);
            int32_t luma[4][64];
            int32_t cb[64];
            int32_t cr[64];
            int32_t* blocks[6] = {luma[0], luma[1], luma[2], luma[3], cb, cr};
            bool ok = true;
            for (int b = 0; b < 6 && ok; ++b) {
                float coefficients[64];
                ClearCoefficients(coefficients);
                const int dc = static_cast<int8_t>(bits.Read(8));
                coefficients[0] = static_cast<float>(dc) * zk.levelScale[0];
                ok = ReadCompactCoefficients(bits, zk, coefficients);
                ZkInverseTransform(coefficients, blocks[b]);
            }
            if (!ok) {
                KVReport::warning(
                    "ZkDecodeFrame: a bad code in macroblock %d of a transform-coded frame; frame cut.\n",
                    mby * mbCols + mbx);
                return false;
            }
            CompactPixels(zk, luma, cb, cr, tile);
            WriteTile(zk, tile, current, mbx, mby);
        }
    }
    return true;
}

bool ZkDecodeMpegDct(ZkDecoder& zk, std::span<const uint8_t> data, ZkFrame current, ZkFrame previous) {
    const int mbCols = (zk.frameWidth + 15) / 16;
    const int mbRows = (zk.frameHeight + 15) / 16;
    const int scale = zk.doubleWidth ? 2 : 1;
    WordBits bits(data.data(), data.size());
    int32_t predictors[3] = {0, 0, 0};
    Tile tile;
    for (int mby = 0; mby < mbRows; ++mby) {
        for (int mbx = 0; mbx < mbCols; ++mbx) {
            if (!zk.noSkipFlags && bits.Read(1)) {
                int dx = static_cast<int>(bits.Read(4));
                int dy = static_cast<int>(bits.Read(4));
                dx = dx >= 8 ? dx - 16 : dx;
                dy = dy >= 8 ? dy - 16 : dy;
                if (bits.Overrun()) {
                    KVReport::warning(
                        "ZkDecodeFrame: a transform-coded frame ends in macroblock %d; frame cut.\n",
                        mby * mbCols + mbx);
                    return false;
                }
                if (!previous.pixels) {
                    continue;
                }
                for (int y = 0; y < 16; ++y) {
                    const int sy = std::clamp(mby * 16 + y - dy, 0, zk.frameHeight - 1);
                    const uint16_t* src = previous.pixels + static_cast<size_t>(sy) * previous.pitch;
                    for (int x = 0; x < 16; ++x) {
                        const int sx = std::clamp(mbx * 16 + x - dx, 0, zk.frameWidth - 1);
                        for (int k = 0; k < scale; ++k) {
                            tile.pixels[y][x * scale + k] = src[sx * scale + k];
                        }
                    }
                }
                WriteTile(zk, tile, current, mbx, mby);
                continue;
            }
            int32_t luma[4][64];
            int32_t cb[64];
            int32_t cr[64];
            int32_t* blocks[6] = {luma[0], luma[1], luma[2], luma[3], cb, cr};
            for (int b = 0; b < 6; ++b) {
                const bool chroma = b >= 4;
                const int size = ReadDcSize(bits, chroma);
                bool ok = size >= 0;
                if (ok && size > 0) {
                    const int32_t v = static_cast<int32_t>(bits.Read(size));
                    predictors[chroma ? b - 3 : 0] += v < (1 << (size - 1)) ? v - ((1 << size) - 1) : v;
                }
                float coefficients[64];
                ClearCoefficients(coefficients);
                coefficients[0] = static_cast<float>(predictors[chroma ? b - 3 : 0]) * zk.levelScale[0];
                ok = ok && ReadMpegCoefficients(bits, zk, coefficients) && !bits.Overrun();
                if (!ok) {
                    KVReport::warning(
                        "ZkDecodeFrame: a bad code in macroblock %d of a transform-coded frame; frame cut.\n",
                        mby * mbCols + mbx);
                    return false;
                }
                ZkInverseTransform(coefficients, blocks[b]);
            }
            if (zk.quantFlag) {
                RangePixels(zk, luma, cb, cr, tile);
            } else {
                CompactPixels(zk, luma, cb, cr, tile);
            }
            WriteTile(zk, tile, current, mbx, mby);
        }
    }
    return true;
}
