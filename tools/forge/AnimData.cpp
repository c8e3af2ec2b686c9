// animdata.mul: 2048 groups of a header word and 8 records of 64 frame offsets, start frame,
// frame count, interval and start delay, one record per item graphic. The camp fire flickers
// through its frames (stands, flares, stands, burns low; its verdata patch makes it faster);
// every other graphic is still.
#include "Forge.h"
#include "Tiles.h"

namespace forge {

FORGE_WRITER(AnimDataFile, 20) {
    Bytes b;
    const int flicker[4] = {0, ItemFireFlare - ItemFire, 0, ItemFireLow - ItemFire};
    for (int record = 0; record < 16384; ++record) {
        if (record % 8 == 0) {
            b.u32(0);
        }
        const bool fire = record == ItemFire;
        for (int f = 0; f < 64; ++f) {
            b.u8(fire && f < 4 ? static_cast<uint32_t>(static_cast<uint8_t>(flicker[f])) : 0);
        }
        b.u8(0).u8(fire ? 4 : 0).u8(fire ? 3 : 0).u8(fire ? 1 : 0);
    }
    install.File("animdata.mul") = std::move(b.data);
}

} // namespace forge
