#pragma once
// tiledata.mul: the land and item tables that the whole program indexes by graphic number.
// The file holds 512 land groups then 512 item groups, each a 32-bit header and 32 records.
// The verdata patches and the server's tile-data updates rewrite whole groups in the same
// layout (combined numbering: groups 0-511 land, 512-1023 items).
#include <cstddef>
#include <cstdint>

struct LandTileData {
    uint32_t flags = 0;
    uint16_t texture = 0; // texture of stretched terrain, 0 for none
    char name[21] = {};   // at most 20 characters, terminated
};

struct ItemTileData {
    uint32_t flags = 0;
    uint8_t weight = 0;
    uint8_t quality = 0; // a static light source's light number
    uint32_t miscValue = 0;
    uint16_t animId = 0;
    uint16_t hueValue = 0; // stored normalised
    uint16_t tileValue = 0;
    uint8_t height = 0;
    char name[21] = {};
};

namespace TileFlags {
constexpr uint32_t Background = 0x1;
constexpr uint32_t Translucent = 0x8;
constexpr uint32_t Impassable = 0x40;
constexpr uint32_t Surface = 0x200;
constexpr uint32_t Bridge = 0x400;
constexpr uint32_t Stackable = 0x800;
constexpr uint32_t ArticleA = 0x4000;
constexpr uint32_t ArticleAn = 0x8000;
constexpr uint32_t ArticleMask = 0xC000;
constexpr uint32_t NoDraw = 0x10000;
constexpr uint32_t Foliage = 0x20000;
constexpr uint32_t PartialHue = 0x40000;
constexpr uint32_t Chart = 0x100000;
constexpr uint32_t Container = 0x200000;
constexpr uint32_t LightSource = 0x800000;
constexpr uint32_t Animated = 0x1000000;
constexpr uint32_t Roof = 0x10000000;
} // namespace TileFlags

class TileData {
public:
    static constexpr int kRecords = 16384;
    static constexpr int kGroups = 512;
    static constexpr int kRecordsPerGroup = 32;
    static constexpr size_t kLandRecordSize = 26;
    static constexpr size_t kItemRecordSize = 37;
    static constexpr size_t kLandGroupSize = 4 + 32 * kLandRecordSize; // 836
    static constexpr size_t kItemGroupSize = 4 + 32 * kItemRecordSize; // 1188
    static constexpr size_t kItemGroupsOffset = 512 * kLandGroupSize;  // 428032
    static constexpr size_t kFileSize = kItemGroupsOffset + 512 * kItemGroupSize;

    // Look-ups by number; numbers outside 0-16383 are masked into the table.
    static const LandTileData& Land(int land) { return landTable[land & (kRecords - 1)]; }
    static const ItemTileData& Item(int graphic) { return itemTable[graphic & (kRecords - 1)]; }

    // Parses an image of tiledata.mul. A short image leaves the records past its end zero.
    static void LoadFromMemory(const uint8_t* data, size_t size);
    // One group in file layout (header and 32 records). False, with nothing changed, for a group
    // outside its range or short data.
    static bool ApplyLandGroup(int group, const uint8_t* data, size_t size);
    static bool ApplyItemGroup(int group, const uint8_t* data, size_t size);
    // Applies the tile-data patches of verdata.mul.
    static void ApplyVerdataPatches();

    static void Clear();
    static LandTileData& MutableLand(int land) { return landTable[land & (kRecords - 1)]; }
    static ItemTileData& MutableItem(int graphic) { return itemTable[graphic & (kRecords - 1)]; }

private:
    static LandTileData landTable[kRecords];
    static ItemTileData itemTable[kRecords];
};
