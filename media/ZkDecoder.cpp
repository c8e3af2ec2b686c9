#include "media/ZkDecoder.h"

#include "app/ByteReader.h"
#include "app/KVReport.h"

#include <algorithm>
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

// The unpacked key frame: LZ commands of literals and copies from earlier output.
bool UnpackKeyFrame(ByteReader& r, std::vector<uint8_t>& out, size_t limit) {
    const uint16_t flags = r.U16LE();
    if (flags & 1) {
        r.Skip(3);
    }
    const uint32_t size =
        (static_cast<uint32_t>(r.U8()) << 16) | (static_cast<uint32_t>(r.U8()) << 8) | r.U8();
    if (!r.Ok() || size > limit) {
        return false;
    }
    // Room past the end for the word-wide copies below, which may write a little beyond a run.
    constexpr size_t kSlack = 16;
    out.resize(size + kSlack);
    uint8_t* dst = out.data();
    size_t written = 0;
    uint8_t last = 0; // the byte at written - 1
    for (;;) {
        const uint8_t b0 = r.U8();
        size_t literals = 0;
        size_t distance = 0;
        size_t count = 0;
        bool end = false;
        if (b0 < 0x80) {
            const uint8_t b1 = r.U8();
            literals = b0 & 3;
            distance = ((b0 & 0x60u) << 3) + b1 + 1;
            count = ((b0 & 0x1Cu) >> 2) + 3;
        } else if (b0 < 0xC0) {
            const uint8_t b1 = r.U8();
            const uint8_t b2 = r.U8();
            literals = b1 >> 6;
            distance = ((b1 & 0x3Fu) << 8) + b2 + 1;
            count = (b0 & 0x3Fu) + 4;
        } else if (b0 < 0xE0) {
            const uint8_t b1 = r.U8();
            const uint8_t b2 = r.U8();
            const uint8_t b3 = r.U8();
            literals = b0 & 3;
            distance = ((b0 & 0x10u) << 12) + (static_cast<size_t>(b1) << 8) + b2 + 1;
            count = ((b0 & 0x0Cu) << 6) + b3 + 5;
        } else if (b0 < 0xFC) {
            literals = ((b0 & 0x1Fu) + 1) * 4;
        } else {
            literals = b0 & 3;
            end = true;
        }
        if (!r.Ok() || !r.Has(literals) || written + literals + count > size) {
            return false;
        }
        if (literals > 0) {
            if (literals <= 8 && r.Has(8)) {
                std::memcpy(dst + written, r.Current(), 8); // within the slack
            } else if (r.Has(literals + 15)) {
                // Sixteen bytes at a time, the last block running into the slack.
                for (size_t i = 0; i < literals; i += 16) {
                    std::memcpy(dst + written + i, r.Current() + i, 16);
                }
            } else {
                std::memcpy(dst + written, r.Current(), literals);
            }
            last = r.Current()[literals - 1];
            r.Skip(literals);
        }
        written += literals;
        if (count > 0) {
            if (distance > written) {
                return false;
            }
            // Byte by byte where the source overlaps what is being written (a distance of 1
            // repeats one byte).
            uint8_t* to = dst + written;
            const uint8_t* from = to - distance;
            if (distance == 1) {
                // Eight bytes to a store; the last may run into the slack. The byte repeated is
                // the last one written, kept at hand rather than read back from the output.
                const uint64_t eight = 0x0101010101010101ULL * last;
                for (size_t i = 0; i < count; i += 8) {
                    std::memcpy(to + i, &eight, sizeof(eight));
                }
            } else {
                if (distance >= count) {
                    std::memcpy(to, from, count);
                } else {
                    for (size_t i = 0; i < count; ++i) {
                        to[i] = from[i];
                    }
                }
                last = to[count - 1];
            }
            written += count;
        }
        if (end) {
            out.resize(written);
            return true;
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
void PreparePairTable(ZkDecoder& zk) {
    if (zk.pairToPixels.size() == 65536 &&
        std::memcmp(zk.pairFor, zk.paletteToPixel, sizeof(zk.paletteToPixel)) == 0) {
        return;
    }
    zk.pairToPixels.resize(65536);
    std::memcpy(zk.pairFor, zk.paletteToPixel, sizeof(zk.paletteToPixel));
    uint32_t* pair = zk.pairToPixels.data();
    for (int second = 0; second < 256; ++second) {
        const uint32_t high = static_cast<uint32_t>(zk.paletteToPixel[second]) << 16;
        for (int first = 0; first < 256; ++first) {
            pair[second * 256 + first] = high | zk.paletteToPixel[first];
        }
    }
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
    // The pair table costs 65,536 entries whenever the palette changes: only frames of at least
    // as many pixel pairs use it.
    if (static_cast<int64_t>(width) * zk.frameHeight < 2 * 65536) {
        for (int y = 0; y < zk.frameHeight; ++y) {
            const uint8_t* src = zk.indexFrame.data() + static_cast<size_t>(y) * zk.indexPitch;
            uint16_t* dst = current.pixels + static_cast<size_t>(y) * current.pitch;
            for (int x = 0; x < width; ++x) {
                dst[x] = table[src[x]];
            }
        }
        return;
    }
    PreparePairTable(zk);
    const uint32_t* pair = zk.pairToPixels.data();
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
    const size_t frameBytes = static_cast<size_t>(width) * height;
    if (!UnpackKeyFrame(r, zk.unpacked, frameBytes)) {
        KVReport::warning("ZkDecodeFrame: the packed data of a key frame is malformed; frame skipped.\n");
        return false;
    }
    zk.indexPitch = (width + 3) & ~3;
    zk.indexRows = (height + 3) & ~3;
    const size_t padded = static_cast<size_t>(zk.indexPitch) * zk.indexRows;
    if (zk.indexPitch == width && zk.unpacked.size() == frameBytes) {
        // The unpacked frame is the index frame as it is.
        std::swap(zk.indexFrame, zk.unpacked);
        zk.indexFrame.resize(padded, 0);
    } else {
        zk.indexFrame.assign(padded, 0);
        for (int y = 0; y < height; ++y) {
            const size_t from = static_cast<size_t>(y) * width;
            if (from >= zk.unpacked.size()) {
                break;
            }
            const size_t n = std::min<size_t>(width, zk.unpacked.size() - from);
            std::memcpy(zk.indexFrame.data() + static_cast<size_t>(y) * zk.indexPitch,
                        zk.unpacked.data() + from, n);
        }
    }
    zk.prevIndexFrame.resize(padded, 0);
    const Channels ch = ChannelsOf(zk.layout);
    for (int i = 0; i < 256; ++i) {
        zk.paletteToPixel[i] = static_cast<uint16_t>(Field(zk.palette[i][0], ch.redBits, ch.redShift) |
                                                     Field(zk.palette[i][1], ch.greenBits, ch.greenShift) |
                                                     Field(zk.palette[i][2], ch.blueBits, ch.blueShift));
    }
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
