// The Zk decoder: the forged intro's frames of every kind against their source pictures, and
// small frames for the rules and the malformed cases.
#include "media/ZkDecoder.h"
#include "app/ByteReader.h"
#include "tests/media/MovieTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

namespace {

using movietest::Bytes;

std::vector<uint8_t> ReadFixture(const char* name) {
    std::ifstream in(testsupport::FixtureDir() / name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

struct Reference {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

std::map<int, Reference> ReadReferences() {
    const std::vector<uint8_t> bytes = ReadFixture("music/intro-reference.bin");
    ByteReader r(bytes);
    std::map<int, Reference> out;
    const uint32_t count = r.U32LE();
    for (uint32_t i = 0; i < count && r.Ok(); ++i) {
        const int frame = static_cast<int>(r.U32LE());
        Reference ref;
        ref.width = r.U16LE();
        ref.height = r.U16LE();
        ref.rgb.resize(static_cast<size_t>(ref.width) * ref.height * 3);
        r.Bytes(ref.rgb.data(), ref.rgb.size());
        out[frame] = ref;
    }
    EXPECT_TRUE(r.Ok());
    return out;
}

int KindOf(const char* tag) {
    if (std::memcmp(tag, "TGVk", 4) == 0)
        return ZK_KIND_KEY;
    if (std::memcmp(tag, "TGVf", 4) == 0)
        return ZK_KIND_DELTA;
    if (std::memcmp(tag, "MZKf", 4) == 0)
        return ZK_KIND_COMPACT_DCT;
    if (std::memcmp(tag, "ZK2f", 4) == 0)
        return ZK_KIND_MPEG_DCT;
    return 0;
}

// The PSNR of a 5:5:5 picture against 8-bit RGB, each channel widened to 8 bits.
double Psnr(const std::vector<uint16_t>& px, const std::vector<uint8_t>& rgb) {
    double sum = 0;
    for (size_t i = 0; i < px.size(); ++i) {
        const int got[3] = {(px[i] >> 10) & 31, (px[i] >> 5) & 31, px[i] & 31};
        for (int c = 0; c < 3; ++c) {
            const double d = (got[c] << 3 | got[c] >> 2) - rgb[i * 3 + c];
            sum += d * d;
        }
    }
    const double mse = sum / (px.size() * 3.0);
    return 10 * std::log10(255.0 * 255.0 / std::max(mse, 1e-9));
}

TEST(ZkDecoderTest, TheForgedIntroDecodesToItsSourcePictures) {
    const std::vector<uint8_t> movie = ReadFixture("music/intro.wve");
    const std::map<int, Reference> refs = ReadReferences();
    ASSERT_FALSE(movie.empty());
    ASSERT_EQ(refs.size(), 6u);

    ZkDecoder zk;
    ZkOpen(zk, PixelLayout::RGB555, false, 100, 640, 480);
    std::vector<uint16_t> frames[2] = {std::vector<uint16_t>(320 * 240), std::vector<uint16_t>(320 * 240)};
    int current = 0;
    int frame = 0;
    std::map<int, int> kinds;
    ByteReader r(movie);
    while (r.Remaining() >= 8) {
        char tag[4];
        r.Bytes(tag, 4);
        const uint32_t size = r.U32LE();
        ByteReader payload = r.Sub(size - 8);
        ASSERT_TRUE(r.Ok());
        const int kind = KindOf(tag);
        if (kind == 0) {
            continue;
        }
        ++kinds[kind];
        std::memcpy(frames[current].data(), frames[1 - current].data(), frames[current].size() * 2);
        ASSERT_TRUE(ZkDecodeFrame(zk, kind, std::span(payload.Data(), payload.Size()),
                                  ZkFrame{frames[current].data(), 320},
                                  ZkFrame{frames[1 - current].data(), 320}))
            << "frame " << frame;
        const auto ref = refs.find(frame);
        if (ref != refs.end()) {
            if (kind <= ZK_KIND_DELTA) {
                for (size_t i = 0; i < frames[current].size(); ++i) {
                    const uint8_t* c = &ref->second.rgb[i * 3];
                    const uint16_t want =
                        static_cast<uint16_t>(((c[0] >> 3) << 10) | ((c[1] >> 3) << 5) | (c[2] >> 3));
                    ASSERT_EQ(frames[current][i], want) << "frame " << frame << " pixel " << i;
                }
            } else {
                EXPECT_GE(Psnr(frames[current], ref->second.rgb), 30.0)
                    << "frame " << frame << " kind " << kind;
            }
        }
        current = 1 - current;
        ++frame;
    }
    EXPECT_EQ(frame, 150);
    for (int kind = 1; kind <= 4; ++kind) {
        EXPECT_GT(kinds[kind], 0) << "kind " << kind;
    }
}

// A decoder on a 64 x 64 screen with frames of w x h pixels.
struct SmallFrames {
    explicit SmallFrames(int w = 16, int h = 16, bool doubleWidth = false)
        : width(w), height(h), scale(doubleWidth ? 2 : 1),
          current(static_cast<size_t>(w * scale) * h, 0xAAAA),
          previous(static_cast<size_t>(w * scale) * h, 0x5555) {
        ZkOpen(zk, PixelLayout::RGB555, doubleWidth, 100, 640, 480);
    }
    bool Decode(int kind, const std::vector<uint8_t>& payload) {
        return ZkDecodeFrame(zk, kind, std::span(payload.data(), payload.size()),
                             ZkFrame{current.data(), width * scale}, ZkFrame{previous.data(), width * scale});
    }
    uint16_t At(int x, int y) const { return current[static_cast<size_t>(y) * width * scale + x]; }
    int width;
    int height;
    int scale;
    ZkDecoder zk;
    std::vector<uint16_t> current;
    std::vector<uint16_t> previous;
};

std::vector<uint8_t> KeyFrameWithData(int w, int h, const std::vector<uint8_t>& packed,
                                      int paletteCount = 4) {
    Bytes f;
    f.u16(w).u16(h).u16(0).u16(paletteCount).u32(0);
    for (int i = 0; i < paletteCount; ++i) {
        f.u8(i * 64).u8(255 - i * 64).u8(i * 8); // index i: red 64i, green 255 - 64i
    }
    f.append(packed);
    return f.data;
}

uint16_t PaletteColour(int i) {
    return static_cast<uint16_t>(((i * 64 >> 3) << 10) | (((255 - i * 64) >> 3) << 5) | (i * 8 >> 3));
}

TEST(ZkDecoderTest, KeyFramePackingCommands) {
    struct Case {
        const char* what;
        std::vector<uint8_t> commands; // after the flag word and the size
        std::vector<uint8_t> want;     // the first bytes of the 4 x 4 frame (rest 0)
    } cases[] = {
        {"0xFC ends with no literal", {0xFC}, {}},
        {"0xE0 copies 4 literals, 0xFD one more", {0xE0, 1, 2, 3, 1, 0xFD, 2}, {1, 2, 3, 1, 2}},
        {"a 2-byte copy from distance 1 repeats the last byte", {0x01, 0x00, 3, 0xFC}, {3, 3, 3, 3}},
        {"a 3-byte copy of 4 from distance 2",
         {0xE0, 1, 2, 1, 2, 0x80, 0x00, 0x01, 0xFC},
         {1, 2, 1, 2, 1, 2, 1, 2}},
        {"a 4-byte copy of 5 from distance 4",
         {0xE0, 1, 2, 3, 1, 0xC0, 0x00, 0x03, 0x00, 0xFC},
         {1, 2, 3, 1, 1, 2, 3, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes packed;
        packed.u16(0).u8(0).u8(0).u8(16).append(c.commands);
        SmallFrames f(4, 4);
        ASSERT_TRUE(f.Decode(ZK_KIND_KEY, KeyFrameWithData(4, 4, packed.data)));
        for (int i = 0; i < 16; ++i) {
            const int index = i < static_cast<int>(c.want.size()) ? c.want[i] : 0;
            EXPECT_EQ(f.At(i % 4, i / 4), PaletteColour(index)) << "pixel " << i;
        }
    }
}

// A delta frame of 8 x 4 (two blocks) with the given vectors, explicit raw blocks and indexes.
std::vector<uint8_t> DeltaFrame(const std::vector<std::pair<int, int>>& vectors,
                                const std::vector<uint8_t>& raw, const std::vector<uint32_t>& indexes,
                                int bits) {
    Bytes f;
    f.u16(vectors.size()).u16(raw.size() / 16).u16(0).u16(bits).u32(0);
    std::vector<uint8_t> fields((((20 * vectors.size() + 31) >> 3) & ~size_t{3}), 0);
    size_t bit = 0;
    auto put = [](std::vector<uint8_t>& out, size_t& at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i, ++at) {
            if (at / 8 >= out.size())
                out.push_back(0);
            if ((v >> i) & 1)
                out[at / 8] |= static_cast<uint8_t>(1 << (at % 8));
        }
    };
    for (const auto& [dx, dy] : vectors) {
        put(fields, bit, static_cast<uint32_t>(dx) & 0x3FF, 10);
        put(fields, bit, static_cast<uint32_t>(dy) & 0x3FF, 10);
    }
    f.append(fields).append(raw);
    std::vector<uint8_t> packedIndexes;
    bit = 0;
    for (uint32_t i : indexes) {
        put(packedIndexes, bit, i, bits);
    }
    return f.append(packedIndexes).data;
}

TEST(ZkDecoderTest, DeltaBlocksComeFromVectorsOrExplicitBlocks) {
    SmallFrames f(8, 4);
    // Key frame: left block index 1, right block index 2.
    std::vector<uint8_t> px(32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            px[y * 8 + x] = x < 4 ? 1 : 2;
    ASSERT_TRUE(f.Decode(ZK_KIND_KEY, KeyFrameWithData(8, 4, movietest::PackLiterals(px))));
    // Vector 0 (0, 0), vector 1 (+4, 0); index 1 (V - 1) moves the right block into the left,
    // index 2 (V) takes the first explicit block, of index 3.
    ASSERT_TRUE(
        f.Decode(ZK_KIND_DELTA, DeltaFrame({{0, 0}, {4, 0}}, std::vector<uint8_t>(16, 3), {1, 2}, 2)));
    EXPECT_EQ(f.At(0, 0), PaletteColour(2));
    EXPECT_EQ(f.At(7, 3), PaletteColour(3));
    // The frame before is the reference: vector 0 keeps it.
    ASSERT_TRUE(f.Decode(ZK_KIND_DELTA, DeltaFrame({{0, 0}}, {}, {0, 0}, 1)));
    EXPECT_EQ(f.At(0, 0), PaletteColour(2));
    EXPECT_EQ(f.At(7, 3), PaletteColour(3));
    // Neighbours that share a vector are copied together, and each is checked: here the second
    // block's source lies right of the frame, so the frame is refused and the picture stays.
    EXPECT_FALSE(f.Decode(ZK_KIND_DELTA, DeltaFrame({{4, 0}}, {}, {0, 0}, 1)));
    EXPECT_EQ(f.At(0, 0), PaletteColour(2));
    EXPECT_EQ(f.At(7, 3), PaletteColour(3));
}

TEST(ZkDecoderTest, AVectorFieldOf0x200IsMinus512) {
    SmallFrames f(640, 4);
    std::vector<uint8_t> px(640 * 4, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            px[y * 640 + 88 + x] = 3;
    ASSERT_TRUE(f.Decode(ZK_KIND_KEY, KeyFrameWithData(640, 4, movietest::PackLiterals(px))));
    // Every block uses vector 0 = (0, 0) except block 150 (x = 600), which uses (-512, 0).
    std::vector<uint32_t> indexes(160, 0);
    indexes[150] = 1;
    ASSERT_TRUE(f.Decode(ZK_KIND_DELTA, DeltaFrame({{0, 0}, {0x200, 0}}, {}, indexes, 1)));
    EXPECT_EQ(f.At(600, 0), PaletteColour(3));
    EXPECT_EQ(f.At(88, 0), PaletteColour(3));
}

// A pseudo-random stream of every packing command for `size` index bytes (copies of every
// distance range, short and long counts, literal runs), ending after about `stopAt` bytes, and
// the index bytes it unpacks to, worked out one byte at a time.
struct PackedKeyFrame {
    std::vector<uint8_t> packed;
    std::vector<uint8_t> indexes;
};

PackedKeyFrame RandomPacking(size_t size, size_t stopAt, uint32_t seed) {
    uint32_t state = seed;
    auto next = [&](uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    PackedKeyFrame f;
    Bytes b;
    b.u16(0)
        .u8(static_cast<uint32_t>(size >> 16))
        .u8(static_cast<uint32_t>(size >> 8))
        .u8(static_cast<uint32_t>(size));
    std::vector<uint8_t>& out = f.indexes;
    auto literals = [&](size_t n) {
        for (size_t i = 0; i < n; ++i) {
            const uint8_t v = static_cast<uint8_t>(next(256));
            b.u8(v);
            out.push_back(v);
        }
    };
    auto copy = [&](size_t distance, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            out.push_back(out[out.size() - distance]);
        }
    };
    // A distance of 1 most often (runs), else one below a word, or any back to the limit.
    auto distanceUpTo = [&](size_t limit) {
        const uint32_t pick = next(4);
        const size_t d = pick < 2 ? 1 : pick == 2 ? 2 + next(14) : 1 + next(static_cast<uint32_t>(limit));
        return std::min(d, out.size());
    };
    while (out.size() + 1100 < std::min(size, stopAt) || out.size() < 8) {
        const uint32_t kind = out.size() < 8 ? 3 : next(4);
        const size_t lit = next(4);
        if (kind == 3) {
            const size_t n = 4 * (1 + next(28));
            b.u8(0xE0 + static_cast<uint32_t>(n / 4 - 1));
            literals(n);
        } else if (kind == 0) {
            const size_t count = 3 + next(8);
            b.data.push_back(0); // the command's first byte, once the distance is known
            const size_t at = b.data.size() - 1;
            b.u8(0);
            literals(lit);
            const size_t d = distanceUpTo(1024);
            b.data[at] = static_cast<uint8_t>(lit | ((count - 3) << 2) | (((d - 1) >> 8) << 5));
            b.data[at + 1] = static_cast<uint8_t>(d - 1);
            copy(d, count);
        } else if (kind == 1) {
            const size_t count = 4 + next(64);
            const size_t at = b.data.size();
            b.u8(0x80 + static_cast<uint32_t>(count - 4)).u8(0).u8(0);
            literals(lit);
            const size_t d = distanceUpTo(16384);
            b.data[at + 1] = static_cast<uint8_t>((lit << 6) | ((d - 1) >> 8));
            b.data[at + 2] = static_cast<uint8_t>(d - 1);
            copy(d, count);
        } else {
            const size_t count = 5 + next(1024);
            const size_t at = b.data.size();
            b.u8(0).u8(0).u8(0).u8(0);
            literals(lit);
            const size_t d = distanceUpTo(131072);
            b.data[at] =
                static_cast<uint8_t>(0xC0 | lit | (((count - 5) >> 8) << 2) | (((d - 1) >> 16) << 4));
            b.data[at + 1] = static_cast<uint8_t>((d - 1) >> 8);
            b.data[at + 2] = static_cast<uint8_t>(d - 1);
            b.data[at + 3] = static_cast<uint8_t>(count - 5);
            copy(d, count);
        }
    }
    // The tail: literals up to the stop, the last 0 to 3 with the end command.
    const size_t end = std::min(size, std::max(stopAt, out.size()));
    while (end - out.size() >= 4) {
        const size_t n = std::min<size_t>(112, (end - out.size()) & ~size_t{3});
        b.u8(0xE0 + static_cast<uint32_t>(n / 4 - 1));
        literals(n);
    }
    const size_t last = end - out.size();
    b.u8(0xFC + static_cast<uint32_t>(last));
    literals(last);
    f.packed = b.data;
    return f;
}

// A key frame of w x h with 256 distinct colours: index i is red i, green 255 - i, blue 7i.
std::vector<uint8_t> FullPaletteKeyFrame(int w, int h, const std::vector<uint8_t>& packed) {
    Bytes f;
    f.u16(w).u16(h).u16(0).u16(256).u32(0);
    for (int i = 0; i < 256; ++i) {
        f.u8(i).u8(255 - i).u8((i * 7) & 255);
    }
    return f.append(packed).data;
}

uint16_t FullPaletteColour(int i) {
    return static_cast<uint16_t>(((i >> 3) << 10) | (((255 - i) >> 3) << 5) | (((i * 7) & 255) >> 3));
}

TEST(ZkDecoderTest, LargeKeyFramesUnpackExactlyAtEveryPitch) {
    struct Case {
        const char* what;
        int width, height, pitch;
        double stop; // the share of the frame the stream unpacks
    } cases[] = {
        {"640 x 480, pixels written while unpacking", 640, 480, 640, 1.0},
        {"640 x 480 in wider rows, converted after", 640, 480, 643, 1.0},
        {"320 x 240, pixels written while unpacking", 320, 240, 320, 1.0},
        {"320 x 240 in wider rows, converted after", 320, 240, 321, 1.0},
        {"a stream that ends early leaves index 0", 640, 480, 640, 0.6},
        {"a frame of odd width", 322, 240, 322, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t size = static_cast<size_t>(c.width) * c.height;
        const PackedKeyFrame packing = RandomPacking(size, static_cast<size_t>(size * c.stop), 7u + c.pitch);
        std::vector<uint16_t> current(static_cast<size_t>(c.pitch) * c.height, 0xAAAA);
        std::vector<uint16_t> previous(current.size(), 0x5555);
        ZkDecoder zk;
        ZkOpen(zk, PixelLayout::RGB555, false, 100, 640, 480);
        const std::vector<uint8_t> frame = FullPaletteKeyFrame(c.width, c.height, packing.packed);
        ASSERT_TRUE(ZkDecodeFrame(zk, ZK_KIND_KEY, frame, ZkFrame{current.data(), c.pitch},
                                  ZkFrame{previous.data(), c.pitch}));
        size_t wrong = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.pitch; ++x) {
                const size_t i = static_cast<size_t>(y) * c.width + x;
                const uint16_t want = x >= c.width                 ? 0xAAAA
                                      : i < packing.indexes.size() ? FullPaletteColour(packing.indexes[i])
                                                                   : FullPaletteColour(0);
                if (current[static_cast<size_t>(y) * c.pitch + x] != want && wrong++ < 5) {
                    ADD_FAILURE() << "pixel " << x << ", " << y;
                }
            }
        }
        EXPECT_EQ(wrong, 0u);
    }
}

TEST(ZkDecoderTest, LargeKeyFramesWithBadCommandsAreRefused) {
    const size_t size = 640 * 480;
    const PackedKeyFrame packing = RandomPacking(size, size, 3);
    const std::vector<uint8_t> head(packing.packed.begin(), packing.packed.begin() + 5);
    struct Case {
        const char* what;
        std::vector<uint8_t> commands; // after 112 literals
    } cases[] = {
        // Far from the frame's end, a copy from further back than the frame has come.
        {"a copy from before the start", {0xC0 | 0x10, 0xFF, 0xFF, 0x10, 0xFC}},
        // A four-byte command with three bytes after it, at the very end of the payload: the
        // stream is short, and nothing past the payload is read.
        {"a stream cut after a long copy", {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bad;
        bad.append(head).u8(0xE0 + 27).append(std::vector<uint8_t>(112, 9)).append(c.commands);
        std::vector<uint16_t> current(size, 0xAAAA);
        ZkDecoder zk;
        ZkOpen(zk, PixelLayout::RGB555, false, 100, 640, 480);
        EXPECT_FALSE(ZkDecodeFrame(zk, ZK_KIND_KEY, FullPaletteKeyFrame(640, 480, bad.data),
                                   ZkFrame{current.data(), 640}, ZkFrame{current.data(), 640}));
    }
}

TEST(ZkDecoderTest, WidthDoublingWritesEveryPixelTwice) {
    SmallFrames f(4, 4, true);
    std::vector<uint8_t> px = {0, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(f.Decode(ZK_KIND_KEY, KeyFrameWithData(4, 4, movietest::PackLiterals(px))));
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(f.At(2 * x, 0), PaletteColour(x));
        EXPECT_EQ(f.At(2 * x + 1, 0), PaletteColour(x));
    }
}

TEST(ZkDecoderTest, AKeyFrameWithoutPaletteKeepsThePreviousOne) {
    SmallFrames f(4, 4);
    ASSERT_TRUE(
        f.Decode(ZK_KIND_KEY, KeyFrameWithData(4, 4, movietest::PackLiterals(std::vector<uint8_t>(16, 2)))));
    ASSERT_TRUE(f.Decode(ZK_KIND_KEY,
                         KeyFrameWithData(4, 4, movietest::PackLiterals(std::vector<uint8_t>(16, 3)), 0)));
    EXPECT_EQ(f.At(1, 1), PaletteColour(3));
}

TEST(ZkDecoderTest, MalformedFramesAreRefusedWithoutWritingPastTheFrame) {
    const std::vector<uint8_t> good =
        KeyFrameWithData(4, 4, movietest::PackLiterals(std::vector<uint8_t>(16, 1)));
    struct Case {
        const char* what;
        int kind;
        std::vector<uint8_t> payload;
    } cases[] = {
        {"a key frame cut in its header", ZK_KIND_KEY, std::vector<uint8_t>(good.begin(), good.begin() + 10)},
        {"a key frame cut in its data", ZK_KIND_KEY, std::vector<uint8_t>(good.begin(), good.end() - 3)},
        {"a key frame larger than the screen", ZK_KIND_KEY,
         KeyFrameWithData(700, 4, movietest::PackLiterals({}))},
        {"a frame of another size than the stream's", ZK_KIND_KEY,
         KeyFrameWithData(8, 4, movietest::PackLiterals(std::vector<uint8_t>(32, 1)))},
        {"a copy from before the start", ZK_KIND_KEY,
         KeyFrameWithData(4, 4, {0, 0, 0, 0, 16, 0x01, 0x05, 0xFC})},
        {"more output than the frame holds", ZK_KIND_KEY,
         KeyFrameWithData(4, 4, movietest::PackLiterals(std::vector<uint8_t>(20, 1)))},
        {"a block index beyond the blocks", ZK_KIND_DELTA, DeltaFrame({{0, 0}}, {}, {3}, 2)},
        {"a vector out of the frame", ZK_KIND_DELTA, DeltaFrame({{-4, 0}}, {}, {0}, 1)},
        {"a delta frame cut in its blocks", ZK_KIND_DELTA,
         std::vector<uint8_t>{0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}},
        {"a transform-coded frame cut in a macroblock",
         ZK_KIND_COMPACT_DCT,
         {4, 0, 4, 0, 50, 0, 0, 0, 20, 1, 2}},
        {"a transform-coded frame without macroblocks", ZK_KIND_MPEG_DCT, {4, 0, 4, 0, 50, 0, 0, 1}},
        {"a transform-coded frame of negative size",
         ZK_KIND_MPEG_DCT,
         {0xFC, 0xFF, 4, 0, 50, 0, 0, 1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SmallFrames f(4, 4);
        ASSERT_TRUE(f.Decode(ZK_KIND_KEY, good));
        EXPECT_FALSE(f.Decode(c.kind, c.payload));
    }
}

std::vector<uint8_t> CompactFrame(int w, int h, int quality, const std::vector<uint8_t>& macroblocks) {
    Bytes f;
    f.u16(w).u16(h).u8(quality).u8(0).u8(0).u8(0).append(macroblocks);
    return f.data;
}

TEST(ZkDecoderTest, CompactDcOnlyAndUnknownLengthMacroblocks) {
    // Two macroblocks of a 32 x 16 frame: length 3 with 0, 0, 0; then length 7, which keeps the
    // frame and moves on 8 bytes. A third frame's first macroblock starts after those bytes.
    SmallFrames f(32, 16);
    ASSERT_TRUE(
        f.Decode(ZK_KIND_COMPACT_DCT, CompactFrame(32, 16, 100, {3, 0, 0, 0, 7, 9, 9, 9, 9, 9, 9, 9})));
    const ZkColorTables& t = f.zk.tables;
    const uint16_t grey = static_cast<uint16_t>(t.lumaToPixel[0] + t.cbToPixel[0] + t.crToPixel[0]);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            ASSERT_EQ(f.At(x, y), grey);
            ASSERT_EQ(f.At(16 + x, y), 0xAAAA);
        }
    }
    // Length 6: four luminance values, the quarters top left, top right, bottom left, bottom right.
    ASSERT_TRUE(f.Decode(ZK_KIND_COMPACT_DCT,
                         CompactFrame(32, 16, 100, {6, 0, 16, 32, 48, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0})));
    EXPECT_LT(f.At(0, 0) & 31, f.At(8, 0) & 31);
    EXPECT_LT(f.At(8, 0) & 31, f.At(0, 8) & 31);
    EXPECT_LT(f.At(0, 8) & 31, f.At(8, 8) & 31);
}

TEST(ZkDecoderTest, CompactCoefficientCodes) {
    // A full macroblock whose first block has DC 0 and one level in the escape form (bits 2-7
    // all ones, then a signed byte), all other positions zero. 63 zeros are 101 with n = 31.
    std::vector<uint8_t> bits;
    size_t at = 0;
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i, ++at) {
            if (at / 8 >= bits.size())
                bits.push_back(0);
            if ((v >> i) & 1)
                bits[at / 8] |= static_cast<uint8_t>(1 << (at % 8));
        }
    };
    put(0, 8);                 // DC
    put(0xFF, 8);              // escape
    put(100, 8);               // level 100 at the first position after the DC
    put(0b101 | (30 << 3), 8); // 61 zeros
    put(0b000, 3);             // the last position
    for (int b = 1; b < 6; ++b) {
        put(0, 8);
        put(0b101 | (31 << 3), 8);
    }
    std::vector<uint8_t> mb = {static_cast<uint8_t>(bits.size())};
    mb.insert(mb.end(), bits.begin(), bits.end());
    SmallFrames f(16, 16);
    ASSERT_TRUE(f.Decode(ZK_KIND_COMPACT_DCT, CompactFrame(16, 16, 100, mb)));
    // Position (row 1, column 0): a vertical cosine, brighter at the top of the first block.
    EXPECT_GT(f.At(3, 0) & 31, f.At(3, 7) & 31);
    EXPECT_EQ(f.At(0, 0), f.At(7, 0));
    // A run past the block's end is a bad code.
    std::vector<uint8_t> bad = {13, 0, 0b101 | (31 << 3), 0b001 | (1 << 3), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(f.Decode(ZK_KIND_COMPACT_DCT, CompactFrame(16, 16, 100, bad)));
}

TEST(ZkDecoderTest, MpegSkippedMacroblockCopiesThePreviousFrame) {
    SmallFrames f(16, 16);
    for (size_t i = 0; i < f.previous.size(); ++i) {
        f.previous[i] = static_cast<uint16_t>(i);
    }
    // Skip flag 1, dx = dy = 0: bits 1 0000 0000 in the first word's top bits.
    Bytes frame;
    frame.u16(16).u16(16).u8(50).u8(0).u8(0).u8(0).u32(0x80000000u);
    ASSERT_TRUE(f.Decode(ZK_KIND_MPEG_DCT, frame.data));
    EXPECT_EQ(f.current, f.previous);
    // dx = 1, dy = 0 (0001): the picture one pixel to the left, the edge column repeated.
    Bytes moved;
    moved.u16(16).u16(16).u8(50).u8(0).u8(0).u8(0).u32(0x80000000u | (1u << 27));
    ASSERT_TRUE(f.Decode(ZK_KIND_MPEG_DCT, moved.data));
    EXPECT_EQ(f.At(5, 3), f.previous[3 * 16 + 4]);
    EXPECT_EQ(f.At(0, 3), f.previous[3 * 16 + 0]);
}

TEST(ZkDecoderTest, MpegDcPredictorsCarryAcrossMacroblocksAndRestartEachFrame) {
    // Two macroblocks, no skip flags, range tables: every block has DC size 0 except the first
    // luminance block of the first macroblock (+100). Both macroblocks then show the same grey.
    uint32_t word = 0;
    int bit = 31;
    std::vector<uint32_t> words;
    auto put = [&](uint32_t v, int n) {
        for (int i = n - 1; i >= 0; --i) {
            word |= ((v >> i) & 1) << bit;
            if (--bit < 0) {
                words.push_back(word);
                word = 0;
                bit = 31;
            }
        }
    };
    for (int mb = 0; mb < 2; ++mb) {
        for (int b = 0; b < 6; ++b) {
            if (mb == 0 && b == 0) {
                put(0b111110, 6); // luminance size 7
                put(100, 7);
            } else {
                put(b < 4 ? 0b100 : 0b00, b < 4 ? 3 : 2); // size 0
            }
            put(0b10, 2); // end of block
        }
    }
    words.push_back(word);
    Bytes frame;
    frame.u16(32).u16(16).u8(100).u8(0).u8(0).u8(1);
    for (uint32_t w : words)
        frame.u32(w);
    SmallFrames f(32, 16);
    ASSERT_TRUE(f.Decode(ZK_KIND_MPEG_DCT, frame.data));
    EXPECT_EQ(f.At(0, 0), f.At(31, 15));
    const uint16_t first = f.At(0, 0);
    // The same frame again: the predictor starts at 0 again, so the picture is the same.
    ASSERT_TRUE(f.Decode(ZK_KIND_MPEG_DCT, frame.data));
    EXPECT_EQ(f.At(31, 15), first);
    // A luminance DC size code that is not in the table (1111111) is a bad code.
    Bytes bad;
    bad.u16(16).u16(16).u8(100).u8(0).u8(0).u8(1).u32(0xFE000000u);
    EXPECT_FALSE(f.Decode(ZK_KIND_MPEG_DCT, bad.data));
}

// The range conversion reads extended clamp tables with the luminance sample clamped once; for
// every sample and every colour difference that must be the clamp tables' entry at the sum
// clamped, in both layouts and at any brightness.
TEST(ZkDecoderTest, ExtendedClampTablesMatchTheClampTables) {
    for (PixelLayout layout : {PixelLayout::RGB555, PixelLayout::RGB565}) {
        for (int brightness : {100, 40, 250}) {
            ZkDecoder zk;
            ZkOpen(zk, layout, false, brightness, 640, 480);
            const ZkColorTables& t = zk.tables;
            ASSERT_LE(2 * t.rangeBias + 512, ZkColorTables::kRangeSpan);
            int mismatches = 0;
            auto same = [&](const uint32_t* range, const uint32_t* clamp, int offset, int y) {
                const int at = t.rangeBias + offset + std::clamp(y, t.lumaLow, t.lumaHigh);
                if (at < 0 || at >= ZkColorTables::kRangeSpan ||
                    range[at] != clamp[std::clamp(y + offset, 0, 511)]) {
                    ++mismatches;
                }
            };
            // Every sample for the red and blue offsets; for the green ones, made of two colour
            // differences, the samples around every edge.
            for (int i = 0; i < 256; ++i) {
                for (int y = -1500; y <= 1500; ++y) {
                    same(t.rangeRed, t.clampRed, 96 + t.redOfCr[i], y);
                    same(t.rangeBlue, t.clampBlue, 73 + t.blueOfCb[i], y);
                }
            }
            for (int r = 0; r < 256; ++r) {
                for (int b = 0; b < 256; ++b) {
                    const int offset = 250 + t.greenOfCr[r] - t.greenOfCb[b];
                    for (int edge : {-1500, t.lumaLow, -offset, 511 - offset, t.lumaHigh, 1500}) {
                        for (int y = edge - 2; y <= edge + 2; ++y) {
                            same(t.rangeGreen, t.clampGreen, offset, y);
                        }
                    }
                }
            }
            EXPECT_EQ(mismatches, 0);
        }
    }
}

TEST(ZkDecoderTest, DequantisationTables) {
    ZkDecoder zk;
    ZkOpen(zk, PixelLayout::RGB565, false, 100, 640, 480);
    zk.quality = 100;
    ZkBuildDequantTable(zk, ZK_KIND_MPEG_DCT);
    EXPECT_EQ(zk.dequant[0], 8192 * 8);
    EXPECT_EQ(zk.dequant[1], 5906 * 8);
    EXPECT_EQ(zk.dequant[63], 107619 * 8);
    zk.quality = 75; // m = W x 32 x 0.0625 x 65536 = W x 131072: entry = S x W x 2
    ZkBuildDequantTable(zk, ZK_KIND_MPEG_DCT);
    EXPECT_EQ(zk.dequant[0], 8192 * 8);
    EXPECT_EQ(zk.dequant[63], 107619 * 83 * 2);
    zk.quality = 100; // kind 3: e = 8, f = 2: entry [i][j] = S x ((i + j) x 2 / 14 + 8)
    ZkBuildDequantTable(zk, ZK_KIND_COMPACT_DCT);
    EXPECT_EQ(zk.dequant[0], 8192 * 8);
    EXPECT_EQ(zk.dequant[63], 107619 * (14 * 2 / 14 + 8));
    zk.quality = 0; // e = 30, f = 30
    ZkBuildDequantTable(zk, ZK_KIND_COMPACT_DCT);
    EXPECT_EQ(zk.dequant[63], 107619 * (14 * 30 / 14 + 30));
}

TEST(ZkDecoderTest, TheInverseTransformMatchesTheDirectSum) {
    // Coefficients scaled for the transform against the direct sum of the basis functions.
    uint32_t seed = 7;
    for (int trial = 0; trial < 20; ++trial) {
        float levels[64];
        float coefficients[64];
        for (int k = 0; k < 64; ++k) {
            seed = seed * 1103515245u + 12345u;
            levels[k] = (k == 0 || (seed >> 16) % 4 == 0)
                            ? static_cast<float>(static_cast<int>((seed >> 8) % 200) - 100)
                            : 0.0f;
        }
        // levels are the true coefficients F (samples = IDCT(F) / 2); the transform's input is
        // F x a(u) a(v) / 16.
        for (int v = 0; v < 8; ++v) {
            for (int u = 0; u < 8; ++u) {
                const double av = v == 0 ? 1 : std::sqrt(2.0) * std::cos(v * M_PI / 16);
                const double au = u == 0 ? 1 : std::sqrt(2.0) * std::cos(u * M_PI / 16);
                coefficients[v * 8 + u] = static_cast<float>(levels[v * 8 + u] * av * au / 16);
            }
        }
        int32_t samples[64];
        ZkInverseTransform(coefficients, samples);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                double sum = 0;
                for (int v = 0; v < 8; ++v) {
                    for (int u = 0; u < 8; ++u) {
                        const double cu = u == 0 ? M_SQRT1_2 : 1;
                        const double cv = v == 0 ? M_SQRT1_2 : 1;
                        sum += cu * cv * levels[v * 8 + u] * std::cos((2 * x + 1) * u * M_PI / 16) *
                               std::cos((2 * y + 1) * v * M_PI / 16);
                    }
                }
                EXPECT_NEAR(samples[y * 8 + x], sum / 4 / 2, 1.0) << "trial " << trial;
            }
        }
    }
}

} // namespace
