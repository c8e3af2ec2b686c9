// Static-art records from outside (the art data file and art sent by the server): the pixel
// look-up, both blitters and the art replacement must stay inside the record and the target.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "render/GraphicManager.h"
#include "render/RenderReset.h"
#include "render/SpanOperators.h"
#include "render/StaticArt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = [] {
        ResetRenderForTests();
        return true;
    }();
    (void)once;
    // A 16-bit aligned copy, as the record cache hands out.
    std::vector<uint16_t> storage((size + 1) / 2);
    if (size) {
        std::memcpy(storage.data(), data, size);
    }
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(storage.data());
    const ArtRecord art(bytes, size);

    constexpr int kSide = 96;
    std::vector<uint16_t> target(kSide * kSide, 0x7FFF);
    SetSpanTarget(target.data(), kSide, target.size());
    if (art) {
        for (int y = -1; y <= art.Height() && y < 200; y += 3) {
            for (int x = -1; x <= art.Width() && x < 200; x += 5) {
                (void)GetArtPixel(art, x, y);
            }
        }
        if (art.Width() <= kSide && art.Height() <= kSide) {
            BlitArt(SpanCopy, art, 0, 0);
        }
        BlitArtClipped(SpanBlend, art, Rect{0, 0, kSide, kSide}, -7, -3);
        BlitArtClipped(SpanCopyOpaque, art, Rect{10, 10, 50, 40}, 20, 15);
    }
    GraphicManager::UpdateArt(bytes, size, 0x4000 + 1, 0, 1);
    const ArtRecord replaced(GetArtItem(0x4000 + 1));
    if (replaced) {
        BlitArtClipped(SpanCopy, replaced, Rect{0, 0, kSide, kSide}, 0, 0);
    }
    ClearReplacedArt();
    SetSpanTarget(nullptr, 0, 0);
    return 0;
}
