// The shared window routines: the press/click/double-click/drag machine as timing tables on the
// fake clock (the tick wrapping past 2^32 among them), the pixel hit tests and the frame drawing.
#include "windows/SharedWindowHandlers.h"
#include "tests/gump/GumpTestSupport.h"
#include "windows/MinimizedWindows.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Drives the shared window routines directly on a fake clock and checks the state they leave
// behind. The press, release, tick and move scripts run through one loop: it sets the tick, calls
// the routine for the step, then compares the DragClickState, which carries the pending click from
// step to step. The remaining tests build a small solid window, call one routine or a short
// series, and read back the window's position, the back buffer, the cursor kind or the mouse
// capture. The hooks are global, so the fixture resets them on both sides of a test.
constexpr uint32_t kDoubleClick = 500;

class SharedWindowHandlersTest : public gumptest::GumpTest {
protected:
    void SetUp() override {
        GumpTest::SetUp();
        // The reset comes before the hook is installed; in the other order it would throw away the
        // fixed 500 ms and the tables below would lose their time base.
        ResetSharedHandlerHooks();
        ResetMinimizedSlotsForTests();
        GetSharedHandlerHooks().doubleClickTime = [] { return kDoubleClick; };
    }
    void TearDown() override {
        // A test may leave a hook that refers to one of its own locals, as the targeting test
        // does, so the hooks are dropped before the base fixture tears down.
        ResetSharedHandlerHooks();
        ResetMinimizedSlotsForTests();
        GumpTest::TearDown();
    }
};

// One step of a script: at a tick, an event on the window, then the state it must leave.
enum class Act { Press, Release, Tick, Move };
// For Release and Tick the loop ignores x and y, so the tables fill them with zeros. The last two
// fields are the expected state after the event, not input.
struct Step {
    uint32_t tick;
    Act act;
    int x = 0; // the mouse, for presses and moves (window coordinates at the press)
    int y = 0;
    // 1 while a first press waits to be resolved, 2 from a second press in time until its release,
    // 0 when nothing is pending.
    int clickState = 0;
    int dragging = 0;
};
struct Script {
    const char* name;
    bool minimized;
    std::vector<Step> steps;
    bool restoredAtEnd;
    int movedX; // how far the window went in x
};

TEST_F(SharedWindowHandlersTest, PressesClicksDoubleClicksAndDragsFollowTheTick) {
    // The sum wrap + 50 still fits in 32 bits, while the later ticks start again from zero. A
    // press at wrap and a tick at 400 are 100 + 400 = 500 ms apart, which still leaves the click
    // pending; 401 makes it 501 and ends it. This only comes out right with unsigned subtraction
    // of ticks.
    const uint32_t wrap = 0xFFFFFF9Cu; // 100 ms before the tick wraps
    const Script scripts[] = {
        {"a click that times out",
         false,
         {{1000, Act::Press, 10, 10, 1, 0},
          {1050, Act::Release, 0, 0, 1, 0},
          {1400, Act::Tick, 0, 0, 1, 0},
          {1501, Act::Tick, 0, 0, 0, 0}},
         false,
         0},
        {"a double click restores a minimised window",
         true,
         {{1000, Act::Press, 10, 10, 1, 0},
          {1050, Act::Release, 0, 0, 1, 0},
          {1200, Act::Press, 10, 10, 2, 0},
          {1250, Act::Release, 0, 0, 0, 0}},
         true,
         0},
        {"a double click on a normal window changes nothing",
         false,
         {{1000, Act::Press, 10, 10, 1, 0},
          {1050, Act::Release, 0, 0, 1, 0},
          {1200, Act::Press, 10, 10, 2, 0},
          {1250, Act::Release, 0, 0, 0, 0}},
         false,
         0},
        {"a second press after the double-click time is a new click",
         true,
         {{1000, Act::Press, 10, 10, 1, 0},
          {1050, Act::Release, 0, 0, 1, 0},
          {1501, Act::Tick, 0, 0, 0, 0},
          {1600, Act::Press, 10, 10, 1, 0},
          {1650, Act::Release, 0, 0, 1, 0}},
         false,
         0},
        {"a long hold starts a drag that the release ends",
         true,
         {{1000, Act::Press, 10, 10, 1, 0}, {1501, Act::Tick, 0, 0, 0, 1}, {1600, Act::Release, 0, 0, 0, 0}},
         false,
         0},
        {"three pixels still count as a click, the window moving all the same",
         false,
         {{1000, Act::Press, 10, 10, 1, 0},
          {1010, Act::Move, 13, 10, 1, 0},
          {1020, Act::Release, 0, 0, 1, 0}},
         false,
         3},
        {"five pixels end the click",
         true,
         {{1000, Act::Press, 10, 10, 1, 0},
          {1010, Act::Move, 15, 10, 0, 1},
          {1020, Act::Release, 0, 0, 0, 0},
          {1100, Act::Press, 10, 10, 1, 0},
          {1150, Act::Release, 0, 0, 1, 0}},
         false,
         5},
        {"the double-click time runs across the tick's wrap",
         true,
         {{wrap, Act::Press, 10, 10, 1, 0},
          {wrap + 50, Act::Release, 0, 0, 1, 0},
          {100, Act::Tick, 0, 0, 1, 0},
          {300, Act::Press, 10, 10, 2, 0},
          {350, Act::Release, 0, 0, 0, 0}},
         true,
         0},
        {"a click pending across the wrap times out after it",
         false,
         {{wrap, Act::Press, 10, 10, 1, 0},
          {wrap + 50, Act::Release, 0, 0, 1, 0},
          {400, Act::Tick, 0, 0, 1, 0},
          {401, Act::Tick, 0, 0, 0, 0}},
         false,
         0},
    };
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.name);
        CGump* window = gumptest::MakeSolidGump(100, 100, 64, 64, 0x1234);
        // The restore position differs from the starting 100, 100, so a restored window need not
        // end where it started. That is why the x comparison below is left out for restored
        // scripts.
        window->restoreX = 200;
        window->restoreY = 150;
        if (script.minimized) {
            window->minimized = 1;
        }
        // A fresh state for each script; within a script it must survive the steps, since it links
        // a release or tick to the press before it.
        DragClickState state;
        const int startX = window->x;
        for (const Step& step : script.steps) {
            // The tick is set absolutely and before the event, so a table row reads as a point in
            // time and the wrap scripts can jump from a huge tick to a small one.
            clock.SetTick(step.tick);
            switch (step.act) {
            case Act::Press:
                BeginDragOrClick(window, state, step.x, step.y);
                break;
            case Act::Release:
                EndDragOrClick(window, state);
                break;
            case Act::Tick:
                ResolveClickOrDrag(state);
                break;
            case Act::Move:
                // The window follows the distance from the press even below the threshold: from x
                // 10 to 13 it moves 3 and the click survives, from 10 to 15 it moves 5 and the
                // click becomes a drag.
                DragAfterThreshold(window, state, step.x, step.y);
                break;
            }
            EXPECT_EQ(state.clickState, step.clickState) << "at tick " << step.tick;
            EXPECT_EQ(state.dragging, step.dragging) << "at tick " << step.tick;
        }
        // True only for a window that began minimised and no longer is, so a script with a normal
        // window has to expect false.
        EXPECT_EQ(window->minimized == 0 && script.minimized, script.restoredAtEnd);
        if (!script.restoredAtEnd) {
            EXPECT_EQ(window->x - startX, script.movedX);
        }
        EXPECT_EQ(state.buttonHeld, 0);
        delete window;
    }
}

TEST_F(SharedWindowHandlersTest, TheWindowDragTrioFollowsTheMouseFromTheGrabPoint) {
    CGump* window = gumptest::MakeSolidGump(100, 100, 64, 64, 0x1234);
    int dragging = 0;
    // Without a grab the flag is 0 and the call does nothing; the position checks after the real
    // drag would show any shift made here.
    EXPECT_EQ(DragWindow(window, dragging, 30, 30), 0);
    BeginWindowDrag(window, dragging, 10, 20);
    // The grab was at 10, 20, so 15, 22 is a shift of 5 and 2, taking the window from 100, 100 to
    // 105, 102.
    EXPECT_EQ(DragWindow(window, dragging, 15, 22), 5);
    EXPECT_EQ(window->x, 105);
    EXPECT_EQ(window->y, 102);
    EndWindowDrag(dragging);
    EXPECT_EQ(DragWindow(window, dragging, 40, 40), 0);
    EXPECT_EQ(window->x, 105);
}

TEST_F(SharedWindowHandlersTest, PixelHitTestsMissOutsideAndOnTransparentPixels) {
    CGump* window = gumptest::MakeSolidGump(0, 0, 8, 4, 0x1234);
    // A pixel of value 0 counts as transparent, so both hit tests must miss here although the
    // point is inside the window.
    window->Frame(0)->At(2, 1) = 0;
    Bitmap16* small = window->CreateFrame(1, 3, 3);
    small->Fill(0x0777);
    // The points sit on the edges of the 8 by 4 frame: 7, 3 is its last pixel, while x 8 and y 4
    // are just outside. The last row shows the difference between the two tests: when minimised,
    // the frame test uses the 3 by 3 frame, but the window test still answers from frame 0.
    const struct {
        int x, y;
        bool minimized;
        bool framePixel;
        bool windowPixel;
    } cases[] = {
        {0, 0, false, true, true}, {-1, 0, false, false, false}, {8, 0, false, false, false},
        {7, 3, false, true, true}, {2, 1, false, false, false},  {0, 4, false, false, false},
        {2, 2, true, true, true},  {3, 0, true, false, true}, // outside the small frame
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + (c.minimized ? " minimised" : ""));
        window->minimized = c.minimized ? 1 : 0;
        EXPECT_EQ(HitTestFramePixel(window, c.x, c.y), c.framePixel);
        EXPECT_EQ(HitTestWindowPixel(window, c.x, c.y), c.windowPixel);
    }
}

TEST_F(SharedWindowHandlersTest, AMinimisedWindowDrawsOnlyItsSmallFrame) {
    CGump* window = gumptest::MakeSolidGump(10, 10, 20, 20, 0x1111);
    window->CreateFrame(1, 6, 6)->Fill(0x2222);
    gumptest::MakeSolidGump(12, 12, 4, 4, 0x3333, window);
    const Rect all{0, 0, 640, 480};
    auto at = [](int x, int y) {
        return BackBuffer::Pixels()[static_cast<size_t>(y) * BackBuffer::Pitch() + x];
    };
    DrawCurrentFrame(window, all);
    EXPECT_EQ(at(10, 10), 0x1111);
    EXPECT_EQ(at(23, 23), 0x3333); // the child at 12, 12 inside the window
    // The back buffer keeps what was drawn before, so without this clearing the old child and
    // frame 0 would still be there and the zero checks below would fail.
    std::fill(BackBuffer::Pixels(), BackBuffer::Pixels() + BackBuffer::Size(), uint16_t{0});
    window->minimized = 1;
    DrawCurrentFrame(window, all);
    EXPECT_EQ(at(10, 10), 0x2222);
    EXPECT_EQ(at(23, 23), 0); // no children, nothing of frame 0
    // Inside the 20 by 20 area of frame 0 but past the small frame, which covers 10 to 15.
    EXPECT_EQ(at(17, 17), 0);
}

TEST_F(SharedWindowHandlersTest, TheTargetingCursorShowsOnlyWhileATargetIsUp) {
    bool targeting = true;
    // Captured by reference, so changing the local below changes the hook's answer without
    // installing it again.
    GetSharedHandlerHooks().targeting = [&] { return targeting; };
    inGameFlag = true;
    SetTargetingCursor();
    EXPECT_EQ(MouseManager::GetCursorKind(), MouseManager::kKindTarget);
    targeting = false;
    SetTargetingCursor();
    EXPECT_EQ(MouseManager::GetCursorKind(), MouseManager::kKindPointer);
}

TEST_F(SharedWindowHandlersTest, CloseOnRButtonUpReleasesTheCaptureAndDeletesTheWindow) {
    CGump* window = gumptest::MakeSolidGump(0, 0, 8, 8, 0x1234);
    MouseManager::SetCapture(window);
    CloseOnRButtonUp(window);
    // The window is gone by now; its address may be looked up but the object must not be touched.
    EXPECT_FALSE(IsLiveGump(window));
    EXPECT_EQ(MouseManager::GetCapture(), nullptr);
}

} // namespace
