// animdata.mul: 2048 groups of a header word and 8 records of 64 frame offsets, start frame,
// frame count, interval and start delay, one record per item graphic. The camp fire flickers
// (its verdata patch makes it faster); every other graphic is still.
#include "Forge.h"
#include "Tiles.h"

namespace forge {

FORGE_WRITER(AnimDataFile, 20) {
    Bytes b;
    for (int record = 0; record < 16384; ++record) {
        if (record % 8 == 0) {
            b.u32(0);
        }
        const bool fire = record == ItemFire;
        b.zeros(64);
        b.u8(0).u8(fire ? 4 : 0).u8(fire ? 3 : 0).u8(fire ? 1 : 0);
    }
    install.File("animdata.mul") = std::move(b.data);
}

} // namespace forge
