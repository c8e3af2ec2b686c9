// The transform-coded frames: 16 x 16 macroblocks of four 8 x 8 luminance blocks and one block
// of each colour difference (4:2:0). Kind 3 has its own compact coefficient coding; kind 4 is
// the intra coding of MPEG-1 video, with macroblocks that may be copied from the previous frame.
#include "app/KVReport.h"
#include "media/ZkDecoder.h"
#include "media/ZkPixels.h"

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

// Where each scan position's level goes in a block's coefficients, stored column by column for
// the transform, and what it is multiplied by: made once per frame from its dequantisation.
struct Positions {
    float scale[64];
    uint8_t at[64];
};

Positions PositionsOf(const ZkDecoder& zk) {
    Positions p{};
    for (int i = 0; i < 64; ++i) {
        const int natural = kScan[i];
        p.scale[i] = zk.levelScale[natural];
        p.at[i] = static_cast<uint8_t>((natural % 8) * 8 + natural / 8);
    }
    return p;
}

// The samples of a block without AC coefficients: every one is the DC.
void FillSamples(int32_t samples[64], int32_t value) {
    for (int k = 0; k < 64; ++k) {
        samples[k] = value;
    }
}

int32_t RoundSample(float v) {
    return static_cast<int32_t>(v >= 0 ? v + 0.5f : v - 0.5f);
}

// A decoded macroblock that the frame's edge cuts, before it is copied into the frame.
struct Tile {
    uint16_t pixels[16][32];
};

// Where a macroblock's pixels go: straight into the frame when it lies wholly inside, else into
// the tile, which Finish copies clipped.
class Placement {
public:
    Placement(const ZkDecoder& zk, ZkFrame frame, Tile& tile, int mbx, int mby)
        : zk_(zk), frame_(frame), tile_(tile), x0_(mbx * 16), y0_(mby * 16) {
        const int scale = zk.doubleWidth ? 2 : 1;
        whole_ = x0_ + 16 <= zk.frameWidth && y0_ + 16 <= zk.frameHeight;
        out_ = whole_ ? ZkPixelsOut{frame.pixels + static_cast<ptrdiff_t>(y0_) * frame.pitch + x0_ * scale,
                                    frame.pitch}
                      : ZkPixelsOut{tile.pixels[0], 32};
    }
    ZkPixelsOut Out() const { return out_; }
    void Finish() const {
        if (whole_) {
            return;
        }
        const int scale = zk_.doubleWidth ? 2 : 1;
        const int rows = std::min(16, zk_.frameHeight - y0_);
        const int cols = std::min(16, zk_.frameWidth - x0_) * scale;
        for (int y = 0; y < rows; ++y) {
            std::memcpy(frame_.pixels + static_cast<size_t>(y0_ + y) * frame_.pitch + x0_ * scale,
                        tile_.pixels[y], static_cast<size_t>(cols) * 2);
        }
    }

private:
    const ZkDecoder& zk_;
    ZkFrame frame_;
    Tile& tile_;
    int x0_;
    int y0_;
    bool whole_ = false;
    ZkPixelsOut out_{};
};

// Copies 16 rows of a macroblock, 32 or 64 bytes each: fixed sizes, so they are moved by a few
// vector moves rather than a string move, which starts too slowly for rows this short.
template <size_t Bytes>
void CopyRowsOf(uint16_t* dst, ptrdiff_t dstPitch, const uint16_t* src, ptrdiff_t srcPitch) {
    for (int y = 0; y < 16; ++y) {
        std::memcpy(dst + y * dstPitch, src + y * srcPitch, Bytes);
    }
}

void CopyRows(bool doubled, uint16_t* dst, ptrdiff_t dstPitch, const uint16_t* src, ptrdiff_t srcPitch) {
    if (doubled) {
        CopyRowsOf<64>(dst, dstPitch, src, srcPitch);
    } else {
        CopyRowsOf<32>(dst, dstPitch, src, srcPitch);
    }
}

// Fills each 8 x 8 quarter (top left, top right, bottom left, bottom right) with one pixel, as
// written: 16 bits, or a 32-bit doubled pair. Rows of a fixed size, so they are copied as a few
// vector moves rather than a string move, which starts too slowly for 32 bytes.
template <bool Doubled> void FillQuartersOf(const uint32_t pixels[4], ZkPixelsOut out) {
    constexpr int kWords = Doubled ? 16 : 8; // 32-bit words in a row
    uint32_t rows[2][kWords];
    for (int half = 0; half < 2; ++half) {
        for (int side = 0; side < 2; ++side) {
            const uint32_t p = pixels[half * 2 + side];
            const uint32_t word = Doubled ? p : ((p & 0xFFFF) | (p << 16));
            for (int w = 0; w < kWords / 2; ++w) {
                rows[half][side * (kWords / 2) + w] = word;
            }
        }
    }
    for (int y = 0; y < 16; ++y) {
        std::memcpy(out.pixels + y * out.pitch, rows[y / 8], sizeof(rows[0]));
    }
}

void FillQuarters(bool doubled, const uint32_t pixels[4], ZkPixelsOut out) {
    if (doubled) {
        FillQuartersOf<true>(pixels, out);
    } else {
        FillQuartersOf<false>(pixels, out);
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
    // The next 1 to 32 bits.
    uint32_t Peek(int bits) const {
        const size_t at = (pos >> 5) * 4;
        uint64_t window;
        if (at + 8 <= n) [[likely]] {
            // Two whole words: the first in the high half.
            window = (static_cast<uint64_t>(LoadWord(p + at)) << 32) | LoadWord(p + at + 4);
        } else {
            window = (static_cast<uint64_t>(Word(at)) << 32) | Word(at + 4);
        }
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
    static uint32_t LoadWord(const uint8_t* b) {
        return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
               (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
    }
    // The word at byte offset at, zero bytes past the end.
    uint32_t Word(size_t at) const {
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

// dct_dc_size_luminance and dct_dc_size_chrominance by the next 8 bits: size and code length,
// length 0 for no code.
struct DcSizeCode {
    uint8_t size = 0;
    uint8_t length = 0;
};
struct DcSizeTables {
    DcSizeCode luma[256];
    DcSizeCode chroma[256];
};
constexpr DcSizeTables MakeDcSizeTables() {
    DcSizeTables t{};
    auto put = [](DcSizeCode* table, uint32_t bits, int length, int size) {
        const int spare = 8 - length;
        for (uint32_t k = 0; k < (1u << spare); ++k) {
            table[(bits << spare) | k] = DcSizeCode{static_cast<uint8_t>(size), static_cast<uint8_t>(length)};
        }
    };
    put(t.luma, 0b100, 3, 0);
    put(t.luma, 0b00, 2, 1);
    put(t.luma, 0b01, 2, 2);
    put(t.luma, 0b101, 3, 3);
    put(t.luma, 0b110, 3, 4);
    put(t.chroma, 0b00, 2, 0);
    put(t.chroma, 0b01, 2, 1);
    put(t.chroma, 0b10, 2, 2);
    // The longer codes are ones ended by a zero: 1110 is size 5 for luminance, 4 for chrominance.
    for (int length = 4; length <= 7; ++length) {
        put(t.luma, (1u << length) - 2, length, length + 1);
    }
    for (int length = 3; length <= 8; ++length) {
        put(t.chroma, (1u << length) - 2, length, length);
    }
    return t;
}
constexpr DcSizeTables kDcSizes = MakeDcSizeTables();

// The DC size of the next block; -1 for no code.
int ReadDcSize(WordBits& bits, bool chroma) {
    const DcSizeCode code = (chroma ? kDcSizes.chroma : kDcSizes.luma)[bits.Peek(8)];
    if (code.length == 0) {
        return -1;
    }
    bits.Skip(code.length);
    return code.size;
}

// The AC coefficients of one kind 4 block; false on a bad code. ac tells whether any was given.
bool ReadMpegCoefficients(WordBits& bits, const Positions& positions, float coefficients[64], bool& ac) {
    const auto& lookup = CodeLookup();
    int position = 1;
    for (;;) {
        const uint32_t next = bits.Peek(32);
        const uint32_t next16 = next >> 16;
        if (next16 >> 14 == 0b10 || (next16 >> 3) == 0) {
            // End of block, or 13 or more zero bits, which end it as well.
            bits.Skip(2);
            return true;
        }
        int run = 0;
        int level = 0;
        if (next16 >> 10 == 0b000001) {
            // Escape: a 6-bit run and an 8-bit level, 8 bits more when that is 0 or 128.
            run = static_cast<int>((next >> 20) & 63);
            const uint32_t byte = (next >> 12) & 255;
            if (byte == 0) {
                level = static_cast<int>((next >> 4) & 255);
                bits.Skip(28);
            } else if (byte == 128) {
                level = static_cast<int>((next >> 4) & 255) - 256;
                bits.Skip(28);
            } else {
                level = static_cast<int8_t>(byte);
                bits.Skip(20);
            }
        } else {
            const CodeEntry& e = lookup.Find(next16);
            if (e.length == 0) {
                return false;
            }
            run = e.run;
            // The sign bit follows the code (the longest code and its sign are 17 bits).
            level = (next >> (31 - e.length)) & 1 ? -e.level : e.level;
            bits.Skip(e.length + 1);
        }
        position += run;
        if (position > 63 || bits.Overrun()) {
            return false;
        }
        coefficients[positions.at[position]] = static_cast<float>(level) * positions.scale[position];
        ac = true;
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

// The kind 3 coefficients of one block after its DC; false on a bad code. ac tells whether any
// level was given.
bool ReadCompactCoefficients(LowBits& bits, const Positions& positions, float coefficients[64], bool& ac) {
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
        coefficients[positions.at[position]] = static_cast<float>(level) * positions.scale[position];
        ac = true;
        ++position;
    }
    return true;
}

// A block's samples from its coefficients, which are left cleared for the next block.
void BlockSamples(float coefficients[64], bool ac, int32_t samples[64]) {
    if (ac) {
        ZkTransformColumns(coefficients, samples);
        ClearCoefficients(coefficients);
    } else {
        FillSamples(samples, RoundSample(coefficients[0]));
    }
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

void ZkInverseTransform(float c[64], int32_t samples[64]) {
    alignas(32) float columns[64];
    for (int r = 0; r < 8; ++r) {
        for (int k = 0; k < 8; ++k) {
            columns[k * 8 + r] = c[r * 8 + k];
        }
    }
    ZkTransformColumns(columns, samples);
}

bool ZkDecodeCompactDct(ZkDecoder& zk, std::span<const uint8_t> data, ZkFrame current) {
    const int mbCols = (zk.frameWidth + 15) / 16;
    const int mbRows = (zk.frameHeight + 15) / 16;
    const ZkColorTables& t = zk.tables;
    const Positions positions = PositionsOf(zk);
    size_t pos = 0;
    Tile tile;
    ZkMacroblockSamples samples;
    alignas(32) float coefficients[64];
    ClearCoefficients(coefficients);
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
                uint32_t pixels[4];
                for (int q = 0; q < 4; ++q) {
                    const uint32_t p = static_cast<uint16_t>(t.lumaToPixel[values[q]] + chroma);
                    pixels[q] = p | (p << 16);
                }
                const Placement place(zk, current, tile, mbx, mby);
                FillQuarters(zk.doubleWidth, pixels, place.Out());
                place.Finish();
                continue;
            }
            if (n < 13) {
                continue; // the macroblock keeps what the frame holds
            }
            LowBits bits(body, n);
            int32_t* blocks[6] = {samples.luma[0], samples.luma[1], samples.luma[2],
                                  samples.luma[3], samples.cb,      samples.cr};
            for (int b = 0; b < 6; ++b) {
                const int dc = static_cast<int8_t>(bits.Read(8));
                coefficients[0] = static_cast<float>(dc) * zk.levelScale[0];
                bool ac = false;
                if (!ReadCompactCoefficients(bits, positions, coefficients, ac)) {
                    KVReport::warning(
                        "ZkDecodeFrame: a bad code in macroblock %d of a transform-coded frame; frame cut.\n",
                        mby * mbCols + mbx);
                    return false;
                }
                BlockSamples(coefficients, ac, blocks[b]);
            }
            const Placement place(zk, current, tile, mbx, mby);
            ZkCompactPixels(t, zk.doubleWidth, samples, place.Out());
            place.Finish();
        }
    }
    return true;
}

namespace {

// A copied macroblock: the 16 x 16 pixels of the previous frame at the same place moved by
// (-dx, -dy), each source pixel kept within the frame.
void CopyMacroblock(const ZkDecoder& zk, ZkFrame current, ZkFrame previous, Tile& tile, int mbx, int mby,
                    int dx, int dy) {
    const int scale = zk.doubleWidth ? 2 : 1;
    const int sx0 = mbx * 16 - dx;
    const int sy0 = mby * 16 - dy;
    const bool inside = sx0 >= 0 && sy0 >= 0 && sx0 + 16 <= zk.frameWidth && sy0 + 16 <= zk.frameHeight;
    const Placement place(zk, current, tile, mbx, mby);
    const ZkPixelsOut out = place.Out();
    if (inside && previous.pixels != current.pixels) {
        // Whole rows of the source: nothing to keep within the frame.
        CopyRows(zk.doubleWidth, out.pixels, out.pitch,
                 previous.pixels + static_cast<ptrdiff_t>(sy0) * previous.pitch + sx0 * scale,
                 previous.pitch);
        place.Finish();
        return;
    }
    // Through the tile, read whole before anything is written, as the two frames may be one.
    for (int y = 0; y < 16; ++y) {
        const int sy = std::clamp(sy0 + y, 0, zk.frameHeight - 1);
        const uint16_t* src = previous.pixels + static_cast<size_t>(sy) * previous.pitch;
        for (int x = 0; x < 16; ++x) {
            const int sx = std::clamp(sx0 + x, 0, zk.frameWidth - 1);
            for (int k = 0; k < scale; ++k) {
                tile.pixels[y][x * scale + k] = src[sx * scale + k];
            }
        }
    }
    if (out.pixels != tile.pixels[0]) {
        CopyRows(zk.doubleWidth, out.pixels, out.pitch, tile.pixels[0], 32);
    }
    place.Finish();
}

} // namespace

bool ZkDecodeMpegDct(ZkDecoder& zk, std::span<const uint8_t> data, ZkFrame current, ZkFrame previous) {
    const int mbCols = (zk.frameWidth + 15) / 16;
    const int mbRows = (zk.frameHeight + 15) / 16;
    const ZkColorTables& t = zk.tables;
    const Positions positions = PositionsOf(zk);
    WordBits bits(data.data(), data.size());
    int32_t predictors[3] = {0, 0, 0};
    Tile tile;
    ZkMacroblockSamples samples;
    int32_t* blocks[6] = {samples.luma[0], samples.luma[1], samples.luma[2],
                          samples.luma[3], samples.cb,      samples.cr};
    alignas(32) float coefficients[64];
    ClearCoefficients(coefficients);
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
                if (previous.pixels) {
                    CopyMacroblock(zk, current, previous, tile, mbx, mby, dx, dy);
                }
                continue;
            }
            // Blocks without AC coefficients are one sample each, filled in only when another
            // block of the macroblock needs the transform.
            int32_t flat[6];
            bool isFlat[6];
            bool allFlat = true;
            for (int b = 0; b < 6; ++b) {
                const bool chroma = b >= 4;
                const int size = ReadDcSize(bits, chroma);
                bool ok = size >= 0;
                if (ok && size > 0) {
                    const int32_t v = static_cast<int32_t>(bits.Read(size));
                    predictors[chroma ? b - 3 : 0] += v < (1 << (size - 1)) ? v - ((1 << size) - 1) : v;
                }
                coefficients[0] = static_cast<float>(predictors[chroma ? b - 3 : 0]) * zk.levelScale[0];
                bool ac = false;
                ok = ok && ReadMpegCoefficients(bits, positions, coefficients, ac) && !bits.Overrun();
                if (!ok) {
                    KVReport::warning(
                        "ZkDecodeFrame: a bad code in macroblock %d of a transform-coded frame; frame cut.\n",
                        mby * mbCols + mbx);
                    return false;
                }
                isFlat[b] = !ac;
                if (ac) {
                    allFlat = false;
                    BlockSamples(coefficients, true, blocks[b]);
                } else {
                    flat[b] = RoundSample(coefficients[0]);
                }
            }
            const Placement place(zk, current, tile, mbx, mby);
            if (allFlat) {
                // Four pixels make the macroblock: one per luminance quarter.
                uint32_t pixels[4];
                for (int q = 0; q < 4; ++q) {
                    pixels[q] = zk.quantFlag ? ZkRangePixel(t, flat[q], flat[4], flat[5], zk.doubleWidth)
                                             : ZkCompactPixel(t, flat[q], flat[4], flat[5], zk.doubleWidth);
                }
                FillQuarters(zk.doubleWidth, pixels, place.Out());
            } else {
                for (int b = 0; b < 6; ++b) {
                    if (isFlat[b]) {
                        FillSamples(blocks[b], flat[b]);
                    }
                }
                if (zk.quantFlag) {
                    ZkRangePixels(t, zk.doubleWidth, samples, place.Out());
                } else {
                    ZkCompactPixels(t, zk.doubleWidth, samples, place.Out());
                }
            }
            place.Finish();
        }
    }
    return true;
}
