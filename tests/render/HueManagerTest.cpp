/*
 * Checks the hue table on hues.mul bytes built in memory, so no installed file is needed. MakeHues
 * lays out the bytes, which reach HueManager either through the ReadDataFile hook during startup
 * or directly through Load. The tests then read the result back through Record, RecordIndex and
 * the notoriety functions. The hue table is shared static state, so the tests that check its
 * colours load it first.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "RenderTestSupport.h"
#include "render/HueManager.h"
#include "render/RenderHooks.h"

namespace {

using rendertest::Put16;

// hues.mul with record k's colour i = (k * 7 + i) & 0x7FFF, and a few bad colours.
std::vector<uint8_t> MakeHues(int records) {
    std::vector<uint8_t> out;
    for (int k = 0; k < records; ++k) {
        // A four-byte group header comes before records 0, 8, 16 and so on. With 88 bytes a
        // record, 3000 records take 264000 bytes and their 375 headers 1500 more, 265500 in all.
        if (k % 8 == 0) {
            rendertest::Put32(out, 0xDEADBEEF);
        }
        for (int i = 0; i < 32; ++i) {
            uint16_t c = static_cast<uint16_t>((k * 7 + i) & 0x7FFF);
            if (k == 3 && i == 5) {
                c = 0x8123; // bit 15 set
            }
            Put16(out, c);
        }
        Put16(out, 0); // start colour
        Put16(out, 0); // end colour
        // Zeroed first, so the bytes after the text are 0 and the whole 20-byte field can be
        // copied.
        char name[20] = {};
        std::snprintf(name, sizeof(name), "hue %d", k);
        out.insert(out.end(), name, name + 20);
    }
    return out;
}

class HueManagerTest : public rendertest::RenderTest {};

TEST_F(HueManagerTest, LoadsEveryRecordSkippingTheGroupHeaders) {
    const auto bytes = MakeHues(3000);
    ASSERT_EQ(bytes.size(), HueManager::kFileBytes);
    Hooks().ReadDataFile = [&](const std::string& name, std::vector<uint8_t>& out) {
        EXPECT_EQ(name, "hues.mul");
        out = bytes;
        return true;
    };
    HueManager::startup();
    EXPECT_TRUE(ReportedExactly("HueManager::startup: begin."));
    EXPECT_EQ(HueManager::Record(1).colors[0], 7);
    EXPECT_EQ(HueManager::Record(8).colors[31], 8 * 7 + 31);
    EXPECT_EQ(HueManager::Record(2999).colors[2], (2999 * 7 + 2) & 0x7FFF);
    EXPECT_STREQ(HueManager::Record(17).name, "hue 17");
    // 0 and values above 0x7FFF become 1.
    EXPECT_EQ(HueManager::Record(0).colors[0], 1);
    EXPECT_EQ(HueManager::Record(3).colors[5], 1);
}

TEST_F(HueManagerTest, MissingFileIsLoggedAndEveryColourIsOne) {
    Hooks().ReadDataFile = [](const std::string&, std::vector<uint8_t>&) { return false; };
    HueManager::startup();
    EXPECT_TRUE(
        Reported("File:hue, Function:HueManager::CHueManager(): cannot open file ''. in-game colours may no "
                 "be correct.\n"));
    for (int k : {0, 1, 1500, 2999}) {
        for (int i = 0; i < 32; ++i) {
            ASSERT_EQ(HueManager::Record(k).colors[i], 1);
        }
    }
}

TEST_F(HueManagerTest, ShortFileKeepsTheRecordsItHolds) {
    // Loaded over a whole table: nothing of the earlier file stays past the short one's end.
    const auto whole = MakeHues(3000);
    HueManager::Load(whole.data(), whole.size());
    // Twenty records with three headers make 1772 bytes, and dropping 10 cuts into the name of
    // record 19. Its colours are all present, yet the record is expected to be left out as a
    // whole.
    auto bytes = MakeHues(20);
    bytes.resize(bytes.size() - 10);
    HueManager::Load(bytes.data(), bytes.size());
    EXPECT_EQ(HueManager::Record(18).colors[1], 18 * 7 + 1);
    EXPECT_EQ(HueManager::Record(19).colors[1], 1);
    EXPECT_EQ(HueManager::Record(19).startColor, 0);
    EXPECT_STREQ(HueManager::Record(19).name, "");
    EXPECT_EQ(HueManager::Record(100).colors[1], 1);
    EXPECT_EQ(HueManager::Record(2999).colors[31], 1);
}

TEST_F(HueManagerTest, TheOneAccessorMasksAndBounds) {
    // The low 14 bits are kept, then a result of 3000 or more becomes 0: 0x4007 gives 7, while -1
    // gives 0x3FFF, or 16383, and so record 0.
    struct {
        int index;
        int record;
    } const cases[] = {{0, 0},
                       {7, 7},
                       {2999, 2999},
                       {3000, 0},
                       {0x3FFF, 0},
                       {0x4000 + 7, 7},
                       {0x8000 + 12, 12},
                       {-1, 0},
                       {0xC000 | 2998, 2998}};
    for (const auto& c : cases) {
        EXPECT_EQ(HueManager::RecordIndex(c.index), c.record) << c.index;
        EXPECT_EQ(&HueManager::Record(c.index), &HueManager::Record(c.record)) << c.index;
    }
}

TEST_F(HueManagerTest, NotorietyTable) {
    const int initial[] = {0, 89, 63, 946, 946, 144, 34};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(HueManager::GetNotorietyTableHue(i), initial[i]);
    }
    // The loop above has to run first, because these calls change the table it checks.
    HueManager::SetNotorietyHue(6, 38);
    HueManager::SetNotorietyHue(0, 5); // entry 0 has no key
    EXPECT_EQ(HueManager::GetNotorietyTableHue(6), 38);
    EXPECT_EQ(HueManager::GetNotorietyTableHue(0), 0);
    EXPECT_EQ(HueManager::GetNotorietyTableHue(7), 0);
    EXPECT_EQ(HueManager::GetNotorietyTableHue(-1), 0);
}

} // namespace
