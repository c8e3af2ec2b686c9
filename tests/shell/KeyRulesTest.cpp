/*
 * Calls the keyboard entry points directly (key down, key up, characters, paste and menu commands)
 * and checks where each input ends up: in a packet, in the focused gump, in the speech line, in a
 * macro or in a setting. A KeyRulesTest case starts in the world with a player, fonts and an empty
 * speech line. What a key does depends on shared globals such as inGameFlag, CGumpManager::pFocus,
 * macroList and the war mode, so a test sets these before it sends the key. Packets are read back
 * through Sent and SentOfType, which keep growing during a test, so the counts are running totals.
 */
#include "ShellFixture.h"

#include "gump/CGump.h"
#include "gump/CInputWindow.h"
#include "platform/Events.h"
#include "screens/OptionsGump.h"
#include "shell/KeyRules.h"
#include "shell/MainWindow.h"

namespace {

// The old key-flags layout of a key event.
uint32_t PackKeyFlags(int scanCode, bool autoRepeat, bool alt, bool release) {
    platform::Event e;
    e.kind = release ? platform::EventKind::KeyUp : platform::EventKind::KeyDown;
    e.scanCode = static_cast<uint16_t>(scanCode);
    e.repeat = autoRepeat;
    e.alt = alt;
    return platform::PackKeyFlags(e);
}

// Takes the focus and stores the codes it is given instead of acting on them. With singleLine set
// it reports itself as an input control, which gives it the shorter paste limit and makes a paste
// stop at the line break.
class RecordingGump : public CGump {
public:
    explicit RecordingGump(bool singleLine = false) : singleLine(singleLine) {}
    void HandleKey(int code) override { keys.push_back(code); }
    bool IsInputControlGump() const override { return singleLine; }
    bool singleLine;
    std::vector<int> keys;
};

class KeyRulesTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        MakePlayer();
        inGameFlag = true;
        LoadForgedFonts();
        input = std::make_unique<CInputWindow>();
        // The global only borrows the window; the fixture's unique_ptr owns it.
        pInputWindow = input.get();
    }
    void TearDown() override {
        // Cleared before the base teardown and before the member frees the window, so the global
        // never points to a deleted object.
        pInputWindow = nullptr;
        ShellTest::TearDown();
    }

    // 15 is the scan code of Tab. The repeat flag goes into the packed key flags, and that is how
    // a held key is told from a new press.
    void TabDown(bool repeat) {
        HandleKeyDown(VK_TAB, PackKeyFlags(15, repeat, false, false), false, false, false);
    }

    std::unique_ptr<CInputWindow> input;
};

} // namespace

// Ten auto-repeats add nothing to the first request. Byte 1 of the 0x72 packet is the wanted mode:
// 1 for war on the press, 0 for peace on the release.
TEST_F(KeyRulesTest, HeldTabSendsOneWarRequestAndReleaseOnePeaceRequest) {
    settings.HoldTabForCombat = true;
    TabDown(false);
    for (int i = 0; i < 10; ++i) {
        TabDown(true);
    }
    ASSERT_EQ(SentOfType(0x72).size(), 1u);
    EXPECT_EQ(SentOfType(0x72)[0], (Packet{0x72, 1, 4, 0, 0}));

    // The server confirms war mode while the key is still held: still no second request.
    SetWarMode(1);
    TabDown(true);
    EXPECT_EQ(SentOfType(0x72).size(), 1u);

    HandleKeyUp(VK_TAB);
    ASSERT_EQ(SentOfType(0x72).size(), 2u);
    EXPECT_EQ(SentOfType(0x72)[1], (Packet{0x72, 0, 4, 0, 0}));
    EXPECT_EQ(CApp::pendingWarMode, 0);
}

// War mode is not confirmed yet when the key comes up, so the release has to go by the pending
// request. Going by the current mode would send nothing and leave the player at war once the
// answer arrives.
TEST_F(KeyRulesTest, ReleaseBeforeTheServerAnswersStillRequestsPeace) {
    TabDown(false);
    HandleKeyUp(VK_TAB);
    ASSERT_EQ(SentOfType(0x72).size(), 2u);
    EXPECT_EQ(SentOfType(0x72)[1][1], 0);
    // A second release with nothing pending and peace on sends nothing more.
    SetWarMode(0);
    HandleKeyUp(VK_TAB);
    EXPECT_EQ(SentOfType(0x72).size(), 2u);
}

// Without the hold setting the press alone counts: repeats and the release send nothing. The
// request is the opposite of the current mode, so after SetWarMode(1) the next press asks for 0.
TEST_F(KeyRulesTest, TabWithoutHoldTogglesOncePerPress) {
    settings.HoldTabForCombat = false;
    TabDown(false);
    TabDown(true);
    TabDown(true);
    HandleKeyUp(VK_TAB);
    ASSERT_EQ(SentOfType(0x72).size(), 1u);
    EXPECT_EQ(SentOfType(0x72)[0][1], 1);
    SetWarMode(1);
    TabDown(false);
    ASSERT_EQ(SentOfType(0x72).size(), 2u);
    EXPECT_EQ(SentOfType(0x72)[1][1], 0);
}

TEST_F(KeyRulesTest, TabOutsideTheWorldRequestsNothing) {
    inGameFlag = false;
    TabDown(false);
    HandleKeyUp(VK_TAB);
    EXPECT_TRUE(SentOfType(0x72).empty());
}

// Graphic 402 counts as a ghost. The order matters here: the 0x2C answer has to go out before the
// war request.
TEST_F(KeyRulesTest, AGhostFirstSendsTheDeathChoice) {
    pPlayerObject->graphic = 402;
    TabDown(false);
    ASSERT_EQ(Sent().size(), 2u);
    EXPECT_EQ(Sent()[0], (Packet{0x2C, 0}));
    EXPECT_EQ(Sent()[1][0], 0x72);
}

// The macro on the same key with Ctrl is there to show that the capture comes first: no macro runs
// (LastRunMacro stays -1) and the field gets no key code. The key, its flags and the Ctrl state
// are kept in globals instead, and lastChanged names the field that was set.
TEST_F(KeyRulesTest, OptionsKeyCaptureTakesTheRawKey) {
    OptionsGump options;
    RecordingGump field;
    field.pParent = &options;
    options.pKeyCapture = &field;
    CGumpManager::pFocus = &field;
    macroList.push_back(Macro{0x41, 1, 0, 0, 0, {}});
    uint32_t flags = PackKeyFlags(30, false, false, false);
    HandleKeyDown(0x41, flags, true, false, false);
    EXPECT_EQ(options.lastChanged, &field);
    EXPECT_EQ(lastRawKey, 0x41);
    EXPECT_EQ(lastRawKeyFlags, flags);
    EXPECT_TRUE(keyCtrlDown);
    EXPECT_EQ(LastRunMacro(), -1);
    EXPECT_TRUE(field.keys.empty());
}

// Entries 1 and 2 are equal, and the first match in list order wins. The second state argument of
// HandleKeyDown is compared with the fourth value of the Macro initialiser, not the third, which
// is why the second call finds entry 0.
TEST_F(KeyRulesTest, MacrosMatchKeyAndAllThreeStates) {
    macroList.push_back(Macro{0x41, 0, 0, 1, 0, {}});
    macroList.push_back(Macro{0x41, 1, 0, 0, 0, {}});
    macroList.push_back(Macro{0x41, 1, 0, 0, 0, {}});
    HandleKeyDown(0x41, 1, true, false, false);
    EXPECT_EQ(LastRunMacro(), 1);
    HandleKeyDown(0x41, 1, false, true, false);
    EXPECT_EQ(LastRunMacro(), 0);
}

TEST_F(KeyRulesTest, ExtendedKeysGoToTheFocusAsE000PlusTheKey) {
    RecordingGump focus;
    CGumpManager::pFocus = &focus;
    // Nine keys go in and seven codes come out, for example 0x25 as 0xE025. The letter 0x41 and
    // the function key 0x70 are not passed on from key down; letters reach the focus through
    // CharHandler.
    for (int vk : {0x21, 0x23, 0x24, 0x25, 0x28, 0x2D, 0x2E, 0x41, 0x70}) {
        HandleKeyDown(vk, 1, false, false, false);
    }
    EXPECT_EQ(focus.keys, (std::vector<int>{0xE021, 0xE023, 0xE024, 0xE025, 0xE028, 0xE02D, 0xE02E}));
}

TEST_F(KeyRulesTest, EscapeAnswersAPromptThenCancelsATargetThenActsAsTab) {
    serverPrompt.pending = true;
    CharHandler(27);
    EXPECT_EQ(input->repliesSent, 1);
    EXPECT_FALSE(serverPrompt.pending);

    BeginTargeting();
    CharHandler(27);
    ASSERT_EQ(SentOfType(0x6C).size(), 1u);

    // Takes the target cursor away, so that neither a prompt nor a target claims the third Escape
    // and it reaches the focus as 9, the Tab character.
    EndTargeting();
    RecordingGump focus;
    CGumpManager::pFocus = &focus;
    CharHandler(27);
    EXPECT_EQ(focus.keys, (std::vector<int>{9}));
}

TEST_F(KeyRulesTest, CharactersGoToTheFocusElseTheSpeechLine) {
    CharHandler('a');
    CharHandler(9); // tab without focus: nothing
    EXPECT_EQ(input->Line(), "a");
    RecordingGump focus;
    CGumpManager::pFocus = &focus;
    CharHandler('b');
    CharHandler(9);
    EXPECT_EQ(focus.keys, (std::vector<int>{'b', 9}));
    EXPECT_EQ(input->Line(), "a");
}

TEST_F(KeyRulesTest, PasteLimitsPerReceiver) {
    // Longer than every limit below, so each receiver's own limit decides the length: 100
    // characters in the speech line, 80 in an input control and 1000 in another gump.
    std::string longText(1500, 'x');
    std::string lines = "first\rsecond";

    PasteText(longText);
    // The speech line's own width limit (600 pixels of font 3) ends the paste first.
    EXPECT_EQ(input->Line(), std::string(100, 'x'));
    input->Clear();
    PasteText(lines);
    EXPECT_EQ(input->Line(), "first");

    RecordingGump field(true);
    CGumpManager::pFocus = &field;
    PasteText(longText);
    EXPECT_EQ(field.keys.size(), 80u);
    field.keys.clear();
    PasteText(lines);
    EXPECT_EQ(field.keys.size(), 5u);

    RecordingGump other;
    CGumpManager::pFocus = &other;
    PasteText(longText);
    EXPECT_EQ(other.keys.size(), 1000u);
    other.keys.clear();
    PasteText(lines);
    // A gump that is not an input control gets the whole text, with the line break at index 5 as
    // an ordinary key code.
    ASSERT_EQ(other.keys.size(), lines.size());
    EXPECT_EQ(other.keys[5], '\r');
}

// Where char is signed, 0xE9 would widen to -23. Each byte has to become unsigned before it is
// passed on as an int.
TEST_F(KeyRulesTest, PastedHighCharactersArriveUnsigned) {
    RecordingGump other;
    CGumpManager::pFocus = &other;
    PasteText(std::string("\xE9\xFF\x80", 3));
    EXPECT_EQ(other.keys, (std::vector<int>{0xE9, 0xFF, 0x80}));
}

TEST_F(KeyRulesTest, CommandTable) {
    bool footsteps = settings.Footsteps;
    HandleCommand(CMD_FOOTSTEPS);
    EXPECT_EQ(settings.Footsteps, !footsteps);
    inGameFlag = false; // in any screen
    HandleCommand(CMD_FOOTSTEPS);
    EXPECT_EQ(settings.Footsteps, footsteps);

    bool filter = settings.ObscenityFilter;
    HandleCommand(CMD_OBSCENITY_FILTER);
    EXPECT_EQ(settings.ObscenityFilter, !filter);

    // Both commands are toggles, so these checks also rely on music and sound being on at the
    // start.
    HandleCommand(CMD_TOGGLE_MUSIC);
    EXPECT_FALSE(MusicManager::IsMusicEnabled());
    HandleCommand(CMD_TOGGLE_SOUND);
    EXPECT_FALSE(SoundManager::IsSoundEnabled());

    // World commands do nothing outside the world.
    HandleCommand(CMD_WAR_MODE);
    HandleCommand(CMD_SPELLBOOK);
    HandleCommand(CMD_OPTIONS);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(CGumpManager::GetCounters().openGump, 0);

    inGameFlag = true;
    HandleCommand(CMD_SPELLBOOK);
    ASSERT_EQ(Sent().size(), 1u);
    // The bytes are the packet id, a two-byte length of 5, the command type 67 and the ending zero
    // of an empty text.
    EXPECT_EQ(Sent()[0], (Packet{0x12, 0, 5, 67, 0}));
    HandleCommand(CMD_RADAR);
    EXPECT_EQ(CGumpManager::GetCounters().lastOpenedKind, 5010);
    HandleCommand(CMD_OPTIONS_ALT);
    EXPECT_EQ(CGumpManager::GetCounters().lastOpenedKind, 5000);
}

// The low word holds the repeat count 1 and the scan code starts at bit 16, so 0x0F gives
// 0x000F0001. Alt adds bit 29, a repeat adds bit 30, and a release sets bits 30 and 31 together,
// hence 0xC0.
TEST(KeyFlagsTest, OldLayout) {
    EXPECT_EQ(PackKeyFlags(0x0F, false, false, false), 0x000F0001u);
    EXPECT_EQ(PackKeyFlags(0x0F, true, false, false), 0x400F0001u);
    EXPECT_EQ(PackKeyFlags(0x38, false, true, false), 0x20380001u);
    EXPECT_EQ(PackKeyFlags(0x0F, false, false, true), 0xC00F0001u);
}
