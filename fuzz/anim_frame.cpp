// Animation records from the data files: the frame table, the frame headers and the run lists
// must be read only within the record's length by every routine that walks them (the draw in
// every hue mode, mirrored or not, the shadow, the hit test and the rect).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/HueManager.h"
#include "render/RenderReset.h"
#include "render/SpriteBlitters.h"
#include "render/StaticArt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = [] {
        ResetRenderForTests();
        return true;
    }();
    (void)once;
    // An exact-size copy, so that any read past the record is caught.
    const std::vector<uint8_t> bytes(data, data + size);
    const AnimRecord record(bytes.data(), bytes.size());
    constexpr int kSide = 128;
    std::vector<uint16_t> target(kSide * kSide, 0x7FFF);
    SetSpanTarget(target.data(), kSide, target.size());
    const Rect clip{0, 0, kSide, kSide};
    const int frames = record.FrameCount() < 8 ? record.FrameCount() : 8;
    for (int i = -1; i <= frames; ++i) {
        const AnimFrameView frame = record.Frame(i);
        if (!frame) {
            continue;
        }
        (void)SpriteRect(i & 1, 64, 64, frame);
        DrawSprite(false, 0, 64, 64, clip, frame);
        DrawSprite(true, static_cast<uint16_t>(0x8000 | 3001), 60, 70, clip, frame);
        DrawSprite(false, static_cast<uint16_t>(0xC000 | 5), 64, 90, Rect{10, 10, 100, 100}, frame);
        DrawSpriteShadow(i & 1, 64, 64, clip, frame);
        (void)SpriteHitTest(64, 60, i & 1, 64, 64, frame);
    }
    SetSpanTarget(nullptr, 0, 0);
    return 0;
}
