// The world-editing packets: outside the god-client mode every one is read and changes nothing;
// with the mode forced on, map cells, statics, tile data, multis and skills data are served from
// memory, the view and the radar are asked to redraw, and packets that name more than they hold
// are cut or dropped with a log line.
#include "handlers/WorldEditPackets.h"

#include "app/CDHDCache.h"
#include "tests/support/ReportLog.h"
#include "tests/world/WorldFixture.h"
#include "world/TileData.h"

#include <cstring>
#include <vector>

namespace {

// A packet in wire order; variable packets get their length after the type.
struct Bytes {
    std::vector<uint8_t> b;
    bool variable;
    // A variable packet gets two zero bytes here to hold the length's place; Done fills them once
    // the size is known. A fixed packet goes straight from the type byte to its fields.
    Bytes(uint8_t type, bool isVariable) : variable(isVariable) {
        b.push_back(type);
        if (variable) {
            b.push_back(0);
            b.push_back(0);
        }
    }
    // Only the low byte of v is kept, which lets U16 and U32 pass shifted values without masking.
    // Returning the packet itself is what makes the calls chain.
    Bytes& U8(uint32_t v) {
        b.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    // The high byte goes first: 0x0102 is stored as 01 02.
    Bytes& U16(uint32_t v) { return U8(v >> 8).U8(v); }
    Bytes& U32(uint32_t v) { return U16(v >> 16).U16(v); }
    Bytes& Fill(size_t n, uint8_t v = 0) {
        b.insert(b.end(), n, v);
        return *this;
    }
    // Has to be the last call, because fields added later would not be counted. The length is
    // big-endian and covers the type and length bytes too: MultiPacket makes 23 bytes, so it
    // carries 00 17.
    std::vector<uint8_t> Done() {
        if (variable) {
            b[1] = static_cast<uint8_t>(b.size() >> 8);
            b[2] = static_cast<uint8_t>(b.size());
        }
        return b;
    }
};

void Send(std::vector<uint8_t> bytes) {
    HandleWorldEditPacket(PacketSpan(bytes.data(), bytes.size()));
}

// Blocks are 8 by 8 cells and numbered column by column, 512 to a column: 1496 / 8 = 187 and 1624
// / 8 = 203, so this is 187 * 512 + 203 = 95947.
constexpr int kBlock = (1496 / 8) * 512 + 1624 / 8;

// Gives each of the 64 cells the same tile but its own index as height, so a test can tell which
// cell it reads back. The block header comes last in the packet, though it is first in the cached
// record.
std::vector<uint8_t> MapBlockPacket(uint16_t tile) {
    Bytes p(0x40, false);
    p.U32(kBlock);
    for (int i = 0; i < 64; ++i) {
        p.U16(tile).U8(static_cast<uint8_t>(i));
    }
    return p.U32(0x11223344).Done();
}

// The count named and the records written are separate arguments, so a packet can promise more
// than it holds. A record is 7 bytes, and the 7 after the count comes back as the item's extra
// value.
std::vector<uint8_t> StaticsPacket(uint32_t count, int records) {
    Bytes p(0x3F, true);
    p.U32(kBlock).U32(count).U32(7);
    for (int i = 0; i < records; ++i) {
        p.U16(0x0030 + i).U8(i).U8(i + 1).U8(5).U16(0x0102);
    }
    return p.Done();
}

// Each of the 32 records is 37 bytes, and its flags are the base plus its position, so a record
// stored in the wrong slot shows up. The 3 before the name is the height the test reads.
std::vector<uint8_t> ItemGroupPacket(uint32_t group, uint32_t flags) {
    Bytes p(0x41, true);
    p.U32(group).U32(0);
    for (int i = 0; i < 32; ++i) {
        p.U32(flags + i).U8(9).U8(1).U32(0).U16(0).U16(0).U16(0).U8(3).Fill(20, 'a');
    }
    return p.Done();
}

// One component of 12 bytes follows the multi's number and the extra value 42.
std::vector<uint8_t> MultiPacket(uint32_t multi) {
    return Bytes(0x92, true).U32(multi).U32(42).U16(0x0010).U16(1).U16(0xFFFF).U16(0).U32(1).Done();
}

// No field gives the size of the data, so it has to follow from the packet length: 10 bytes less 8
// of header leaves the two letters.
std::vector<uint8_t> SkillsPacket() {
    return Bytes(0x94, true).U8(3).U32(9).U8('x').U8('y').Done();
}

class WorldEditTest : public worldtest::WorldTest {
protected:
    void SetUp() override {
        worldtest::WorldTest::SetUp();
        GetWorldHooks().RenderRadar = [this] { ++radarRenders; };
    }
    void TearDown() override {
        // The forced mode outlives a single test, so it is put back before the base fixture goes
        // down.
        ResetGodClientModeForTests();
        worldtest::WorldTest::TearDown();
    }
    // Copies the whole record, a 4-byte header and 64 cells of 3 bytes, so a result taken before a
    // packet can be compared with one taken after it. A block without a record gives an empty
    // vector.
    std::vector<uint8_t> MapRecord() {
        const uint8_t* r = CDHDCache::GetRecord(CDHDCache::MAP0, kBlock);
        return r ? std::vector<uint8_t>(r, r + 196) : std::vector<uint8_t>{};
    }
    // Also returns a copy, empty when the cache has no such item. The extra value is written to
    // the caller in either case, and is 0 unless the cache sets it.
    std::vector<uint8_t> Item(int index, int data, int item, uint32_t* extra = nullptr) {
        int length = 0;
        uint32_t e = 0;
        const uint8_t* p = CDHDCache::GetCacheItem(index, data, item, &length, &e);
        if (extra) {
            *extra = e;
        }
        return p ? std::vector<uint8_t>(p, p + length) : std::vector<uint8_t>{};
    }
    int radarRenders = 0;
};

TEST_F(WorldEditTest, OutsideTheGodClientModeEveryPacketIsReadAndChangesNothing) {
    ForceGodClientModeForTests(false);
    const auto map = MapRecord();
    const auto statics = Item(CDHDCache::STAIDX0, CDHDCache::STATICS0, kBlock);
    const auto multi = Item(CDHDCache::MULTIIDX, CDHDCache::MULTI, 0);
    const uint32_t itemFlags = TileData::Item(0).flags;
    // One packet of each type, aimed at the same block, multi and tile-data group whose contents
    // were copied above; otherwise a change could go unseen.
    const std::vector<std::vector<uint8_t>> packets = {
        Bytes(0x3E, false).Fill(36).Done(),
        StaticsPacket(2, 2),
        MapBlockPacket(5),
        ItemGroupPacket(512, 0x40),
        Bytes(0x42, true).U32(0x4010).U32(0).U32(0xFFFFFFFF).Done(),
        Bytes(0x43, false).Fill(552).Done(),
        Bytes(0x44, false).Fill(712).Done(),
        Bytes(0x45, false).U32(1).Done(),
        MultiPacket(0),
        SkillsPacket(),
    };
    for (const auto& p : packets) {
        Send(p);
    }
    EXPECT_EQ(MapRecord(), map);
    EXPECT_EQ(Item(CDHDCache::STAIDX0, CDHDCache::STATICS0, kBlock), statics);
    EXPECT_EQ(Item(CDHDCache::MULTIIDX, CDHDCache::MULTI, 0), multi);
    EXPECT_EQ(TileData::Item(0).flags, itemFlags);
    EXPECT_EQ(radarRenders, 0);
}

TEST_F(WorldEditTest, InTheGodClientModeMapCellsAndStaticsAreServedFromMemory) {
    ForceGodClientModeForTests(true);
    Send(MapBlockPacket(0x0005));
    const auto map = MapRecord();
    ASSERT_EQ(map.size(), 196u);
    EXPECT_EQ(map[0], 0x44) << "the header value, little-endian";
    EXPECT_EQ(map[4], 0x05);
    EXPECT_EQ(map[5], 0x00);
    // Skips the 4-byte header, ten cells of 3 bytes and cell 10's two tile bytes, which is offset
    // 36. MapBlockPacket wrote the cell index there.
    EXPECT_EQ(map[4 + 3 * 10 + 2], 10) << "cell 10's height";
    EXPECT_EQ(radarRenders, 1);

    Send(StaticsPacket(2, 2));
    uint32_t extra = 0;
    const auto statics = Item(CDHDCache::STAIDX0, CDHDCache::STATICS0, kBlock, &extra);
    // The 16-bit fields turn from wire order to little-endian on the way into the cache: 0x0030
    // becomes 30 00 and 0x0102 becomes 02 01. Single bytes stay as they were.
    const std::vector<uint8_t> expected = {0x30, 0x00, 0, 1, 5, 0x02, 0x01, 0x31, 0x00, 1, 2, 5, 0x02, 0x01};
    EXPECT_EQ(statics, expected);
    EXPECT_EQ(extra, 7u);
    EXPECT_EQ(radarRenders, 2);
}

TEST_F(WorldEditTest, InTheGodClientModeTileDataMultisAndSkillsTakeTheNewRecords) {
    ForceGodClientModeForTests(true);
    Send(ItemGroupPacket(512, 0x1000));
    // Item records start at group 512, so that group fills items 0 to 31.
    EXPECT_EQ(TileData::Item(0).flags, 0x1000u);
    EXPECT_EQ(TileData::Item(31).flags, 0x1000u + 31);
    EXPECT_EQ(TileData::Item(5).height, 3);

    Send(MultiPacket(3));
    uint32_t extra = 0;
    const auto multi = Item(CDHDCache::MULTIIDX, CDHDCache::MULTI, 3, &extra);
    const std::vector<uint8_t> record = {0x10, 0x00, 0x01, 0x00, 0xFF, 0xFF,
                                         0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
    EXPECT_EQ(multi, record);
    EXPECT_EQ(extra, 42u);

    Send(SkillsPacket());
    EXPECT_EQ(Item(CDHDCache::SKILLSIDX, CDHDCache::SKILLS, 3, &extra), (std::vector<uint8_t>{'x', 'y'}));
    EXPECT_EQ(extra, 9u);
}

TEST_F(WorldEditTest, PacketsThatNameMoreThanTheyHoldAreCutOrDropped) {
    ForceGodClientModeForTests(true);
    testsupport::ReportLog log;
    // Five statics named, two present: the two are kept.
    Send(StaticsPacket(5, 2));
    EXPECT_EQ(log.Count("0x3F names 5 statics, but only 2 fit"), 1);
    // Two records of 7 bytes.
    EXPECT_EQ(Item(CDHDCache::STAIDX0, CDHDCache::STATICS0, kBlock).size(), 14u);
    // Art that names more bytes than follow is dropped.
    Send(Bytes(0x42, true).U32(0x4010).U32(5000).U32(0).U32(1).Done());
    // 16400 is 0x4010 in decimal.
    EXPECT_EQ(log.Count("0x42 for art 16400 names 5000 bytes"), 1);
    // A tile-data group cut short is dropped; the table keeps its records.
    const uint32_t before = TileData::Item(0).flags;
    auto shortGroup = ItemGroupPacket(512, 0x2000);
    // Takes away the last 37-byte record and 3 bytes of the one before. The length bytes are then
    // rewritten to match, so the packet is consistent in itself and fails only because 32 records
    // no longer fit.
    shortGroup.resize(shortGroup.size() - 40);
    shortGroup[1] = static_cast<uint8_t>(shortGroup.size() >> 8);
    shortGroup[2] = static_cast<uint8_t>(shortGroup.size());
    Send(shortGroup);
    EXPECT_EQ(log.Count("0x41 for tile-data group 512 is too short"), 1);
    EXPECT_EQ(TileData::Item(0).flags, before);
    // A block outside the map.
    auto far = MapBlockPacket(1);
    // Byte 1 is the top byte of the block number, as 0x40 has no length field. 0x7F makes the
    // number huge but still positive when read as signed.
    far[1] = 0x7F;
    Send(far);
    EXPECT_EQ(log.Count("0x40 for block"), 1);
    // An empty packet.
    HandleWorldEditPacket(PacketSpan());
}

} // namespace
