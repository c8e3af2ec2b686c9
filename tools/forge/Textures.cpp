// texidx.mul and texmaps.mul: the textures of stretched land, 64 x 64 texels (extra 0) or
// 128 x 128 (extra 1), row by row.
#include "Forge.h"
#include "Pictures.h"
#include "Tiles.h"

namespace forge {

FORGE_WRITER(TexturesFile, 20) {
    IndexedFile& tex = install.Indexed("texidx.mul", "texmaps.mul");
    // Texture 0 means "none" and stays empty.
    for (const LandInfo& l : KnownLand()) {
        if (l.texture == 0 || tex.records.count(l.texture)) {
            continue;
        }
        // Water gets the large size so both sizes occur.
        int size = l.id == LandWater ? 128 : 64;
        Bytes b;
        for (int v = 0; v < size; ++v) {
            for (int u = 0; u < size; ++u) {
                uint32_t n = Noise(static_cast<uint32_t>(u), static_cast<uint32_t>(v), l.texture);
                uint16_t c = Shade(l.colour, 12 + static_cast<int>(n % 5), 14);
                if (l.id == LandWater && (u + 2 * v) % 29 == 0) {
                    c = Rgb(12, 18, 30);
                }
                b.u16(c);
            }
        }
        tex.Put(l.texture, std::move(b.data), size == 128 ? 1 : 0);
    }
    if (tex.entryCount < 16) {
        tex.entryCount = 16;
    }
}

} // namespace forge
