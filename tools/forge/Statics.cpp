// staidx0.mul and statics0.mul: per map block a run of 7-byte statics (graphic, x and y within
// the block, z, hue). The landscape gets a house, trees, rocks, a lamp post, a sign and a camp.
#include "Forge.h"
#include "Landscape.h"
#include "Pictures.h"
#include "Tiles.h"

#include <cstdlib>
#include <map>
#include <vector>

namespace forge {
namespace {

struct Static {
    int x;
    int y;
    int z;
    uint16_t graphic;
    uint16_t hue;
};

void Place(std::vector<Static>& list, int dx, int dy, uint16_t graphic, int zAbove = 0, uint16_t hue = 0) {
    int x = kStartX + dx;
    int y = kStartY + dy;
    list.push_back({x, y, LandscapeAt(x, y).z + zAbove, graphic, hue});
}

std::vector<Static> LandscapeStatics() {
    std::vector<Static> s;
    // The house: floor from (4, 4) to (9, 9), walls on the west and north edges of its first
    // row and column and on the tiles just past its east and south sides.
    for (int y = 4; y <= 9; ++y) {
        for (int x = 4; x <= 9; ++x) {
            Place(s, x, y, ItemFloor);
            Place(s, x, y, ItemRoof, 20);
        }
    }
    Place(s, 4, 4, ItemWallCorner);
    for (int i = 5; i <= 9; ++i) {
        Place(s, 4, i, i == 7 ? ItemDoor : ItemWallWest);
        Place(s, i, 4, ItemWallNorth);
        Place(s, 10, i, ItemWallWest);
        Place(s, i, 10, ItemWallNorth);
    }
    Place(s, 10, 4, ItemWallWest);
    Place(s, 4, 10, ItemWallNorth);
    Place(s, 10, 10, ItemWallPost);
    Place(s, 8, 5, ItemChest);
    Place(s, 9, 8, ItemBarrel, 0, 0x0021);
    Place(s, 6, 6, ItemGold);
    // The crossroads.
    Place(s, 2, 2, ItemLampPost);
    Place(s, -2, 2, ItemSign);
    Place(s, 3, -3, ItemCrate);
    // A camp fire west of the road.
    Place(s, -6, -6, ItemFire);
    Place(s, -7, -5, ItemRock);
    // Trees and bushes in the north-west, away from the roads.
    for (int i = 0; i < 18; ++i) {
        uint32_t n = Noise(static_cast<uint32_t>(i), 11, 5);
        int dx = -30 + static_cast<int>(n % 26);
        int dy = -30 + static_cast<int>((n >> 8) % 26);
        if (i % 3 == 2) {
            Place(s, dx, dy, ItemBush);
        } else {
            Place(s, dx, dy, ItemTreeTrunk);
            Place(s, dx, dy, ItemTreeLeaves);
        }
    }
    // Rocks and stairs on the hill.
    Place(s, -16, 14, ItemRock);
    Place(s, -14, 16, ItemRock);
    Place(s, -18, 13, ItemRock);
    Place(s, -10, 14, ItemStairs);
    // A static whose graphic is out of the item range (the client shows graphic 1 for it).
    Place(s, -30, 30, 0x4005);
    return s;
}

} // namespace

FORGE_WRITER(StaticsFile, 20) {
    IndexedFile& statics = install.Indexed("staidx0.mul", "statics0.mul");
    std::map<uint32_t, Bytes> blocks;
    for (const Static& st : LandscapeStatics()) {
        uint32_t block = static_cast<uint32_t>((st.x >> 3) * kMapBlocksHigh + (st.y >> 3));
        blocks[block]
            .u16(st.graphic)
            .u8(static_cast<uint32_t>(st.x & 7))
            .u8(static_cast<uint32_t>(st.y & 7))
            .u8(static_cast<uint32_t>(static_cast<uint8_t>(st.z)))
            .u16(st.hue);
    }
    // The test ground: a wall to look across, and records whose position bytes run past 7 and
    // whose hues are past the hue table or bit 15 alone.
    const int wallX = kTestGroundX + 8;
    for (int y = kTestGroundY + 4; y < kTestGroundY + 7; ++y) {
        uint32_t block = static_cast<uint32_t>((wallX >> 3) * kMapBlocksHigh + (y >> 3));
        blocks[block].u16(ItemWallWest).u8(wallX & 7).u8(y & 7).u8(0).u16(0);
    }
    const uint32_t oddBlock =
        static_cast<uint32_t>(((kTestGroundX + 8) >> 3) * kMapBlocksHigh + ((kTestGroundY + 8) >> 3));
    blocks[oddBlock].u16(ItemRock).u8(9).u8(12).u8(0).u16(3000);
    blocks[oddBlock].u16(ItemBush).u8(2).u8(2).u8(0).u16(0x8000);
    for (auto& [block, bytes] : blocks) {
        statics.Put(block, std::move(bytes.data));
    }
    statics.entryCount = kMapBlockCount;
}

} // namespace forge
