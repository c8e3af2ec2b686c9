/*
 * Checks how the land and item tables are filled and then changed while running. A raw image is
 * parsed by LoadFromMemory, patches held by Verdata are laid over it by ApplyVerdataPatches, and
 * CObjectManager rewrites whole groups of 32 records. The group updates also compare old and new
 * values and call world hooks when drawing is affected, so the tests install recording hooks
 * before sending a group. The tables are global, which is why most tests run on the world fixture
 * and expect the forge's contents at the start.
 */
#include "app/Verdata.h"
#include "tests/support/ReportLog.h"
#include "tests/world/WorldFixture.h"
#include "world/CObjectManager.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using worldtest::WorldTest;

// A tile-data image with one item record written at its file offset.
std::vector<uint8_t> ImageWithItem(int graphic, uint32_t flags, uint8_t height, const char* name) {
    std::vector<uint8_t> image(TileData::kFileSize, 0);
    // A group is a 4-byte header followed by 32 records of 37 bytes, 1188 in all. Graphic 0x3FFF
    // is group 511, record 31, so its record starts at 428032 + 607068 + 4 + 1147 = 1036251.
    const size_t at = TileData::kItemGroupsOffset +
                      static_cast<size_t>(graphic / 32) * TileData::kItemGroupSize + 4 +
                      static_cast<size_t>(graphic % 32) * TileData::kItemRecordSize;
    // Flags are stored lowest byte first, and shifting them out one by one keeps the image the
    // same whatever the host's byte order.
    for (int i = 0; i < 4; ++i) {
        image[at + i] = static_cast<uint8_t>(flags >> (8 * i));
    }
    image[at + 16] = height;
    // The terminator is not copied; the zero-filled image supplies it. The name field is the
    // record's last 20 bytes, so a longer name would run into the next record.
    std::memcpy(&image[at + 17], name, std::strlen(name));
    return image;
}

std::vector<uint8_t> ItemGroup(uint32_t flags, uint16_t hue, const char* name) {
    std::vector<uint8_t> g(TileData::kItemGroupSize, 0);
    for (int r = 0; r < 32; ++r) {
        uint8_t* rec = &g[4 + static_cast<size_t>(r) * TileData::kItemRecordSize];
        for (int i = 0; i < 4; ++i) {
            rec[i] = static_cast<uint8_t>(flags >> (8 * i));
        }
        // The hue takes bytes 12 and 13, low byte first. All 32 records get the same values, so a
        // test can look at either end of the group.
        rec[12] = static_cast<uint8_t>(hue);
        rec[13] = static_cast<uint8_t>(hue >> 8);
        std::memcpy(rec + 17, name, std::strlen(name));
    }
    return g;
}

TEST(TileDataTest, TheLastItemIsTheLastRecordOfGroup511) {
    const auto image = ImageWithItem(0x3FFF, 0x40, 9, "last");
    EXPECT_EQ(TileData::kItemGroupsOffset + 511 * TileData::kItemGroupSize + 4 +
                  31 * TileData::kItemRecordSize,
              428032u + 511 * 1188 + 4 + 31 * 37);
    TileData::LoadFromMemory(image.data(), image.size());
    EXPECT_EQ(TileData::Item(0x3FFF).flags, 0x40u);
    EXPECT_EQ(TileData::Item(0x3FFF).height, 9);
    EXPECT_STREQ(TileData::Item(0x3FFF).name, "last");
    // The record just before stays empty, which would fail if the offset were one record out.
    EXPECT_EQ(TileData::Item(0x3FFE).flags, 0u);
}

TEST(TileDataTest, AShortFileLeavesTheRestZero) {
    worldtest::LoadForgeTileData();
    const auto full = testsupport::ReadFileBytes(testsupport::FixtureDir() / "tiledata.mul");
    ASSERT_EQ(full.size(), TileData::kFileSize);
    // Land group 0 takes 836 bytes, so 1000 bytes reach into group 1 and end after land 37. Land
    // 40 would start at 836 + 4 + 8 * 26 = 1048, and the items start far later still. The full
    // tables are loaded first, so the short load has to replace entries that were already filled.
    TileData::LoadFromMemory(full.data(), 1000);
    EXPECT_STREQ(TileData::Land(1).name, "grass");
    EXPECT_EQ(TileData::Land(40).name[0], '\0');
    EXPECT_EQ(TileData::Item(0x40).flags, 0u);
}

TEST_F(WorldTest, ForgeTablesAndHuesAreNormalisedOnLoad) {
    EXPECT_STREQ(TileData::Land(5).name, "water");
    EXPECT_EQ(TileData::Land(5).flags, 0x40u);
    EXPECT_EQ(TileData::Land(1).texture, 1);
    EXPECT_STREQ(TileData::Item(0x40).name, "wooden chest");
    EXPECT_EQ(TileData::Item(0x50).quality, 2);
    EXPECT_EQ(TileData::Item(0x105).hueValue, 1);      // 3000 is past the hue table
    EXPECT_EQ(TileData::Item(0x106).hueValue, 0x8000); // bit 15 alone stays
}

TEST_F(WorldTest, VerdataPatchesReachTheTileTables) {
    const auto verdata = testsupport::ReadFileBytes(testsupport::FixtureDir() / "verdata.mul");
    Verdata::loadFromMemory(verdata.data(), verdata.size());
    // Loading the patches does not touch the tables by itself; the item stays blank until they are
    // applied. Group 7 starts at 7 * 32 = 224, which is 0xE0.
    EXPECT_EQ(TileData::Item(0xE0).name[0], '\0');
    TileData::ApplyVerdataPatches();
    // The forged patches: item group 7 starts with the banner, land group 1 with the marsh.
    EXPECT_STREQ(TileData::Item(0xE0).name, "banner");
    EXPECT_EQ(TileData::Item(0xE0).height, 12);
    EXPECT_STREQ(TileData::Land(32).name, "marsh");
    EXPECT_EQ(TileData::Land(32).texture, 1);
    Verdata::release();
}

TEST_F(WorldTest, AnItemGroupUpdateRewritesItsThirtyTwoRecordsInMemoryOnly) {
    const auto fileBefore = testsupport::ReadFileBytes(testsupport::FixtureDir() / "tiledata.mul");
    std::vector<int> readded;
    // The hook has to be in place before the update, since it is called from inside
    // SetItemTileData.
    GetWorldHooks().ReAddGraphic = [&](uint16_t g) { readded.push_back(g); };
    const auto group = ItemGroup(0, 0, "updated");
    // Item groups are numbered after the 512 land groups, so 512 covers items 0 to 31, and item 32
    // must keep its name.
    CObjectManager::SetItemTileData(512, group.data(), group.size());
    EXPECT_STREQ(TileData::Item(0).name, "updated");
    EXPECT_STREQ(TileData::Item(31).name, "updated");
    EXPECT_STREQ(TileData::Item(32).name, "tree");
    // The marker and the walls and door (16-20) changed their flags; the others only their names.
    EXPECT_EQ(readded, std::vector<int>({1, 16, 17, 18, 19, 20}));
    EXPECT_EQ(testsupport::ReadFileBytes(testsupport::FixtureDir() / "tiledata.mul"), fileBefore);
}

TEST_F(WorldTest, ALandGroupUpdateOf511CoversTheLastLandRecords) {
    std::vector<uint8_t> group(TileData::kLandGroupSize, 0);
    // A land record has its texture at byte 4 and its name at byte 6, with 26 bytes in all. Group
    // 511 starts at land 511 * 32 = 16352, and its last record is 16383.
    group[4 + 6] = 'x';
    group[4 + 31 * 26 + 4] = 9; // texture of the last record
    std::vector<int> invalidated;
    GetWorldHooks().InvalidateLandGraphic = [&](int land) { invalidated.push_back(land); };
    CObjectManager::SetLandTileData(511, group.data(), group.size());
    EXPECT_STREQ(TileData::Land(16352).name, "x");
    EXPECT_EQ(TileData::Land(16383).texture, 9);
    // Land 16352 changed its name but not its texture, so it is not reported for redrawing.
    EXPECT_EQ(invalidated, std::vector<int>({16383}));
}

TEST_F(WorldTest, OutOfRangeGroupsAndShortDataAreRefused) {
    testsupport::ReportLog log;
    const auto group = ItemGroup(0x40, 0, "bad");
    // Item groups run from 512 to 1023, so 511 and 1024 miss by one at each end. Group 600 is
    // valid but one byte short. The two land calls carry more bytes than a land group needs, so it
    // is their group numbers that get them refused.
    CObjectManager::SetItemTileData(511, group.data(), group.size());
    CObjectManager::SetItemTileData(1024, group.data(), group.size());
    CObjectManager::SetItemTileData(600, group.data(), group.size() - 1);
    CObjectManager::SetLandTileData(512, group.data(), group.size());
    CObjectManager::SetLandTileData(-1, group.data(), group.size());
    EXPECT_EQ(log.Count("refused"), 5);
    // Group 600 would have started at item (600 - 512) * 32 = 88 * 32.
    EXPECT_STREQ(TileData::Item(88 * 32).name, "");
    EXPECT_STREQ(TileData::Land(1).name, "grass");
}

TEST_F(WorldTest, ALightFlagChangeRebuildsTheLightAndAnimationListsButANameChangeDoesNot) {
    // Graphic 0x20 (a tree trunk) placed in the world, not a light source.
    CObj* trunk = NewStaticObj(0x20);
    trunk->AddToWorld(10, 10, 0);
    EXPECT_EQ(pLightHead, nullptr);
    int lightInvalidations = 0;
    GetWorldHooks().InvalidateLightArea = [&](CObj*) { ++lightInvalidations; };

    std::vector<uint8_t> group(TileData::kItemGroupSize, 0);
    // Group 513 holds graphics 32-63: the trunk is record 0.
    auto setRecord = [&](int r, uint32_t flags, const char* name) {
        uint8_t* rec = &group[4 + static_cast<size_t>(r) * TileData::kItemRecordSize];
        for (int i = 0; i < 4; ++i) {
            rec[i] = static_cast<uint8_t>(flags >> (8 * i));
        }
        // The whole name field is cleared first because the buffer is used again, and a shorter
        // name would otherwise keep the tail of the old one.
        std::memset(rec + 17, 0, 20);
        std::memcpy(rec + 17, name, std::strlen(name));
    };
    // An update replaces all 32 records, so the present flags, names, heights and weights are
    // copied in. Record 0 is then the one whose flags can differ.
    for (int r = 0; r < 32; ++r) {
        const ItemTileData& t = TileData::Item(32 + r);
        setRecord(r, t.flags, t.name);
        group[4 + static_cast<size_t>(r) * 37 + 16] = t.height;
        group[4 + static_cast<size_t>(r) * 37 + 4] = t.weight;
    }
    setRecord(0, TileData::Item(0x20).flags, "renamed tree");
    CObjectManager::SetItemTileData(513, group.data(), group.size());
    EXPECT_EQ(pLightHead, nullptr);
    EXPECT_EQ(lightInvalidations, 0);

    setRecord(0, TileData::Item(0x20).flags | TileFlags::LightSource | TileFlags::Animated, "glowing tree");
    CObjectManager::SetItemTileData(513, group.data(), group.size());
    // The trunk was placed before its graphic became a light, so the update itself has to find
    // placed objects and link them into both lists.
    EXPECT_EQ(pLightHead, trunk);
    EXPECT_EQ(pAnimDataHead, trunk);
    EXPECT_EQ(lightInvalidations, 1);
}

} // namespace
