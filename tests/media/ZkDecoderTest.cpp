// The Zk decoder: the forged intro's frames of every kind against their source pictures, and
// small frames for the rules and the malformed cases.
#include "media/ZkDecoder.h"
#include "app/ByteReader.h"
#include "tests/media/MovieTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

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
} // namespace
