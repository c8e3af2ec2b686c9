/*
 * Drives buttons and a scroll thumb through the mouse manager and checks what they report to their
 * parent window. Each test puts its gumps into a window at (100, 100), sends presses, ticks and
 * releases at client points, then reads the lists the window has filled. Modes 0, 1 and 2 act as
 * push, toggle and auto-repeat buttons. Other tests cover hit testing, minimized windows and
 * blinking, where the gump or the manager is asked directly.
 */
#include "GumpTestSupport.h"

#include "gump/CButtonGump.h"
#include "gump/CThumbGump.h"

namespace {

using gumptest::GumpTest;
using gumptest::MakeSolidGump;

// A window that counts what its buttons report.
class ButtonWindow : public CGump {
public:
    ButtonWindow() : CGump(100, 100, nullptr, nullptr, 1, 200, 100) { CreateFrame(0, 200, 100)->Fill(7); }
    void HandleButtonPress(int param) override { presses.push_back(param); }
    void HandleChildChanged(CGump* child) override { changed.push_back(child); }
    void HandleRButtonUp(int, int) override { ++rightUps; }
    void HandleScroll(int position, int range, CGump*) override { scrolls.push_back({position, range}); }
    void HandleScrollEnd(int position, int range, CGump*) override { ends.push_back({position, range}); }
    std::vector<int> presses;
    std::vector<CGump*> changed;
    int rightUps = 0;
    std::vector<std::pair<int, int>> scrolls;
    std::vector<std::pair<int, int>> ends;
};

class ButtonTest : public GumpTest {
protected:
    void SetUp() override {
        GumpTest::SetUp();
        inGameFlag = true;
        window = new ButtonWindow();
        CGumpManager::AddGump(window, nullptr);
    }
    // Adds a button at (10, 10) in the window. NotifyParentCallback carries param to the window,
    // where it turns up in presses.
    CButtonGump* AddButton(int mode, int param) {
        auto* b = new CButtonGump(10, 10, window, mode, 0, NotifyParentCallback, 1153, 1155, 0);
        b->parameter = param;
        b->hasParameter = 1;
        CGumpManager::AddGump(b, window);
        return b;
    }
    // Client point of the button's middle.
    static void Centre(const CButtonGump* b, int& x, int& y) {
        // ScreenRect is in client coordinates, so the window's own (100, 100) is already in it.
        const Rect r = b->ScreenRect();
        x = (r.left + r.right) / 2;
        y = (r.top + r.bottom) / 2;
    }
    // One tick of the mouse manager with the mouse at (x, y).
    static void Tick(int x, int y) {
        // The position is set first, as Update works with the mouse where it was last put.
        MouseManager::SetMousePos(x, y);
        MouseManager::Update();
    }
    ButtonWindow* window = nullptr;
};

// The press only changes the frame; the report comes with the release. The button still gets that
// release at (500, 400), outside the window, and the capture is empty afterwards.
TEST_F(ButtonTest, APushButtonFiresOnceOnReleaseWherever) {
    CButtonGump* b = AddButton(0, 42);
    int x = 0;
    int y = 0;
    Centre(b, x, y);
    MouseManager::OnLButtonDown(x, y);
    EXPECT_EQ(b->curFrame, 1);
    EXPECT_TRUE(window->presses.empty());
    Tick(500, 400); // dragged away
    MouseManager::OnLButtonUp(500, 400);
    EXPECT_EQ(window->presses, (std::vector<int>{42}));
    EXPECT_EQ(b->curFrame, 0);
    EXPECT_EQ(MouseManager::GetCapture(), nullptr);
    // A right click on it reaches the window.
    MouseManager::OnRButtonDown(x, y);
    MouseManager::OnRButtonUp(x, y);
    EXPECT_EQ(window->rightUps, 1);
}

// Each full click is reported both as a change and as a press, whichever way the toggle goes.
TEST_F(ButtonTest, AToggleReturnsToUpAfterTwoPresses) {
    CButtonGump* b = AddButton(1, 3);
    int x = 0;
    int y = 0;
    Centre(b, x, y);
    for (int i = 0; i < 2; ++i) {
        MouseManager::OnLButtonDown(x, y);
        MouseManager::OnLButtonUp(x, y);
        EXPECT_EQ(b->curFrame, i == 0 ? 1 : 0);
    }
    EXPECT_EQ(window->changed.size(), 2u);
    EXPECT_EQ(window->presses, (std::vector<int>{3, 3}));
}

TEST_F(ButtonTest, AutoRepeatTiming) {
    // Held for 10 ticks with the mouse off the button, and with it on (two tick calls a tick).
    const struct {
        bool onButton;
        int expectedFires;
        std::vector<int> firesByTick; // total after each tick
    } cases[] = {
        {false, 6, {1, 1, 1, 1, 1, 2, 3, 4, 5, 6}},
        {true, 16, {1, 1, 2, 4, 6, 8, 10, 12, 14, 16}},
    };
    for (const auto& c : cases) {
        window->presses.clear();
        CButtonGump* b = AddButton(2, 9);
        int x = 0;
        int y = 0;
        Centre(b, x, y);
        MouseManager::OnLButtonDown(x, y);
        EXPECT_EQ(window->presses.size(), 1u); // fires at the press
        for (int tick = 0; tick < 10; ++tick) {
            clock.Advance(50);
            // The point (5, 5) is outside the window, which starts at (100, 100).
            Tick(c.onButton ? x : 5, c.onButton ? y : 5);
            EXPECT_EQ(static_cast<int>(window->presses.size()), c.firesByTick[static_cast<size_t>(tick)])
                << (c.onButton ? "on" : "off") << " tick " << tick + 1;
        }
        MouseManager::OnLButtonUp(x, y);
        EXPECT_EQ(static_cast<int>(window->presses.size()), c.expectedFires);
        Tick(x, y);
        EXPECT_EQ(static_cast<int>(window->presses.size()), c.expectedFires); // nothing after release
        // The next case puts its button on the same spot, so this one has to go first.
        delete b;
    }
}

TEST_F(ButtonTest, ADisabledButtonNeverChangesOrFires) {
    for (int mode = 0; mode < 3; ++mode) {
        CButtonGump* b = AddButton(mode, 1);
        b->disabled = 1;
        int x = 0;
        int y = 0;
        Centre(b, x, y);
        MouseManager::OnLButtonDown(x, y);
        // Eight ticks outlast the five silent calls of an auto-repeat button, so a live one in
        // mode 2 would have fired by now.
        for (int i = 0; i < 8; ++i) {
            Tick(x, y);
        }
        EXPECT_EQ(b->curFrame, 0) << mode;
        MouseManager::OnLButtonUp(x, y);
        EXPECT_EQ(b->curFrame, 0) << mode;
        EXPECT_TRUE(window->presses.empty()) << mode;
        delete b;
    }
}

TEST_F(ButtonTest, ARectangleButtonIsMadeEvenAndHitAnywhere) {
    auto* b = new CButtonGump(0, 0, 10, 4, window, 0, 0, nullptr, 0);
    CGumpManager::AddGump(b, window);
    EXPECT_EQ(b->width, 12);
    EXPECT_EQ(b->height, 5);
    // The size 10 x 4 asked for became 12 x 5, and hits run from 0 to one less than the size: (11,
    // 4) is the last corner inside, x 12 is outside.
    EXPECT_TRUE(b->HitTest(11, 4));
    EXPECT_FALSE(b->HitTest(12, 0));
}

TEST_F(ButtonTest, TheButtonOfAMinimizedWindowIsFoundOnlyWhenLive) {
    auto* normal = new CButtonGump(0, 0, 20, 20, window, 0, 0, nullptr, 0);
    CGumpManager::AddGump(normal, window);
    // This point is (5, 5) within the window, so it lies on the button. Once the window is
    // minimized the search passes over the button and ends at the window behind it.
    EXPECT_EQ(CGumpManager::GetGumpAt(105, 105, nullptr, false), normal);
    window->minimized = 1;
    EXPECT_EQ(CGumpManager::GetGumpAt(105, 105, nullptr, false), window);
    normal->liveWhenMinimized = 1;
    EXPECT_EQ(CGumpManager::GetGumpAt(105, 105, nullptr, false), normal);
}

TEST_F(ButtonTest, BlinkingShowsTheBlinkArtTwoUpdatesInTwelve) {
    CButtonGump* b = AddButton(0, 0);
    int on = 0;
    // 24 updates are two whole rounds of twelve with two lit updates each, hence 4, wherever in
    // its round the blinking starts.
    for (int i = 0; i < 24; ++i) {
        b->Update();
        on += b->blinkOn;
    }
    EXPECT_EQ(on, 4);
}

TEST_F(ButtonTest, AThumbStopsAtItsEndsAndReportsItsPosition) {
    // Art 0x0314 is 16 x 16: a track from y 20 to 120 leaves the thumb 20 to 104.
    auto* thumb = new CThumbGump(5, 20, true, 120, window, 0x0314);
    CGumpManager::AddGump(thumb, window);
    EXPECT_EQ(thumb->minY, 20);
    EXPECT_EQ(thumb->maxY, 104);
    // The middle of the 16-pixel thumb: window 100, thumb 5, half its width 8. The range reported
    // below is the room it has to move, 104 - 20 = 84.
    const int cx = 100 + 5 + 8;
    MouseManager::OnLButtonDown(cx, 100 + 20 + 8);
    Tick(cx, 0); // far above
    EXPECT_EQ(thumb->y, 20);
    EXPECT_EQ(window->scrolls.back(), (std::pair<int, int>{0, 84}));
    Tick(cx, 470); // far below
    EXPECT_EQ(thumb->y, 104);
    EXPECT_EQ(window->scrolls.back(), (std::pair<int, int>{84, 84}));
    MouseManager::OnLButtonUp(cx, 470);
    EXPECT_EQ(window->ends.back(), (std::pair<int, int>{84, 84}));
    // SetPosition never passes the maximum.
    for (int count : {1, 2, 7, 85, 1000}) {
        thumb->SetPosition(count - 1, count);
        EXPECT_LE(thumb->y, 104) << count;
        EXPECT_GE(thumb->y, 20) << count;
    }
    thumb->SetPosition(0, 0); // an empty list counts as one entry
    EXPECT_EQ(thumb->y, 20);
}

} // namespace
