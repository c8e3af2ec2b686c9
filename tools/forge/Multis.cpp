// multi.idx and multi.mul: multis as runs of 12-byte pieces (graphic, x, y and z offsets, flags:
// 1 for a visible piece); the first record names the multi item's own graphic.
#include "Forge.h"
#include "Tiles.h"

namespace forge {
namespace {

struct Piece {
    uint16_t graphic;
    int x;
    int y;
    int z;
    uint32_t flags;
};

std::vector<uint8_t> Encode(const std::vector<Piece>& pieces) {
    Bytes b;
    for (const Piece& p : pieces) {
        b.u16(p.graphic).i16(p.x).i16(p.y).i16(p.z).u32(p.flags);
    }
    return b.data;
}

} // namespace

FORGE_WRITER(MultisFile, 20) {
    IndexedFile& multis = install.Indexed("multi.idx", "multi.mul");
    // Multi 0: a small stone hut of 3 x 3 floor tiles.
    std::vector<Piece> hut = {{ItemWallPost, 0, 0, 0, 0}};
    for (int y = -1; y <= 1; ++y) {
        for (int x = -1; x <= 1; ++x) {
            hut.push_back({ItemFloor, x, y, 0, 1});
            hut.push_back({ItemRoof, x, y, 20, 1});
        }
    }
    hut.push_back({ItemWallCorner, -1, -1, 0, 1});
    hut.push_back({ItemWallWest, -1, 0, 0, 1});
    hut.push_back({ItemDoor, -1, 1, 0, 1});
    hut.push_back({ItemWallNorth, 0, -1, 0, 1});
    hut.push_back({ItemWallNorth, 1, -1, 0, 1});
    hut.push_back({ItemWallWest, 2, -1, 0, 1});
    hut.push_back({ItemWallWest, 2, 0, 0, 1});
    hut.push_back({ItemWallWest, 2, 1, 0, 1});
    hut.push_back({ItemWallNorth, -1, 2, 0, 1});
    hut.push_back({ItemWallNorth, 0, 2, 0, 1});
    hut.push_back({ItemWallNorth, 1, 2, 0, 1});
    hut.push_back({ItemWallPost, 2, 2, 0, 1});
    // A piece that the world ignores (flags 0) but a placement preview shows.
    hut.push_back({ItemSign, 0, 3, 0, 0});
    multis.Put(0, Encode(hut));
    // Multi 2: a camp of a fire ringed by rocks (multi 1 stays empty).
    multis.Put(2, Encode({{ItemFire, 0, 0, 0, 0},
                          {ItemFire, 0, 0, 0, 1},
                          {ItemRock, -1, 0, 0, 1},
                          {ItemRock, 1, 0, 0, 1},
                          {ItemRock, 0, -1, 0, 1},
                          {ItemRock, 0, 1, 0, 1}}));
    // Multi 3: every piece hidden, so the world places the multi item alone.
    multis.Put(3, Encode({{ItemSign, 0, 0, 0, 0}, {ItemFloor, 0, 0, 0, 0}, {ItemWallPost, 4, 4, 0, 0}}));
    if (multis.entryCount < 16) {
        multis.entryCount = 16;
    }
}

} // namespace forge
