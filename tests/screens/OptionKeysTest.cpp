/*
 * Checks the options that are read and set by their text keys: defaults, setters, immediate
 * effects, values that wait for a restart, and the settings files. A table of keys drives the
 * broad tests, with small helpers that pick the right accessor for the kind of a row and a second
 * value to store. The other tests take single options through hooks, the text writer and the files
 * on disk. The options live in global state, so the fixture resets it around each test, and the
 * file tests work below a temporary user folder.
 */
#include "screens/OptionKeys.h"
#include "app/CharData.h"
#include "app/CharacterFolder.h"
#include "app/Config.h"
#include "app/FileManager.h"
#include "app/Settings.h"
#include "platform/Registry.h"
#include "platform/UserFolders.h"
#include "screens/LoginFlow.h"
#include "tests/support/ReportLog.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

class OptionKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSettingsForTests();
        ResetConfigForTests();
        ResetOptionKeysForTests();
        ResetCharDataForTests();
        CharacterFolder::ResetForTests();
        // Part of the global login state and set to 1 by the writer test, so it is put back by
        // hand on both sides of a test.
        LoginFlow.PasswordSavingLocked = 0;
    }
    void TearDown() override {
        FileManager::ResetForTests();
        ResetSettingsForTests();
        ResetOptionKeysForTests();
        ResetCharDataForTests();
        CharacterFolder::ResetForTests();
        LoginFlow.PasswordSavingLocked = 0;
    }
    // Supplies the root below which the saving test builds its install folder, so no real settings
    // file is touched.
    testsupport::ScopedUserFolders folders;
};

// Bool and Pending share their accessors and differ in when a value takes effect; the Pending keys
// end in "$". Color and Hue also share theirs and are told apart by IsHueOption.
enum class Kind { Bool, Pending, Color, Hue, Slider, Font };
struct Row {
    Kind kind;
    const char* key;
    // The expected default, written out here so that it can be compared with what the program's
    // own tables answer.
    int def;
};

// Every row of the tables with its default.
const Row kRows[] = {
    {Kind::Bool, "Sound", 1},
    {Kind::Bool, "Music", 1},
    {Kind::Bool, "Footsteps", 1},
    {Kind::Bool, "AllowPathfind", 1},
    {Kind::Bool, "HoldTabForCombat", 1},
    {Kind::Bool, "OffsetGumps", 1},
    {Kind::Bool, "AutoArrangeMinimized", 1},
    {Kind::Bool, "AssumePlayAsGhost", 0},
    {Kind::Bool, "UseCircleTrans", 0},
    {Kind::Bool, "ScaleBarkTimes", 1},
    {Kind::Bool, "FrameSkipping", 0},
    {Kind::Bool, "NotorietyQuery", 1},
    {Kind::Bool, "ShowIntroAnim", 0},
    {Kind::Bool, "OrderCacheOnStartup", 0},
    {Kind::Bool, "SaveJournal", 0},
    {Kind::Bool, "JournalSaveUnicode", 0},
    {Kind::Bool, "RememberAcctPW", 0},
    {Kind::Bool, "GlobalQueue", 0},
    {Kind::Bool, "FilterPWOn", 0},
    {Kind::Bool, "ObscenityFilter", 1},
    {Kind::Bool, "FullScreen", 0},
    {Kind::Bool, "UseToolTips", 1},
    {Kind::Bool, "PopupHelpEnabled", 1},
    {Kind::Bool, "PopupHelpSticky", 0},
    {Kind::Bool, "PopupHelpPersistant", 1},
    {Kind::Bool, "TranslationServer", 0},
    {Kind::Bool, "TranslationServerAutomatic", 1},
    {Kind::Bool, "ColoredLighting", 1},
    {Kind::Bool, "ShadedFonts", 0},
    {Kind::Bool, "ShowIncomingNames", 1},
    {Kind::Bool, "StatReport", 1},
    {Kind::Bool, "DarkNights", 0},
    {Kind::Bool, "AlwaysRun", 0},
    {Kind::Bool, "TreeCanopies", 0},
    {Kind::Bool, "Desolation", 1},
    {Kind::Pending, "Sound8Bit$", 0},
    {Kind::Pending, "ReverseSpeakers$", 0},
    {Kind::Pending, "UnicodeSpeech$", 0},
    {Kind::Pending, "MouseThread$", 1},
    {Kind::Pending, "PageFlip$", 1},
    {Kind::Pending, "GDIFullScreen$", 0},
    {Kind::Pending, "Use565$", 0},
    {Kind::Pending, "EnableMessenger$", 1},
    {Kind::Pending, "KVMessengerPing$", 1},
    {Kind::Color, "ChatColorInput", 0x7BDE},
    {Kind::Color, "ChatColorMenuOption", 0x7FE0},
    {Kind::Color, "ChatColorName", 0x3DE0},
    {Kind::Color, "ChatColorText", 0x7FE0},
    {Kind::Color, "ChatColorMutedName", 0x000F},
    {Kind::Color, "ChatColorMutedText", 0x001F},
    {Kind::Color, "ChatColorOpsName", 0x3C0F},
    {Kind::Color, "ChatColorOpsText", 0x7C1F},
    {Kind::Color, "ChatColorSelfName", 0x3DEF},
    {Kind::Color, "ChatColorSelfText", 0x7FFF},
    {Kind::Color, "ChatColorSystemMessage", 0x03E0},
    {Kind::Color, "ChatColorTextBackground", 0},
    {Kind::Color, "ChatColorInputBackground", 0},
    {Kind::Color, "ChatColorUserListBackground", 0},
    {Kind::Color, "ChatColorConferenceMenuBackground", 0x0C63},
    {Kind::Color, "ChatColorCommandMenuBackground", 0x0C63},
    {Kind::Color, "ChatColorDialogBackground", 0},
    {Kind::Color, "ToolTipTextColor", 0x7FFF},
    {Kind::Hue, "HighlightColorInnocent", 89},
    {Kind::Hue, "HighlightColorFriend", 63},
    {Kind::Hue, "HighlightColorCanAttack", 946},
    {Kind::Hue, "HighlightColorCriminal", 946},
    {Kind::Hue, "HighlightColorEnemy", 144},
    {Kind::Hue, "HighlightColorMurderer", 34},
    {Kind::Color, "PopupHelpTextColor", 0x7FFF},
    {Kind::Hue, "PartyMessageColor", 144},
    {Kind::Slider, "SkillReportDiff", 1},
    {Kind::Slider, "SoundVol", 255},
    {Kind::Slider, "MusicVol", 255},
    {Kind::Slider, "BarkTimeModifier", 100},
    {Kind::Slider, "CircleTransRadius", 64},
    {Kind::Slider, "ToolTipPreDelay", 1000},
    {Kind::Slider, "PopupHelpPreDelay", 1000},
    {Kind::Font, "ChatFontNumber", 2},
    {Kind::Font, "BarkFontNumber", 0},
    {Kind::Font, "PopupHelpTextFont", 1},
    {Kind::Font, "ToolTipFont", 1},
};

// Reads the current value through the accessor for the row's kind. A kind added to the enum needs
// a case here, in Default, in Set and in Other; without one this returns -1.
int Get(const Row& r) {
    switch (r.kind) {
    case Kind::Bool:
    case Kind::Pending:
        return GetBoolOption(r.key);
    case Kind::Color:
    case Kind::Hue:
        return GetColorOption(r.key);
    case Kind::Slider:
        return GetSliderOption(r.key);
    case Kind::Font:
        return GetUnifontOption(r.key);
    }
    return -1;
}

// Asks the program for its default and does not return r.def, so the two can be checked against
// each other.
int Default(const Row& r) {
    switch (r.kind) {
    case Kind::Bool:
    case Kind::Pending:
        return GetBoolOptionDefault(r.key);
    case Kind::Color:
    case Kind::Hue:
        return GetColorOptionDefault(r.key);
    case Kind::Slider:
        return GetSliderOptionDefault(r.key);
    case Kind::Font:
        return GetUnifontOptionDefault(r.key);
    }
    return -1;
}

void Set(const Row& r, int v) {
    switch (r.kind) {
    case Kind::Bool:
    case Kind::Pending:
        SetBoolOption(r.key, v);
        break;
    case Kind::Color:
    case Kind::Hue:
        SetColorOption(r.key, v);
        break;
    case Kind::Slider:
        SetSliderOption(r.key, v);
        break;
    case Kind::Font:
        SetUnifontOption(r.key, v);
        break;
    }
}

// A value other than the default that every receiver keeps as it is.
int Other(const Row& r) {
    switch (r.kind) {
    case Kind::Bool:
    case Kind::Pending:
        // Flips the default, so a row with 1 is tested with 0 and the other way round.
        return r.def ? 0 : 1;
    case Kind::Color:
        // The mask belongs to the second value only: 0x1234 & ~0x0707 is 0x1030. No default in the
        // table is 0x1234, so that is the colour used for these rows.
        return r.def == 0x1234 ? 0x2345 : 0x1234 & ~0x0707; // a colour whose low bits survive #rrggbb
    case Kind::Hue:
        // Stays a small hue number and differs from the default: 89 becomes 96 and 946 becomes
        // 953.
        return r.def + 7;
    case Kind::Slider:
        // BarkTimeModifier already has 100 as its default, so it gets 150; the other sliders get
        // 100.
        return r.def == 100 ? 150 : 100;
    case Kind::Font:
        return r.def == 1 ? 2 : 1;
    }
    return 0;
}

// Binary mode keeps the "\r\n" line ends that the saving test looks for. A missing file reads as
// an empty string.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST_F(OptionKeysTest, EveryKeyHasItsDefaultAndItsSetterStoresTheValue) {
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.key);
        // The default is asked for before the row's value is changed, and it must come from the
        // option table and not from the current setting.
        EXPECT_EQ(Default(r), r.def);
        if (r.kind == Kind::Bool || r.kind == Kind::Pending) {
            EXPECT_TRUE(FindBoolOption(r.key));
        }
        if (r.kind == Kind::Color || r.kind == Kind::Hue) {
            EXPECT_TRUE(FindColorOption(r.key));
            EXPECT_EQ(IsHueOption(r.key), r.kind == Kind::Hue);
        }
        // Reading back proves something only because the new value differs from the default; a
        // setter that did nothing would fail here.
        Set(r, Other(r));
        EXPECT_EQ(Get(r), Other(r));
    }
    // Keys are exact; unknown keys read 0 and store nothing.
    EXPECT_FALSE(FindBoolOption("sound"));
    // The table holds "Use565$", and the "$" is part of the key. Only the settings file uses the
    // name without it.
    EXPECT_FALSE(FindBoolOption("Use565"));
    EXPECT_FALSE(FindColorOption("Nothing"));
    SetSliderOption("Nothing", 5);
    EXPECT_EQ(GetSliderOption("Nothing"), 0);
    EXPECT_EQ(GetStringOption("Nothing"), "");
}

TEST_F(OptionKeysTest, ValuesRoundTripThroughTheSettingsFile) {
    for (const Row& r : kRows) {
        // Moves each row off its default first, because the writer leaves out some options that
        // have their default value. Such a row would come back right without having been in the
        // text.
        Set(r, Other(r));
    }
    SetSavedRadioConfigOption("FullScreenRes", u"1024x768");
    std::string text = WriteOptionLines("PlayerName=Someone\r\n", false);

    // Puts the defaults back before the text is read, so the values checked below can only come
    // from the text.
    ResetSettingsForTests();
    ResetOptionKeysForTests();
    applyConfigText(text, false, true);
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(Get(r), Other(r));
    }
    EXPECT_EQ(settings.PlayerName, "Someone");
    EXPECT_EQ(GetStringOption("FullScreenRes"), "1024x768");
}

TEST_F(OptionKeysTest, SettersTakeEffectAtOnce) {
    std::vector<std::string> calls;
    // The hooks capture locals of this test by reference, so they must not be called after the
    // test body has ended.
    OptionHooks& h = GetOptionHooks();
    h.EnableSound = [&](bool on) { calls.push_back(on ? "sound on" : "sound off"); };
    h.EnableMusic = [&](bool on) { calls.push_back(on ? "music on" : "music off"); };
    h.SetSoundVolume = [&](int v) { calls.push_back("sound " + std::to_string(v)); };
    h.SetMusicVolume = [&](int v) { calls.push_back("music " + std::to_string(v)); };
    bool fullScreen = false;
    h.IsFullScreen = [&] { return fullScreen; };
    // Also updates the flag that IsFullScreen reports. Without that, the second request for full
    // screen would look like a change and be logged again.
    h.SetFullScreen = [&](bool on) {
        fullScreen = on;
        calls.push_back(on ? "full" : "window");
    };
    SetBoolOption("Music", 0);
    SetBoolOption("Sound", 0);
    SetSliderOption("SoundVol", 20);
    SetSliderOption("MusicVol", 30);
    SetBoolOption("FullScreen", 1);
    SetBoolOption("FullScreen", 1); // already full screen: no switch
    // A new resolution while in full screen means leaving and entering again, which gives the last
    // two entries, "window" and "full". The repeat with a capital X adds none.
    SetSavedRadioConfigOption("FullScreenRes", u"800x600");
    SetSavedRadioConfigOption("FullScreenRes", u"800X600"); // the same ignoring case
    SetBoolOption("TranslationServerAutomatic", 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"music off", "sound off", "sound 20", "music 30", "full",
                                               "window", "full"}));
    EXPECT_FALSE(settings.Music);
    // The setting is stored the other way round: Automatic set to 0 makes Manual true.
    EXPECT_TRUE(settings.TranslationServerManual);
    EXPECT_FALSE(optionRestartNotice);
}

TEST_F(OptionKeysTest, PendingValuesWaitForTheNextStartAndRaiseTheNotice) {
    SetBoolOption("UnicodeSpeech$", 1);
    EXPECT_TRUE(optionRestartNotice);
    EXPECT_FALSE(settings.UnicodeSpeech); // the running value stays
    EXPECT_EQ(GetBoolOption("UnicodeSpeech$"), 1);
    // In the file the key loses its "$", and the value written is the waiting one, not the one the
    // program is running with.
    EXPECT_NE(WriteOptionLines("", false).find("UnicodeSpeech=on\r\n"), std::string::npos);
    optionRestartNotice = false;
    // Setting the value that is already waiting is no change, so the notice stays down.
    SetBoolOption("UnicodeSpeech$", 1);
    EXPECT_FALSE(optionRestartNotice);
    // Shows which value the setter compares with. The running value is still off, so a comparison
    // with that would find no change and raise no notice.
    SetBoolOption("UnicodeSpeech$", 0); // against the pending value
    EXPECT_TRUE(optionRestartNotice);

    optionRestartNotice = false;
    // Differs from the current size only in the case of the X, which does not count as a change.
    SetSavedRadioConfigOption("GamePlayWindowSize", u"640X480");
    EXPECT_FALSE(optionRestartNotice);
    // Must exist before the next call, so that the message it produces is caught and can be
    // counted.
    testsupport::ReportLog log;
    SetSavedRadioConfigOption("GamePlayWindowSize", u"800x600");
    EXPECT_TRUE(optionRestartNotice);
    // The larger game window takes the full-screen resolution along: it reads 800x600 although
    // only the window size was set.
    EXPECT_EQ(GetStringOption("FullScreenRes"), "800x600");
    EXPECT_EQ(log.Count("cannot set 'GamePlayWindowSize' to '800x600'"), 1);
}

TEST_F(OptionKeysTest, TheWriterKeepsForeignLinesAndReplacesItsOwn) {
    // Mixes lines of both sorts: "Sound", "Music" and "SoundVol" belong to the writer, while the
    // comment, "Mouse", "OrderCache" and "AcctPassword" do not. "OrderCache" is also the start of
    // the key "OrderCacheOnStartup", so matching on a prefix would wrongly remove it.
    std::string old = "; my comment\r\nMouse=1\r\nOrderCache=abc\r\nSound=off\r\n\r\nAcctPassword=x\r\n\r\n"
                      ";------------------------------\r\nMusic=on\r\nSoundVol=3\r\n\r\n\r\n";
    settings.SoundVol = 255;
    std::string once = WriteOptionLines(old, false);
    // Looks at the part above the separator line. "Sound=off" is gone from the middle, the foreign
    // lines keep their order, and the extra blank line before the separator is dropped.
    EXPECT_EQ(once.substr(0, once.find(";---")),
              "; my comment\r\nMouse=1\r\nOrderCache=abc\r\n\r\nAcctPassword=x\r\n");
    // The value comes from the current settings and not from the old text, which said off.
    // Switches such as this one are written even at their default, unlike the slider below.
    EXPECT_NE(once.find("Sound=on\r\n"), std::string::npos);
    EXPECT_EQ(once.find("SoundVol"), std::string::npos); // the default is not written
    EXPECT_EQ(WriteOptionLines(once, false), once);      // repeated saves do not grow the file

    LoginFlow.PasswordSavingLocked = 1;
    std::string locked = WriteOptionLines(old, false);
    EXPECT_EQ(locked.find("AcctPassword"), std::string::npos);
    EXPECT_EQ(locked.find("RememberAcctPW"), std::string::npos);
    // Unlocked again, so that the next check shows the effect of the character flag alone. Both
    // cases must leave out the password and the option to remember it.
    LoginFlow.PasswordSavingLocked = 0;
    std::string character = WriteOptionLines(old, true);
    EXPECT_EQ(character.find("AcctPassword"), std::string::npos);
    EXPECT_EQ(character.find("RememberAcctPW"), std::string::npos);

    EXPECT_TRUE(IsOptionLine("Use565=on"));
    // Spaces before the key and around the equals sign do not hide an option. Otherwise the old
    // line would stay in the file beside the new one.
    EXPECT_TRUE(IsOptionLine("  Sound = on"));
    EXPECT_FALSE(IsOptionLine("Mouse=1"));
    EXPECT_FALSE(IsOptionLine(""));
}

TEST_F(OptionKeysTest, SavingWritesTheMainFileAndAnExistingCharacterFile) {
    // The last part of the path names the program, and only the folder "install" above it is
    // created. The settings file itself is still missing for the first save.
    ASSERT_TRUE(platform::Registry::Set("ExePath", (folders.Root() / "install" / "korvane").string()));
    std::filesystem::create_directories(folders.Root() / "install");
    // No main file yet: nothing is written or created.
    SaveConfigOptions();
    EXPECT_FALSE(std::filesystem::exists(MainConfigWritePath()));

    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the save reads it.
    std::ofstream(MainConfigWritePath(), std::ios::binary) << "PlayerName=Alden\r\n";
    settings.Music = false;
    settings.AcctID = "acct";
    settings.PlayerName = "Alden";
    CharacterFolder::setShardName("Demo");
    SaveConfigOptions();
    std::string main = ReadFile(MainConfigWritePath());
    // The foreign line stays on top, then come the separator and the options in table order, with
    // the changed Music value.
    EXPECT_NE(main.find("PlayerName=Alden\r\n;------------------------------\r\nSound=on\r\nMusic=off\r\n"),
              std::string::npos);
    auto own = CharacterFolder::path("kv.cfg");
    ASSERT_TRUE(own);
    EXPECT_FALSE(std::filesystem::exists(*own)); // never created by the writer

    // Opening an output stream does not create folders, so the character's folder has to exist
    // before its file can be written.
    std::filesystem::create_directories(own->parent_path());
    std::ofstream(*own, std::ios::binary) << "AcctPassword=secret\r\nFootsteps=on\r\n";
    // Changed in memory after the file was given "Footsteps=on", so finding "off" proves that the
    // old line was replaced.
    settings.Footsteps = false;
    SaveConfigOptions();
    std::string mine = ReadFile(*own);
    EXPECT_EQ(mine.find("AcctPassword"), std::string::npos);
    EXPECT_NE(mine.find("Footsteps=off\r\n"), std::string::npos);
}

TEST_F(OptionKeysTest, PerCharacterHuesGoToTheCurrentSlot) {
    // Selects slot 2 of the per-character arrays, which is where the "%" keys below must store
    // their values.
    settings.DefaultChar = 2;
    SetColorOption("%SpeechHue", 77);
    SetColorOption("%EmoteHue", 88);
    EXPECT_EQ(GetColorOption("%SpeechHue"), 77);
    EXPECT_EQ(characterHues.speechHues[2], 77);
    EXPECT_EQ(characterHues.emoteHues[2], 88);
    // The default speech hue is drawn at random, so only its range from 1 to 1000 can be checked.
    int random = GetColorOptionDefault("%SpeechHue");
    EXPECT_GE(random, 1);
    EXPECT_LE(random, 1000);
    EXPECT_EQ(GetColorOptionDefault("%PartyMessageColor"), 0);
    // The key with "%" and the one without reach the same stored value, although their defaults
    // differ: 0 here and 144 in the table above.
    SetColorOption("%PartyMessageColor", 55);
    EXPECT_EQ(GetColorOption("PartyMessageColor"), 55);
}
