/*
 * Checks how the text of kv.cfg and login.cfg becomes values in the global settings, and how
 * single keys are saved back. Reading tests write a file or pass one key straight in, then look at
 * settings; saving tests compare the exact bytes of the player's copy, which starts from the
 * install's file and is read in its place from then on. Character files, protected passwords with
 * their key file, and the lock around saves build on the same two paths. This state belongs to the
 * whole process, so the fixture resets it on both sides of a test.
 */
#include "app/Config.h"
#include "app/CharacterFolder.h"
#include "app/ConfigKeys.h"
#include "app/ConfigPasswords.h"
#include "app/FileManager.h"
#include "app/KVReport.h"
#include "app/ParseColor.h"
#include "app/Settings.h"
#include "platform/Files.h"
#include "platform/InstanceLock.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/UserFolders.h"
#include "tests/support/ReportLog.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The bytes are taken unchanged, so comparisons can tell CR LF from a lone CR or LF and can see
// bytes above 127.
std::string ReadText(const fs::path& path) {
    auto bytes = testsupport::ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Makes the parent folders first, so a test can place a file in a character folder that does not
// exist yet.
void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    testsupport::WriteFileBytes(path, std::vector<unsigned char>(text.begin(), text.end()));
}

// Every file below a folder, as paths.
std::set<fs::path> FilesBelow(const fs::path& root) {
    std::set<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            // Paths are made canonical so that sets taken at different moments compare equal, even
            // if the temporary root is reached through a link.
            files.insert(fs::weakly_canonical(entry.path()));
        }
    }
    return files;
}

// Runs a test with fresh settings and a temporary user folder whose install subfolder is
// registered as the program's folder. Install files and the player's copies therefore lie in
// different places and can be compared separately.
class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        KVReport::ResetForTests();
        FileManager::ResetForTests();
        ResetSettingsForTests();
        ResetConfigForTests();
        CharacterFolder::ResetForTests();
        // Message boxes are swallowed; the tests here look for report lines instead.
        platform::SetMessageBoxSink([](const std::string&, const std::string&) {});
        // The empty last part gives the path a trailing separator, so plain text can be appended
        // to it, as the search path test does.
        install = folders.Root() / "install" / "";
        fs::create_directories(install);
        // Both registry values are stored before FileManager::startup runs below, so the folders
        // are already known at that point.
        ASSERT_TRUE(platform::Registry::Set("ExePath", install.string()));
        ASSERT_TRUE(platform::Registry::Set("InstCDPath", ""));
        FileManager::startup();
    }
    void TearDown() override {
        FileManager::ResetForTests();
        ResetSettingsForTests();
        ResetConfigForTests();
        CharacterFolder::ResetForTests();
        platform::SetMessageBoxSink(nullptr);
        KVReport::ResetForTests();
    }
    // Reads a kv.cfg holding the given text from the install folder.
    void ReadMain(const std::string& text) {
        WriteText(install / "kv.cfg", text);
        readConfig("kv.cfg", true);
    }
    bool Reported(const std::string& text) const { return reports.Reported(text); }
    // Saves without a character folder end up here, while the file in the install folder keeps its
    // bytes.
    fs::path UserConfig() const { return platform::ConfigDir() / "kv.cfg"; }

    testsupport::ScopedUserFolders folders;
    fs::path install;
    testsupport::ReportLog reports;
};

// Leading spaces, tabs and = signs are skipped and the key ends at the next one. The value then
// runs to a tab or form feed and keeps its spaces and later = signs. In "PlayerName = Bob" the
// space ends the key, so the = becomes part of the value.
TEST(ConfigLineTest, KeyAndValueSplitting) {
    struct Case {
        const char* line;
        bool hasKey;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"PlayerName=Bob", true, "PlayerName", "Bob"},
        {"PlayerName = Bob", true, "PlayerName", "= Bob"},
        {"  \t=PlayerName=Bob the =Brave", true, "PlayerName", "Bob the =Brave"},
        {"PlayerName=\t\fBob\tignored", true, "PlayerName", "Bob"},
        {"PlayerName\tBob", true, "PlayerName", "Bob"},
        {"PlayerName=", true, "PlayerName", ""},
        {"PlayerName", true, "PlayerName", ""},
        {"   ", false, "", ""},
        {"", false, "", ""},
        {"Sound=on\fmore", true, "Sound", "on"},
    };
    for (const Case& c : cases) {
        std::string_view key;
        std::string_view value;
        bool has = ParseConfigLine(c.line, key, value);
        EXPECT_EQ(has, c.hasKey) << c.line;
        // A blank line yields no key, so there is nothing to compare beyond the result itself.
        if (has) {
            EXPECT_EQ(key, c.key) << c.line;
            EXPECT_EQ(value, c.value) << c.line;
        }
    }
}

TEST(ConfigKeyTableTest, HoldsEveryKeyOnceAndMatchesWithoutCase) {
    EXPECT_EQ(ConfigDirectiveCount, 137);
    std::set<int> ids;
    for (int i = 0; i < ConfigDirectiveCount; ++i) {
        // insert reports false for an id already in the set, which is how a duplicate is caught.
        EXPECT_TRUE(ids.insert(ConfigDirectiveTable[i].id).second) << ConfigDirectiveTable[i].name;
    }
    // One entry with a null name follows the counted ones and ends the table, so a new key must go
    // in before it.
    EXPECT_EQ(ConfigDirectiveTable[ConfigDirectiveCount].name, nullptr);
    EXPECT_EQ(ids.count(21), 0u);
    EXPECT_EQ(FindConfigDirective("playername", 10), ConfigKey::PlayerName);
    EXPECT_EQ(FindConfigDirective("USE565", 6), ConfigKey::use565);
    // Ids are not table positions: 21 is left out, and Desolation has the id 137 although the last
    // index is 136.
    EXPECT_EQ(FindConfigDirective("Desolation", 10), 137);
    // The beginning of a key name is not a match; the whole name is needed.
    EXPECT_EQ(FindConfigDirective("Player", 6), -1);
    // The length 9 takes in the zero byte and the three letters after it. A comparison that
    // stopped at the zero would wrongly accept this as Sound.
    EXPECT_EQ(FindConfigDirective("Sound\0xyz", 9), -1);
    EXPECT_STREQ(ConfigDirectiveName(ConfigKey::LastServerID), "LastServerID");
}

// Colours are 24-bit red, green and blue, in hex after # or in decimal, and are reduced to five
// bits each. For #080808 each part is 8 >> 3 = 1, which gives 1024 + 32 + 1 = 1057.
TEST(ParseColorTest, Forms) {
    struct Case {
        const char* text;
        int color;
    };
    // Missing hex digits count as zeros on the right, so #FF is full red and not blue. Negative
    // numbers pass through unchanged. Numbers too large for 32 bits stop at the limit: 99999999999
    // becomes 0x7FFFFFFF, whose low 24 bits are white, 32767.
    const Case cases[] = {
        {"#FF0000", 31744},
        {"#ff0000", 31744},
        {"16711680", 31744},
        {"-5", -5},
        {"#00FF00", 992},
        {"#0000ff", 31},
        {"#FFFFFF", 32767},
        {"#GG0000", 0},
        {"#FF", 31744},
        {"#", 0},
        {"0", 0},
        {"65280", 992},
        {"abc", 0},
        {"-", 0},
        {"99999999999", 32767},
        {"#080808", 1057},
        {"-2147483649", INT32_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseColor(c.text), c.color) << c.text;
    }
}

TEST(NumericAddressTest, FormAndRanges) {
    struct Case {
        const char* text;
        bool numeric;
        bool valid;
        uint32_t address;
        uint16_t port;
    };
    const Case cases[] = {
        {"127.0.0.1,28888", true, true, 0x7F000001, 28888},
        {"10.1.2.3,2593", true, true, 0x0A010203, 2593},
        {"255.255.255.255,65535", true, true, 0xFFFFFFFF, 65535},
        {"1.2.3.4,123", false, false, 0, 0},     // port of three digits
        {"1.2.3.4,123456", false, false, 0, 0},  // port of six digits
        {"1.2.3,2593", false, false, 0, 0},      // three parts
        {"1.2.3.4.5,2593", false, false, 0, 0},  // five parts
        {"1234.2.3.4,2593", false, false, 0, 0}, // four-digit part
        {"login.example.com,2593", false, false, 0, 0},
        {"1.2.3.4,2593x", false, false, 0, 0},
        {"999.2.3.4,2593", true, false, 0, 0}, // part above 255
        {"1.2.3.4,99999", true, false, 0, 0},  // port above 65535
        {"1.2.3.4,0000", true, false, 0, 0},   // port 0
        {"", false, false, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsNumericAddress(c.text), c.numeric) << c.text;
        uint32_t address = 0;
        uint16_t port = 0;
        EXPECT_EQ(ParseNumericAddress(c.text, address, port), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(address, c.address) << c.text;
            EXPECT_EQ(port, c.port) << c.text;
        }
    }
}

TEST_F(ConfigTest, ValueRules) {
    // The lines end in CR LF, a lone LF and a lone CR on purpose: each of them ends a line. Key
    // names are also written in mixed case.
    ReadMain("PlayerName = Bob\r\n"
             "sound=off\n"
             "MUSIC=yes\r"
             "ToolTipPreDelay=10\r\n"
             "PopupHelpPreDelay=250\r\n"
             "ToolTipFont=-1\r\n"
             "PopupHelpTextFont=9\r\n"
             "SkillReportDiff=150\r\n"
             "LastServerID=-3\r\n"
             "DefaultChar=7\r\n"
             "CircleTransRadius=1000\r\n"
             "CircleTransPos=12,-4\r\n"
             "GamePlayWindowSize=800x600\r\n"
             "HdUsage=cd\r\n"
             "ChatColorText=#00FF00\r\n"
             "ChatColorName=16711680\r\n"
             "CombatHueColor=-33\r\n"
             "HighlightColorCriminal=#FF0000\r\n"
             "HighlightColorEnemy=150\r\n"
             "EnableMessenger=true\r\n"
             "PopupHelpSticky=1\r\n"
             "PopupHelpPersistant=0\r\n"
             "AllowWindowResize=maybe\r\n"
             "Mouse=slow\r\n"
             "OrderCache=first,StartUp\r\n"
             "TranslationServerAutomatic=off\r\n"
             "TranslationServerIPAddress=10.0.0.2,3000\r\n"
             "JournalSaveFile=journal.txt\r\n"
             "UnknownKey=1\r\n"
             "FullScreen=\r\n");
    EXPECT_EQ(settings.PlayerName, "= Bob");
    EXPECT_FALSE(settings.Sound);
    EXPECT_TRUE(settings.Music);
    // The delay of 10 is too small and comes out as 100, while 250 for the other delay key is
    // kept.
    EXPECT_EQ(settings.ToolTipPreDelay, 100);
    EXPECT_EQ(settings.PopupHelpPreDelay, 250);
    // Numbers outside a key's range are replaced, not stored: font -1 gives 0, font 9 gives 2, and
    // a difference of 150 gives 100.
    EXPECT_EQ(settings.ToolTipFont, 0);
    EXPECT_EQ(settings.PopupHelpTextFont, 2);
    EXPECT_EQ(settings.SkillReportDiff, 100);
    EXPECT_EQ(settings.LastServerID, 0);
    // A slot that does not exist gives slot 0, not the nearest one.
    EXPECT_EQ(settings.DefaultChar, 0);
    EXPECT_EQ(settings.CircleTransRadius, 256);
    // One line fills two fields, split at the comma, and a negative position is allowed. The
    // window size below is split at the x in the same way.
    EXPECT_EQ(settings.CircleTransPosX, 12);
    EXPECT_EQ(settings.CircleTransPosY, -4);
    EXPECT_EQ(settings.GamePlayWindowWidth, 800);
    EXPECT_EQ(settings.GamePlayWindowHeight, 600);
    EXPECT_EQ(settings.HdUsage, KVSettings::HD_USAGE_CACHED_CD);
    EXPECT_EQ(settings.ChatColorText, 992);
    EXPECT_EQ(settings.ChatColorName, 31744);
    // Negative colours are not converted, so the number arrives as written.
    EXPECT_EQ(settings.CombatHueColor, -33);
    // Highlight colours get their lowest bit set, here 31744 | 1 = 31745. The # form names a
    // colour and no hue, so the hue is 0.
    EXPECT_EQ(settings.HighlightColor[4], 31744 | 1);
    EXPECT_EQ(settings.HighlightHue[4], 0);
    // A plain number is stored twice, as a colour and as a hue. 150 is 0x96 in the blue part, 0x96
    // >> 3 = 18, and with the lowest bit set the colour is 19, while the hue stays 150.
    EXPECT_EQ(settings.HighlightColor[5], ParseColor("150") | 1);
    EXPECT_EQ(settings.HighlightHue[5], 150);
    EXPECT_EQ(settings.HighlightHue[1], 89); // untouched default
    EXPECT_TRUE(settings.EnableMessenger);
    EXPECT_TRUE(settings.PopupHelpSticky);
    EXPECT_FALSE(settings.PopupHelpPersistant);
    EXPECT_TRUE(settings.AllowWindowResize);
    EXPECT_FALSE(settings.MouseThread);
    // The value is a comma-separated list, and StartUp counts although it is the second entry.
    EXPECT_TRUE(settings.OrderCacheOnStartup);
    EXPECT_FALSE(settings.TranslationServerAutomatic);
    // The automatic and manual flags come out as opposites, although the text sets just the
    // automatic one.
    EXPECT_TRUE(settings.TranslationServerManual);
    EXPECT_EQ(settings.TranslationServerAddress, "10.0.0.2");
    EXPECT_EQ(settings.TranslationServerPort, 3000);
    // No SaveJournal line is in the text; naming a journal file is what turns saving on.
    EXPECT_TRUE(settings.SaveJournal);
    EXPECT_FALSE(settings.FullScreen);
}

TEST_F(ConfigTest, DefaultCharAcceptsSlotsZeroToFour) {
    for (const char* v : {"4", "0", "-1", "5", "x"}) {
        applyConfigDirective(ConfigKey::DefaultChar, v, true);
    }
    EXPECT_EQ(settings.DefaultChar, 0);
    // A slot inside the range is stored as given, also after unusable values have been applied.
    applyConfigDirective(ConfigKey::DefaultChar, "3", true);
    EXPECT_EQ(settings.DefaultChar, 3);
}

TEST_F(ConfigTest, SaveJournalIsReadAndALaterOffWinsOverTheFileName) {
    // The options window stores SaveJournal; the journal file name (kept in the main file) turns
    // logging on, and the player's own switch read after it turns it off again.
    const struct {
        const char* text;
        bool on;
    } cases[] = {
        {"SaveJournal=on\r\n", true},
        {"SaveJournal=yes\r\n", true},
        {"SaveJournal=off\r\n", false},
        {"JournalSaveFile=journal.txt\r\n", true},
        {"JournalSaveFile=journal.txt\r\nSaveJournal=off\r\n", false},
        {"SaveJournal=off\r\nJournalSaveFile=journal.txt\r\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The outcome depends on which line comes last, so a case must start from the defaults and
        // not from what the case before left.
        ResetSettingsForTests();
        applyConfigText(c.text, false, true);
        EXPECT_EQ(settings.SaveJournal, c.on);
    }
}

TEST_F(ConfigTest, PageFlipAndGdiFullScreen) {
    // PageFlip takes a third word, gdi, which switches page flipping off and GDI full screen on.
    applyConfigDirective(ConfigKey::PageFlip, "gdi", true);
    EXPECT_FALSE(settings.PageFlip);
    EXPECT_TRUE(settings.GDIFullScreen);
    applyConfigDirective(ConfigKey::GDIFullScreen, "off", true);
    applyConfigDirective(ConfigKey::PageFlip, "gdi", true);
    EXPECT_FALSE(settings.GDIFullScreen); // once read, GDIFullScreen decides
    applyConfigDirective(ConfigKey::PageFlip, "yes", true);
    EXPECT_TRUE(settings.PageFlip);
}

TEST_F(ConfigTest, BadTranslationAddressGivesTheDefault) {
    applyConfigDirective(ConfigKey::TranslationServerIPAddress, "10.0.0.2,3000", true);
    // A usable address is stored first, so the checks show that a port above 65535 brings back the
    // default pair and does not keep the previous one.
    applyConfigDirective(ConfigKey::TranslationServerIPAddress, "10.0.0.2,70000", true);
    EXPECT_EQ(settings.TranslationServerAddress, "127.0.0.1");
    EXPECT_EQ(settings.TranslationServerPort, 28888);
}

TEST_F(ConfigTest, LoginServersComeOnlyFromTheLoginFile) {
    WriteText(install / "login.cfg", "LoginServer=10.0.0.1,2593\r\n"
                                     "LoginServer=login.example.com,2593\r\n"
                                     "LoginServer=10.0.0.1,99999\r\n"
                                     "BackupLoginServer=backup.example.com\r\n");
    ReadMain("LoginServer=1.1.1.1,2593\r\nLoginServerFile=login.cfg\r\n");
    // The main file is read with the second argument true, and its LoginServer line is ignored.
    // The name of the login file is taken from it, though, and the next read needs that name.
    EXPECT_TRUE(settings.LoginServer.empty());
    EXPECT_EQ(settings.currentLoginServer, -1);
    readConfig(settings.LoginServerFile.c_str(), false);
    ASSERT_EQ(settings.LoginServer.size(), 2u);
    EXPECT_TRUE(settings.LoginServer[0].numeric);
    EXPECT_EQ(settings.LoginServer[0].address, 0x0A000001u);
    EXPECT_EQ(settings.LoginServer[0].port, 2593);
    EXPECT_FALSE(settings.LoginServer[1].numeric);
    EXPECT_EQ(settings.LoginServer[1].text, "login.example.com,2593");
    // The current index moves from -1 to the first entry as soon as the list has one. The backup
    // list below gets an entry too, but its index stays at -1.
    EXPECT_EQ(settings.currentLoginServer, 0);
    ASSERT_EQ(settings.BackupLoginServer.size(), 1u);
    EXPECT_EQ(settings.currentBackupLoginServer, -1);
}

TEST_F(ConfigTest, LoginServerListHoldsEight) {
    std::string text;
    for (int i = 0; i < 12; ++i) {
        text += "LoginServer=host" + std::to_string(i) + "\r\n";
    }
    WriteText(install / "login.cfg", text);
    readConfig("login.cfg", false);
    // Of the twelve lines the first eight are kept and the rest are ignored; nothing already in
    // the list is overwritten.
    ASSERT_EQ(settings.LoginServer.size(), 8u);
    EXPECT_EQ(settings.LoginServer[7].text, "host7");
}

TEST_F(ConfigTest, LongValuesAreCutToTheirFieldsAndLongLinesSkipped) {
    std::string longName(100, 'n');
    std::string longLine = "AcctLastName=" + std::string(300, 'x');
    ReadMain("PlayerName=" + longName + "\r\n" + longLine + "\r\nSound=off\r\n");
    // A value too long for its field is cut, here from 100 characters to 31.
    EXPECT_EQ(settings.PlayerName, std::string(31, 'n'));
    // This line has 313 characters and is skipped as a whole, so no cut-off account name is
    // stored. Reading goes on with the Sound line after it.
    EXPECT_EQ(settings.AcctLastName, "");
    EXPECT_FALSE(settings.Sound);
}

TEST_F(ConfigTest, MissingFileIsAnError) {
    readConfig("nothere.cfg", false);
    EXPECT_TRUE(Reported("File:config, Function:CApp::readConfig: cannot open file ''.\n"));
}

TEST_F(ConfigTest, RereadingDoesNotAddSearchPathsAgain) {
    std::string text;
    for (int i = 0; i < 5; ++i) {
        text += "FileManagerAddSearchPath=" + install.string() + "extra" + std::to_string(i) + "/\r\n";
    }
    WriteText(install / "kv.cfg", text);
    // Startup may already have added paths, so the count is taken as a base. Ten reads of five
    // lines must add five paths, not fifty.
    int before = FileManager::getNumSearchPaths();
    for (int i = 0; i < 10; ++i) {
        readConfig("kv.cfg", true);
    }
    EXPECT_EQ(FileManager::getNumSearchPaths(), before + 5);
}

TEST_F(ConfigTest, CharacterFileLayersOverButSkipsInstallationKeys) {
    ReadMain("PlayerName=Ann\r\nFullScreen=off\r\nSound=on\r\nTranslationServer=on\r\n");
    // The character folder is built from the account, shard and player names. The player name came
    // from the file just read, so the other two have to be set before the path is asked for.
    settings.AcctID = "acct";
    CharacterFolder::setShardName("Shard One");
    auto path = CharacterFolder::path("kv.cfg");
    ASSERT_TRUE(path.has_value());
    WriteText(
        *path,
        "FullScreen=on\r\nSound=off\r\nTranslationServer=off\r\nTranslationServerIPAddress=9.9.9.9,1234\r\n"
        "NumPassTries=3\r\nNextLoginKey=5\r\n");
    // This second read applies the main file and then the character file on top of it, which is
    // why Sound ends up off.
    readConfig("kv.cfg", true);
    EXPECT_FALSE(settings.Sound);
    // FullScreen belongs to the installation, so the character file's on is passed over and the
    // main file's off remains. The translation server and NextLoginKey lines are skipped in the
    // same way.
    EXPECT_FALSE(settings.FullScreen);
    EXPECT_TRUE(settings.TranslationServer);
    EXPECT_EQ(settings.TranslationServerAddress, "127.0.0.1");
    EXPECT_EQ(settings.NextLoginKey, 0);
    EXPECT_EQ(*path, platform::ConfigDir() / "Desktop" / "acct" / "Shard One" / "Ann" / "kv.cfg");
}

TEST_F(ConfigTest, UnreadableCharacterFileFallsBackToTheMainFile) {
    WriteText(install / "kv.cfg", "Sound=off\r\nUserLanguageCodeString=DEU\r\n");
    settings.PlayerName = "Ann";
    CharacterFolder::setShardName("Shard");
    auto path = CharacterFolder::path("kv.cfg");
    ASSERT_TRUE(path.has_value());
    // A folder in the file's place cannot be read as a file.
    fs::create_directories(*path);
    // The character file exists by name but cannot be opened, so the read has to go on with the
    // main file and not stop with bare defaults.
    readConfig("kv.cfg", true);
    EXPECT_FALSE(settings.Sound);
    EXPECT_TRUE(settings.Music);
    std::string value;
    // Looking up a single key falls back to the main file in the same way.
    ASSERT_TRUE(getKVCfgDirective(ConfigKey::UserLanguageCodeString, value));
    EXPECT_EQ(value, "DEU");
}

TEST_F(ConfigTest, RewriteInPlaceKeepsForeignLinesAndBytes) {
    const std::string before = "# my notes\r\nSound=on\nweird \x01\x7f\xff bytes\r"
                               "LastServerID=3\r\n";
    // A leading tab, a blank line and a last line without an end are the details a rewrite could
    // lose, so they follow the changed line.
    const std::string after = "\tToolTipFont=2\r\n\r\nlastline-without-end";
    WriteText(install / "kv.cfg", before + after);
    ASSERT_TRUE(saveConfigDirective(ConfigKey::LastServerID, "12"));
    // The key's line sat in the middle: only it changes, and the player's copy gets it.
    std::string expected = "# my notes\r\nSound=on\nweird \x01\x7f\xff bytes\rLastServerID=12\r\n" + after;
    EXPECT_EQ(ReadText(UserConfig()), expected);
    // A save never writes to the install's file; the change goes into a copy in the user's folder.
    EXPECT_EQ(ReadText(install / "kv.cfg"), before + after);
    // A second write starts from the player's copy.
    ASSERT_TRUE(saveConfigDirective(ConfigKey::Sound, "off"));
    // The rewritten line gets CR LF even though its old end was a lone LF. Lines that are not
    // touched keep their own ends, such as the lone CR after the odd bytes.
    EXPECT_EQ(ReadText(UserConfig()),
              "# my notes\r\nSound=off\r\nweird \x01\x7f\xff bytes\rLastServerID=12\r\n" + after);
    // The player's copy is the one read now: the install's file still says 3 for LastServerID.
    readConfig("kv.cfg", true);
    EXPECT_EQ(settings.LastServerID, 12);
    EXPECT_FALSE(settings.Sound);
}

TEST_F(ConfigTest, AppendedKeyGetsALineEndBeforeIt) {
    WriteText(install / "kv.cfg", "Sound=on");
    ASSERT_TRUE(saveMainConfigDirective(ConfigKey::ShowTips, "off"));
    // The file had no line end after Sound=on. Without the added one, the new key would have
    // become part of that value.
    EXPECT_EQ(ReadText(UserConfig()), "Sound=on\r\nShowTips=off\r\n");
    ASSERT_TRUE(saveMainConfigDirective(ConfigKey::CurrentVer, "4"));
    // By now the file ends in CR LF, so the next key follows directly and no blank line appears.
    EXPECT_EQ(ReadText(UserConfig()), "Sound=on\r\nShowTips=off\r\nCurrentVer=4\r\n");
}

TEST_F(ConfigTest, WriteWithoutAnyFileCreatesThePlayersCopy) {
    ASSERT_TRUE(saveConfigDirective(ConfigKey::ClientFirstLaunch, "off"));
    EXPECT_EQ(ReadText(UserConfig()), "ClientFirstLaunch=off\r\n");
}

TEST_F(ConfigTest, ValuesCannotWriteOtherLinesNorControlCharacters) {
    struct Case {
        const char* value;
        const char* line;
    };
    // A value is cut at its first line end, so Eve cannot bring a FullScreen line along. Other
    // control bytes are dropped one by one: the escape byte goes, but the visible [31m after it
    // stays.
    const Case cases[] = {
        {"Eve\r\nFullScreen=on", "PlayerName=Eve\r\n"},
        // A name from the server with a terminal's colour escape and other control bytes.
        {"a\x01\x1b[31m", "PlayerName=a[31m\r\n"},
        {"\x07"
         "Bo\x7F"
         "b\x1f",
         "PlayerName=Bob\r\n"},
        {"Jos\xC3\xA9", "PlayerName=Jos\xC3\xA9\r\n"}, // bytes above 127 stay
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(saveConfigDirective(ConfigKey::PlayerName, c.value));
        // The same key is saved in each round, so its line is replaced and the file never holds
        // more than one.
        EXPECT_EQ(ReadText(UserConfig()), c.line);
    }
}

TEST_F(ConfigTest, ForgottenAccountPasswordLosesItsLine) {
    WriteText(install / "kv.cfg", "AcctID=me\r\nAcctPassword=old\r\nSound=on\r\n");
    settings.forgetAccountPassword = true;
    // With the flag set, saving the password removes its line and still counts as a success.
    ASSERT_TRUE(saveConfigDirective(ConfigKey::AcctPassword, "secret"));
    EXPECT_EQ(ReadText(UserConfig()), "AcctID=me\r\nSound=on\r\n");
    // The remember switch is held back as well: the call succeeds but no line is added.
    ASSERT_TRUE(saveMainConfigDirective(ConfigKey::RememberAcctPW, "on"));
    EXPECT_EQ(ReadText(UserConfig()), "AcctID=me\r\nSound=on\r\n");
    // While it is set, a stored account password is not applied either.
    applyConfigDirective(ConfigKey::AcctPassword, "abc", true);
    EXPECT_EQ(settings.AcctPassword, "");
}

TEST_F(ConfigTest, StoredPasswordsAreProtectedAndReadBack) {
    ASSERT_TRUE(saveConfigDirective(ConfigKey::AcctPassword, "hunter2"));
    ASSERT_TRUE(saveConfigDirective(ConfigKey::Password, "swordfish"));
    std::string file = ReadText(UserConfig());
    // Neither password may appear in the file as typed.
    EXPECT_EQ(file.find("hunter2"), std::string::npos);
    EXPECT_EQ(file.find("swordfish"), std::string::npos);
    EXPECT_NE(file.find(std::string("AcctPassword=") + PROTECTED_PASSWORD_PREFIX), std::string::npos);
    // The same password twice gives two different texts (a fresh nonce each time).
    auto a = ProtectPassword("hunter2");
    auto b = ProtectPassword("hunter2");
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    // The read goes through the key file that the first save made, so this covers both directions.
    readConfig("kv.cfg", true);
    EXPECT_EQ(settings.AcctPassword, "hunter2");
    EXPECT_EQ(settings.Password, "swordfish");
    struct stat st {};
    ASSERT_EQ(::stat((platform::ConfigDir() / "password.key").c_str(), &st), 0);
    // The key opens the stored passwords, so only the owner may read or write the file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
}

TEST_F(ConfigTest, OldShiftedPasswordIsStillRead) {
    char text[] = "Secret pw~!";
    // The text is changed in place, character by character, so it has to be a writable array and
    // its length stays 11.
    ScrambleAccountText(text);
    EXPECT_STRNE(text, "Secret pw~!");
    EXPECT_EQ(std::strlen(text), 11u);
    // The value lacks the prefix of the protected form, and is therefore read as the older shifted
    // form.
    ReadMain(std::string("AcctPassword=") + text + "\r\n");
    EXPECT_EQ(settings.AcctPassword, "Secret pw~!");
    // The next write of the key stores the protected form.
    ASSERT_TRUE(saveConfigDirective(ConfigKey::AcctPassword, settings.AcctPassword.c_str()));
    EXPECT_EQ(ReadText(UserConfig()).find(text), std::string::npos);
}

TEST_F(ConfigTest, OldShiftedPasswordsAreProtectedWhenTheInstallFileIsCopied) {
    char account[] = "hunter22";
    char character[] = "sword fish";
    ScrambleAccountText(account);
    ScrambleAccountText(character);
    // The key is in lower case here and must still be found. FilterPassword is empty, and the last
    // line has no end.
    WriteText(install / "kv.cfg", std::string("Sound=on\r\nacctpassword=") + account +
                                      "\r\nPassword=" + character + "\nFilterPassword=\r\nMusic=on");
    // The first write makes the player's copy; no old-form password reaches it.
    ASSERT_TRUE(saveConfigDirective(ConfigKey::Sound, "off"));
    const std::string copy = ReadText(UserConfig());
    EXPECT_EQ(copy.find(account), std::string::npos) << copy;
    EXPECT_EQ(copy.find(character), std::string::npos) << copy;
    // Searching backwards from position 0 can match only at the start, so this checks how the copy
    // begins. The key also comes out in the table's spelling, AcctPassword.
    EXPECT_EQ(copy.rfind("Sound=off\r\nAcctPassword={KVP1}", 0), 0u) << copy;
    EXPECT_NE(copy.find("\nPassword={KVP1}"), std::string::npos) << copy;
    // An empty password has nothing to protect, so its line is copied as it is.
    EXPECT_NE(copy.find("\nFilterPassword=\r\nMusic=on"), std::string::npos) << copy;
    // Read back, they are the same passwords.
    ResetSettingsForTests();
    readConfig("kv.cfg", true);
    EXPECT_EQ(settings.AcctPassword, "hunter22");
    EXPECT_EQ(settings.Password, "sword fish");
    EXPECT_FALSE(settings.Sound);
    // The install's file is not touched.
    EXPECT_NE(ReadText(install / "kv.cfg").find(account), std::string::npos);
}

TEST_F(ConfigTest, AnOldPasswordThatCannotBeProtectedIsDroppedFromTheCopy) {
    char account[] = "hunter22";
    ScrambleAccountText(account);
    WriteText(install / "kv.cfg", std::string("AcctPassword=") + account + "\r\nSound=on\r\n");
    // A folder where the key file belongs: no key can be made.
    fs::create_directories(platform::ConfigDir() / "password.key" / "x");
    ASSERT_TRUE(saveConfigDirective(ConfigKey::Music, "off"));
    // The weakly hidden password is left out of the copy, and the save of the other key still
    // succeeds.
    EXPECT_EQ(ReadText(UserConfig()), "Sound=on\r\nMusic=off\r\n");
    EXPECT_TRUE(
        Reported("saveConfigDirective: an old-form AcctPassword cannot be protected; it is not copied.\n"));
}

TEST_F(ConfigTest, TheKeyFileIsNeverWrittenThroughALink) {
    const fs::path outside = folders.Root() / "outside.key";
    // The link points to a file that does not exist, so an ordinary create through it would make
    // that file outside the folder.
    fs::create_symlink(outside, platform::ConfigDir() / "password.key");
    EXPECT_FALSE(ProtectPassword("pw"));
    EXPECT_FALSE(fs::exists(outside));
    // The link itself is left in place as well; no key file takes its position.
    EXPECT_TRUE(fs::is_symlink(platform::ConfigDir() / "password.key"));
}

TEST_F(ConfigTest, PasswordsProtectedAtOnceByTwoWritersStayReadable) {
    // Writers that find no key at the same moment must end up with one key: a key replaced
    // after another writer used it would make that writer's password unreadable.
    for (int round = 0; round < 5; ++round) {
        // Each round starts without a key, since the race exists only while the first key is being
        // made.
        fs::remove(platform::ConfigDir() / "password.key");
        std::atomic<int> ready{0};
        // Each thread writes to a slot of its own, so the results need no lock.
        std::vector<std::optional<std::string>> stored(8);
        std::vector<std::thread> writers;
        for (size_t i = 0; i < stored.size(); ++i) {
            // The index is captured by value because the loop changes it while the threads run.
            writers.emplace_back([&, i] {
                ++ready;
                // Spins until all eight threads have started, so that their calls overlap as much
                // as possible.
                while (ready.load() < static_cast<int>(stored.size())) {
                }
                stored[i] = ProtectPassword("pw" + std::to_string(i));
            });
        }
        for (auto& w : writers) {
            // All threads must have finished before their slots are read below.
            w.join();
        }
        for (size_t i = 0; i < stored.size(); ++i) {
            ASSERT_TRUE(stored[i]);
            // Reading uses the one key now on disk, so a password protected with a key that was
            // replaced later would fail here.
            EXPECT_EQ(UnprotectPassword(*stored[i]), "pw" + std::to_string(i)) << "round " << round;
        }
    }
}

TEST_F(ConfigTest, ADamagedKeyIsReplaced) {
    auto stored = ProtectPassword("secret");
    ASSERT_TRUE(stored);
    const auto key = testsupport::ReadFileBytes(platform::ConfigDir() / "password.key");
    ASSERT_EQ(key.size(), 32u);
    // A key of the right size is used again: protecting another password must leave its bytes
    // alone, or the earlier one would be lost.
    ASSERT_TRUE(ProtectPassword("other"));
    EXPECT_EQ(testsupport::ReadFileBytes(platform::ConfigDir() / "password.key"), key);
    // A key of the wrong size can decrypt nothing: a new one takes its place.
    WriteText(platform::ConfigDir() / "password.key", "short");
    ASSERT_TRUE(ProtectPassword("third"));
    EXPECT_EQ(testsupport::ReadFileBytes(platform::ConfigDir() / "password.key").size(), 32u);
    EXPECT_TRUE(
        Reported("ProtectPassword: the key file 'password.key' is damaged; a new key replaces it.\n"));
}

TEST_F(ConfigTest, SavesWaitForTheSettingsLock) {
    // Creates the player's file first, so the later check can show that a waiting save has not
    // changed it.
    ASSERT_TRUE(saveConfigDirective(ConfigKey::Sound, "on"));
    auto held = platform::FileLock::Acquire(platform::ConfigDir() / "settings.lock");
    ASSERT_TRUE(held);
    std::atomic<bool> saved{false};
    // This save runs in its own thread because it blocks as long as the lock is held here.
    std::thread other([&] { saved = saveConfigDirective(ConfigKey::Music, "off"); });
    // Gives the other thread time to reach the lock. A slow thread cannot make the next check
    // fail, since it would not have saved either.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_FALSE(saved.load());
    EXPECT_EQ(ReadText(UserConfig()), "Sound=on\r\n");
    // The lock must be released before the join; the other way round, both threads would wait for
    // each other.
    held.reset();
    other.join();
    EXPECT_TRUE(saved.load());
    EXPECT_EQ(ReadText(UserConfig()), "Sound=on\r\nMusic=off\r\n");
}

TEST_F(ConfigTest, InterruptedSavesLeaveNoTemporaryFilesAfterTheNextStart) {
    ASSERT_TRUE(saveConfigDirective(ConfigKey::Sound, "on"));
    WriteText(platform::ConfigDir() / ".kv.cfg.kvtmp-q1W2e3", "Sound=o");
    WriteText(platform::ConfigDir() / "Desktop" / "a" / "s" / "c" / ".kv.cfg.kvtmp-A1b2C3", "half");
    // One leftover lies in the config folder and one three character folder levels below Desktop,
    // so the count of 2 shows that subfolders are searched.
    EXPECT_EQ(removeInterruptedWrites(), 2);
    EXPECT_TRUE(Reported("WinMain: removed 2 temporary file(s) left by an interrupted save.\n"));
    const auto files = FilesBelow(platform::ConfigDir());
    for (const fs::path& f : files) {
        EXPECT_FALSE(platform::IsInterruptedWriteName(f.filename().string())) << f;
    }
    // The finished file beside the leftover keeps its content; the half-written text is thrown
    // away and not restored.
    EXPECT_EQ(ReadText(UserConfig()), "Sound=on\r\n");
}

TEST(ScrambleTest, EveryPrintableCharacterRoundTrips) {
    std::string all;
    for (int c = 32; c < 128; ++c) {
        all.push_back(static_cast<char>(c));
    }
    std::vector<char> text(all.begin(), all.end());
    // The functions work in place on a zero-terminated string, so the terminator has to be added
    // by hand.
    text.push_back('\0');
    ScrambleAccountText(text.data());
    for (size_t i = 0; i < all.size(); ++i) {
        // Results stay between 32 and 127, so a scrambled password cannot contain a line end or a
        // tab, which would cut its line short when it is read.
        EXPECT_GE(static_cast<unsigned char>(text[i]), 32) << i;
        EXPECT_LT(static_cast<unsigned char>(text[i]), 128) << i;
    }
    UnscrambleAccountText(text.data());
    EXPECT_EQ(std::string(text.data()), all);
}

TEST_F(ConfigTest, UndecryptablePasswordMeansNoPassword) {
    ASSERT_TRUE(saveConfigDirective(ConfigKey::Password, "swordfish"));
    // A value from before is set so that the checks can tell a cleared password from one that was
    // simply left alone.
    settings.Password = "before";
    // Another key: the stored text no longer opens.
    WriteText(platform::ConfigDir() / "password.key", std::string(32, 'k'));
    // The replaced key has the right size and does not count as damaged. Decryption fails instead,
    // and the password ends up empty.
    readConfig("kv.cfg", true);
    EXPECT_EQ(settings.Password, "");
    // A damaged text and a missing key are the same.
    applyConfigDirective(ConfigKey::Password, (std::string(PROTECTED_PASSWORD_PREFIX) + "!!!!").c_str(),
                         true);
    EXPECT_EQ(settings.Password, "");
    auto stored = ProtectPassword("x");
    ASSERT_TRUE(stored);
    // The other key is a working one: what is protected with it can be read back, until the key
    // file is removed below.
    EXPECT_EQ(UnprotectPassword(*stored).value_or(""), "x");
    fs::remove(platform::ConfigDir() / "password.key");
    EXPECT_FALSE(UnprotectPassword(*stored).has_value());
}

TEST_F(ConfigTest, GetKVCfgDirectiveTakesTheLastLineUpToASpace) {
    WriteText(install / "kv.cfg",
              "UserLanguageCodeString=DEU\r\nuserlanguagecodestring=FRA extra\r\nSound=on\r\n");
    std::string value;
    ASSERT_TRUE(getKVCfgDirective(ConfigKey::UserLanguageCodeString, value));
    // The second line wins although its key is in lower case, and the value stops at the space.
    // Ordinary reading would have kept "FRA extra" whole.
    EXPECT_EQ(value, "FRA");
    EXPECT_TRUE(Reported("getKVCfgDirective: found 'Sound'.\n"));
    // A key that no line holds gives false, so callers must check the result before using the
    // value.
    EXPECT_FALSE(getKVCfgDirective(ConfigKey::Season, value));
}

TEST_F(ConfigTest, CharacterWritesGoToTheCharacterFileWhenItsFolderExists) {
    WriteText(install / "kv.cfg", "Sound=on\r\nRememberAcctPW=on\r\n");
    settings.AcctID = "acct";
    settings.PlayerName = "Ann";
    CharacterFolder::setShardName("Shard");
    auto path = CharacterFolder::path("kv.cfg");
    ASSERT_TRUE(path);
    // Without the folder the write falls back to the main file.
    ASSERT_TRUE(saveConfigDirective(ConfigKey::DefaultChar, "2"));
    // The save did not create the character folder itself; its line is in the main file below.
    EXPECT_FALSE(fs::exists(*path));
    EXPECT_EQ(ReadText(UserConfig()), "Sound=on\r\nRememberAcctPW=on\r\nDefaultChar=2\r\n");
    // From here on the folder exists, and that alone moves the following saves to the character
    // file.
    fs::create_directories(path->parent_path());
    // The main file's text is kept to show at the end that character saves did not change it.
    const std::string mainText = ReadText(UserConfig());
    // A key the main file lacks starts a character file of its own.
    ASSERT_TRUE(saveConfigDirective(ConfigKey::PlayerName, "Ann"));
    EXPECT_EQ(ReadText(*path), "PlayerName=Ann\r\n");
    // Account-remembering keys never go there.
    ASSERT_TRUE(saveConfigDirective(ConfigKey::RememberAcctPW, "on"));
    EXPECT_EQ(ReadText(*path), "PlayerName=Ann\r\n");
    // A key the main file has starts the character file as a copy of the main file.
    fs::remove(*path);
    ASSERT_TRUE(saveConfigDirective(ConfigKey::Sound, "off"));
    // Here the other lines of the main file come along, including the RememberAcctPW line that
    // does not belong in a character file.
    EXPECT_EQ(ReadText(*path), "Sound=off\r\nRememberAcctPW=on\r\nDefaultChar=2\r\n");
    ASSERT_TRUE(saveConfigDirective(ConfigKey::RememberAcctPW, "on"));
    // Saving the key removes the copied line from the character file. The value goes to the main
    // file, which already says on, so its text stays the same.
    EXPECT_EQ(ReadText(*path), "Sound=off\r\nDefaultChar=2\r\n");
    EXPECT_EQ(ReadText(UserConfig()), mainText);
}

TEST_F(ConfigTest, OversizedFileIsReadUpToTheLimitAndNeverReplaced) {
    // Lines within the reader's limit apply; the line the limit cuts and those after it do not.
    std::string big = "Sound=off\r\n";
    // The text starts with 11 bytes and grows by 3, so the loop stops at 1048574. The limit of
    // 1048576 then falls two bytes into the first Music line and cuts it.
    while (big.size() < (1u << 20) - 4) {
        big += "x\r\n";
    }
    big += "Music=off\r\nMusic=off\r\n" + std::string(1000, 'x') + "\r\nFootsteps=off\r\n";
    WriteText(UserConfig(), big);
    readConfig("kv.cfg", true);
    EXPECT_FALSE(settings.Sound);
    // Both values keep their default: the first Music line is cut by the limit, and the second one
    // and Footsteps lie behind it.
    EXPECT_TRUE(settings.Music);
    EXPECT_TRUE(settings.Footsteps);
    EXPECT_TRUE(Reported("CApp::readConfig: 'kv.cfg' is larger than 1048576 bytes; the lines after that are "
                         "skipped.\n"));
    // A file that is too large is not treated as one that cannot be opened.
    EXPECT_FALSE(Reported("File:config, Function:CApp::readConfig: cannot open file ''.\n"));
    std::string value;
    // Looking up a single key also works on the part within the limit.
    EXPECT_TRUE(getKVCfgDirective(ConfigKey::Sound, value));
    // A save would lose the lines the reader skips: the file is left alone, and the save says so.
    EXPECT_FALSE(saveMainConfigDirective(ConfigKey::Sound, "on"));
    EXPECT_TRUE(
        Reported("saveConfigDirective: 'kv.cfg' is larger than 1048576 bytes; it is not rewritten and "
                 "Sound is not saved.\n"));
    EXPECT_EQ(ReadText(UserConfig()), big);
}

TEST_F(ConfigTest, UnreadableFileIsNeverReplaced) {
    // A folder in the file's place: it is there but cannot be read.
    fs::create_directories(UserConfig() / "x");
    EXPECT_FALSE(saveMainConfigDirective(ConfigKey::Sound, "off"));
    // The folder is still there with its content, so the failed save neither removed nor replaced
    // it.
    EXPECT_TRUE(fs::is_directory(UserConfig() / "x"));
}

TEST_F(ConfigTest, HostileNamesNeverLeaveTheUserFolder) {
    // The names climb upwards, start at the root, contain separators of either kind, or consist of
    // dots. They are used in all pairs as shard and as account and player.
    const char* names[] = {"..", "../..", "..\\..\\x", "/etc", "a/../../b", ".", "...", "\\", "/", ".hidden"};
    // Files that existed before are noted, so the last loop can judge only those made by the
    // saves.
    auto outsideBefore = FilesBelow(folders.Root());
    for (const char* shard : names) {
        for (const char* player : names) {
            settings.AcctID = player;
            settings.PlayerName = player;
            CharacterFolder::setShardName(shard);
            auto folder = CharacterFolder::folder();
            // Even such a name must yield a folder: it is changed into a usable one and not
            // refused.
            ASSERT_TRUE(folder) << shard << " " << player;
            // Without the folder the save would go to the main file, and the path under test would
            // never be used.
            fs::create_directories(*folder);
            ASSERT_TRUE(saveConfigDirective(ConfigKey::Sound, "off"));
            auto path = CharacterFolder::path("kv.cfg");
            ASSERT_TRUE(path);
            // Both paths are resolved first, so links and dots are gone and a leading .. in the
            // result would mean that the file lies outside Desktop.
            auto relative = fs::weakly_canonical(*path).lexically_relative(
                fs::weakly_canonical(platform::ConfigDir() / "Desktop"));
            ASSERT_FALSE(relative.empty());
            EXPECT_NE(*relative.begin(), "..") << shard << " " << player;
            // The four parts are account, shard, player and kv.cfg. A separator inside a name must
            // not add a level, and a dot name must not remove one.
            EXPECT_EQ(std::distance(relative.begin(), relative.end()), 4) << relative;
        }
    }
    // Looks at the files really written, which would also show one that landed somewhere other
    // than the path reported.
    for (const auto& file : FilesBelow(folders.Root())) {
        if (outsideBefore.count(file)) {
            continue;
        }
        auto relative = file.lexically_relative(fs::weakly_canonical(platform::ConfigDir()));
        EXPECT_NE(*relative.begin(), "..") << file;
    }
}

TEST_F(ConfigTest, ListenersHearAppliedKeys) {
    std::vector<int> heard;
    AddConfigListener([&](int id) { heard.push_back(id); });
    ReadMain("use565=on\r\nCircleTransRadius=1\r\nSeason=2\r\n");
    // The ids arrive in the order of the lines. Season is in the text but not in the list, so not
    // every key is announced.
    EXPECT_EQ(heard, (std::vector<int>{ConfigKey::use565, ConfigKey::CircleTransRadius}));
    // The listener is also told of a value that had to be adjusted: a radius of 1 is stored as 2.
    EXPECT_EQ(settings.CircleTransRadius, 2);
}

} // namespace
