// Any bytes as Zk frames: the first byte chooses the kind (1 to 4) and the layout, the rest is
// the frame; a small key frame comes first so that delta frames have a reference, and the frame
// is decoded twice so that the second one has a previous frame.
#include "media/ZkDecoder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

std::vector<uint8_t> SeedKeyFrame() {
    // 64 x 48, one palette entry, all zero bytes in literal commands.
    std::vector<uint8_t> f = {64, 0, 48, 0, 0, 0, 1, 0, 0, 0, 0, 0, 200, 100, 50, 0, 0, 0, 0x0C, 0x00};
    for (int i = 0; i < 64 * 48 / 112; ++i) {
        f.push_back(0xFB);
        f.insert(f.end(), 112, 0);
    }
    const int rest = 64 * 48 % 112;
    f.push_back(static_cast<uint8_t>(0xE0 + rest / 4 - 1));
    f.insert(f.end(), static_cast<size_t>(rest), 0);
    f.push_back(0xFC);
    return f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    static const std::vector<uint8_t> seed = SeedKeyFrame();
    const int kind = (data[0] & 3) + 1;
    const bool doubleWidth = (data[0] & 4) != 0;
    ZkDecoder zk;
    ZkOpen(zk, (data[0] & 8) ? PixelLayout::RGB565 : PixelLayout::RGB555, doubleWidth,
           50 + (data[0] >> 4) * 10, 320, 240);
    const std::span<const uint8_t> frame(data + 1, size - 1);
    int width = 64;
    int height = 48;
    if (kind != ZK_KIND_DELTA && (!ZkFrameSize(kind, frame, width, height) || width <= 0 || width > 320 ||
                                  height <= 0 || height > 240)) {
        return 0;
    }
    // Both frames exactly as large as the frame the stream claims, so that a write past its
    // last row is caught.
    const int pitch = width * (doubleWidth ? 2 : 1);
    const size_t pixels = static_cast<size_t>(pitch) * height;
    std::vector<uint16_t> a(pixels);
    std::vector<uint16_t> b(pixels);
    if (kind == ZK_KIND_DELTA) {
        ZkDecodeFrame(zk, ZK_KIND_KEY, seed, ZkFrame{a.data(), pitch}, ZkFrame{b.data(), pitch});
    }
    ZkDecodeFrame(zk, kind, frame, ZkFrame{a.data(), pitch}, ZkFrame{b.data(), pitch});
    ZkDecodeFrame(zk, kind, frame, ZkFrame{b.data(), pitch}, ZkFrame{a.data(), pitch});
    ZkClose(zk);
    return 0;
}
