// The tips window: tips against notices, the tip requests its arrows send, paging in the thumb's
// track and the thumb itself, the line cap, the ShowTips setting its box writes on closing,
// minimising and resizing, and golden pictures of both kinds.
#include "WindowsTestSupport.h"

#include "app/Config.h"
#include "app/ConfigKeys.h"
#include "gump/CButtonGump.h"
#include "gump/CResizeGump.h"
#include "gump/CThumbGump.h"
#include "gump/CToggleControlGump.h"
#include "net/ClientSock.h"
#include "net/Packet.h"
#include "render/GumpArt.h"
#include "windows/CTipsGump.h"
#include "windows/MinimizedWindows.h"
#include "windows/SharedWindowHandlers.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kDoubleClick = 500;

std::vector<std::string> NumberedLines(int count) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
        lines.push_back("line " + std::to_string(i));
    }
    return lines;
}

class TipsWindowTest : public windowstest::WindowsTest {
protected:
    void SetUp() override {
        windowstest::WindowsTest::SetUp();
        ResetConfigForTests();
        ResetSharedHandlerHooks();
        ResetMinimizedSlotsForTests();
        GetSharedHandlerHooks().doubleClickTime = [] { return kDoubleClick; };
        inGameFlag = true;
        pClientSock = new CClientSock();
    }
    void TearDown() override {
        CGumpManager::ResetForTests(); // closes the windows while the socket still exists
        delete pClientSock;
        pClientSock = nullptr;
        ResetMinimizedSlotsForTests();
        ResetSharedHandlerHooks();
        ResetConfigForTests();
        windowstest::WindowsTest::TearDown();
    }
    // The bytes queued on the socket; the queue is emptied.
    static Bytes TakeSent() {
        Bytes out(pClientSock->sendBuf, pClientSock->sendBuf + pClientSock->sendLen);
        pClientSock->sendLen = 0;
        return out;
    }
    // The window's child at a window position, or null.
    static CGump* ChildAt(CGump* window, int x, int y) {
        for (CGump* child = window->pFirstChild; child; child = child->pNext) {
            if (child->x == x && child->y == y) {
                return child;
            }
        }
        return nullptr;
    }
    static int CountChildren(const CGump* window) {
        int n = 0;
        for (const CGump* child = window->pFirstChild; child; child = child->pNext) {
            ++n;
        }
        return n;
    }
    // A left click at a client point: press, a tick of the mouse there, release.
    static void Click(int x, int y) {
        MouseManager::SetMousePos(x, y);
        MouseManager::OnLButtonDown(x, y);
        MouseManager::OnLButtonUp(x, y);
    }
    static void ClickChild(const CGump* child) {
        const Rect r = child->ScreenRect();
        Click(r.left + child->width / 2, r.top + child->height / 2);
    }
    static int GripHeight() {
        int w = 0;
        int h = 0;
        GetGumpArtSize(2094, &w, &h);
        return h;
    }
    // Presses at a window point of the thumb's track and lets the window tick `ticks` times while
    // the button is held, then releases.
    void HoldInTrack(CTipsGump* window, int x, int y, int ticks) {
        window->HandleLButtonDown(x, y);
        for (int i = 0; i < ticks; ++i) {
            window->HandleMouseTick();
        }
        window->HandleLButtonUp(x, y);
        clock.Advance(kDoubleClick + 1);
        window->HandleMouseTick(); // the click times out
    }
    static std::string ConfigValue(int key) {
        std::string value;
        return getKVCfgDirective(key, value) ? value : std::string("(none)");
    }
};

TEST_F(TipsWindowTest, TipsAndNoticesDifferInPlaceSmallFormAndChildren) {
    const struct {
        bool tip;
        int x, y, smallArt, children;
        bool hasBox;
    } cases[] = {
        // thumb, minimise, grip, two line arrows; a tip adds next, previous and the box
        {true, 320, 180, 2507, 8, true},
        {false, 20, 20, 2515, 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tip ? "tip" : "notice");
        CTipsGump* window = OpenTipsWindow({"hello"}, c.tip);
        EXPECT_STREQ(window->gumpName, "tips gump");
        EXPECT_EQ(window->x, c.x);
        EXPECT_EQ(window->y, c.y);
        EXPECT_EQ(window->width % 8, 0);
        EXPECT_EQ(window->height, 300);
        EXPECT_EQ(window->isTip, c.tip ? 1 : 0);
        int w = 0;
        int h = 0;
        GetGumpArtSize(static_cast<uint32_t>(c.smallArt), &w, &h);
        ASSERT_NE(window->Frame(1), nullptr);
        EXPECT_EQ(window->Frame(1)->width, w);
        EXPECT_EQ(window->Frame(1)->height, h);
        EXPECT_EQ(CountChildren(window), c.children);
        EXPECT_EQ(window->checkBox != nullptr, c.hasBox);
        EXPECT_EQ(window->textRight % 2, 1);
        EXPECT_EQ(window->textBottom, 300 - 78);
        delete window;
    }
}

TEST_F(TipsWindowTest, PagingArrowsAskForTheNeighbouringTipAndClose) {
    settings.LastTip = 0x0107;
    const struct {
        int x;
        uint8_t direction;
    } arrows[] = {{251, 1}, {35, 0}};
    for (const auto& a : arrows) {
        SCOPED_TRACE(a.direction);
        CTipsGump* window = OpenTipsWindow({"hello"}, true);
        CGump* arrow = ChildAt(window, a.x, 300 - GripHeight() - 24);
        ASSERT_NE(arrow, nullptr);
        ClickChild(arrow);
        EXPECT_EQ(TakeSent(), (Bytes{0xA7, 0x01, 0x07, a.direction}));
        EXPECT_FALSE(IsLiveGump(window));
        EXPECT_EQ(CGumpManager::pHead, nullptr);
    }
}

TEST_F(TipsWindowTest, ClosingATipSavesTheBoxAsShowTipsAndANoticeNeverDoes) {
    // Right-button release closes the window; the box starts ticked when ShowTips is off.
    const struct {
        bool showTipsBefore;
        bool tickBox;
        const char* saved;
        bool showTipsAfter;
    } cases[] = {
        {true, true, "no", false},
        {true, false, "yes", true},
        {false, false, "no", false}, // opened ticked, left ticked
        {false, true, "yes", true},  // opened ticked, cleared
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.showTipsBefore ? "on" : "off") + (c.tickBox ? " clicked" : ""));
        settings.ShowTips = c.showTipsBefore;
        CTipsGump* window = OpenTipsWindow({"hello"}, true);
        ASSERT_NE(window->checkBox, nullptr);
        EXPECT_EQ(window->checkBox->state, c.showTipsBefore ? 0 : 1);
        if (c.tickBox) {
            ClickChild(window->checkBox);
        }
        window->HandleRButtonUp(5, 5);
        EXPECT_FALSE(IsLiveGump(window));
        EXPECT_EQ(ConfigValue(ConfigKey::ShowTips), c.saved);
        EXPECT_EQ(settings.ShowTips, c.showTipsAfter);
    }
    // A notice leaves the setting and the file as they were.
    const auto before = testsupport::ReadFileBytes(MainConfigWritePath());
    ASSERT_FALSE(before.empty());
    settings.ShowTips = false;
    CTipsGump* notice = OpenTipsWindow({"news"}, false);
    notice->HandleRButtonUp(5, 5);
    EXPECT_FALSE(IsLiveGump(notice));
    EXPECT_FALSE(settings.ShowTips);
    EXPECT_EQ(testsupport::ReadFileBytes(MainConfigWritePath()), before);
}

TEST_F(TipsWindowTest, OnlyTheFirstHundredLinesAreKeptAndLongLinesAreCut) {
    std::vector<std::string> lines = NumberedLines(130);
    lines[0] = std::string(200, 'a');
    auto* window = new CTipsGump(lines, true);
    EXPECT_EQ(window->lineCount, 100);
    ASSERT_EQ(window->lines.size(), 100u);
    EXPECT_EQ(window->lines[99], "line 99");
    EXPECT_EQ(window->lines[0].size(), CTipsGump::kMaxLineLength);
    delete window;
}

TEST_F(TipsWindowTest, PagingInTheTrackMovesTenLinesAndTheThumbNeverPassesThePress) {
    CTipsGump* window = OpenTipsWindow(NumberedLines(35), false);
    const int trackX = window->width - 40;
    const int pressBelow = window->textBottom; // below the thumb
    // One press and release: one page, on the first tick.
    HoldInTrack(window, trackX, pressBelow, 1);
    EXPECT_EQ(window->firstLine, 10);
    // Held for five ticks: pages on the first, third and fifth.
    HoldInTrack(window, trackX, pressBelow, 5);
    EXPECT_EQ(window->firstLine, 34); // 20, 30, then no further than the last line
    EXPECT_LE(window->thumb->y, pressBelow - 8);
    // A press just above the thumb's top: ten lines up would take the thumb past the press, so
    // it stops there and the view follows it.
    const int pressAbove = window->thumb->y + 7;
    HoldInTrack(window, trackX, pressAbove, 1);
    const int range = window->thumb->maxY - window->thumb->minY;
    EXPECT_EQ(window->thumb->y, pressAbove - 8);
    EXPECT_EQ(window->firstLine, (pressAbove - 8 - window->thumb->minY) * 35 / range);
    EXPECT_GT(window->firstLine, 24);
    HoldInTrack(window, trackX, window->textTop, 7);
    EXPECT_EQ(window->firstLine, 0);
    EXPECT_EQ(window->thumb->y, window->thumb->minY);
    // Presses beside the track, or in a window without lines, page nothing.
    HoldInTrack(window, trackX - 20, pressBelow, 1);
    EXPECT_EQ(window->firstLine, 0);
    CTipsGump* empty = OpenTipsWindow({}, false);
    HoldInTrack(empty, trackX, pressBelow, 3);
    EXPECT_EQ(empty->firstLine, 0);
}

TEST_F(TipsWindowTest, TheThumbScrollsAndTheLineArrowsDoNothing) {
    CTipsGump* window = OpenTipsWindow(NumberedLines(40), true);
    const struct {
        int position, range, firstLine;
    } moves[] = {{0, 100, 0},    {1, 100, 0}, {50, 100, 20}, {99, 100, 39},
                 {100, 100, 39}, {2, 100, 0}, {0, 0, 0}};
    for (const auto& m : moves) {
        window->HandleScroll(m.position, m.range, window->thumb);
        EXPECT_EQ(window->firstLine, m.firstLine) << m.position << " of " << m.range;
    }
    // Dragging the thumb itself reports to the window.
    CThumbGump* thumb = window->thumb;
    const int range = thumb->maxY - thumb->minY;
    thumb->HandleLButtonDown(0, 0);
    thumb->HandleMouseDrag(0, range / 2);
    thumb->HandleLButtonUp(0, range / 2);
    EXPECT_EQ(thumb->y, thumb->minY + range / 2);
    EXPECT_EQ(window->firstLine, (range / 2) * 40 / range);
    window->HandleScroll(50, 100, window->thumb);
    CGump* up = ChildAt(window, 249, 56);
    CGump* down = ChildAt(window, 249, 300 - GripHeight() - 52);
    ASSERT_NE(up, nullptr);
    ASSERT_NE(down, nullptr);
    ClickChild(up);
    ClickChild(down);
    EXPECT_EQ(window->firstLine, 20);
    EXPECT_TRUE(IsLiveGump(window));
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(TipsWindowTest, MinimiseBarShowsTheSmallFormAndADoubleClickRestoresIt) {
    CTipsGump* window = OpenTipsWindow({"hello"}, true);
    ClickChild(ChildAt(window, 137, 0));
    ASSERT_EQ(window->minimized, 1);
    EXPECT_EQ(window->x, 16); // the first minimised slot
    EXPECT_EQ(window->y, 16);
    // The small form is hit, the children are not: a click where the next arrow would be
    // misses the window.
    EXPECT_TRUE(window->HitTest(2, 2));
    EXPECT_FALSE(window->HitTest(window->Frame(1)->width, 2));
    Click(16 + 5, 16 + 5);
    clock.Advance(100);
    Click(16 + 5, 16 + 5);
    EXPECT_EQ(window->minimized, 0);
    EXPECT_EQ(window->x, 320);
    EXPECT_EQ(window->y, 180);
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(TipsWindowTest, ResizingMovesTheLowerChildrenAndGrowsTheTrack) {
    CTipsGump* window = OpenTipsWindow(NumberedLines(30), false);
    window->y = 20;
    const int h94 = GripHeight();
    const int oldTrackEnd = window->thumb->maxY;
    window->HandleScroll(50, 100, window->thumb);
    ClickChild(ChildAt(window, 137, 300 - h94 - 3)); // the grip opens the outline
    CGump* outline = CGumpManager::pHead;
    ASSERT_NE(outline, nullptr);
    ASSERT_NE(outline, window);
    auto* resize = static_cast<CResizeGump*>(outline);
    EXPECT_EQ(resize->minHeight, 220);
    EXPECT_EQ(resize->maxHeight, 480 - 20 - 20);
    EXPECT_EQ(resize->minWidth, window->width);
    EXPECT_EQ(resize->maxWidth, window->width);
    delete outline;
    window->Resize(window->width, 400, 0);
    EXPECT_EQ(window->height, 400);
    EXPECT_EQ(window->Frame(0)->height, 400);
    EXPECT_EQ(window->textBottom, 400 - 78);
    EXPECT_EQ(window->thumb->maxY, oldTrackEnd + 100);
    EXPECT_NE(ChildAt(window, 137, 400 - h94 - 3), nullptr);  // the grip
    EXPECT_NE(ChildAt(window, 249, 400 - h94 - 52), nullptr); // line down
    EXPECT_NE(ChildAt(window, 249, 56), nullptr);             // line up stays
    EXPECT_EQ(window->firstLine, 15);
    EXPECT_EQ(window->thumb->y,
              window->thumb->minY + 15 * (window->thumb->maxY - window->thumb->minY + 1) / 30);
}

TEST_F(TipsWindowTest, GoldenTipAndNoticeWindows) {
    settings.ShowTips = false; // the box drawn ticked
    std::fill(BackBuffer::Pixels(), BackBuffer::Pixels() + BackBuffer::Size(), uint16_t{0x0C63});
    CTipsGump* tip = OpenTipsWindow({"Press the arrows to read", "the next tip.", "", "A third line."}, true);
    gumptest::ExpectGolden("tips_window_tip.txt", *tip->Frame(0));
    CGumpManager::DrawAllGumps(Rect{0, 0, 640, 480}, 0);
    gumptest::ExpectGoldenScreen("tips_window_tip_screen.txt", Rect{320, 180, 320 + tip->width, 480});
    delete tip;
    CTipsGump* notice = OpenTipsWindow(NumberedLines(20), false);
    notice->HandleScroll(50, 100, notice->thumb);
    gumptest::ExpectGolden("tips_window_notice_scrolled.txt", *notice->Frame(0));
    gumptest::ExpectGolden("tips_window_notice_small.txt", *notice->Frame(1));
}

} // namespace
