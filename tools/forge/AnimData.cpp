// animdata.mul: the frame table of animated statics, 2048 groups of a 4-byte header and 8
// records of 64 signed graphic increments, the initial frame, the frame count, the interval in
// ticks and the start delay. Only the camp fire is animated: it stands, flares and burns low.
#include "Forge.h"
#include "Tiles.h"

namespace forge {

FORGE_WRITER(AnimDataFile, 20) {
    std::vector<uint8_t>& file = install.File("animdata.mul");
    Bytes b;
    for (int group = 0; group < 2048; ++group) {
        b.u32(0);
        for (int r = 0; r < 8; ++r) {
            const int graphic = group * 8 + r;
            const bool fire = graphic == ItemFire;
            for (int f = 0; f < 64; ++f) {
                int offset = 0;
                if (fire && f == 1) {
                    offset = ItemFireFlare - ItemFire;
                } else if (fire && f == 2) {
                    offset = ItemFireLow - ItemFire;
                }
                b.u8(static_cast<uint32_t>(static_cast<uint8_t>(offset)));
            }
            b.u8(0).u8(fire ? 3 : 0).u8(fire ? 2 : 0).u8(0);
        }
    }
    file = std::move(b.data);
}

} // namespace forge
