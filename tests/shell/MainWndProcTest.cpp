/*
 * Feeds hand-built platform events to MainWndProc and checks what they leave behind in the shell's
 * globals, the client socket's send buffer and the manager counters. Keyboard events come from the
 * Key helper, and the other events are filled in where they are used. The accelerator test takes
 * the longer path: it posts its event to the platform queue and lets the loop host deliver it. The
 * client size and title tests call plain functions and need no fixture.
 */
#include "ShellFixture.h"

#include "gump/CInputWindow.h"
#include "platform/Clipboard.h"
#include "platform/Events.h"
#include "platform/KeyCodes.h"
#include "shell/KeyRules.h"
#include "shell/MainWindow.h"
#include "shell/MainWndProc.h"
#include "shell/WindowLoopHost.h"

namespace {

class MainWndProcTest : public ShellTest {
protected:
    // The platform event state lives outside the shell's globals, so ResetAll in the base fixture
    // has no line for it and it is reset here. A quit or event left by an earlier test would
    // otherwise show up in IsQuitPosted or in the drain loop.
    void SetUp() override {
        ShellTest::SetUp();
        platform::ResetEventsForTests();
    }
    // Runs in the reverse order of SetUp: the window goes first, while the fake clock and the
    // managers are still in place, and the base fixture takes those down last. Tests that created
    // no window also pass through here.
    void TearDown() override {
        ReleaseMainWindow();
        platform::ResetEventsForTests();
        ShellTest::TearDown();
    }

    // The scan code is the same for whatever key is asked for, so a test can tell keys apart by
    // virtualKey only. The repeat flag marks the key-downs of a key that is being held.
    static platform::Event Key(platform::EventKind kind, int vk, bool repeat = false) {
        platform::Event e;
        e.kind = kind;
        e.virtualKey = static_cast<uint16_t>(vk);
        e.scanCode = 15;
        e.repeat = repeat;
        return e;
    }
};

} // namespace

TEST_F(MainWndProcTest, AcceleratorCommandTogglesFootstepsThroughTheLoopHost) {
    bool footsteps = settings.Footsteps;
    platform::Event command;
    command.kind = platform::EventKind::Command;
    command.command = platform::COMMAND_TOGGLE_FOOTSTEPS;
    platform::PostEvent(command);
    std::unique_ptr<LoopHost> host = MakeWindowLoopHost();
    // The work is done in the condition: each call delivers one queued event, and false means the
    // queue is empty.
    while (host->DispatchNextMessage()) {
    }
    EXPECT_EQ(settings.Footsteps, !footsteps);
}

TEST_F(MainWndProcTest, HeldTabEventsSendOneWarAndOnePeaceRequest) {
    MakePlayer();
    inGameFlag = true;
    MainWndProc(Key(platform::EventKind::KeyDown, VK_TAB));
    for (int i = 0; i < 5; ++i) {
        MainWndProc(Key(platform::EventKind::KeyDown, VK_TAB, true));
    }
    MainWndProc(Key(platform::EventKind::KeyUp, VK_TAB));
    // Seven events went in, one press, five repeats and one release, yet only two packets may come
    // out. Byte 1 is 1 for war at the press and 0 for peace at the release.
    ASSERT_EQ(SentOfType(0x72).size(), 2u);
    EXPECT_EQ(SentOfType(0x72)[0][1], 1);
    EXPECT_EQ(SentOfType(0x72)[1][1], 0);
}

TEST_F(MainWndProcTest, TabRepeatsDoNotToggleWithoutHold) {
    MakePlayer();
    inGameFlag = true;
    settings.HoldTabForCombat = false;
    MainWndProc(Key(platform::EventKind::KeyDown, VK_TAB));
    MainWndProc(Key(platform::EventKind::KeyDown, VK_TAB, true));
    // With the hold setting off a press toggles the mode, so a repeat let through would send a
    // second packet and switch the mode straight back.
    EXPECT_EQ(SentOfType(0x72).size(), 1u);
}

TEST_F(MainWndProcTest, DestroySavesTheLayoutAndPostsQuit) {
    ASSERT_TRUE(CreateMainWindow());
    platform::Event destroy;
    destroy.kind = platform::EventKind::Destroy;
    MainWndProc(destroy);
    EXPECT_TRUE(IsQuitPosted());
    EXPECT_TRUE(quitting);
    EXPECT_EQ(CGumpManager::GetCounters().saveDesktop, 1);
}

// The same Destroy event as in the test above, but with the switch flag set: the window is going
// away without the client ending, so neither the quit message nor the quitting flag may appear.
TEST_F(MainWndProcTest, DestroyDuringAFullScreenSwitchDoesNotQuit) {
    ASSERT_TRUE(CreateMainWindow());
    fullScreenSwitchInProgress = true;
    platform::Event destroy;
    destroy.kind = platform::EventKind::Destroy;
    MainWndProc(destroy);
    fullScreenSwitchInProgress = false;
    EXPECT_FALSE(IsQuitPosted());
    EXPECT_FALSE(quitting);
}

TEST_F(MainWndProcTest, MouseButtonsReachTheMouseManager) {
    platform::Event down;
    down.kind = platform::EventKind::MouseDown;
    down.button = platform::MouseButton::Left;
    down.x = 123;
    down.y = 45;
    MainWndProc(down);
    int x = 0, y = 0;
    MouseManager::GetMousePos(x, y);
    EXPECT_EQ(x, 123);
    EXPECT_EQ(y, 45);
}

TEST_F(MainWndProcTest, SizeEventSetsTheClientSize) {
    ASSERT_TRUE(CreateMainWindow());
    platform::Event size;
    size.kind = platform::EventKind::Size;
    size.width = 701;
    size.height = 502;
    settings.AllowWindowResize = true;
    MainWndProc(size);
    // Both sides are rounded up to a multiple of four: 701 becomes 704 and 502 becomes 504.
    EXPECT_EQ(clientWidth, 704);
    EXPECT_EQ(clientHeight, 504);
    EXPECT_EQ(CGumpManager::GetCounters().recreateMemoryDC, 2); // creation, then this size
    size.width = 0;                                             // minimised: nothing changes
    MainWndProc(size);
    EXPECT_EQ(clientWidth, 704);
}

// With resizing allowed, a side below the game area is raised to it (300 x 200 gives 640 x 480)
// and the result is rounded up to four (641 gives 644, 770 gives 772). With resizing off, the
// requested size is ignored and the game area itself comes back.
TEST(ClientSizeTest, RaisedToTheGameAreaAndRoundedToFour) {
    struct Case {
        int width, height;
        bool allow;
        int expectedWidth, expectedHeight;
    } cases[] = {
        {640, 480, true, 640, 480},   {641, 481, true, 644, 484},   {300, 200, true, 640, 480},
        {1021, 770, true, 1024, 772}, {1021, 770, false, 640, 480},
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        ClientSizeForWindow(c.width, c.height, c.allow, 640, 480, w, h);
        EXPECT_EQ(w, c.expectedWidth) << c.width;
        EXPECT_EQ(h, c.expectedHeight) << c.height;
    }
}

TEST(WindowTitleTest, ProductNameAndText) {
    EXPECT_EQ(BuildWindowTitle(nullptr), "Korvane");
    // An empty text still gets the separator; only a null pointer gives the bare product name.
    EXPECT_EQ(BuildWindowTitle(""), "Korvane - ");
    EXPECT_EQ(BuildWindowTitle("acct name"), "Korvane - acct name");
    std::string longText(600, 'x');
    // The whole title stops at 499 characters: 10 for the name and separator, then the first 489
    // of the 600.
    EXPECT_EQ(BuildWindowTitle(longText.c_str()), "Korvane - " + longText.substr(0, 489));
}

TEST_F(MainWndProcTest, ClipboardPasteGoesToTheSpeechLineAsUnsignedEightBitCodes) {
    ASSERT_TRUE(CreateMainWindow());
    LoadForgedFonts();
    inGameFlag = true;
    CInputWindow input;
    // The global points at a local object, so it has to be cleared again before this test returns.
    pInputWindow = &input;
    ASSERT_TRUE(platform::SetClipboardText(u"caf\u00E9 \u4E2D!\rsecond line"));
    PasteFromClipboard();
    pInputWindow = nullptr;
    // The character beyond 8 bits becomes '?'; the carriage return ends the paste. The forged
    // font has no glyph for 0xE9, so the speech line leaves it out.
    EXPECT_EQ(input.Line(), std::string("caf ?!"));
}
