// Gump-art records from the data files: the first four bytes stand for the index entry's extra
// word (width and height), the rest is the record. Decoding must stay inside the record, the
// row width, the line buffer and the destination.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/GraphicManager.h"
#include "render/GumpArt.h"
#include "render/HueManager.h"
#include "render/RecordSource.h"
#include "render/RenderReset.h"
#include "render/SpanOperators.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = [] {
        ResetRenderForTests();
        return true;
    }();
    (void)once;
    if (size < 4) {
        return 0;
    }
    uint32_t extra = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                     static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
    // Keep the picture small enough to walk quickly; the widths around the line buffer stay.
    const uint32_t width = (extra >> 16) % 1400;
    const uint32_t height = (extra & 0xFFFF) % 300;
    extra = width << 16 | height;
    MemoryRecordSource source;
    source.Put(1, std::vector<uint8_t>(data + 4, data + size), extra);
    SetGumpArtRecordSource(&source);

    constexpr int kWidth = 1100;
    constexpr int kHeight = 8;
    // A fresh target for every input, copied from one built once.
    static const std::vector<uint16_t> blank(kWidth * kHeight, 0x7FFF);
    static std::vector<uint16_t> target;
    target = blank;
    GraphicManager::SetUse565(size % 2 == 0);
    DrawGumpArt(SpanCopy, 1, -3, -2, target.data(), kWidth, kHeight);
    DrawGumpArt(SpanCopyOpaque, 1, kWidth - 5, kHeight - 3, target.data(), kWidth, kHeight);
    DrawGumpArtClipped(SpanBlend, 1, Rect{-50, -50, 2000, 2000}, 2, 1, target.data(), kWidth, kHeight);
    DrawGumpArtClipped(SpanHue, 1, Rect{5, 5, 30, 30}, 0, 0, target.data(), kWidth, kHeight);
    for (int y = -1; y <= static_cast<int>(height) && y < 40; y += 3) {
        for (int x = -1; x <= static_cast<int>(width) && x < 1100; x += 37) {
            (void)GetGumpArtPixel(1, x, y);
        }
    }
    // The same bytes as a hue file.
    HueManager::Load(data, size);
    SetGumpArtRecordSource(nullptr);
    return 0;
}
