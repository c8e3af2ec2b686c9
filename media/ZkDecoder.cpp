#include "media/ZkDecoder.h"

#include "app/ByteReader.h"
#include "app/KVReport.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

struct Channels {
    int redBits, greenBits, blueBits;
    int redShift, greenShift, blueShift;
};

Channels ChannelsOf(PixelLayout layout) {
    if (layout == PixelLayout::RGB565) {
        return {5, 6, 5, 11, 5, 0};
    }
    return {5, 5, 5, 10, 5, 0};
}

int Nearest(double v) {
    return static_cast<int>(std::lround(v));
}

// A contribution of `level` steps of 8-bit colour in a channel of `bits` bits, at its field.
int32_t Contribution(double level, int bits, int shift) {
    return Nearest(level / static_cast<double>(1 << (8 - bits))) * (1 << shift);
}

uint32_t Field(int level, int bits, int shift) {
    level = std::clamp(level, 0, 255);
    return static_cast<uint32_t>(level >> (8 - bits)) << shift;
}

// Sixteen bytes, stored with one instruction where the machine has one.
using Bytes16 = uint64_t __attribute__((vector_size(16)));

// Sixteen copies of each byte value.
const Bytes16* RepeatedBytes() {
    static const std::array<Bytes16, 256> repeated = [] {
        std::array<Bytes16, 256> out{};
        for (int v = 0; v < 256; ++v) {
            const uint64_t eight = 0x0101010101010101ULL * static_cast<uint64_t>(v);
            out[v] = Bytes16{eight, eight};
        }
        return out;
    }();
    return repeated.data();
}

// Copies count elements from `distance` elements back, where up to `room` elements from `to` may
// be written. A repeated element (distance 1) is `fill`'s, stored sixteen bytes at a time; where
// the source runs at least sixteen bytes ahead of what is written, it is copied so too (the last
// store may run past count). Otherwise element by element, as the overlap demands.
template <typename T>
[[gnu::always_inline]] inline void CopyBack(T* to, size_t distance, size_t count, size_t room,
                                            const Bytes16& fill) {
    constexpr size_t kWord = 16 / sizeof(T);
    const T* from = to - distance;
    if (distance == 1 && room >= count + kWord) {
        std::memcpy(to, &fill, 16);
        for (size_t i = kWord; i < count; i += kWord) {
            std::memcpy(to + i, &fill, 16);
        }
        return;
    }
    if (distance >= kWord && room >= count + kWord) {
        for (size_t i = 0; i < count; i += kWord) {
            std::memcpy(to + i, from + i, 16);
        }
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        to[i] = from[i];
    }
}

// The writer of an unpacked key frame: index bytes into `dst` (which has kSlack bytes of room
// past `size`), and with kPixels each byte's pixel (table[index]) into `pixels`, which holds
// `limit` pixels: the frame's index bytes and pixels then lie in the same order. Positions past a
// command may be written early with stray values; every one below the final size is written
// again by the commands that follow.
template <bool kPixels> struct KeyFrameWriter {
    static constexpr size_t kSlack = 48;
    const uint8_t* in;
    const uint8_t* inEnd;
    uint8_t* dst;
    size_t size;
    uint16_t* pixels;
    const uint16_t* table;
    const uint32_t* pairs;    // two indexes (the first in the low byte) to their two pixels
    const Bytes16* pixelFill; // eight copies of each index's pixel
    size_t limit;
    const Bytes16* indexFill = RepeatedBytes();
    size_t written = 0;
    uint8_t last = 0; // the index byte at written - 1, kept rather than read back

    // Literals, a few at a time into the slack where the input has them.
    [[gnu::always_inline]] void PutLiterals(size_t literals) {
        const size_t available = static_cast<size_t>(inEnd - in);
        if (literals <= 4 && available >= 4) {
            std::memcpy(dst + written, in, 4);
            if constexpr (kPixels) {
                if (written + 4 <= limit) {
                    PutFourPixels();
                } else {
                    for (size_t i = 0; i < literals; ++i) {
                        pixels[written + i] = table[in[i]];
                    }
                }
            }
        } else {
            if (available >= literals + 15) {
                // Sixteen bytes at a time, the last block running into the slack.
                for (size_t i = 0; i < literals; i += 16) {
                    std::memcpy(dst + written + i, in + i, 16);
                }
            } else {
                std::memcpy(dst + written, in, literals);
            }
            if constexpr (kPixels) {
                for (size_t i = 0; i < literals; ++i) {
                    pixels[written + i] = table[in[i]];
                }
            }
        }
        last = literals > 0 ? in[literals - 1] : last;
        in += literals;
        written += literals;
    }

    // The longest input and output of one command: a fast command needs no checks on either
    // where this much remains of both (the input's command and four literal bytes, read at once
    // whatever the count; the output's and 16 more bytes of room for the word-wide stores).
    static constexpr size_t kLongestInput = 4 + 4;
    static constexpr size_t kLongestOutput = 3 + 1028 + 16;

    // The pixels of the four index bytes at `in`, at `written` (which has room for them).
    [[gnu::always_inline]] void PutFourPixels() {
        if (pairs) {
            // Two pixel pairs, one store.
            const uint64_t four =
                pairs[in[0] | (in[1] << 8)] | (static_cast<uint64_t>(pairs[in[2] | (in[3] << 8)]) << 32);
            std::memcpy(pixels + written, &four, sizeof(four));
        } else {
            uint16_t* to = pixels + written;
            to[0] = table[in[0]];
            to[1] = table[in[1]];
            to[2] = table[in[2]];
            to[3] = table[in[3]];
        }
    }

    // A command's copy, after its literals, with room for `indexRoom` index bytes and
    // `pixelRoom` pixels from `written` on.
    [[gnu::always_inline]] void CopyAfterLiterals(size_t distance, size_t count, size_t indexRoom,
                                                  size_t pixelRoom) {
        CopyBack(dst + written, distance, count, indexRoom, indexFill[last]);
        if constexpr (kPixels) {
            CopyBack(pixels + written, distance, count, pixelRoom, pixelFill[last]);
        }
        written += count;
        if (distance != 1) {
            last = dst[written - 1];
        }
    }

    // A copy command far from both ends: 0 to 3 literals, then the copy. False when the copy
    // reaches back before the frame.
    [[gnu::always_inline]] bool FastCopy(size_t literals, size_t distance, size_t count) {
        if (distance > written + literals) {
            return false;
        }
        std::memcpy(dst + written, in, 4);
        if constexpr (kPixels) {
            PutFourPixels();
        }
        // in[-1] is the command's own last byte, read whatever the count so the choice needs no
        // branch.
        const uint8_t lastLiteral = in[static_cast<ptrdiff_t>(literals) - 1];
        last = literals > 0 ? lastLiteral : last;
        in += literals;
        written += literals;
        // Far from the end, every word-wide store has room.
        CopyAfterLiterals(distance, count, count + 16, count + 8);
        return true;
    }

    // A copy command's literals, then its copy; false when either does not fit.
    [[gnu::always_inline]] bool Copy(size_t literals, size_t distance, size_t count) {
        if (static_cast<size_t>(inEnd - in) < literals || written + literals + count > size ||
            distance > written + literals) {
            return false;
        }
        PutLiterals(literals);
        CopyAfterLiterals(distance, count, size + kSlack - written, limit - written);
        return true;
    }
};

// A copy command (first byte below 0xE0): its literals (0 to 3, after it), and the distance back
// and count of its copy.
struct CopyCommand {
    size_t literals;
    size_t distance;
    size_t count;
};

size_t CopyCommandLength(uint8_t b0) {
    return b0 < 0x80 ? 2 : b0 < 0xC0 ? 3 : 4;
}

// Reads the command at `in`, whose CopyCommandLength bytes are there, and moves `in` past it.
// Each kind moves the input on by its own length, so that the next command is found without
// waiting for this one's bytes.
[[gnu::always_inline]] inline CopyCommand TakeCopyCommand(const uint8_t*& in) {
    const uint8_t* at = in;
    const uint8_t b0 = at[0];
    if (b0 >= 0x80 && b0 < 0xC0) {
        in += 3;
        return {static_cast<size_t>(at[1] >> 6), ((at[1] & 0x3Fu) << 8) + at[2] + 1u, (b0 & 0x3Fu) + 4u};
    }
    if (b0 < 0x80) {
        in += 2;
        return {b0 & 3u, ((b0 & 0x60u) << 3) + at[1] + 1u, ((b0 & 0x1Cu) >> 2) + 3u};
    }
    in += 4;
    return {b0 & 3u, ((b0 & 0x10u) << 12) + (static_cast<size_t>(at[1]) << 8) + at[2] + 1u,
            ((b0 & 0x0Cu) << 6) + at[3] + 5u};
}

// The unpacked key frame: LZ commands of literals and copies from earlier output, into `out`;
// with kPixels also as pixels (see KeyFrameWriter).
template <bool kPixels>
bool UnpackKeyFrame(ByteReader& r, std::vector<uint8_t>& out, size_t limit, uint16_t* pixels,
                    const uint16_t* table, const uint32_t* pairs) {
    const uint16_t flags = r.U16LE();
    if (flags & 1) {
        r.Skip(3);
    }
    const uint32_t size =
        (static_cast<uint32_t>(r.U8()) << 16) | (static_cast<uint32_t>(r.U8()) << 8) | r.U8();
    if (!r.Ok() || size > limit) {
        return false;
    }
    using Writer = KeyFrameWriter<kPixels>;
    out.resize(size + Writer::kSlack);
    // Eight copies of each index's pixel, for the repeated runs.
    std::array<Bytes16, 256> pixelFill{};
    if constexpr (kPixels) {
        for (int v = 0; v < 256; ++v) {
            const uint64_t four = 0x0001000100010001ULL * table[v];
            pixelFill[v] = Bytes16{four, four};
        }
    }
    Writer w{
        r.Current(), r.Current() + r.Remaining(), out.data(), size, pixels, table, pairs, pixelFill.data(),
        limit};
    for (;;) {
        // Far from both ends, the copy commands need no checks on their lengths.
        while (static_cast<size_t>(w.inEnd - w.in) >= Writer::kLongestInput &&
               size - w.written >= Writer::kLongestOutput && w.in[0] < 0xE0) {
            const CopyCommand c = TakeCopyCommand(w.in);
            if (!w.FastCopy(c.literals, c.distance, c.count)) {
                return false;
            }
        }
        const size_t available = static_cast<size_t>(w.inEnd - w.in);
        if (available == 0) {
            return false;
        }
        const uint8_t b0 = w.in[0];
        if (b0 < 0xE0) {
            if (available < CopyCommandLength(b0)) {
                return false;
            }
            const CopyCommand c = TakeCopyCommand(w.in);
            if (!w.Copy(c.literals, c.distance, c.count)) {
                return false;
            }
        } else {
            const bool end = b0 >= 0xFC;
            const size_t literals = end ? b0 & 3u : ((b0 & 0x1Fu) + 1) * 4;
            ++w.in;
            if (static_cast<size_t>(w.inEnd - w.in) < literals || w.written + literals > size) {
                return false;
            }
            w.PutLiterals(literals);
            if (end) {
                out.resize(w.written);
                return true;
            }
        }
    }
}

// Bits packed from the lowest bit of each byte upward.
class LowBitReader {
public:
    LowBitReader(const uint8_t* data, size_t size) : p(data), n(size) {}
    // bits is at most 24.
    uint32_t Read(int bits) {
        const size_t byte = pos >> 3;
        uint32_t window = 0;
        if (byte + 4 <= n) {
            window = static_cast<uint32_t>(p[byte]) | (static_cast<uint32_t>(p[byte + 1]) << 8) |
                     (static_cast<uint32_t>(p[byte + 2]) << 16) | (static_cast<uint32_t>(p[byte + 3]) << 24);
        } else {
            for (size_t i = 0; i < 4; ++i) {
                window |= static_cast<uint32_t>(byte + i < n ? p[byte + i] : 0) << (8 * i);
            }
        }
        const uint32_t v = (window >> (pos & 7)) & ((1u << bits) - 1);
        pos += static_cast<size_t>(bits);
        if (pos > n * 8) {
            ok = false;
        }
        return v;
    }
    bool Ok() const { return ok; }

private:
    const uint8_t* p;
    size_t n;
    size_t pos = 0;
    bool ok = true;
};

// The pixels of every pair of palette indexes, made again only when the palette's pixels change.
const uint32_t* PreparePairTable(ZkDecoder& zk, const uint16_t* table) {
    if (zk.pairToPixels.size() == 65536 && std::memcmp(zk.pairFor, table, sizeof(zk.pairFor)) == 0) {
        return zk.pairToPixels.data();
    }
    zk.pairToPixels.resize(65536);
    std::memcpy(zk.pairFor, table, sizeof(zk.pairFor));
    uint32_t* pair = zk.pairToPixels.data();
    for (int second = 0; second < 256; ++second) {
        const uint32_t high = static_cast<uint32_t>(table[second]) << 16;
        for (int first = 0; first < 256; ++first) {
            pair[second * 256 + first] = high | table[first];
        }
    }
    return pair;
}

// The pair table costs 65,536 entries whenever the palette changes: only frames of at least as
// many pixel pairs use it.
bool WorthPairTable(int width, int height) {
    return static_cast<int64_t>(width) * height >= 2 * 65536;
}

void ConvertIndexFrame(ZkDecoder& zk, ZkFrame current) {
    const uint16_t* table = zk.paletteToPixel;
    const int width = zk.frameWidth;
    if (zk.doubleWidth) {
        for (int y = 0; y < zk.frameHeight; ++y) {
            const uint8_t* src = zk.indexFrame.data() + static_cast<size_t>(y) * zk.indexPitch;
            uint16_t* dst = current.pixels + static_cast<size_t>(y) * current.pitch;
            for (int x = 0; x < width; ++x) {
                const uint16_t p = table[src[x]];
                dst[2 * x] = p;
                dst[2 * x + 1] = p;
            }
        }
        return;
    }
    if (!WorthPairTable(width, zk.frameHeight)) {
        for (int y = 0; y < zk.frameHeight; ++y) {
            const uint8_t* src = zk.indexFrame.data() + static_cast<size_t>(y) * zk.indexPitch;
            uint16_t* dst = current.pixels + static_cast<size_t>(y) * current.pitch;
            for (int x = 0; x < width; ++x) {
                dst[x] = table[src[x]];
            }
        }
        return;
    }
    const uint32_t* pair = PreparePairTable(zk, zk.paletteToPixel);
    for (int y = 0; y < zk.frameHeight; ++y) {
        const uint8_t* src = zk.indexFrame.data() + static_cast<size_t>(y) * zk.indexPitch;
        uint16_t* dst = current.pixels + static_cast<size_t>(y) * current.pitch;
        int x = 0;
        // Eight indexes read at once, four pixel pairs looked up, written a word at a time (the
        // first of a pair is the low half on this little-endian machine).
        static_assert(std::endian::native == std::endian::little);
        for (; x + 8 <= width; x += 8) {
            uint64_t eight;
            std::memcpy(&eight, src + x, sizeof(eight));
            const uint64_t a =
                pair[eight & 0xFFFF] | (static_cast<uint64_t>(pair[(eight >> 16) & 0xFFFF]) << 32);
            const uint64_t b =
                pair[(eight >> 32) & 0xFFFF] | (static_cast<uint64_t>(pair[(eight >> 48) & 0xFFFF]) << 32);
            std::memcpy(dst + x, &a, sizeof(a));
            std::memcpy(dst + x + 4, &b, sizeof(b));
        }
        for (; x < width; ++x) {
            dst[x] = table[src[x]];
        }
    }
}

// The stream's size: the first frame fixes it, every later frame must match.
bool AcceptSize(ZkDecoder& zk, int width, int height, const char* what) {
    if (width <= 0 || height <= 0 || width > zk.maxWidth || height > zk.maxHeight) {
        KVReport::warning(
            "ZkDecodeFrame: a %s of %d x %d does not fit the screen of %d x %d; frame skipped.\n", what,
            width, height, zk.maxWidth, zk.maxHeight);
        return false;
    }
    if (zk.frameWidth == 0) {
        zk.frameWidth = width;
        zk.frameHeight = height;
        return true;
    }
    if (width != zk.frameWidth || height != zk.frameHeight) {
        KVReport::warning("ZkDecodeFrame: a %s of %d x %d in a stream of %d x %d; frame skipped.\n", what,
                          width, height, zk.frameWidth, zk.frameHeight);
        return false;
    }
    return true;
}

bool DecodeKeyFrame(ZkDecoder& zk, std::span<const uint8_t> payload, ZkFrame current) {
    ByteReader r(payload);
    const int width = r.U16LE();
    const int height = r.U16LE();
    r.Skip(2);
    const int count = r.U16LE();
    r.Skip(4);
    if (!r.Ok() || count > 256 || !r.Has(static_cast<size_t>(count) * 3)) {
        KVReport::warning("ZkDecodeFrame: a key frame of %zu bytes with a short header; frame skipped.\n",
                          payload.size());
        return false;
    }
    if (!AcceptSize(zk, width, height, "key frame")) {
        return false;
    }
    if (count > 0) {
        zk.paletteCount = count;
    }
    for (int i = 0; i < count; ++i) {
        for (int c = 0; c < 3; ++c) {
            zk.palette[i][c] = static_cast<uint8_t>(std::min(255, r.U8() * zk.brightness / 100));
        }
    }
    // The palette's pixels, kept apart until the frame is known good.
    const Channels ch = ChannelsOf(zk.layout);
    uint16_t table[256];
    for (int i = 0; i < 256; ++i) {
        table[i] = static_cast<uint16_t>(Field(zk.palette[i][0], ch.redBits, ch.redShift) |
                                         Field(zk.palette[i][1], ch.greenBits, ch.greenShift) |
                                         Field(zk.palette[i][2], ch.blueBits, ch.blueShift));
    }
    const size_t frameBytes = static_cast<size_t>(width) * height;
    zk.indexPitch = (width + 3) & ~3;
    zk.indexRows = (height + 3) & ~3;
    // Where index rows and pixel rows are both the frame's width, the pixels are written while
    // unpacking rather than by a second pass over the frame.
    const bool direct = zk.indexPitch == width && current.pitch == width && !zk.doubleWidth;
    const uint32_t* pairs = direct && WorthPairTable(width, height) ? PreparePairTable(zk, table) : nullptr;
    const bool unpacked = direct
                              ? UnpackKeyFrame<true>(r, zk.unpacked, frameBytes, current.pixels, table, pairs)
                              : UnpackKeyFrame<false>(r, zk.unpacked, frameBytes, nullptr, nullptr, nullptr);
    if (!unpacked) {
        KVReport::warning("ZkDecodeFrame: the packed data of a key frame is malformed; frame skipped.\n");
        return false;
    }
    std::memcpy(zk.paletteToPixel, table, sizeof(table));
    const size_t padded = static_cast<size_t>(zk.indexPitch) * zk.indexRows;
    if (zk.indexPitch == width) {
        // The unpacked frame is the index frame as it is; a short one ends in index 0.
        const size_t got = zk.unpacked.size();
        std::swap(zk.indexFrame, zk.unpacked);
        zk.indexFrame.resize(padded, 0);
        zk.prevIndexFrame.resize(padded, 0);
        zk.haveKeyFrame = true;
        if (direct) {
            std::fill(current.pixels + got, current.pixels + frameBytes, table[0]);
        } else {
            ConvertIndexFrame(zk, current);
        }
        return true;
    }
    zk.indexFrame.assign(padded, 0);
    for (int y = 0; y < height; ++y) {
        const size_t from = static_cast<size_t>(y) * width;
        if (from >= zk.unpacked.size()) {
            break;
        }
        const size_t n = std::min<size_t>(width, zk.unpacked.size() - from);
        std::memcpy(zk.indexFrame.data() + static_cast<size_t>(y) * zk.indexPitch, zk.unpacked.data() + from,
                    n);
    }
    zk.prevIndexFrame.resize(padded, 0);
    zk.haveKeyFrame = true;
    ConvertIndexFrame(zk, current);
    return true;
}

bool DecodeDeltaBlocks(ZkDecoder& zk, std::span<const uint8_t> payload) {
    ByteReader r(payload);
    zk.vectorCount = r.U16LE();
    zk.rawBlockCount = r.U16LE();
    zk.quadBlockCount = r.U16LE();
    zk.blockIndexBits = r.U16LE();
    r.Skip(4);
    if (!r.Ok() || zk.blockIndexBits > 24) {
        KVReport::warning("ZkDecodeFrame: a delta frame with a malformed header; frame skipped.\n");
        return false;
    }
    const size_t vectors = static_cast<size_t>(zk.vectorCount);
    const size_t fieldBytes = ((20 * vectors + 31) >> 3) & ~static_cast<size_t>(3);
    ByteReader fieldBytesReader = r.Sub(fieldBytes);
    ByteReader raw = r.Sub(static_cast<size_t>(zk.rawBlockCount) * 16);
    ByteReader quads = r.Sub(static_cast<size_t>(zk.quadBlockCount) * 8);
    if (!r.Ok()) {
        KVReport::warning(
            "ZkDecodeFrame: a delta frame of %zu bytes is shorter than its blocks; frame skipped.\n",
            payload.size());
        return false;
    }
    LowBitReader fields(fieldBytesReader.Data(), fieldBytesReader.Size());
    zk.vectorFields.resize(vectors * 2);
    for (size_t i = 0; i < vectors * 2; ++i) {
        const uint32_t v = fields.Read(10);
        zk.vectorFields[i] = static_cast<int32_t>(v << 22) >> 22;
    }
    if (!fields.Ok()) {
        KVReport::warning("ZkDecodeFrame: a delta frame's motion vectors are short; frame skipped.\n");
        return false;
    }
    const size_t explicitBlocks = static_cast<size_t>(zk.rawBlockCount) + zk.quadBlockCount;
    zk.blockList.resize(explicitBlocks * 16);
    if (raw.Size() > 0) {
        raw.Bytes(zk.blockList.data(), raw.Size());
    }
    uint8_t* quad = zk.blockList.data() + raw.Size();
    for (int q = 0; q < zk.quadBlockCount; ++q, quad += 16) {
        uint8_t colours[4];
        quads.Bytes(colours, 4);
        const uint32_t word = quads.U32LE();
        for (int i = 0; i < 16; ++i) {
            quad[i] = colours[(word >> (30 - 2 * i)) & 3];
        }
    }
    const int blocksX = zk.indexPitch / 4;
    const int blocksY = zk.indexRows / 4;
    const size_t blockCount = static_cast<size_t>(blocksX) * blocksY;
    zk.blockIndexes.assign(blockCount, 0);
    if (zk.blockIndexBits > 0) {
        LowBitReader indexes(r.Current(), r.Remaining());
        for (size_t i = 0; i < blockCount; ++i) {
            zk.blockIndexes[i] = indexes.Read(zk.blockIndexBits);
        }
        if (!indexes.Ok()) {
            KVReport::warning("ZkDecodeFrame: a delta frame's block indexes are short; frame skipped.\n");
            return false;
        }
    }

    const int pitch = zk.indexPitch;
    const uint8_t* prev = zk.prevIndexFrame.data();
    uint8_t* cur = zk.indexFrame.data();
    for (int by = 0; by < blocksY; ++by) {
        const uint32_t* rowIndexes = zk.blockIndexes.data() + static_cast<size_t>(by) * blocksX;
        for (int bx = 0; bx < blocksX;) {
            const uint32_t index = rowIndexes[bx];
            uint8_t* dst = cur + static_cast<size_t>(by * 4) * pitch + bx * 4;
            if (index < vectors) {
                // Neighbours moved by the same vector are copied together, four rows of them.
                int run = 1;
                while (bx + run < blocksX && rowIndexes[bx + run] == index) {
                    ++run;
                }
                const int sx = bx * 4 + zk.vectorFields[2 * index];
                const int sy = by * 4 + zk.vectorFields[2 * index + 1];
                if (sx < 0 || sy < 0 || sx + 4 * (run - 1) > pitch - 4 || sy > zk.indexRows - 4) {
                    KVReport::warning("ZkDecodeFrame: a motion vector leaves the frame; frame skipped.\n");
                    return false;
                }
                const uint8_t* src = prev + static_cast<size_t>(sy) * pitch + sx;
                const size_t bytes = static_cast<size_t>(run) * 4;
                for (int row = 0; row < 4; ++row) {
                    std::memcpy(dst + row * pitch, src + row * pitch, bytes);
                }
                bx += run;
                continue;
            }
            const size_t block = index - vectors;
            if (block >= explicitBlocks) {
                KVReport::warning(
                    "ZkDecodeFrame: block index %u beyond the frame's %zu blocks; frame skipped.\n", index,
                    vectors + explicitBlocks);
                return false;
            }
            const uint8_t* src = zk.blockList.data() + block * 16;
            for (int row = 0; row < 4; ++row) {
                std::memcpy(dst + row * pitch, src + row * 4, 4);
            }
            ++bx;
        }
    }
    return true;
}

void BuildTables(ZkDecoder& zk);

bool DecodeDeltaFrame(ZkDecoder& zk, std::span<const uint8_t> payload, ZkFrame current) {
    if (!zk.haveKeyFrame) {
        KVReport::warning("ZkDecodeFrame: a delta frame before any key frame; frame skipped.\n");
        return false;
    }
    // The last decoded frame becomes the reference.
    std::swap(zk.indexFrame, zk.prevIndexFrame);
    if (!DecodeDeltaBlocks(zk, payload)) {
        zk.indexFrame = zk.prevIndexFrame;
        ConvertIndexFrame(zk, current);
        return false;
    }
    ConvertIndexFrame(zk, current);
    return true;
}

} // namespace

void ZkOpen(ZkDecoder& zk, PixelLayout layout, bool doubleWidth, int brightness, int maxWidth,
            int maxHeight) {
    zk = ZkDecoder{};
    zk.layout = layout;
    zk.doubleWidth = doubleWidth;
    zk.brightness = std::clamp(brightness, 0, 1000);
    zk.maxWidth = maxWidth;
    zk.maxHeight = maxHeight;
    ZkBuildColorTables(zk);
    zk.decoderOpen = true;
}

void ZkClose(ZkDecoder& zk) {
    if (!zk.decoderOpen) {
        return;
    }
    zk.indexFrame = {};
    zk.prevIndexFrame = {};
    zk.unpacked = {};
    zk.blockIndexes = {};
    zk.blockList = {};
    zk.vectorFields = {};
    zk.decoderOpen = false;
}

void ZkBuildColorTables(ZkDecoder& zk) {
    // Movies are opened again and again with the same screen: the last tables are kept.
    static std::mutex lastLock;
    static bool haveLast = false;
    static PixelLayout lastLayout;
    static int lastBrightness;
    static ZkColorTables last;
    {
        std::lock_guard<std::mutex> hold(lastLock);
        if (haveLast && lastLayout == zk.layout && lastBrightness == zk.brightness) {
            zk.tables = last;
            return;
        }
    }
    BuildTables(zk);
    std::lock_guard<std::mutex> hold(lastLock);
    haveLast = true;
    lastLayout = zk.layout;
    lastBrightness = zk.brightness;
    last = zk.tables;
}

namespace {

void BuildTables(ZkDecoder& zk) {
    const Channels ch = ChannelsOf(zk.layout);
    ZkColorTables& t = zk.tables;
    for (int s = -64; s < 64; ++s) {
        const int i = s & 127;
        const int v = 2 * s + 1;
        t.lumaToPixel[i] = static_cast<int32_t>(Field(128 + v, ch.redBits, ch.redShift) |
                                                Field(128 + v, ch.greenBits, ch.greenShift) |
                                                Field(128 + v, ch.blueBits, ch.blueShift));
        t.cbToPixel[i] = Contribution(Nearest(-0.34414 * v), ch.greenBits, ch.greenShift) +
                         Contribution(Nearest(1.772 * v), ch.blueBits, ch.blueShift);
        t.crToPixel[i] = Contribution(Nearest(1.402 * v), ch.redBits, ch.redShift) +
                         Contribution(Nearest(-0.71414 * v), ch.greenBits, ch.greenShift);
    }
    const int bits[3] = {ch.redBits, ch.greenBits, ch.blueBits};
    const int shifts[3] = {ch.redShift, ch.greenShift, ch.blueShift};
    uint32_t* clamps[3] = {t.clampRed, t.clampGreen, t.clampBlue};
    for (int k = 0; k < 512; ++k) {
        const int level =
            static_cast<int>(static_cast<float>(2 * k + 1 - 384) * 1.164f) * zk.brightness / 100;
        for (int c = 0; c < 3; ++c) {
            const uint32_t plain = Field(level, bits[c], shifts[c]);
            const uint32_t raised = Field(level + (1 << (7 - bits[c])), bits[c], shifts[c]);
            clamps[c][k] = plain | (raised << 16);
        }
    }
    const float q = 0.859106529209622f;
    for (int s = -128; s < 128; ++s) {
        const int i = s & 255;
        t.blueOfCb[i] = static_cast<int32_t>(static_cast<float>(s) * 2.018f * q);
        t.redOfCr[i] = static_cast<int32_t>(static_cast<float>(s) * 1.596f * q);
        t.greenOfCb[i] = static_cast<int32_t>(static_cast<float>(s) * 0.391f * q);
        t.greenOfCr[i] = static_cast<int32_t>(static_cast<float>(s) * -0.813f * q);
    }
    // The offsets the colour differences add to a luminance sample (see the range conversion):
    // a sample below -(largest offset) or above 511 - (smallest offset) lands outside 0 to 511
    // whatever the offset, as the sample clamped to those bounds does.
    const auto [redLow, redHigh] = std::minmax_element(std::begin(t.redOfCr), std::end(t.redOfCr));
    const auto [crGreenLow, crGreenHigh] =
        std::minmax_element(std::begin(t.greenOfCr), std::end(t.greenOfCr));
    const auto [cbGreenLow, cbGreenHigh] =
        std::minmax_element(std::begin(t.greenOfCb), std::end(t.greenOfCb));
    const auto [blueLow, blueHigh] = std::minmax_element(std::begin(t.blueOfCb), std::end(t.blueOfCb));
    const int32_t lowest = std::min({96 + *redLow, 250 + *crGreenLow - *cbGreenHigh, 73 + *blueLow});
    const int32_t highest = std::max({96 + *redHigh, 250 + *crGreenHigh - *cbGreenLow, 73 + *blueHigh});
    t.lumaLow = -highest;
    t.lumaHigh = 511 - lowest;
    t.rangeBias = highest - lowest;
    uint32_t* ranges[3] = {t.rangeRed, t.rangeGreen, t.rangeBlue};
    for (int i = 0; i < ZkColorTables::kRangeSpan; ++i) {
        const int k = std::clamp(i - t.rangeBias, 0, 511);
        for (int c = 0; c < 3; ++c) {
            ranges[c][i] = clamps[c][k];
        }
    }
}

} // namespace

bool ZkFrameSize(int kind, std::span<const uint8_t> payload, int& width, int& height) {
    ByteReader r(payload);
    if (kind == ZK_KIND_KEY) {
        width = r.U16LE();
        height = r.U16LE();
    } else if (kind == ZK_KIND_COMPACT_DCT || kind == ZK_KIND_MPEG_DCT) {
        width = r.I16LE();
        height = r.I16LE();
    } else {
        return false;
    }
    return r.Ok();
}

bool ZkDecodeFrame(ZkDecoder& zk, int kind, std::span<const uint8_t> payload, ZkFrame current,
                   ZkFrame previous) {
    if (!zk.decoderOpen || !current.pixels) {
        return false;
    }
    switch (kind) {
    case ZK_KIND_KEY:
        return DecodeKeyFrame(zk, payload, current);
    case ZK_KIND_DELTA:
        return DecodeDeltaFrame(zk, payload, current);
    case ZK_KIND_COMPACT_DCT:
    case ZK_KIND_MPEG_DCT: {
        ByteReader r(payload);
        const int width = r.I16LE();
        const int height = r.I16LE();
        zk.quality = r.U8();
        r.Skip(2);
        const uint8_t bits = r.U8();
        if (!r.Ok()) {
            KVReport::warning("ZkDecodeFrame: a transform-coded frame of %zu bytes; frame skipped.\n",
                              payload.size());
            return false;
        }
        if (!AcceptSize(zk, width, height, "transform-coded frame")) {
            return false;
        }
        if (kind == ZK_KIND_MPEG_DCT) {
            zk.quantFlag = (bits >> 1) & 1;
            zk.noSkipFlags = bits & 1;
        }
        ZkBuildDequantTable(zk, kind);
        const std::span<const uint8_t> data = payload.subspan(ZK_DCT_HEADER);
        return kind == ZK_KIND_COMPACT_DCT ? ZkDecodeCompactDct(zk, data, current)
                                           : ZkDecodeMpegDct(zk, data, current, previous);
    }
    default:
        return false;
    }
}
