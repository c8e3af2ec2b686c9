// Mouse events of the platform's own event type, through the window procedure and the mouse
// manager's tick, reaching the gumps.
#include "ShellFixture.h"

#include "gump/CButtonGump.h"
#include "gump/CGump.h"
#include "gump/CGumpManager.h"
#include "platform/Cursor.h"
#include "platform/Events.h"
#include "render/BackBuffer.h"
#include "render/GraphicManager.h"
#include "shell/MainWndProc.h"

#include <string>
#include <vector>

namespace {

// A window that logs its mouse events and resolves clicks by their press times.
class LoggingGump : public CGump {
public:
    LoggingGump(int x, int y) : CGump(x, y, nullptr, nullptr, 1, 100, 80) {
        CreateFrame(0, 100, 80)->Fill(9);
    }
    // A press counts as double when it follows a plain one within the limit, measured on the clock
    // and not by the event's click count. It puts the state back to 0, so a third quick press
    // starts over as a plain one. The unsigned subtraction holds across a wrap of the tick count.
    void HandleLButtonDown(int px, int py) override {
        const uint32_t now = platform::GetClock().TickCount();
        if (clickState == 1 && now - pressTick <= platform::DoubleClickTime()) {
            clickState = 0;
            log.push_back("double " + Point(px, py));
        } else {
            clickState = 1;
            pressTick = now;
            log.push_back("down " + Point(px, py));
        }
    }
    void HandleLButtonUp(int px, int py) override {
        log.push_back("up " + Point(px, py));
        // This class never takes the capture itself. Since drags are logged only while it is held,
        // moves after this release leave no entry.
        MouseManager::SetCapture(nullptr);
    }
    void HandleMouseDrag(int px, int py) override {
        if (MouseManager::GetCapture() == this) {
            log.push_back("drag " + Point(px, py));
        }
    }
    static std::string Point(int px, int py) { return std::to_string(px) + "," + std::to_string(py); }
    int clickState = 0;
    uint32_t pressTick = 0;
    std::vector<std::string> log;
};

class GumpEventsTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        platform::ResetEventsForTests();
        inGameFlag = true;
        // CreateBackBuffer is given no size, so the client size is set before it.
        GraphicManager::SetClientSize(640, 480);
        CreateBackBuffer();
    }
    void TearDown() override {
        platform::ResetEventsForTests();
        ShellTest::TearDown();
    }
    // A move carries no button; the other kinds are sent as the left one.
    static void Mouse(platform::EventKind kind, int x, int y, uint8_t clicks = 1) {
        platform::Event e;
        e.kind = kind;
        e.button = kind == platform::EventKind::MouseMove ? platform::MouseButton::None
                                                          : platform::MouseButton::Left;
        e.clicks = clicks;
        e.x = x;
        e.y = y;
        MainWndProc(e);
    }
};

// Positions are logged relative to the gump: 60,70 on a window at 50,50 is 10,20. The move to
// 320,60 becomes 270,10, well beyond the first window's width of 100, which shows that it was not
// handed to the window under the mouse.
TEST_F(GumpEventsTest, PressDragAndReleaseReachTheGumpThatWasPressed) {
    auto* a = new LoggingGump(50, 50);
    auto* b = new LoggingGump(300, 50);
    CGumpManager::AddGump(a, nullptr);
    CGumpManager::AddGump(b, nullptr);
    Mouse(platform::EventKind::MouseDown, 60, 70);
    Mouse(platform::EventKind::MouseMove, 320, 60); // over the other gump
    // The tick runs before the release, while the capture that the drag entry depends on is still
    // held.
    MouseManager::Update();
    Mouse(platform::EventKind::MouseUp, 320, 60);
    EXPECT_EQ(a->log, (std::vector<std::string>{"down 10,20", "drag 270,10", "up 270,10"}));
    EXPECT_TRUE(b->log.empty()); // the capture held across leaving the gump
    EXPECT_EQ(MouseManager::GetCapture(), nullptr);
}

TEST_F(GumpEventsTest, ASecondPressWithinTheDoubleClickTimeIsADoubleClick) {
    auto* a = new LoggingGump(50, 50);
    CGumpManager::AddGump(a, nullptr);
    Mouse(platform::EventKind::MouseDown, 60, 60);
    Mouse(platform::EventKind::MouseUp, 60, 60);
    clock.Advance(100);
    Mouse(platform::EventKind::MouseDown, 61, 60, 2);
    Mouse(platform::EventKind::MouseUp, 61, 60);
    // The double click has already put the state back to 0, so the next press is a plain one on
    // that ground as well as by the elapsed time.
    clock.Advance(platform::DoubleClickTime() + 1);
    Mouse(platform::EventKind::MouseDown, 62, 60);
    EXPECT_EQ(a->log,
              (std::vector<std::string>{"down 10,10", "up 10,10", "double 11,10", "up 11,10", "down 12,10"}));
}

// Runs as the button's callback and deletes the window that holds the button, while the button's
// own release is still being handled.
void CloseParent(CGump* parent) {
    delete parent;
}

TEST_F(GumpEventsTest, AWindowClosedFromItsOwnButtonIsGoneSafely) {
    auto* window = new LoggingGump(100, 100);
    CGumpManager::AddGump(window, nullptr);
    auto* close = new CButtonGump(0, 0, 40, 20, window, 0, 0, CloseParent, 0);
    CGumpManager::AddGump(close, window);
    // The button sits at the window's corner, so 110,110 is 10,10 inside its 40 by 20 area.
    Mouse(platform::EventKind::MouseDown, 110, 110);
    EXPECT_EQ(MouseManager::GetCapture(), close);
    Mouse(platform::EventKind::MouseUp, 110, 110);
    // The empty list shows that the button went together with its window, and the capture must not
    // keep pointing at it.
    EXPECT_EQ(CGumpManager::pHead, nullptr);
    EXPECT_EQ(MouseManager::GetCapture(), nullptr);
    // The next tick and frame walk nothing that was freed.
    MouseManager::Update();
    CGumpManager::Update();
    CGumpManager::DrawAllGumps(Rect{0, 0, 640, 480}, 0);
    EXPECT_EQ(CGumpManager::mouseonGump, nullptr);
}

} // namespace
