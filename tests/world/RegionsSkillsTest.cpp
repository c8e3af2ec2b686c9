/*
 * Checks how region records and skill names are read from raw bytes, and how land and static
 * graphics are swapped by season. Region bytes come from layout files, from buffers built in the
 * test, or through the ReadDataFile hook that startup reads by, and the results are looked up by
 * region id. Skill items come from the loaded data or from a callback, and are checked by index
 * and through a separate sort order. Regions, season, skill tables and hooks outlive a single
 * test, so the region tests clear what they loaded and the season test sets its global again at
 * its end.
 */
#include "render/RenderHooks.h"
#include "tests/support/ReportLog.h"
#include "tests/world/WorldFixture.h"
#include "world/RegionManager.h"
#include "world/SkillTable.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using worldtest::WorldTest;

std::vector<uint8_t> Layout(const char* name) {
    return testsupport::ReadFileBytes(testsupport::FixtureDir() / "layouts" / name);
}

class RegionLayouts : public ::testing::TestWithParam<const char*> {
protected:
    // Regions live in static state, so without this the records of one layout would still be there
    // when the next parameter runs.
    void TearDown() override { RegionManager::Clear(); }
};

TEST_P(RegionLayouts, EveryLayoutReadsTheSameRegions) {
    const auto bytes = Layout(GetParam());
    // Stops here when the fixture gives no bytes; otherwise a missing file would show up as a
    // wrong region count.
    ASSERT_FALSE(bytes.empty());
    RegionManager::readRegionsFromMemory(bytes.data(), bytes.size());
    // Five records: one past the table is skipped, a later one replaces region 1.
    EXPECT_EQ(RegionManager::Count(), 3);
    ASSERT_NE(RegionManager::Region(1), nullptr);
    EXPECT_STREQ(RegionManager::Region(1)->name, "Crossroads Square");
    EXPECT_EQ(RegionManager::Region(1)->values[0], 1496 - 4);
    EXPECT_EQ(RegionManager::Region(1)->value32, 9u);
    EXPECT_STREQ(RegionManager::Region(40)->name, "Hill");
    EXPECT_EQ(RegionManager::Region(40)->values[4], -128);
    // An id that holds no region gives null rather than a blank record, so callers have to test
    // the pointer.
    EXPECT_EQ(RegionManager::Region(8191), nullptr);
    const std::string layout = GetParam();
    const RegionRecord& hill = *RegionManager::Region(40);
    // The shortest layout has no second name or trailing values, and those fields must read as
    // empty and zero instead of taking bytes from the next record.
    if (layout == "regions-58.mul") {
        EXPECT_STREQ(hill.secondName, "");
        EXPECT_EQ(hill.trailing1, 0);
    } else {
        EXPECT_STREQ(hill.secondName, "rock");
        EXPECT_EQ(hill.trailing1, 80);
        EXPECT_EQ(hill.trailing2, -40);
    }
    if (layout == "regions-103.mul") {
        EXPECT_EQ(hill.trailing3, 40);
        EXPECT_EQ(hill.trailing4, 0);
    }
    if (layout == "regions-107.mul") {
        EXPECT_EQ(hill.trailing3, 120);
        EXPECT_EQ(hill.trailing4, 5);
        EXPECT_EQ(hill.trailing5, -7);
    }
}

// The file names are also compared inside the test to choose the checks for each layout, so a
// renamed file has to be changed in both places.
INSTANTIATE_TEST_SUITE_P(Regions, RegionLayouts,
                         ::testing::Values("regions-58.mul", "regions-103.mul", "regions-107.mul"));

// No two-byte header is skipped here, so the ids sit at offset 40 of each record: byte 40 gives
// region 7 and byte 58 + 40 = 98 gives region 8.
TEST(RegionsTest, AFirstWordBelowTheVersionIsPartOfTheFirstRecord) {
    // 58-byte records from offset 0; the first name starts with 0xCD 0xFA.
    std::vector<uint8_t> bytes(2 * 58, 0);
    bytes[0] = 0xCD;
    bytes[1] = 0xFA;
    bytes[2] = 'x';
    bytes[40] = 7;
    bytes[58 + 40] = 8;
    bytes[58] = 'y';
    RegionManager::readRegionsFromMemory(bytes.data(), bytes.size());
    ASSERT_NE(RegionManager::Region(7), nullptr);
    // Plain char may be signed, in which case 0xCD would read as -51 and never equal 205; the cast
    // compares the raw byte.
    EXPECT_EQ(static_cast<uint8_t>(RegionManager::Region(7)->name[0]), 0xCD);
    EXPECT_STREQ(RegionManager::Region(8)->name, "y");
    RegionManager::Clear();
}

TEST(RegionsTest, AShortLastRecordIsDroppedAndAnEmptyFileGivesNone) {
    auto bytes = Layout("regions-107.mul");
    // 159 bytes hold the two-byte header, one whole 107-byte record and 50 bytes of a second,
    // which is too little to keep, so the count is 1.
    bytes.resize(2 + 107 + 50);
    RegionManager::readRegionsFromMemory(bytes.data(), bytes.size());
    EXPECT_EQ(RegionManager::Count(), 1);
    RegionManager::Clear();
    // A single byte is too short even for the leading word. This read and the null one follow a
    // Clear, so the count of 0 shows that neither added a region.
    const uint8_t one = 0xFA;
    RegionManager::readRegionsFromMemory(&one, 1);
    RegionManager::readRegionsFromMemory(nullptr, 0);
    EXPECT_EQ(RegionManager::Count(), 0);
}

TEST_F(WorldTest, TheInstallRegionsFileIsReadAtStartAndAMissingOneIsAWarning) {
    testsupport::ReportLog log;
    Hooks().ReadDataFile = [](const std::string& name, std::vector<uint8_t>& out) {
        out = testsupport::ReadFileBytes(testsupport::FixtureDir() / name);
        // The hook reports success only when bytes came back, so an empty file counts as a failed
        // read too.
        return !out.empty();
    };
    RegionManager::startup();
    EXPECT_EQ(RegionManager::Count(), 3);
    EXPECT_EQ(log.Count("RegionManager::readRegionsIntoMemory: ???.\n"), 1);
    Hooks().ReadDataFile = [](const std::string&, std::vector<uint8_t>&) { return false; };
    // There is no Clear between the two starts: the failed read must itself leave none of the
    // three regions from the first one.
    RegionManager::startup();
    EXPECT_EQ(RegionManager::Count(), 0);
    EXPECT_EQ(log.Count("RegionManager::readRegionsIntoMemory: cannot open file 'regions.mul'.\n"), 1);
    Hooks().ReadDataFile = nullptr;
    RegionManager::shutdown();
}

TEST(SeasonsTest, LandAndStaticsTakeTheSeasonsLook) {
    struct LandCase {
        int season;
        uint16_t land;
        uint16_t shown;
    };
    const LandCase lands[] = {
        {3, 197, 283},  {4, 197, 197},  {1, 197, 197}, {3, 206, 1472},    {3, 806, 915},
        {3, 1540, 285}, {3, 1533, 283}, {0, 196, 196}, {3, 20000, 20000},
    };
    for (const LandCase& c : lands) {
        // The remap functions take only the graphic and read the season from this global, so it
        // has to be set before each call.
        season = c.season;
        EXPECT_EQ(SeasonRemapLand(c.land), c.shown) << c.season << " " << c.land;
    }
    struct StaticCase {
        int season;
        uint16_t graphic;
        uint16_t shown;
    };
    // Graphic 3239 runs through all five seasons: 0, 2 and 4 each give another picture, while 1
    // and 3 leave it alone. Graphic 100 has no replacement in season 4 and comes back unchanged.
    const StaticCase statics[] = {
        {0, 3239, 3204}, {2, 3239, 3144}, {4, 3239, 7068}, {1, 3239, 3239}, {3, 3239, 3239}, {0, 3348, 3371},
        {2, 3213, 3270}, {4, 3233, 7086}, {4, 3259, 7053}, {4, 7038, 7732}, {2, 3481, 3483}, {4, 100, 100},
    };
    for (const StaticCase& c : statics) {
        season = c.season;
        EXPECT_EQ(SeasonRemapStatic(c.graphic), c.shown) << c.season << " " << c.graphic;
    }
    season = 1;
}

TEST_F(WorldTest, TheForgedSkillsGiveFortyNineNamesSortedByName) {
    LoadSkillTable();
    EXPECT_EQ(SkillCount, 49);
    EXPECT_STREQ(SkillNames[0], "Herbalism");
    EXPECT_STREQ(SkillNames[47], "Camping");
    EXPECT_EQ(SkillUsable[0], 1);
    EXPECT_EQ(SkillUsable[1], 0);
    for (int i = 0; i < 49; ++i) {
        EXPECT_NE(SkillNames[i][0], '\0') << i;
    }
    // The sort order holds indexes and the names stay in place: slot 0 is still Herbalism although
    // Angling sorts first. Comparing each neighbouring pair is enough to prove the whole order.
    for (int i = 0; i + 1 < 49; ++i) {
        EXPECT_LE(std::strcmp(SkillNames[SkillSortOrder[i]], SkillNames[SkillSortOrder[i + 1]]), 0) << i;
    }
    EXPECT_STREQ(SkillNames[SkillSortOrder[0]], "Angling");
}

TEST(SkillTableTest, MissingShortAndLongItemsKeepTheirPlaces) {
    std::map<int, std::vector<uint8_t>> items;
    // An item is one flags byte followed by the name without a terminator, so the loader can find
    // the end of the name only from the length.
    auto put = [&](int i, uint8_t flags, const std::string& name) {
        std::vector<uint8_t> b = {flags};
        b.insert(b.end(), name.begin(), name.end());
        items[i] = b;
    };
    put(0, 1, "Zeal");
    put(4, 0, "Archery");
    put(6, 2, "Mining");
    items[7] = {}; // length 0: no flags byte, counts as missing
    put(8, 1, std::string(200, 'q'));
    // The callback reports a missing item as null with length 0. The pointers it returns belong to
    // the map, which has to stay unchanged while the table loads.
    LoadSkillTableFrom([&](int i, int* length) -> const uint8_t* {
        auto it = items.find(i);
        if (it == items.end()) {
            *length = 0;
            return nullptr;
        }
        *length = static_cast<int>(it->second.size());
        return it->second.data();
    });
    EXPECT_EQ(SkillCount, 49);
    EXPECT_STREQ(SkillNames[5], "");
    EXPECT_STREQ(SkillNames[6], "Mining");
    // The flags byte is kept as it is, not reduced to 0 or 1.
    EXPECT_EQ(SkillUsable[6], 2);
    EXPECT_STREQ(SkillNames[7], "");
    // The 200-character name is cut to 79 characters and still ends in a terminator.
    EXPECT_EQ(std::strlen(SkillNames[8]), 79u);
    // Byte order: the empty names first, then Archery, Mining, Zeal and the lower-case one.
    EXPECT_STREQ(SkillNames[SkillSortOrder[44]], "");
    // Four of the 49 slots have names, so the 45 empty ones fill places 0 to 44. Archery, Mining
    // and Zeal take 45 to 47, and the name of q's comes last because lower-case letters have
    // higher byte values than capitals.
    EXPECT_STREQ(SkillNames[SkillSortOrder[45]], "Archery");
    EXPECT_STREQ(SkillNames[SkillSortOrder[47]], "Zeal");
    EXPECT_EQ(SkillSortOrder[48], 8);
}

} // namespace
