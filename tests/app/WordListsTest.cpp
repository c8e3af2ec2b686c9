/*
 * Checks the player's data files and the text rules built on them: the ignore list, the obscenity
 * list and its filters, name checking, and the saved speech and emote hues. The file tests build
 * the raw bytes by hand, put them in a temporary install folder, load them and look at the
 * globals, or save and compare the bytes written. They share a fixture that resets those globals
 * around each test. The filter tests do without the fixture, so they must reset the word lists
 * themselves. The name check is a plain table with no setup.
 */
#include "app/WordLists.h"
#include "app/CharData.h"
#include "app/CharacterFolder.h"
#include "app/FileManager.h"
#include "app/KVReport.h"
#include "app/NameCheck.h"
#include "app/Settings.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/UserFolders.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

// Low byte first, the order in which the list and hue files store their 16-bit values.
void PutU16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<unsigned char>(v & 0xFF));
    b.push_back(static_cast<unsigned char>(v >> 8));
}

// Builds the stored form of the obscenity list: the shift is added to each unit, the line feed
// after each word included. The cast keeps the sum in 16 bits, so a high unit wraps around.
Bytes ShiftedWords(const std::vector<std::u16string>& words) {
    Bytes b;
    for (const auto& w : words) {
        for (char16_t u : w) {
            PutU16(b, static_cast<uint16_t>(u + OBSCENITY_LIST_SHIFT));
        }
        PutU16(b, static_cast<uint16_t>(u'\n' + OBSCENITY_LIST_SHIFT));
    }
    return b;
}

// Builds one ignore list record: the name padded with zeros to the field width, then the serial
// with its low byte first. A name as long as the field or longer fills it and leaves no
// terminator.
Bytes IgnoreRecord(const std::string& name, uint32_t serial, size_t nameBytes = IGNORE_NAME_FIELD) {
    Bytes b(nameBytes, 0);
    std::memcpy(b.data(), name.data(), std::min(name.size(), nameBytes));
    for (int i = 0; i < 4; ++i) {
        b.push_back(static_cast<unsigned char>(serial >> (8 * i)));
    }
    return b;
}

// Gives each test empty lists, startup hues and default settings, with an install folder of its
// own for input files. TearDown repeats the resets because the lists, hues and settings are
// globals that would otherwise leak into the next test.
class PlayerDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        KVReport::ResetForTests();
        FileManager::ResetForTests();
        ResetSettingsForTests();
        ResetWordListsForTests();
        ResetCharDataForTests();
        CharacterFolder::ResetForTests();
        // Swallows message boxes, so that a reported file error cannot stop the run and wait for a
        // click.
        platform::SetMessageBoxSink([](const std::string&, const std::string&) {});
        // Joining an empty part leaves a trailing separator on the path.
        install = folders.Root() / "install" / "";
        fs::create_directories(install);
        // The folder and this value are in place before FileManager::startup() runs, because the
        // tests expect loads to find what they put in the install folder.
        ASSERT_TRUE(platform::Registry::Set("ExePath", install.string()));
        FileManager::startup();
    }
    void TearDown() override {
        FileManager::ResetForTests();
        ResetSettingsForTests();
        ResetWordListsForTests();
        ResetCharDataForTests();
        CharacterFolder::ResetForTests();
        platform::SetMessageBoxSink(nullptr);
        KVReport::ResetForTests();
    }
    // Built before SetUp and destroyed after TearDown, so its root outlives the resets; the
    // install folder lies beneath it.
    testsupport::ScopedUserFolders folders;
    fs::path install;
};

TEST_F(PlayerDataTest, IgnoreListOf35BytesGivesOneEntry) {
    Bytes b = IgnoreRecord("Troll", 0x01020304);
    // One record is 34 bytes, 30 for the name and 4 for the serial. This extra byte begins a
    // second record that is never completed, and it must not become an entry.
    b.push_back(0x55);
    ASSERT_EQ(b.size(), 35u);
    testsupport::WriteFileBytes(install / "ignore.lst", b);
    LoadLists();
    ASSERT_EQ(ignoreList.size(), 1u);
    EXPECT_EQ(ignoreList[0].name, "Troll");
    EXPECT_EQ(ignoreList[0].serial, 0x01020304u);
    EXPECT_TRUE(IsIgnored(0x01020304));
    EXPECT_FALSE(IsIgnored(0x01020305));
}

TEST_F(PlayerDataTest, IgnoreListIsCutToItsLimits) {
    Bytes b;
    for (int i = 0; i < 25; ++i) {
        // 30 letters fill the whole name field. 25 such records go past the limit of 20 entries.
        Bytes r = IgnoreRecord(std::string(30, static_cast<char>('a' + i)), static_cast<uint32_t>(i));
        b.insert(b.end(), r.begin(), r.end());
    }
    testsupport::WriteFileBytes(install / "ignore.lst", b);
    LoadLists();
    ASSERT_EQ(ignoreList.size(), 20u);
    EXPECT_EQ(ignoreList[0].name, std::string(29, 'a')); // a name field without a terminator is cut
    // Adding meets the same limit as loading: a full list refuses the player and says so with
    // false.
    EXPECT_FALSE(AddIgnoredPlayer("more", 99));
}

TEST_F(PlayerDataTest, ListsRoundTripThroughThePlayersFolder) {
    AddIgnoredPlayer("Some One", 0x40000010);
    AddIgnoredPlayer("Other", 7);
    AddObsceneWord(u"badword");
    AddObsceneWord(u"\u00e9vil");
    // Argument 1 writes the ignore list and 0 the obscenity list.
    EXPECT_EQ(SaveList(1), 0);
    EXPECT_EQ(SaveList(0), 0);
    auto ignoreBytes = testsupport::ReadFileBytes(platform::ConfigDir() / "ignore.lst");
    ASSERT_EQ(ignoreBytes.size(), 68u);
    EXPECT_EQ(Bytes(ignoreBytes.begin(), ignoreBytes.begin() + 34), IgnoreRecord("Some One", 0x40000010));
    EXPECT_EQ(testsupport::ReadFileBytes(platform::ConfigDir() / "kvbscene.lst"),
              ShiftedWords({u"badword", u"\u00e9vil"}));
    // With the lists emptied, what is found after LoadLists() can only have come from the files
    // just saved.
    ResetWordListsForTests();
    LoadLists();
    ASSERT_EQ(ignoreList.size(), 2u);
    EXPECT_EQ(ignoreList[1].name, "Other");
    ASSERT_EQ(obscenityList.size(), 2u);
    EXPECT_EQ(obscenityList[1], u"\u00e9vil");
}

TEST_F(PlayerDataTest, SaveListReturnsTheCloseResult) {
    AddIgnoredPlayer("Some One", 7);
    AddObsceneWord(u"badword");
    // A file that cannot be opened (a link in its place is never followed): 0, and reported.
    const fs::path outside = platform::ConfigDir().parent_path() / "outside";
    // The link's target does not exist, so following the link would create it, and the check on
    // "outside" below would notice. The result 0 is also what a successful save returns, so it
    // cannot tell the two apart.
    fs::create_symlink(outside, platform::ConfigDir() / "ignore.lst");
    EXPECT_EQ(SaveList(1), 0);
    EXPECT_FALSE(fs::exists(outside));
    // A file opened whose bytes do not reach their place (a folder in the way of the rename):
    // the failed close result, and the folder is kept.
    fs::create_directories(platform::ConfigDir() / "kvbscene.lst" / "x");
    // The entry "x" keeps the folder from being empty, so neither a rename onto it nor a plain
    // remove could clear it away.
    EXPECT_EQ(SaveList(0), SAVE_LIST_CLOSE_FAILED);
    EXPECT_TRUE(fs::is_directory(platform::ConfigDir() / "kvbscene.lst" / "x"));
    // Neither list: nothing to write.
    EXPECT_EQ(SaveList(2), 0);
}

TEST_F(PlayerDataTest, ObscenityListSkipsEmptyLinesAndCutsLongWords) {
    // Five stored lines lead to four words: the empty line vanishes, the 40 letters are cut to 29,
    // the carriage return is dropped, and "three" counts although the data ends without a line
    // feed.
    Bytes b = ShiftedWords({u"one", u"", u"two", std::u16string(40, u'x')});
    PutU16(b, static_cast<uint16_t>(u'\r' + OBSCENITY_LIST_SHIFT));
    Bytes tail = ShiftedWords({u"three"});
    // The two bytes left off are the shifted line feed that ShiftedWords() puts after each word.
    b.insert(b.end(), tail.begin(), tail.end() - 2); // the last word has no line feed
    b.push_back(0x01);                               // and an odd byte at the end
    testsupport::WriteFileBytes(install / "kvbscene.lst", b);
    LoadLists();
    ASSERT_EQ(obscenityList.size(), 4u);
    EXPECT_EQ(obscenityList[0], u"one");
    EXPECT_EQ(obscenityList[1], u"two");
    EXPECT_EQ(obscenityList[2], std::u16string(29, u'x'));
    EXPECT_EQ(obscenityList[3], u"three");
}

TEST_F(PlayerDataTest, ObscenityListHoldsEighty) {
    std::vector<std::u16string> words;
    // The remainder and the quotient by 26 make each word different, for example 27 gives "wBb".
    // The count of 80 therefore comes from the limit and not from dropped duplicates.
    for (int i = 0; i < 90; ++i) {
        words.push_back(u"w" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                        std::u16string(1, static_cast<char16_t>(u'a' + i / 26)));
    }
    testsupport::WriteFileBytes(install / "kvbscene.lst", ShiftedWords(words));
    LoadLists();
    EXPECT_EQ(obscenityList.size(), 80u);
}

TEST(ObscenityFilterTest, MaskTableAndCaseInsensitiveMatch) {
    ResetWordListsForTests();
    AddObsceneWord(u"darn");
    // A match needs no word boundary: "darnation" loses its first four letters and keeps "ation".
    char text[] = "Well DARN it, darnation!";
    FilterObscenity(text);
    // Each letter is replaced by the mask character its own code selects: D 68, A 65, R 82, N 78.
    std::string expected = "Well ";
    for (char c : std::string("DARN")) {
        // The mask index is the letter's code modulo 7, so "DARN" becomes "&#&@" while "darn"
        // becomes "#*#&". The case of the original text shows in the mask.
        expected.push_back(OBSCENITY_MASK[static_cast<unsigned char>(c) % 7]);
    }
    expected += " it, ";
    for (char c : std::string("darn")) {
        expected.push_back(OBSCENITY_MASK[static_cast<unsigned char>(c) % 7]);
    }
    expected += "ation!";
    EXPECT_EQ(std::string(text), expected);
    EXPECT_EQ(std::string(OBSCENITY_MASK, 7), "!@#$%&*");
    std::u16string wide = u"a Darn b";
    FilterObscenityW(wide.data());
    EXPECT_EQ(wide.substr(0, 2), u"a ");
    EXPECT_EQ(wide.substr(6), u" b");
    // The wide filter takes its mask from the same table and by the same rule as the narrow one.
    EXPECT_EQ(wide[2], static_cast<char16_t>(OBSCENITY_MASK['D' % 7]));
    ResetWordListsForTests();
}

TEST(ObscenityFilterTest, LettersFoldAsTheWideLowerCase) {
    struct Case {
        std::u16string word;
        std::u16string text;
        bool masked;
    };
    // In the last row U+00D7 moves up by 32 to U+00F7 like the letters around it, although neither
    // is a letter. U+00DE is left out of that shift, so its row stays unmasked.
    const Case cases[] = {
        {u"\u0101b", u"\u0100B", true}, // Latin Extended-A pairs
        {u"\u00E7a", u"\u0080A", true}, // the DOS-style upper half is read as Latin-1 first
        {u"\u00E9", u"\u00C9", true},   {u"\u00FE", u"\u00DE", false}, // not folded
        {u"\u00F7", u"\u00D7", true},
    };
    for (const Case& c : cases) {
        // Cleared for every row, so that a word from an earlier row cannot mask a later text.
        ResetWordListsForTests();
        AddObsceneWord(c.word);
        std::u16string text = c.text;
        FilterObscenityW(text.data());
        EXPECT_EQ(text != c.text, c.masked) << static_cast<int>(c.text[0]);
    }
    ResetWordListsForTests();
}

TEST(ObscenityFilterTest, SelfMaskingWordEnds) {
    ResetWordListsForTests();
    // '@' (64) masks to OBSCENITY_MASK[64 % 7] = '@' itself.
    ASSERT_EQ(OBSCENITY_MASK['@' % 7], '@');
    AddObsceneWord(u"@@");
    // Masking leaves this text as it was, so the word still matches after it has been masked. The
    // filter has to move on past each match: searching again from the same place would never end.
    // The test therefore checks that the call returns as much as what it leaves.
    char text[] = "x@@@@@y";
    FilterObscenity(text);
    EXPECT_STREQ(text, "x@@@@@y");
    std::u16string wide = u"@@ @@";
    FilterObscenityW(wide.data());
    EXPECT_EQ(wide, u"@@ @@");
    ResetWordListsForTests();
}

TEST(ObscenityFilterTest, OnlyTheFirst8191CharactersAreFiltered) {
    ResetWordListsForTests();
    AddObsceneWord(u"bad");
    // 8188 letters plus the first "bad" make exactly 8191 characters, which puts the second "bad"
    // just past the limit.
    std::string text(8188, 'x');
    text += "badbad";
    FilterObscenity(text.data());
    // The first occurrence ends at the 8,191st character and is masked; the second lies beyond.
    std::string masked = {OBSCENITY_MASK['b' % 7], OBSCENITY_MASK['a' % 7], OBSCENITY_MASK['d' % 7]};
    EXPECT_EQ(text.substr(8188), masked + "bad");
    EXPECT_EQ(text.substr(0, 8188), std::string(8188, 'x'));
    ResetWordListsForTests();
}

TEST(NameCheckTest, Table) {
    struct Case {
        const char* name;
        bool invalid;
    };
    // Titles count as a prefix, even inside a longer word ("Ladybird"), but only at the start
    // ("Milord" passes). Reserved words count anywhere, but only as whole words, and a hyphen ends
    // a word just as a space does ("Admin-Bob").
    const Case cases[] = {
        {"Aldric", false},    {"Mary Ann", false}, {"Mary  Ann", true}, // two separators in a row
        {"Mary -Ann", true},  {"O'Brien", false},  {"Jean-Luc", false},
        {"St. Clair", true}, // period then space
        {"Bob.", false},     // a separator at the end is allowed
        {"lordvane", true},  // begins with a title, any case
        {"Ladybird", true},   {"GMan", true},      {"Counselor Troi", true},
        {"seer", true},       {"Milord", false},   {"1Bob", true},
        {" Bob", true},       {"-Bob", true},      {"Bob2", true},
        {"Bj\xf6rn", true},   {"", true},          {"The Admin", true}, // reserved word as a whole word
        {"Badminton", false},                                           // inside another word it is not
        {"Admin-Bob", true},  {"Big Fuck", true},  {"Scunthorpe", false},
        {"Mister Sex", true}, {"Sexton", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsInvalidName(c.name), c.invalid) << c.name;
    }
    EXPECT_TRUE(IsInvalidName(nullptr));
    // Separators are legal characters in a name; it is their position that can make the name
    // invalid, as the table shows.
    for (char c : std::string(" '-.")) {
        EXPECT_TRUE(IsNameSeparator(c));
        EXPECT_FALSE(IsBadNameChar(c));
    }
    for (char c : std::string("09_!,\t")) {
        EXPECT_FALSE(IsNameSeparator(c));
        EXPECT_TRUE(IsBadNameChar(c));
    }
    EXPECT_FALSE(IsBadNameChar('z'));
    EXPECT_FALSE(IsBadNameChar('A'));
}

TEST_F(PlayerDataTest, CharDataReadsSlotsAndSetsTheCurrentHues) {
    // The file is ten 16-bit values: five speech hues, then five emote hues. DefaultChar 4 picks
    // the last of each group, 5 and 0x1234.
    Bytes b;
    for (uint16_t v : {1, 2, 3, 4, 5}) {
        PutU16(b, v);
    }
    for (uint16_t v : {11, 12, 13, 14, 0x1234}) {
        PutU16(b, v);
    }
    testsupport::WriteFileBytes(install / "chardata.mul", b);
    settings.DefaultChar = 4;
    LoadCharData();
    EXPECT_EQ(characterHues.speechHues[2], 3);
    EXPECT_EQ(characterHues.speechHue, 5);
    EXPECT_EQ(characterHues.emoteHue, 0x1234);
}

TEST_F(PlayerDataTest, MissingOrShortCharDataKeepsTheStartupHues) {
    // Changed first, so that the 690 expected below shows that loading with no file puts the
    // startup table back.
    characterHues.speechHues[0] = 1;
    LoadCharData();
    EXPECT_EQ(characterHues.speechHue, CharacterHues::STARTUP_HUE);
    EXPECT_EQ(characterHues.emoteHue, CharacterHues::STARTUP_HUE);
    EXPECT_EQ(characterHues.speechHues[0], 690);
    EXPECT_EQ(characterHues.emoteHues[4], 549);
    // One byte short of the full 20. None of the 0xFF bytes may reach the hues: a short file is
    // refused whole.
    testsupport::WriteFileBytes(install / "chardata.mul", Bytes(19, 0xFF));
    LoadCharData();
    EXPECT_EQ(characterHues.speechHue, CharacterHues::STARTUP_HUE);
    EXPECT_EQ(characterHues.speechHues[1], 690);
}

TEST_F(PlayerDataTest, CharDataIsSavedInTheCharacterFolderOrThePlayersFolder) {
    // Slot 1 sits at bytes 2 and 3, low byte first. The emote hues begin at byte 10, after five
    // 2-byte speech hues.
    characterHues.speechHues[1] = 0x0102;
    ASSERT_TRUE(SaveCharData());
    auto bytes = testsupport::ReadFileBytes(platform::ConfigDir() / "chardata.mul");
    ASSERT_EQ(bytes.size(), 20u);
    EXPECT_EQ(bytes[2], 0x02);
    EXPECT_EQ(bytes[3], 0x01);
    EXPECT_EQ(bytes[10], 549 & 0xFF);
    // Before these three names are set, the save goes to the config folder itself. Now they
    // consist of dots and separators, and each must still end up as one plain folder name.
    settings.AcctID = "..";
    settings.PlayerName = "../../evil";
    CharacterFolder::setShardName("a\\b/..");
    auto path = CharacterFolder::path("chardata.mul");
    ASSERT_TRUE(path);
    ASSERT_FALSE(fs::exists(path->parent_path())); // the save makes the character's folder
    characterHues.emoteHues[0] = 7;
    ASSERT_TRUE(SaveCharData());
    ASSERT_TRUE(fs::is_regular_file(*path));
    EXPECT_EQ(testsupport::ReadFileBytes(*path)[10], 7);
    // Normalising resolves any ".." part first. Five parts, Desktop, three folders and the file,
    // show that no name climbed upwards or split into further levels.
    auto relative = path->lexically_normal().lexically_relative(platform::ConfigDir());
    EXPECT_EQ(*relative.begin(), "Desktop");
    EXPECT_EQ(std::distance(relative.begin(), relative.end()), 5);
    settings.DefaultChar = 0;
    LoadCharData();
    // The file in the config folder still holds 549 in this slot, so 7 shows that the character's
    // own file was read.
    EXPECT_EQ(characterHues.emoteHue, 7);
}

} // namespace
