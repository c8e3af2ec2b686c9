// "tiledata.mul" and the tile-data group updates from bytes of any length: every record must
// come out with a terminated name and a normalised hue, and a group update must never write
// outside its tables.
#include "app/KVReport.h"
#include "world/CObjectManager.h"
#include "world/NormalizeHue.h"
#include "world/TileData.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = [] {
        KVReport::SetObserver([](const std::string&, const std::string&) {});
        return true;
    }();
    (void)once;
    TileData::LoadFromMemory(data, size);
    if (size >= 2) {
        // The first two bytes pick a group in the combined numbering (and a little past it).
        const int group = (data[0] | (data[1] << 8)) % 1100 - 20;
        CObjectManager::SetItemTileData(group, data + 2, size - 2);
        CObjectManager::SetLandTileData(group, data + 2, size - 2);
    }
    for (int i = 0; i < TileData::kRecords; i += 97) {
        const ItemTileData& item = TileData::Item(i);
        if (item.name[20] != 0 || TileData::Land(i).name[20] != 0 ||
            NormalizeHue(item.hueValue) != item.hueValue) {
            __builtin_trap();
        }
    }
    return 0;
}
