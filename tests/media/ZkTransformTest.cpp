// The transform-coded frames decoded exactly as before: every picture of the forged movies and of
// dense generated frames, in both screen layouts, with and without width doubling, at several
// brightnesses, is hashed and checked against tests/media/golden/zk_transform_pictures.txt
// (KORVANE_UPDATE_GOLDEN=1 rewrites it). The generated frames reach what the forged ones do not:
// every coefficient position, levels far outside the colour tables, copied macroblocks moved over
// the frame's edges and frames that are not whole macroblocks.
#include "app/ByteReader.h"
#include "app/KVReport.h"
#include "media/ZkDecoder.h"
#include "media/ZkPixels.h"
#include "tests/media/MovieTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using movietest::Bytes;

std::vector<uint8_t> ReadFixture(const char* name) {
    std::ifstream in(testsupport::FixtureDir() / name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

struct Frame {
    int kind;
    std::vector<uint8_t> payload;
};

// The frames of kinds 3 and 4 of a movie file, in order, and its first frame's size.
std::vector<Frame> TransformFrames(const char* name) {
    const std::vector<uint8_t> file = ReadFixture(name);
    std::vector<Frame> out;
    ByteReader r(file);
    while (r.Remaining() >= 8) {
        char tag[4];
        r.Bytes(tag, 4);
        const uint32_t size = r.U32LE();
        ByteReader payload = r.Sub(size < 8 ? 0 : size - 8);
        if (!r.Ok()) {
            break;
        }
        int kind = 0;
        if (std::memcmp(tag, "MZKf", 4) == 0) {
            kind = ZK_KIND_COMPACT_DCT;
        } else if (std::memcmp(tag, "ZK2f", 4) == 0) {
            kind = ZK_KIND_MPEG_DCT;
        }
        if (kind != 0) {
            out.push_back({kind, std::vector<uint8_t>(payload.Data(), payload.Data() + payload.Size())});
        }
    }
    return out;
}

uint64_t Hash(const std::vector<uint16_t>& px) {
    uint64_t h = 14695981039346656037ull;
    for (uint16_t p : px) {
        h = (h ^ (p & 0xFF)) * 1099511628211ull;
        h = (h ^ (p >> 8)) * 1099511628211ull;
    }
    return h;
}

struct Screen {
    PixelLayout layout;
    bool doubled;
    int brightness;
    const char* name;
};
constexpr Screen kScreens[] = {
    {PixelLayout::RGB555, false, 100, "555"},        {PixelLayout::RGB565, false, 100, "565"},
    {PixelLayout::RGB555, true, 100, "555 doubled"}, {PixelLayout::RGB565, true, 100, "565 doubled"},
    {PixelLayout::RGB555, false, 40, "555 dim"},     {PixelLayout::RGB565, true, 250, "565 doubled bright"},
};

// Decodes the frames in order on one screen, each over a copy of the one before (as the player's
// two frames take turns), and names every picture's hash.
void HashSequence(const std::string& what, const std::vector<Frame>& frames, int width, int height,
                  const Screen& screen, std::vector<std::string>& lines) {
    ZkDecoder zk;
    ZkOpen(zk, screen.layout, screen.doubled, screen.brightness, 640, 480);
    const int pitch = width * (screen.doubled ? 2 : 1);
    std::vector<uint16_t> pictures[2] = {std::vector<uint16_t>(static_cast<size_t>(pitch) * height, 0x1234),
                                         std::vector<uint16_t>(static_cast<size_t>(pitch) * height, 0x4321)};
    int current = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        std::vector<uint16_t>& now = pictures[current];
        std::vector<uint16_t>& before = pictures[1 - current];
        now = before;
        std::string report;
        KVReport::SetObserver([&](const std::string&, const std::string& text) { report = text; });
        const bool ok = ZkDecodeFrame(zk, frames[i].kind, frames[i].payload, ZkFrame{now.data(), pitch},
                                      ZkFrame{before.data(), pitch});
        KVReport::SetObserver(nullptr);
        if (!report.empty() && report.back() == '\n') {
            report.pop_back();
        }
        char line[160];
        std::snprintf(line, sizeof(line), "%s frame %zu kind %d, %s: %016llx", what.c_str(), i,
                      frames[i].kind, screen.name, static_cast<unsigned long long>(Hash(now)));
        lines.push_back(std::string(line) + (ok ? "" : " refused: " + report));
        current = 1 - current;
    }
}

// A small random source, the same on every machine.
struct Random {
    uint32_t state;
    uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
};

// Bits into 32-bit little-endian words, each filled from its most significant bit down.
struct WordWriter {
    std::vector<uint32_t> words;
    int used = 32;
    void Put(uint32_t v, int n) {
        for (int i = n - 1; i >= 0; --i) {
            if (used == 32) {
                words.push_back(0);
                used = 0;
            }
            words.back() |= ((v >> i) & 1u) << (31 - used);
            ++used;
        }
    }
};

// A kind 4 frame of random macroblocks: copied ones (unless every block is coded) moved up to
// eight pixels each way, flat ones, sparse and dense ones, with DC steps of every size and
// levels up to the largest the escape gives.
std::vector<uint8_t> DenseMpegFrame(Random& rnd, int width, int height, bool noSkip, bool rangeTables,
                                    int quality) {
    static constexpr struct {
        uint32_t bits;
        int length;
    } kLumaSize[9] = {{0b100, 3},  {0b00, 2},    {0b01, 2},     {0b101, 3},    {0b110, 3},
                      {0b1110, 4}, {0b11110, 5}, {0b111110, 6}, {0b1111110, 7}};
    static constexpr struct {
        uint32_t bits;
        int length;
    } kChromaSize[9] = {{0b00, 2},    {0b01, 2},     {0b10, 2},      {0b110, 3},     {0b1110, 4},
                        {0b11110, 5}, {0b111110, 6}, {0b1111110, 7}, {0b11111110, 8}};
    WordWriter w;
    const int macroblocks = ((width + 15) / 16) * ((height + 15) / 16);
    for (int mb = 0; mb < macroblocks; ++mb) {
        if (!noSkip) {
            const bool copied = rnd.Below(4) == 0;
            w.Put(copied ? 1 : 0, 1);
            if (copied) {
                w.Put(static_cast<uint32_t>(rnd.Below(16)), 4);
                w.Put(static_cast<uint32_t>(rnd.Below(16)), 4);
                continue;
            }
        }
        const int style = rnd.Below(4); // flat, sparse, dense, dense with large levels
        for (int b = 0; b < 6; ++b) {
            const bool chroma = b >= 4;
            const int size = rnd.Below(9);
            w.Put(chroma ? kChromaSize[size].bits : kLumaSize[size].bits,
                  chroma ? kChromaSize[size].length : kLumaSize[size].length);
            if (size > 0) {
                w.Put(static_cast<uint32_t>(rnd.Below(1 << size)), size);
            }
            int position = 1;
            const int codes = style == 0 ? 0 : style == 1 ? 1 + rnd.Below(4) : 10 + rnd.Below(40);
            for (int c = 0; c < codes && position <= 63; ++c) {
                const int run = style == 1 ? rnd.Below(20) : rnd.Below(3);
                if (position + run > 63) {
                    break;
                }
                const int kind = style == 3 ? 3 : rnd.Below(4);
                if (kind == 0 && run == 0) {
                    w.Put(0b11, 2); // run 0, level 1
                    w.Put(rnd.Below(2), 1);
                } else if (kind == 1 && run == 1) {
                    w.Put(0b011, 3); // run 1, level 1
                    w.Put(rnd.Below(2), 1);
                } else if (kind == 2 && run == 0) {
                    w.Put(0b0100, 4); // run 0, level 2
                    w.Put(rnd.Below(2), 1);
                } else {
                    w.Put(0b000001, 6);
                    w.Put(static_cast<uint32_t>(run), 6);
                    const int form = rnd.Below(4);
                    if (form == 0) {
                        w.Put(0, 8);
                        w.Put(static_cast<uint32_t>(128 + rnd.Below(128)), 8);
                    } else if (form == 1) {
                        w.Put(128, 8);
                        w.Put(static_cast<uint32_t>(rnd.Below(128)), 8);
                    } else {
                        int level = 1 + rnd.Below(127);
                        w.Put(static_cast<uint32_t>(rnd.Below(2) ? level : 256 - level), 8);
                    }
                }
                position += run + 1;
            }
            w.Put(0b10, 2); // also after a full block, where it may be left out but then reads as a code
        }
    }
    Bytes f;
    f.u16(static_cast<uint32_t>(width)).u16(static_cast<uint32_t>(height)).u8(static_cast<uint32_t>(quality));
    f.u8(0).u8(0).u8((noSkip ? 1u : 0u) | (rangeTables ? 2u : 0u));
    for (uint32_t word : w.words) {
        f.u32(word);
    }
    return f.data;
}

// Bits from the lowest bit of each byte upward.
struct ByteWriter {
    std::vector<uint8_t> bytes;
    size_t at = 0;
    void Put(uint32_t v, int n) {
        for (int i = 0; i < n; ++i, ++at) {
            if (at / 8 >= bytes.size()) {
                bytes.push_back(0);
            }
            bytes[at / 8] |= static_cast<uint8_t>(((v >> i) & 1u) << (at % 8));
        }
    }
};

// A kind 3 frame of random macroblocks: DC-only ones of each length, ones left as they were,
// and full ones with levels of every code form.
std::vector<uint8_t> DenseCompactFrame(Random& rnd, int width, int height, int quality) {
    Bytes f;
    f.u16(static_cast<uint32_t>(width)).u16(static_cast<uint32_t>(height)).u8(static_cast<uint32_t>(quality));
    f.u8(0).u8(0).u8(0);
    const int macroblocks = ((width + 15) / 16) * ((height + 15) / 16);
    for (int mb = 0; mb < macroblocks; ++mb) {
        const int style = rnd.Below(6);
        if (style < 3) {
            const int n = style == 0 ? 3 : style == 1 ? 6 : 12;
            f.u8(static_cast<uint32_t>(n));
            for (int k = 0; k < n; ++k) {
                f.u8(static_cast<uint32_t>(rnd.Below(256)));
            }
            continue;
        }
        if (style == 3) {
            f.u8(7).u32(0).u16(0).u8(0);
            continue;
        }
        for (;;) {
            ByteWriter w;
            for (int b = 0; b < 6; ++b) {
                w.Put(static_cast<uint32_t>(rnd.Below(256)), 8);
                int position = 1;
                while (position < 64) {
                    const int left = 64 - position;
                    const int choice = rnd.Below(8);
                    if (choice == 0) {
                        w.Put(rnd.Below(2) ? 0b010 : 0b110, 3);
                        ++position;
                    } else if (choice == 1) {
                        const int six = rnd.Below(63); // never all ones
                        w.Put(0b011 | static_cast<uint32_t>(six) << 2, 8);
                        position += six == 0 ? 0 : 1; // a level of 0 fills nothing
                    } else if (choice == 2) {
                        const int byte = rnd.Below(256);
                        w.Put(0xFF, 8);
                        w.Put(static_cast<uint32_t>(byte), 8);
                        position += byte == 0 ? 0 : 1;
                    } else if (choice == 3 || left < 2) {
                        w.Put(0b000, 3);
                        ++position;
                    } else if (choice == 4) {
                        w.Put(0b100, 3);
                        position += 2;
                    } else {
                        const int zeros = 1 + rnd.Below(left);
                        const int n = zeros / 2;
                        if (n == 0) {
                            w.Put(0b000, 3);
                        } else {
                            w.Put((zeros % 2 ? 0b101u : 0b001u) | static_cast<uint32_t>(n) << 3, 8);
                        }
                        position += n == 0 ? 1 : zeros;
                    }
                }
            }
            if (w.bytes.size() >= 13 && w.bytes.size() <= 255) {
                f.u8(static_cast<uint32_t>(w.bytes.size())).append(w.bytes);
                break;
            }
        }
    }
    return f.data;
}

std::vector<Frame> GeneratedFrames(int width, int height, uint32_t seed) {
    Random rnd{seed};
    std::vector<Frame> frames;
    frames.push_back({ZK_KIND_COMPACT_DCT, DenseCompactFrame(rnd, width, height, 85)});
    frames.push_back({ZK_KIND_COMPACT_DCT, DenseCompactFrame(rnd, width, height, 0)});
    frames.push_back({ZK_KIND_MPEG_DCT, DenseMpegFrame(rnd, width, height, true, true, 90)});
    frames.push_back({ZK_KIND_MPEG_DCT, DenseMpegFrame(rnd, width, height, false, true, 30)});
    frames.push_back({ZK_KIND_MPEG_DCT, DenseMpegFrame(rnd, width, height, false, false, 100)});
    frames.push_back({ZK_KIND_MPEG_DCT, DenseMpegFrame(rnd, width, height, true, false, 60)});
    frames.push_back({ZK_KIND_MPEG_DCT, DenseMpegFrame(rnd, width, height, false, true, 100)});
    // The last one cut short: what was decoded before the cut stays.
    Frame cut = frames.back();
    cut.payload.resize(cut.payload.size() * 2 / 3);
    frames.push_back(cut);
    return frames;
}

TEST(ZkTransformTest, PicturesAreDecodedExactlyAsBefore) {
    std::vector<std::string> lines;
    const std::vector<Frame> intro = TransformFrames("music/intro.wve");
    const std::vector<Frame> bench = TransformFrames("music/bench640.wve");
    ASSERT_EQ(intro.size(), 100u);
    ASSERT_EQ(bench.size(), 3u);
    for (const Screen& screen : kScreens) {
        HashSequence("intro", intro, 320, 240, screen, lines);
        HashSequence("640 x 480", bench, 640, 480, screen, lines);
        HashSequence("generated 48 x 32", GeneratedFrames(48, 32, 1), 48, 32, screen, lines);
        HashSequence("generated 40 x 24", GeneratedFrames(40, 24, 2), 40, 24, screen, lines);
        HashSequence("generated 200 x 120", GeneratedFrames(200, 120, 3), 200, 120, screen, lines);
    }
    const std::string path =
        std::string(KORVANE_SOURCE_DIR) + "/tests/media/golden/zk_transform_pictures.txt";
    std::string made;
    for (const std::string& line : lines) {
        made += line + "\n";
    }
    if (std::getenv("KORVANE_UPDATE_GOLDEN")) {
        std::ofstream(path, std::ios::binary) << made;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << "missing " << path;
    std::stringstream golden;
    golden << in.rdbuf();
    std::istringstream want(golden.str());
    std::string line;
    size_t i = 0;
    int differ = 0;
    while (std::getline(want, line)) {
        if (i >= lines.size() || lines[i] != line) {
            ADD_FAILURE() << "expected " << line << "\n     got "
                          << (i < lines.size() ? lines[i] : "nothing");
            if (++differ == 10) {
                break;
            }
        }
        ++i;
    }
    EXPECT_EQ(lines.size(), i);
}

// The SSE2 and AVX2 transforms against the plain one on blocks of every kind: flat, sparse, dense, tiny and
// huge values, each coefficient position alone.
TEST(ZkTransformTest, TheVectorTransformGivesThePlainSamples) {
    Random rnd{11};
    std::vector<std::vector<float>> blocks;
    for (int k = 0; k < 64; ++k) {
        std::vector<float> one(64, 0.0f);
        one[k] = 1000.5f;
        blocks.push_back(one);
    }
    for (int trial = 0; trial < 2000; ++trial) {
        std::vector<float> c(64, 0.0f);
        const int density = trial % 4; // DC only, a few, half, all
        const float magnitude = std::ldexp(1.0f, trial % 24);
        for (int k = 0; k < 64; ++k) {
            const bool set = k == 0 || (density == 1 && rnd.Below(16) == 0) ||
                             (density == 2 && rnd.Below(2) == 0) || density == 3;
            if (set) {
                c[k] = (static_cast<float>(rnd.Below(2000001)) / 1000000.0f - 1.0f) * magnitude;
            }
        }
        blocks.push_back(c);
    }
    int32_t plain[64];
    int32_t vector[64];
    int forms = 0;
    for (auto form : {zkpixels::Sse2Transform, zkpixels::Avx2Transform}) {
        if (!form(blocks[0].data(), vector)) {
            continue; // the processor cannot run it
        }
        ++forms;
        for (size_t i = 0; i < blocks.size(); ++i) {
            zkpixels::PlainTransform(blocks[i].data(), plain);
            ASSERT_TRUE(form(blocks[i].data(), vector));
            ASSERT_EQ(std::memcmp(plain, vector, sizeof(plain)), 0) << "form " << forms << ", block " << i;
        }
    }
    if (forms == 0) {
        GTEST_SKIP() << "no vector form runs here";
    }
}

// The AVX2 colour conversions against the plain ones on every screen, with samples far outside
// what the tables cover and every colour difference.
TEST(ZkTransformTest, TheVectorColourConversionsGiveThePlainPixels) {
    Random rnd{5};
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(screen.name);
        ZkDecoder zk;
        ZkOpen(zk, screen.layout, screen.doubled, screen.brightness, 640, 480);
        for (int trial = 0; trial < 200; ++trial) {
            ZkMacroblockSamples s;
            const int spread = trial % 3 == 0 ? 200 : trial % 3 == 1 ? 3000 : 2000000;
            for (int k = 0; k < 64; ++k) {
                for (int q = 0; q < 4; ++q) {
                    s.luma[q][k] = rnd.Below(2 * spread + 1) - spread;
                }
                s.cb[k] = trial % 2 ? rnd.Below(256) - 128 : rnd.Below(2 * spread + 1) - spread;
                s.cr[k] = trial % 2 ? rnd.Below(256) - 128 : rnd.Below(2 * spread + 1) - spread;
            }
            const int width = screen.doubled ? 32 : 16;
            // Rows a little wider than the macroblock, to see that nothing is written beside it.
            std::vector<uint16_t> plain(static_cast<size_t>(16) * (width + 4), 0x5A5A);
            std::vector<uint16_t> vector = plain;
            for (bool range : {true, false}) {
                const ZkPixelsOut plainOut{plain.data(), width + 4};
                const ZkPixelsOut vectorOut{vector.data(), width + 4};
                bool ran = false;
                if (range) {
                    zkpixels::PlainRange(zk.tables, screen.doubled, s, plainOut);
                    ran = zkpixels::Avx2Range(zk.tables, screen.doubled, s, vectorOut);
                } else {
                    zkpixels::PlainCompact(zk.tables, screen.doubled, s, plainOut);
                    ran = zkpixels::Avx2Compact(zk.tables, screen.doubled, s, vectorOut);
                }
                if (!ran) {
                    GTEST_SKIP() << "the processor has no AVX2";
                }
                ASSERT_EQ(plain, vector) << (range ? "range" : "compact") << " tables, trial " << trial;
            }
        }
    }
}

} // namespace
