/*
 * Loads the patch file from the fixtures, applies it and checks that the hue, font, tile and
 * animation tables hold the patched entries while an unpatched hue keeps its name. A second case
 * releases the patch data first and expects the hue and font tables to stay as their reset left
 * them. The tables are global, so both cases begin with resets, and the first also clears what it
 * filled.
 */
#include "shell/VerdataTables.h"
#include "app/Verdata.h"
#include "render/FontManager.h"
#include "render/HueManager.h"
#include "tests/support/TestSupport.h"
#include "world/AnimData.h"
#include "world/TileData.h"

#include <gtest/gtest.h>

#include <string>

TEST(VerdataTablesTest, HueAndFontPatchesReachTheirTables) {
    HueManager::ResetForTests();
    FontManager::ResetForTests();
    const auto verdata = testsupport::ReadFileBytes(testsupport::FixtureDir() / "verdata.mul");
    ASSERT_FALSE(verdata.empty());
    Verdata::loadFromMemory(verdata.data(), verdata.size());

    // A copy rather than a reference, so record 0 can be compared with its state before the
    // patches.
    HueRecord untouched = HueManager::Record(0);
    ApplyVerdataTablePatches();

    // The forged file patches hue group 1 (records 8 to 15) and font 24.
    for (int i = 8; i < 16; ++i) {
        // strnlen bounds the read below, as a name may fill its whole field without a closing
        // zero.
        const HueRecord& r = HueManager::Record(i);
        EXPECT_EQ(std::string(r.name, strnlen(r.name, sizeof r.name)), "patched hue " + std::to_string(i))
            << i;
        for (uint16_t c : r.colors) {
            EXPECT_TRUE(c != 0 && c <= 0x7FFF) << i;
        }
    }
    EXPECT_EQ(std::string(HueManager::Record(0).name, sizeof untouched.name),
              std::string(untouched.name, sizeof untouched.name));
    EXPECT_TRUE(FontManager::IsFontLoaded(24));
    // And the tile data (item group 7 starts with the banner) and the fire's animation.
    EXPECT_STREQ(TileData::Item(0xE0).name, "banner");
    EXPECT_EQ(AnimData::Record(0x80).interval, 2);

    Verdata::release();
    TileData::Clear();
    AnimData::Reset();
    HueManager::ResetForTests();
    FontManager::ResetForTests();
}

TEST(VerdataTablesTest, NothingChangesWithoutTheFile) {
    HueManager::ResetForTests();
    FontManager::ResetForTests();
    Verdata::release();
    ApplyVerdataTablePatches();
    EXPECT_EQ(HueManager::Record(8).name[0], '\0');
    EXPECT_FALSE(FontManager::IsFontLoaded(24));
}
