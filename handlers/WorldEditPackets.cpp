/*
 * Rebuilds world-editing packets as data records with the low byte first and installs them in the
 * running program. HandleWorldEditPacket picks a helper by the type byte and passes it the
 * god-client flag. The helpers that build records parse first and test the flag afterwards, so a
 * malformed packet can be reported even when its edit is not applied. Accepted edits go to
 * CDHDCache, CObjectManager or GraphicManager; those that alter the visible world end in
 * WorldChanged.
 */
#include "handlers/WorldEditPackets.h"

#include "app/CDHDCache.h"
#include "app/KVReport.h"
#include "app/ShellServices.h"
#include "net/PacketReader.h"
#include "net/VersionManager.h"
#include "render/GraphicManager.h"
#include "world/CObjectManager.h"
#include "world/MapManager.h"
#include "world/MrizeDonager.h"
#include "world/TileData.h"
#include "world/WorldHooks.h"

#include <cstdint>
#include <vector>

namespace {

// This is 393216 blocks, so valid block numbers run from 0 to 393215.
constexpr int kMapBlocks = 768 * 512;
constexpr int kCellsPerBlock = 64;
// Two words and three single bytes, as StaticsBlock reads them: 2 + 3 + 2.
constexpr size_t kStaticRecordBytes = 7;
constexpr int kTileGroupRecords = 32;
constexpr uint32_t kFirstItemGroup = 512;
constexpr uint32_t kNoArtData = 0xFFFFFFFF;
constexpr int kHueRecordsPerPacket = 8;
constexpr int kHueColours = 32;
constexpr size_t kHueNameBytes = 20;
constexpr size_t kTileNameBytes = 20;

int forcedMode = -1; // -1 none, else 0 or 1

// A forced mode wins over IsGodClient until ResetGodClientModeForTests sets it back to -1.
bool GodClientMode() {
    return forcedMode >= 0 ? forcedMode == 1 : IsGodClient();
}

// Writes the low byte first and ignores the upper 16 bits, which lets Put32 pass its value
// unmasked: 0x12345678 comes out as 78 56 34 12.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v);
    Put16(out, v >> 16);
}
// The buffer grows by count even if the packet runs out, so callers must test r.Ok() before they
// use the record.
void PutBytes(std::vector<uint8_t>& out, ByteReader& r, size_t count) {
    const size_t at = out.size();
    out.resize(at + count);
    r.Bytes(out.data() + at, count);
}

// The map and the statics changed: the view loads them again and the radar redraws.
void WorldChanged() {
    MapManager::Invalidate();
    // The radar hook may be unset, and calling an empty std::function would throw.
    if (GetWorldHooks().RenderRadar) {
        GetWorldHooks().RenderRadar();
    }
}

// 0x3F: a statics block.
void StaticsBlock(PacketReader& r, bool god) {
    const uint32_t block = r.Long();
    uint32_t count = r.Long();
    const uint32_t value = r.Long();
    if (!r.Ok()) {
        return;
    }
    const size_t fits = r.Remaining() / kStaticRecordBytes;
    // Capping the count before the reserve keeps the allocation within the packet's size. With 15
    // bytes left, 15 / 7 = 2 records fit, so a count of 5 becomes 2 and the last byte stays
    // unread.
    if (count > fits) {
        KVReport::warning("HandleWorldEditPacket: 0x3F names %u statics, but only %zu fit in the packet; "
                          "the rest are dropped.\n",
                          count, fits);
        count = static_cast<uint32_t>(fits);
    }
    std::vector<uint8_t> records;
    records.reserve(count * kStaticRecordBytes);
    for (uint32_t i = 0; i < count; ++i) {
        Put16(records, r.Short());
        PutBytes(records, r, 3); // x, y, z
        Put16(records, r.Short());
    }
    if (!god || !r.Ok()) {
        return;
    }
    // The comparison is unsigned, so a huge number cannot pass as a negative one, and an accepted
    // block fits the int cast below.
    if (block >= static_cast<uint32_t>(kMapBlocks)) {
        KVReport::warning("HandleWorldEditPacket: 0x3F for block %u, outside the map; dropped.\n", block);
        return;
    }
    CDHDCache::AddVersionedItem(CDHDCache::STATICS0, static_cast<int>(block), value, records.data(),
                                records.size());
    CVersionManager::Touch(VersionKind::Base, block);
    WorldChanged();
}

// 0x40: the 64 land cells of a map block.
void MapBlock(PacketReader& r, bool god) {
    const uint32_t block = r.Long();
    std::vector<uint8_t> cells;
    for (int i = 0; i < kCellsPerBlock; ++i) {
        Put16(cells, r.Short());
        PutBytes(cells, r, 1); // z
    }
    // The header follows the cells in the packet but precedes them in the stored record, so the
    // cells wait in their own buffer until it is read.
    const uint32_t header = r.Long();
    if (!god || !r.Ok()) {
        return;
    }
    if (block >= static_cast<uint32_t>(kMapBlocks)) {
        KVReport::warning("HandleWorldEditPacket: 0x40 for block %u, outside the map; dropped.\n", block);
        return;
    }
    std::vector<uint8_t> record;
    // The finished record has 4 + 64 * 3 = 196 bytes.
    Put32(record, header);
    record.insert(record.end(), cells.begin(), cells.end());
    CDHDCache::AddVersionedItem(CDHDCache::MAP0, static_cast<int>(block), 0, record.data(), record.size());
    CVersionManager::Touch(VersionKind::Base, block);
    WorldChanged();
}

// 0x41: a group of 32 tile-data records, items from group 512 on, land below.
void TileDataGroup(PacketReader& r, bool god) {
    const uint32_t group = r.Long();
    const uint32_t header = r.Long();
    std::vector<uint8_t> bytes;
    Put32(bytes, header);
    const bool items = group >= kFirstItemGroup;
    // Both layouts start with flags and end with a 20-byte name. A land record takes 4 + 2 + 20 =
    // 26 bytes and an item record 37, so with the 4-byte header a group is 836 or 1188 bytes.
    for (int i = 0; i < kTileGroupRecords; ++i) {
        Put32(bytes, r.Long()); // flags
        if (items) {
            PutBytes(bytes, r, 2); // weight, quality
            Put32(bytes, r.Long());
            Put16(bytes, r.Short());
            Put16(bytes, r.Short());
            Put16(bytes, r.Short());
            PutBytes(bytes, r, 1); // height
        } else {
            Put16(bytes, r.Short()); // texture
        }
        PutBytes(bytes, r, kTileNameBytes);
    }
    // One check after the loop is enough, because nothing has left the local buffer yet.
    if (!r.Ok()) {
        KVReport::warning("HandleWorldEditPacket: 0x41 for tile-data group %u is too short; dropped.\n",
                          group);
        return;
    }
    if (!god) {
        return;
    }
    if (items) {
        CObjectManager::SetItemTileData(static_cast<int>(group), bytes.data(), bytes.size());
    } else {
        CObjectManager::SetLandTileData(static_cast<int>(group), bytes.data(), bytes.size());
    }
    WorldChanged();
}

// 0x42: art replaced, or removed when the flag says no data follows.
void ArtUpdate(PacketReader& r, bool god) {
    const uint32_t artId = r.Long();
    const uint32_t size = r.Long();
    const uint32_t flag = r.Long();
    if (!r.Ok()) {
        return;
    }
    const bool none = flag == kNoArtData;
    // The size counts only when data follows; for a removal it is ignored.
    if (!none && size > r.Remaining()) {
        KVReport::warning("HandleWorldEditPacket: 0x42 for art %u names %u bytes, but %zu follow; dropped.\n",
                          artId, size, r.Remaining());
        return;
    }
    if (!god || artId > 0xFFFF) {
        return;
    }
    // A removal passes null, size 0 and -1. Otherwise the pointer leads straight into the packet,
    // so the bytes last no longer than the packet's buffer.
    GraphicManager::UpdateArt(none ? nullptr : r.Current(), none ? 0 : size, static_cast<int>(artId),
                              none ? -1 : 0, 0);
    WorldChanged();
}

// 0x44: eight hue records; they are only read.
void HueGroup(PacketReader& r, bool god) {
    const uint32_t first = r.Long();
    r.Long();
    // A record is 34 words and a 20-byte name, 88 bytes, so eight take 704. Walking over them lets
    // r.Ok() show whether the packet was complete before the version is touched.
    for (int i = 0; i < kHueRecordsPerPacket; ++i) {
        for (int c = 0; c < kHueColours + 2; ++c) {
            r.Short();
        }
        r.Skip(kHueNameBytes);
    }
    if (god && r.Ok()) {
        CVersionManager::Touch(VersionKind::Packet44, first);
    }
}

// 0x92: the component records of a multi.
void MultiUpdate(PacketReader& r, bool god) {
    const uint32_t multi = r.Long();
    const uint32_t value = r.Long();
    if (!r.Ok()) {
        return;
    }
    // A trailing partial record is reported, but the update goes on.
    if (r.Remaining() % MrizeDonager::kRecordSize != 0) {
        KVReport::warning(
            "HandleWorldEditPacket: 0x92 for multi %u ends inside a record; the part is dropped.\n", multi);
    }
    // A larger number would turn negative in the int cast below.
    if (!god || multi > 0x7FFFFFFF) {
        return;
    }
    const std::vector<uint8_t> records = SwapMultiRecords(r.Current(), r.Remaining());
    CDHDCache::AddVersionedItem(CDHDCache::MULTI, static_cast<int>(multi), value, records.data(),
                                records.size());
    CVersionManager::Touch(VersionKind::Packet92, multi);
}

// 0x94: one item of the skills data, as it comes.
void SkillsUpdate(PacketReader& r, bool god) {
    const uint8_t id = r.Byte();
    const uint32_t value = r.Long();
    if (!r.Ok() || !god) {
        return;
    }
    // The rest of the packet becomes the item without reordering, and it may be empty.
    CDHDCache::AddVersionedItem(CDHDCache::SKILLS, id, value, r.Current(), r.Remaining());
    CVersionManager::Touch(VersionKind::Packet94, id);
}

} // namespace

void ForceGodClientModeForTests(bool on) {
    forcedMode = on ? 1 : 0;
}

void ResetGodClientModeForTests() {
    forcedMode = -1;
}

void HandleWorldEditPacket(PacketSpan packet) {
    // The switch reads packet[0], which an empty span does not have.
    if (packet.empty()) {
        return;
    }
    // The mode is read once, so one packet is handled under a single setting.
    const bool god = GodClientMode();
    PacketReader r(packet);
    switch (packet[0]) {
    case 0x3E: // nine values, nothing further
        for (int i = 0; i < 9; ++i) {
            r.Long();
        }
        break;
    case 0x3F:
        StaticsBlock(r, god);
        break;
    case 0x40:
        MapBlock(r, god);
        break;
    case 0x41:
        TileDataGroup(r, god);
        break;
    case 0x42:
        ArtUpdate(r, god);
        break;
    case 0x43: {
        const uint32_t first = r.Long();
        r.Long();
        // Nothing is stored for 0x43; just the version entry for the first value is touched.
        if (god && r.Ok()) {
            CVersionManager::Touch(VersionKind::Regions, first);
        }
        break;
    }
    case 0x44:
        HueGroup(r, god);
        break;
    case 0x45: // one value, nothing further
        r.Long();
        break;
    case 0x92:
        MultiUpdate(r, god);
        break;
    case 0x94:
        SkillsUpdate(r, god);
        break;
    default:
        break;
    }
}
