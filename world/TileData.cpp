/*
 * Fills the land and item tables from a complete tile data image, from a single replacement group,
 * or from individual verdata patches. LoadFromMemory clears both tables first, so groups and
 * patches must be applied after it. Groups start with four bytes that are skipped, followed by
 * kRecordsPerGroup records.
 */
#include "world/TileData.h"

#include "app/ByteReader.h"
#include "app/KVReport.h"
#include "app/Verdata.h"
#include "world/NormalizeHue.h"

#include <cstring>
#include <type_traits>

LandTileData TileData::landTable[TileData::kRecords];
ItemTileData TileData::itemTable[TileData::kRecords];

namespace {

void CopyName(char (&out)[21], const std::string& name) {
    std::memset(out, 0, sizeof(out));
    // At most 20 of the 21 bytes are written, so the last one stays zero and ends the string.
    std::memcpy(out, name.data(), name.size() < 20 ? name.size() : 20);
}

// The reads follow the stored field order; moving one would shift every field after it.
LandTileData ReadLand(ByteReader& r) {
    LandTileData l;
    l.flags = r.U32LE();
    l.texture = r.U16LE();
    CopyName(l.name, r.FixedString(20));
    return l;
}

ItemTileData ReadItem(ByteReader& r) {
    ItemTileData i;
    i.flags = r.U32LE();
    i.weight = r.U8();
    i.quality = r.U8();
    i.miscValue = r.U32LE();
    i.animId = r.U16LE();
    i.hueValue = NormalizeHue(r.U16LE());
    i.tileValue = r.U16LE();
    i.height = r.U8();
    CopyName(i.name, r.FixedString(20));
    return i;
}

} // namespace

void TileData::Clear() {
    // Zeroing with memset is valid only for trivially copyable records, so a member such as
    // std::string stops the build here.
    static_assert(std::is_trivially_copyable_v<LandTileData> && std::is_trivially_copyable_v<ItemTileData>);
    std::memset(static_cast<void*>(landTable), 0, sizeof landTable);
    std::memset(static_cast<void*>(itemTable), 0, sizeof itemTable);
}

void TileData::LoadFromMemory(const uint8_t* data, size_t size) {
    Clear();
    ByteReader r(data, size);
    for (int i = 0; i < kRecords; ++i) {
        if (i % kRecordsPerGroup == 0) {
            r.Skip(4);
        }
        LandTileData l = ReadLand(r);
        // A record is stored only when read whole; after a short image the remaining ones stay
        // zero.
        if (!r.Ok()) {
            break;
        }
        landTable[i] = l;
    }
    // A new reader drops any failure of the land pass, and the item pass starts at its fixed
    // offset wherever the first one stopped.
    r = ByteReader(data, size);
    r.Seek(kItemGroupsOffset);
    for (int i = 0; i < kRecords; ++i) {
        if (i % kRecordsPerGroup == 0) {
            r.Skip(4);
        }
        ItemTileData it = ReadItem(r);
        if (!r.Ok()) {
            break;
        }
        itemTable[i] = it;
    }
}

bool TileData::ApplyLandGroup(int group, const uint8_t* data, size_t size) {
    // The size is checked once here, since the loop stores records without testing the reader.
    if (group < 0 || group >= kGroups || size < kLandGroupSize) {
        return false;
    }
    ByteReader r(data, size);
    r.Skip(4);
    for (int i = 0; i < kRecordsPerGroup; ++i) {
        landTable[group * kRecordsPerGroup + i] = ReadLand(r);
    }
    return true;
}

bool TileData::ApplyItemGroup(int group, const uint8_t* data, size_t size) {
    // Item groups are numbered after the land groups, so group kGroups fills the item table from
    // record 0.
    if (group < kGroups || group >= 2 * kGroups || size < kItemGroupSize) {
        return false;
    }
    ByteReader r(data, size);
    r.Skip(4);
    for (int i = 0; i < kRecordsPerGroup; ++i) {
        itemTable[(group - kGroups) * kRecordsPerGroup + i] = ReadItem(r);
    }
    return true;
}

void TileData::ApplyVerdataPatches() {
    Verdata::applyTileDataPatches(
        [](int land, const Verdata::LandTileFields& f) {
            LandTileData& l = MutableLand(land);
            l.flags = f.flags;
            l.texture = f.texture;
            // The full size of the name array is copied, so the patch's name must be at least that
            // long; the last byte is then forced to zero.
            std::memcpy(l.name, f.name, sizeof(l.name));
            l.name[20] = 0;
        },
        [](int graphic, const Verdata::ItemTileFields& f) {
            ItemTileData& i = MutableItem(graphic);
            i.flags = f.flags;
            i.weight = f.weight;
            i.quality = f.quality;
            i.miscValue = f.miscValue;
            i.animId = f.animId;
            // Hues are normalised as in ReadItem, so patched and loaded records hold the same
            // form.
            i.hueValue = NormalizeHue(f.hueValue);
            i.tileValue = f.tileValue;
            i.height = f.height;
            std::memcpy(i.name, f.name, sizeof(i.name));
            i.name[20] = 0;
        });
}
