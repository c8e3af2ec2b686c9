#include "net/Huffman.h"

#include <cstring>
#include <vector>

// The code of every byte value and of the end-of-packet symbol (the last entry).
const HuffmanCode kHuffmanCodes[kHuffmanSymbols] = {
    {2, 0x000},  {5, 0x01F},  {6, 0x022},  {7, 0x034},  {7, 0x075},  {6, 0x028},  {6, 0x03B},  {7, 0x032},
    {8, 0x0E0},  {8, 0x062},  {7, 0x056},  {8, 0x079},  {9, 0x19D},  {8, 0x097},  {6, 0x02A},  {7, 0x057},
    {8, 0x071},  {8, 0x05B},  {9, 0x1CC},  {8, 0x0A7},  {7, 0x025},  {7, 0x04F},  {8, 0x066},  {8, 0x07D},
    {9, 0x191},  {9, 0x1CE},  {7, 0x03F},  {9, 0x090},  {8, 0x059},  {8, 0x07B},  {8, 0x091},  {8, 0x0C6},
    {6, 0x02D},  {9, 0x186},  {8, 0x06F},  {9, 0x093},  {10, 0x1CC}, {8, 0x05A},  {10, 0x1AE}, {10, 0x1C0},
    {9, 0x148},  {9, 0x14A},  {9, 0x082},  {10, 0x19F}, {9, 0x171},  {9, 0x120},  {9, 0x0E7},  {10, 0x1F3},
    {9, 0x14B},  {9, 0x100},  {9, 0x190},  {6, 0x013},  {9, 0x161},  {9, 0x125},  {9, 0x133},  {9, 0x195},
    {9, 0x173},  {9, 0x1CA},  {9, 0x086},  {9, 0x1E9},  {9, 0x0DB},  {9, 0x1EC},  {9, 0x08B},  {9, 0x085},
    {5, 0x00A},  {8, 0x096},  {8, 0x09C},  {9, 0x1C3},  {9, 0x19C},  {9, 0x08F},  {9, 0x18F},  {9, 0x091},
    {9, 0x087},  {9, 0x0C6},  {9, 0x177},  {9, 0x089},  {9, 0x0D6},  {9, 0x08C},  {9, 0x1EE},  {9, 0x1EB},
    {9, 0x084},  {9, 0x164},  {9, 0x175},  {9, 0x1CD},  {8, 0x05E},  {9, 0x088},  {9, 0x12B},  {9, 0x172},
    {9, 0x10A},  {9, 0x08D},  {9, 0x13A},  {9, 0x11C},  {10, 0x1E1}, {10, 0x1E0}, {9, 0x187},  {10, 0x1DC},
    {10, 0x1DF}, {7, 0x074},  {9, 0x19F},  {8, 0x08D},  {8, 0x0E4},  {7, 0x079},  {9, 0x0EA},  {9, 0x0E1},
    {8, 0x040},  {7, 0x041},  {9, 0x10B},  {9, 0x0B0},  {8, 0x06A},  {8, 0x0C1},  {7, 0x071},  {7, 0x078},
    {8, 0x0B1},  {9, 0x14C},  {7, 0x043},  {8, 0x076},  {7, 0x066},  {7, 0x04D},  {9, 0x08A},  {6, 0x02F},
    {8, 0x0C9},  {9, 0x0CE},  {9, 0x149},  {9, 0x160},  {10, 0x1BA}, {10, 0x19E}, {10, 0x39F}, {9, 0x0E5},
    {9, 0x194},  {9, 0x184},  {9, 0x126},  {7, 0x030},  {8, 0x06C},  {9, 0x121},  {9, 0x1E8},  {10, 0x1C1},
    {10, 0x11D}, {10, 0x163}, {10, 0x385}, {10, 0x3DB}, {10, 0x17D}, {10, 0x106}, {10, 0x397}, {10, 0x24E},
    {7, 0x02E},  {8, 0x098},  {10, 0x33C}, {10, 0x32E}, {10, 0x1E9}, {9, 0x0BF},  {10, 0x3DF}, {10, 0x1DD},
    {10, 0x32D}, {10, 0x2ED}, {10, 0x30B}, {10, 0x107}, {10, 0x2E8}, {10, 0x3DE}, {10, 0x125}, {10, 0x1E8},
    {9, 0x0E9},  {10, 0x1CD}, {10, 0x1B5}, {9, 0x165},  {10, 0x232}, {10, 0x2E1}, {11, 0x3AE}, {11, 0x3C6},
    {11, 0x3E2}, {10, 0x205}, {10, 0x29A}, {10, 0x248}, {10, 0x2CD}, {10, 0x23B}, {11, 0x3C5}, {10, 0x251},
    {10, 0x2E9}, {10, 0x252}, {9, 0x1EA},  {11, 0x3A0}, {11, 0x391}, {10, 0x23C}, {11, 0x392}, {11, 0x3D5},
    {10, 0x233}, {10, 0x2CC}, {11, 0x390}, {10, 0x1BB}, {11, 0x3A1}, {11, 0x3C4}, {10, 0x211}, {10, 0x203},
    {9, 0x12A},  {10, 0x231}, {11, 0x3E0}, {10, 0x29B}, {11, 0x3D7}, {10, 0x202}, {11, 0x3AD}, {10, 0x213},
    {10, 0x253}, {10, 0x32C}, {10, 0x23D}, {10, 0x23F}, {10, 0x32F}, {10, 0x11C}, {10, 0x384}, {10, 0x31C},
    {10, 0x17C}, {10, 0x30A}, {10, 0x2E0}, {10, 0x276}, {10, 0x250}, {11, 0x3E3}, {10, 0x396}, {10, 0x18F},
    {10, 0x204}, {10, 0x206}, {10, 0x230}, {10, 0x265}, {10, 0x212}, {10, 0x23E}, {11, 0x3AC}, {11, 0x393},
    {11, 0x3E1}, {10, 0x1DE}, {11, 0x3D6}, {10, 0x31D}, {11, 0x3E5}, {11, 0x3E4}, {10, 0x207}, {11, 0x3C7},
    {10, 0x277}, {11, 0x3D4}, {8, 0x0C0},  {10, 0x162}, {10, 0x3DA}, {10, 0x124}, {10, 0x1B4}, {10, 0x264},
    {10, 0x33D}, {10, 0x1D1}, {10, 0x1AF}, {10, 0x39E}, {10, 0x24F}, {11, 0x373}, {10, 0x249}, {11, 0x372},
    {9, 0x167},  {10, 0x210}, {10, 0x23A}, {10, 0x1B8}, {11, 0x3AF}, {10, 0x18E}, {10, 0x2EC}, {7, 0x062},
    {4, 0x00D},
};

namespace {

// Codes are at most this long; the last codes of the input are looked up one at a time by the
// next kMaxCodeBits bits.
constexpr int kMaxCodeBits = 11;
constexpr int kCodeWindow = 1 << kMaxCodeBits;
// The fast path looks up the next kFastBits bits and takes every whole code in them, up to
// kMaxBytesPerLookup bytes (six 2-bit zeros fill 12 bits).
constexpr int kFastBits = 12;
constexpr int kFastWindow = 1 << kFastBits;
constexpr int kMaxBytesPerLookup = 6;
// Three look-ups per refill of the 64-bit bit buffer (at least 56 bits): a look-up takes at most
// 12 bits plus 7 bits of padding after an end of packet, so the third still finds 12 bits.
constexpr int kLookupsPerRefill = 3;
static_assert(56 - (kLookupsPerRefill - 1) * (kFastBits + 7) >= kFastBits);
constexpr size_t kFastRoom = kLookupsPerRefill * 8;

// The one symbol whose code begins the window, and that code's length.
struct SingleEntry {
    uint16_t symbol;
    uint8_t bits;
};

// Every whole code that fits in the fast window, from its first bit: the bytes decoded, their
// count (with kEndOfPacketFlag when the last code taken is the end of a packet, which is not
// among the bytes: the rest of its byte is padding) and how many bits the codes take.
constexpr uint8_t kEndOfPacketFlag = 0x80;
struct MultiEntry {
    uint8_t bytes[kMaxBytesPerLookup];
    uint8_t count;
    uint8_t bits;
};
static_assert(sizeof(MultiEntry) == 8, "one entry is stored with one 8-byte copy");

SingleEntry g_single[kCodeWindow];
MultiEntry g_multi[kFastWindow];
bool g_built = false;

void BuildSingleTable() {
    for (int symbol = 0; symbol < kHuffmanSymbols; ++symbol) {
        const HuffmanCode& c = kHuffmanCodes[symbol];
        const int free = kMaxCodeBits - static_cast<int>(c.bits);
        const uint32_t first = c.code << free;
        for (uint32_t tail = 0; tail < (1u << free); ++tail) {
            g_single[first | tail] = SingleEntry{static_cast<uint16_t>(symbol), static_cast<uint8_t>(c.bits)};
        }
    }
}

void BuildMultiTable() {
    for (uint32_t window = 0; window < kFastWindow; ++window) {
        MultiEntry e{};
        int used = 0;
        while (e.count < kMaxBytesPerLookup) {
            // The 11 bits from `used` on; those past the window read as 0, and a code that fits
            // in what is left of the window does not depend on them.
            const uint32_t next = ((window << used) & (kFastWindow - 1)) >> (kFastBits - kMaxCodeBits);
            const SingleEntry s = g_single[next];
            if (s.bits > kFastBits - used) {
                break;
            }
            used += s.bits;
            if (s.symbol == kHuffmanEndOfPacket) {
                e.count |= kEndOfPacketFlag;
                break;
            }
            e.bytes[e.count++] = static_cast<uint8_t>(s.symbol);
        }
        e.bits = static_cast<uint8_t>(used);
        g_multi[window] = e;
    }
}

// Eight bytes as one big-endian value: the first bit of p[0] is the highest.
// Written out so that the compiler makes it one load and a byte swap.
inline uint64_t Load64BE(const uint8_t* p) {
    return static_cast<uint64_t>(p[0]) << 56 | static_cast<uint64_t>(p[1]) << 48 |
           static_cast<uint64_t>(p[2]) << 40 | static_cast<uint64_t>(p[3]) << 32 |
           static_cast<uint64_t>(p[4]) << 24 | static_cast<uint64_t>(p[5]) << 16 |
           static_cast<uint64_t>(p[6]) << 8 | static_cast<uint64_t>(p[7]);
}

// The window at bit `pos`, with bits past the end of the input read as 0.
inline uint32_t PeekWindowAtEnd(const uint8_t* raw, size_t rawLen, size_t pos) {
    const size_t byte = pos >> 3;
    uint32_t v = 0;
    for (size_t i = 0; i < 3; ++i) {
        v = (v << 8) | (byte + i < rawLen ? raw[byte + i] : 0u);
    }
    return ((v << (pos & 7)) >> (24 - kMaxCodeBits)) & (kCodeWindow - 1);
}

// Past an end of packet the rest of its byte is padding.
inline size_t NextByte(size_t pos) {
    return (pos + 7) & ~static_cast<size_t>(7);
}

// The fast path's bit buffer: the next `have` bits of the stream (first bit highest); the
// bytes before `byte` have been loaded into it.
struct BitState {
    uint64_t buf;
    int have;
    size_t byte;
    size_t Position() const { return byte * 8 - static_cast<size_t>(have); }
};

// One look-up: every code of the window at once, its bytes stored with one 8-byte copy (bytes
// past the count are overwritten by the next store or left unused past the length).
inline void Lookup(BitState& s, uint8_t* out, size_t& len) {
    const MultiEntry e = g_multi[s.buf >> (64 - kFastBits)];
    std::memcpy(out + len, &e, sizeof(e));
    len += e.count & ~kEndOfPacketFlag;
    s.buf <<= e.bits;
    s.have -= e.bits;
    if (e.count & kEndOfPacketFlag) {
        const int pad = s.have & 7;
        s.buf <<= pad;
        s.have -= pad;
    }
}

// Refills to 56 bits or more from the 8 bytes at `byte` (which must be there); the bits already
// held past `have` are the same stream bits, so or-ing them again changes nothing.
inline void Refill(BitState& s, const uint8_t* raw) {
    s.buf |= Load64BE(raw + s.byte) >> s.have;
    s.byte += static_cast<size_t>((63 - s.have) >> 3);
    s.have |= 56;
}

// Long inputs are decoded from two places at once, so that the two chains of look-ups (each
// waits for the one before it) overlap: from the start, and speculatively from the middle byte.
// Where the first decode reaches a bit position that the second one passed through, the second
// one's bytes from there on are the stream's own (a decode depends on nothing but its bit
// position), and they are taken as they are. When the two never meet, or the bytes would not
// fit, the second decode is dropped and the first goes on alone.
constexpr size_t kTwoWayBytes = 2048;
constexpr int kMeetingMarks = 512;

struct Mark {
    size_t position;
    size_t length;
};

// Decodes with the second decode from the middle; `a` and `len` are the first decode's state,
// left where it stands (with the second decode's bytes and state joined when they met).
void DecodeTwoWays(const uint8_t* raw, size_t rawLen, BitState& a, uint8_t* out, size_t& len,
                   size_t outCapacity) {
    const size_t middle = rawLen / 2;
    static thread_local std::vector<uint8_t> second;
    static thread_local std::vector<Mark> marks;
    const size_t room = outCapacity - len;
    if (second.size() < room + kFastRoom) {
        second.resize(room + kFastRoom);
    }
    marks.resize(kMeetingMarks);
    BitState b{Load64BE(raw + middle), 64, middle + 8};
    size_t bLen = 0;
    int markCount = 0;
    marks[markCount++] = Mark{b.Position(), 0};
    const size_t meetFrom = middle * 8;
    while (a.Position() < meetFrom && b.byte + 8 <= rawLen && outCapacity - len >= kFastRoom &&
           room - bLen >= kFastRoom) {
#pragma GCC unroll 3
        for (int k = 0; k < kLookupsPerRefill; ++k) {
            Lookup(a, out, len);
            Lookup(b, second.data(), bLen);
            if (markCount < kMeetingMarks) {
                marks[static_cast<size_t>(markCount++)] = Mark{b.Position(), bLen};
            }
        }
        Refill(a, raw);
        Refill(b, raw);
    }
    // The first decode goes on one look-up at a time until it meets a mark or passes them all.
    int j = 0;
    const size_t lastMark = marks[static_cast<size_t>(markCount - 1)].position;
    for (;;) {
        const size_t at = a.Position();
        while (j < markCount && marks[static_cast<size_t>(j)].position < at) {
            ++j;
        }
        if (j < markCount && marks[static_cast<size_t>(j)].position == at) {
            const size_t from = marks[static_cast<size_t>(j)].length;
            if (bLen - from <= outCapacity - len) {
                std::memcpy(out + len, second.data() + from, bLen - from);
                len += bLen - from;
                a = b;
            }
            return;
        }
        if (at > lastMark || a.byte + 8 > rawLen || outCapacity - len < kFastRoom) {
            return;
        }
        Lookup(a, out, len);
        Refill(a, raw);
    }
}

} // namespace

bool HuffmanTreeBuilt() {
    return g_built;
}

void BuildHuffmanTree() {
    if (g_built) {
        return;
    }
    // The decoder is two look-up tables indexed by the next 11 and 12 bits; the code is
    // complete, so every window begins with exactly one code.
    BuildSingleTable();
    BuildMultiTable();
    g_built = true;
}

size_t HuffmanDecode(const uint8_t* raw, size_t rawLen, int& bitPos, uint8_t* out, size_t& outLen,
                     size_t outCapacity) {
    BuildHuffmanTree();
    if (!raw) {
        rawLen = 0;
    }
    // The consumed position in bits from raw[0]'s highest bit: always just after the last
    // complete code (or the padding after an end of packet).
    size_t pos = static_cast<size_t>(bitPos & 7);
    if (rawLen >= 8 && outLen <= outCapacity && outCapacity - outLen >= kFastRoom) {
        // The fast path, while 8 more input bytes and room for three 8-byte stores are at hand:
        // a 64-bit buffer holds the next `have` bits (first bit highest) and the bytes before
        // `byte` have been loaded into it. Each look-up takes every code of its window at once
        // and stores its bytes with one copy (bytes past the count are overwritten by the next
        // store or left unused past outLen).
        // The entry and the output length are local copies: a store through `out` could alias
        // anything the compiler would otherwise have to read again.
        BitState a{Load64BE(raw) << pos, 64 - static_cast<int>(pos), 8};
        size_t len = outLen;
        if (rawLen >= kTwoWayBytes) {
            // One look-up first, so that the refills of the two-way decode find fewer than 64
            // bits held; then the buffer holds 56 bits or more again, as after every refill.
            Lookup(a, out, len);
            Refill(a, raw);
            if (outCapacity - len >= kFastRoom) {
                DecodeTwoWays(raw, rawLen, a, out, len, outCapacity);
            }
        }
        // Three look-ups per round: the buffer holds at least 56 bits at its start.
        while (outCapacity - len >= kFastRoom) {
#pragma GCC unroll 3
            for (int k = 0; k < kLookupsPerRefill; ++k) {
                Lookup(a, out, len);
            }
            if (a.byte + 8 > rawLen) {
                break;
            }
            Refill(a, raw);
        }
        pos = a.Position();
        outLen = len;
    }
    // The last bytes of input or of room: one code at a time; a code not yet complete waits.
    const size_t totalBits = rawLen * 8;
    while (outLen < outCapacity && pos < totalBits) {
        const SingleEntry s = g_single[PeekWindowAtEnd(raw, rawLen, pos)];
        if (s.bits > totalBits - pos) {
            break;
        }
        pos += s.bits;
        if (s.symbol == kHuffmanEndOfPacket) {
            pos = NextByte(pos);
        } else {
            out[outLen++] = static_cast<uint8_t>(s.symbol);
        }
    }
    bitPos = static_cast<int>(pos & 7);
    return pos >> 3;
}
