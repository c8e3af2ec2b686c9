/*
 * Checks the macro code from text to running: ParseMacrosText turns a macro file into a list,
 * WriteMacrosText turns it back, and most tests compare the written text, so one string shows what
 * survived parsing. The parser looks names up in shared tables of keys, skills and spells, which
 * the fixture fills before each test and clears after it. Other tests follow LoadMacros and
 * SaveMacros through the character's file, the player's copy and the installed sample, and the
 * last ones find a macro by key and run it step by step. The macro list, settings and hooks are
 * global, so each test depends on the fixture's resets.
 */
#include "gump/Macros.h"
#include "app/CharacterFolder.h"
#include "app/FileManager.h"
#include "app/Settings.h"
#include "platform/KeyCodes.h"
#include "platform/Registry.h"
#include "platform/UserFolders.h"
#include "tests/support/ReportLog.h"
#include "tests/support/TestSupport.h"
#include "world/SkillTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Binary mode keeps line ends as they are on disk, which the byte-for-byte comparisons need. A
// file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class MacrosTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMacrosForTests();
        ResetSettingsForTests();
        CharacterFolder::ResetForTests();
        std::string names;
        // The line number in the table is the scan code, so a code without a name must still add
        // its line end. Leaving one out would shift the names of all later codes.
        for (int code = 0; code < KEY_NAME_COUNT; ++code) {
            names += platform::KeyNameForScanCode(static_cast<uint16_t>(code)) + "\r\n";
        }
        SetKeyNames(names);
        // Only the first two skills count, so "Animal Lore" is index 1 and a name not found can
        // only fall back to "Alchemy", index 0.
        SkillCount = 2;
        std::strcpy(SkillNames[0], "Alchemy");
        std::strcpy(SkillNames[1], "Animal Lore");
        // The words in brackets are not part of a macro's argument: "CastSpell Magic Arrow" has to
        // match the second entry. Its two blanks before the bracket check that trailing blanks are
        // dropped too.
        SetMacroSpellNames({"Clumsy (Uus Jux)", "Magic Arrow  (In Por Ylem)"});
    }
    void TearDown() override {
        SkillCount = 0;
        ResetMacrosForTests();
        CharacterFolder::ResetForTests();
        ResetSettingsForTests();
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the resets in both run
    // while the test's own folders are in place.
    testsupport::ScopedUserFolders folders;
};

// Every action type with an argument of each kind, as the program writes it.
const char* const kEveryAction = "S 0 1 0\n"
                                 "Say hail and well met\n"
                                 "Emote waves\n"
                                 "Whisper psst\n"
                                 "Yell HELP\n"
                                 "Walk SE\n"
                                 "War/Peace \n"
                                 "Paste \n"
                                 "Open Backpack\n"
                                 "Close Journal\n"
                                 "Minimize PartyChat\n"
                                 "########\n"
                                 "F1 1 0 1\n"
                                 "Maximize Status\n"
                                 "OpenDoor \n"
                                 "UseSkill Animal Lore\n"
                                 "LastSkill \n"
                                 "CastSpell Magic Arrow\n"
                                 "LastSpell \n"
                                 "LastObject \n"
                                 "Bow \n"
                                 "Salute \n"
                                 "QuitGame \n"
                                 "########\n"
                                 "Num 7 0 0 0\n"
                                 "AllNames \n"
                                 "LastTarget \n"
                                 "TargetSelf \n"
                                 "Arm/Disarm LeftHand\n"
                                 "Arm/Disarm RightHand\n"
                                 "WaitForTarg \n"
                                 "TargetNext \n"
                                 "AttackLast \n"
                                 "Delay 10\n"
                                 "CircleTrans \n"
                                 "########\n"
                                 "W 1 1 1\n"
                                 "Command \n"
                                 "CloseGumps \n"
                                 "AlwaysRun \n"
                                 "SaveDesktop \n"
                                 "KillGumpOpen \n"
                                 "WresDisarm \n"
                                 "WresStun \n"
                                 "########\n";

} // namespace

// The text is spread over four macros because one macro holds at most ten actions. Actions without
// an argument keep the blank after their name, as in "Paste ", or the comparison of bytes fails.
TEST_F(MacrosTest, EveryActionTypeParsesAndWritesBackByteEqual) {
    std::vector<MacroDef> list = ParseMacrosText(kEveryAction);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(WriteMacrosText(list), kEveryAction);

    std::vector<int> types;
    for (const MacroDef& m : list) {
        for (const MacroAction& a : m.actions) {
            types.push_back(a.type);
        }
    }
    std::vector<int> expected;
    // The text lists the actions in the order of their type numbers, so the types read 1 to 36 in
    // sequence. Arm/Disarm stands there once for each hand, which makes 37 actions: 10 + 10 + 10 +
    // 7.
    for (int t = 1; t <= 36; ++t) {
        expected.push_back(t);
        if (t == MACRO_ARM_DISARM) {
            expected.push_back(t); // both hands
        }
    }
    EXPECT_EQ(types, expected);

    EXPECT_EQ(list[0].virtualKey, 'S');
    // The scan code sits in bits 16 to 23, as in the data of a Windows key message: 0x1F for S
    // becomes 0x1F0000.
    EXPECT_EQ(list[0].keyData, 0x1Fu << 16);
    // The three numbers after the key name are ctrl, alt and shift in that order, so "S 0 1 0" is
    // S with alt alone.
    EXPECT_EQ((std::vector<int>{list[0].ctrl, list[0].alt, list[0].shift}), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ((std::vector<int>{list[1].ctrl, list[1].alt, list[1].shift}), (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(list[0].actions[0].text, "hail and well met");
    EXPECT_EQ(list[0].actions[4].value, 4); // SE
    EXPECT_EQ(list[0].actions[7].value, MACRO_WINDOW_BACKPACK);
    EXPECT_EQ(list[1].actions[2].value, 1); // Animal Lore
    EXPECT_EQ(list[1].actions[4].value, 1); // Magic Arrow, trailing blanks dropped
    EXPECT_EQ(list[2].actions[3].value, 1); // LeftHand
    EXPECT_EQ(list[2].actions[4].value, 2);
    EXPECT_EQ(list[2].virtualKey, platform::vk::HOME); // the keypad key of scan code 0x47
}

TEST_F(MacrosTest, HostileFilesAreCutToWhatIsValid) {
    struct Case {
        const char* name;
        std::string text;
        std::string written; // what a save of the result holds
    };
    std::string longText(300, 'x');
    std::string elevenSays;
    for (int i = 0; i < 11; ++i) {
        elevenSays += "Say " + std::to_string(i) + "\n";
    }
    std::string tenSays;
    for (int i = 0; i < 10; ++i) {
        tenSays += "Say " + std::to_string(i) + "\n";
    }
    // The written text shows the rule for each fault. An unknown key or missing flags cost the
    // whole macro, an unknown action only its line. The line limit of 255 counts "Say " as well,
    // so 251 of the 300 letters stay. An argument not found becomes index 0, written as the first
    // name of its table. The binary text gives its length of 5 because it begins with a zero byte,
    // where a plain C string would end.
    const Case cases[] = {
        {"unknown key drops only its macro", "Nokey 0 0 0\nSay a\n########\nA 0 0 0\nSay b\n########\n",
         "A 0 0 0\nSay b\n########\n"},
        {"no flags", "A\nSay a\n########\nB 0 0 0\n########\n", "B 0 0 0\n########\n"},
        {"unknown action is inert", "A 0 0 0\nDance now\nSay b\n########\n", "A 0 0 0\nSay b\n########\n"},
        {"more than ten actions", "A 0 0 0\n" + elevenSays + "########\n",
         "A 0 0 0\n" + tenSays + "########\n"},
        {"overlong line is cut", "A 0 0 0\nSay " + longText + "\n########\n",
         "A 0 0 0\nSay " + longText.substr(0, 251) + "\n########\n"},
        {"missing end", "A 0 0 0\nSay a\n", "A 0 0 0\nSay a\n########\n"},
        {"unmatched arguments give 0", "A 0 0 0\nWalk Up\nOpen Nothing\nUseSkill Flying\n########\n",
         "A 0 0 0\nWalk NW\nOpen Configuration\nUseSkill Alchemy\n########\n"},
        {"line ends of every kind", "A 0 0 0\r\nSay a\n\rSay b\r########\r\n\r\n",
         "A 0 0 0\nSay a\nSay b\n########\n"},
        {"empty and binary", std::string("\0\xff\n#\n\n", 5), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ReportLog log;
        std::vector<MacroDef> list = ParseMacrosText(c.text);
        EXPECT_EQ(WriteMacrosText(list), c.written);
        for (const MacroDef& m : list) {
            EXPECT_LE(m.actions.size(), 10u);
        }
    }
}

TEST_F(MacrosTest, EachProblemGetsAReportLine) {
    testsupport::ReportLog log;
    // One text holds all four problems: a key and an action that are unknown, a line of 304
    // characters, and a last macro left open at the end of the text.
    ParseMacrosText("Nokey 0 0 0\n########\nA 0 0 0\nDance\nSay " + std::string(300, 'y') + "\n");
    EXPECT_EQ(log.Count("LoadMacros: unknown key name 'Nokey', macro skipped."), 1);
    EXPECT_EQ(log.Count("LoadMacros: unknown action 'Dance'"), 1);
    EXPECT_EQ(log.Count("longer than 255 characters, cut"), 1);
    EXPECT_EQ(log.Count("has no closing line"), 1);
}

TEST_F(MacrosTest, SavedPerCharacterAndReadBackFromTheFile) {
    // Account, player name and shard together choose the character's folder. Emptying the shard
    // name further down is enough to be without a character again.
    settings.AcctID = "acct";
    settings.PlayerName = "Alden";
    CharacterFolder::setShardName("Demo");
    macroList = ParseMacrosText(kEveryAction);
    ASSERT_TRUE(SaveMacros());
    auto own = CharacterFolder::path("macros.txt");
    ASSERT_TRUE(own);
    EXPECT_EQ(ReadFile(*own), kEveryAction);
    EXPECT_FALSE(std::filesystem::exists(platform::ConfigDir() / "macros.txt"));

    // The saved file is the one read again, over the player's own copy.
    std::ofstream(platform::ConfigDir() / "macros.txt") << "B 0 0 0\nSay other\n########\n";
    ASSERT_TRUE(platform::Registry::Set("ExePath", (testsupport::FixtureDir() / "korvane").string()));
    FileManager::startup();
    // The list is emptied first, so that the match below can only come from the file.
    macroList.clear();
    LoadMacros();
    EXPECT_EQ(KeyNameAt(0x1F), "S"); // the forged key names
    EXPECT_EQ(WriteMacrosText(macroList), kEveryAction);

    // Without a character, the player's copy.
    CharacterFolder::setShardName("");
    // The list still holds the macros loaded before. The exact match shows that loading replaces
    // them and does not add to them.
    LoadMacros();
    EXPECT_EQ(WriteMacrosText(macroList), "B 0 0 0\nSay other\n########\n");

    // Without either, the install folder's sample.
    std::filesystem::remove(platform::ConfigDir() / "macros.txt");
    LoadMacros();
    EXPECT_EQ(WriteMacrosText(macroList), ReadFile(testsupport::FixtureDir() / "macros.txt"));
    // The fixture does not reset FileManager, so the test does it here. No ASSERT stands between
    // startup() and this line, so an early return cannot skip it.
    FileManager::ResetForTests();
}

TEST_F(MacrosTest, KeyNamesComeFromTheTableAndMissingLinesAreEmpty) {
    // Both kinds of line end are mixed, and the last line has none but still counts as entry 2.
    SetKeyNames("Zero\nOne\r\nTwo");
    EXPECT_EQ(KeyNameAt(1), "One");
    EXPECT_EQ(KeyNameAt(2), "Two");
    EXPECT_EQ(KeyNameAt(3), "");
    EXPECT_EQ(KeyNameAt(89), "");
    EXPECT_EQ(KeyNameAt(-1), "");
    EXPECT_EQ(FindKeyName("Two"), 2);
    // Entries without a name read as empty, so a search for an empty name must fail and not hit
    // the first of them.
    EXPECT_EQ(FindKeyName(""), -1);
    // A key the table does not name is written with its usual name; extended keys likewise.
    EXPECT_EQ(MacroKeyName(0x1Fu << 16), "S");
    // Bit 24 marks an extended key and tells Home from the keypad key with the same scan code
    // 0x47. Bit 30, set while a key repeats, must not change the name.
    EXPECT_EQ(MacroKeyName((0x47u << 16) | (1u << 24) | (1u << 30)), "Home");
    // A long name from the table is saved whole, so that the saved macro is found again.
    const std::string longName(40, 'K');
    SetKeyNames("Zero\n" + longName);
    EXPECT_EQ(MacroKeyName(1u << 16), longName);
    const std::vector<MacroDef> read = ParseMacrosText(longName + " 0 1 0\n########\n");
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(ParseMacrosText(WriteMacrosText(read)).size(), 1u);
}

TEST_F(MacrosTest, FindMacroMatchesKeyAndAllThreeStatesInListOrder) {
    // Macros 1 and 2 share A with ctrl, and the first in the list wins, so the answer is 1. A with
    // alt alone matches none and gives -1.
    macroList = ParseMacrosText("A 0 0 1\n########\nA 1 0 0\nSay x\n########\nA 1 0 0\n########\n");
    EXPECT_EQ(FindMacro('A', true, false, false), 1);
    EXPECT_EQ(FindMacro('A', false, false, true), 0);
    EXPECT_EQ(FindMacro('A', false, true, false), -1);
}

TEST_F(MacrosTest, AReplacedListStopsTheRunningMacro) {
    int runs = 0;
    GetMacroHooks().RunAction = [&](const MacroAction&) {
        ++runs;
        return true;
    };
    // The delay comes first so that the macro is still waiting, with "Say x" ahead of it, when the
    // list is emptied.
    macroList = ParseMacrosText("A 0 0 0\nDelay 5\nSay x\n########\n");
    RunMacro(0);
    UpdateMacro();
    EXPECT_TRUE(MacroRunning());
    macroList.clear();
    for (int i = 0; i < 10; ++i) {
        UpdateMacro();
    }
    EXPECT_FALSE(MacroRunning());
    // Neither the delay nor the action after it reached the hook: the macro ended without reading
    // actions from the emptied list.
    EXPECT_EQ(runs, 0);
    RunMacro(3); // out of range
    EXPECT_FALSE(MacroRunning());
}
