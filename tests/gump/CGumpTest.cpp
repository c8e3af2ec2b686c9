#include "GumpTestSupport.h"

#include "gump/CButtonGump.h"

#include <memory>

namespace {

using gumptest::GumpTest;
using gumptest::MakeSolidGump;

// A gump that answers false to IsColorKeyed.
class OpaqueGump : public CGump {
public:
    OpaqueGump(int x, int y, int w, int h) : CGump(x, y, nullptr, nullptr, 1, w, h) {}
    bool IsColorKeyed() const override { return false; }
};

TEST_F(GumpTest, HitTestsFollowPagesColourKeyAndArt) {
    // Behind it an opaque-rect gump; in front a 40 x 40 window with a transparent hole at
    // (5, 5)-(9, 9), a child on page 2 and a child on every page.
    auto* behind = new OpaqueGump(90, 90, 60, 60);
    behind->CreateFrame(0, 60, 60);
    CGumpManager::AddGump(behind, nullptr);
    CGump* window = MakeSolidGump(100, 100, 40, 40, 0x1234);
    for (int y = 5; y < 10; ++y) {
        for (int x = 5; x < 10; ++x) {
            window->Frame(0)->At(x, y) = 0;
        }
    }
    window->page = 1;
    CGump* pageTwo = MakeSolidGump(20, 20, 10, 10, 0x2222, window);
    pageTwo->page = 2;
    CGump* everyPage = MakeSolidGump(0, 20, 10, 10, 0x3333, window);
    // A gump showing art 0x0300 (a 14 x 14 check box whose frame pixels are opaque).
    auto* artGump = new CGump(300, 300, nullptr, nullptr, 0, 14, 14);
    artGump->gumpArt = 0x0300;
    CGumpManager::AddGump(artGump, nullptr);

    const struct {
        int x, y;
        CGump* expected;
    } cases[] = {
        {101, 101, window},    // opaque pixel
        {106, 106, behind},    // the hole falls through to the gump behind
        {125, 125, window},    // the page-2 child is not live on page 1
        {105, 125, everyPage}, // the page-0 child is live on every page
        {145, 145, behind},    // the opaque-rect gump is hit without a picture pixel test
        {300, 300, artGump},   // art pixel
        {200, 200, nullptr},   // nothing there
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CGumpManager::GetGumpAt(c.x, c.y, nullptr, false), c.expected) << c.x << "," << c.y;
    }
    window->page = 2;
    EXPECT_EQ(CGumpManager::GetGumpAt(125, 125, nullptr, false), pageTwo);
    // The excluded gump is passed over.
    EXPECT_EQ(CGumpManager::GetGumpAt(101, 101, window, false), behind);
}

TEST_F(GumpTest, AGumpWithoutAPictureIsNeverHitAndDrawsNothing) {
    auto* empty = new CGump(10, 10, nullptr, nullptr, 1, 50, 50);
    CGumpManager::AddGump(empty, nullptr);
    auto* opaque = new OpaqueGump(10, 10, 50, 50);
    CGumpManager::AddGump(opaque, nullptr);
    EXPECT_EQ(CGumpManager::GetGumpAt(20, 20, nullptr, false), nullptr);
    FillPattern();
    const std::vector<uint16_t> before(BackBuffer::Pixels(), BackBuffer::Pixels() + BackBuffer::Size());
    CGumpManager::DrawAllGumps(Rect{0, 0, 640, 480}, 0);
    EXPECT_EQ(std::vector<uint16_t>(BackBuffer::Pixels(), BackBuffer::Pixels() + BackBuffer::Size()), before);
}

TEST_F(GumpTest, TheFullConstructorRoundsThePitchUpToEight) {
    const struct { int width, pitch; } cases[] = {{13, 16}, {16, 16}, {1, 8}, {0, 0}, {17, 24}};
    for (const auto& c : cases) {
        CGump g(0, 0, nullptr, nullptr, 1, c.width, 10);
        EXPECT_EQ(g.pitch, c.pitch) << c.width;
        EXPECT_EQ(g.toolTipId, kNoToolTipOverride);
        EXPECT_EQ(g.restoreX, 0);
    }
}

TEST_F(GumpTest, ClampedMovesKeepPartOfTheGumpOnTheScreen) {
    const struct {
        int width, height, x, y, dx, dy, endX, endY;
    } cases[] = {
        {30, 30, 10, 10, -1000, 0, 0, 10},      // a narrow gump stays whole on the screen
        {200, 100, 10, 10, -1000, 0, -150, 10}, // a wide one keeps 50 pixels
        {200, 100, 10, 10, 2000, 0, 590, 10},   // right edge: 50 pixels left in
        {200, 100, 10, 10, 0, 2000, 10, 430},   // bottom edge
        {200, 100, 10, 10, 0, -2000, 10, -50},  // top edge
        {200, 100, 10, 10, 5, 7, 15, 17},       // an ordinary move
    };
    for (const auto& c : cases) {
        CGump g(c.x, c.y, nullptr, nullptr, 1, c.width, c.height);
        g.Move(c.dx, c.dy, true);
        EXPECT_EQ(g.x, c.endX) << c.width << " " << c.dx << "," << c.dy;
        EXPECT_EQ(g.y, c.endY) << c.width << " " << c.dx << "," << c.dy;
    }
    // Without clamping the gump goes anywhere; a minimized gump clamps by its small size.
    CGump free(0, 0, nullptr, nullptr, 1, 200, 100);
    free.Move(-1000, 0, false);
    EXPECT_EQ(free.x, -1000);
    CGump mini(0, 0, nullptr, nullptr, 1, 200, 100);
    mini.miniWidth = 20;
    mini.miniHeight = 20;
    mini.minimized = 1;
    mini.Move(-1000, 0, true);
    EXPECT_EQ(mini.x, 0);
}

TEST_F(GumpTest, ChildrenMoveWithTheirParentAndConvertCoordinates) {
    CGump* parent = MakeSolidGump(100, 50, 100, 100, 1);
    CGump* child = MakeSolidGump(10, 20, 10, 10, 2, parent);
    int x = 3;
    int y = 4;
    CGump::GumpToScreenCoords(child, x, y);
    EXPECT_EQ(x, 113);
    EXPECT_EQ(y, 74);
    CGump::ScreenToGumpCoords(child, x, y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
    parent->Move(5, 5, false);
    EXPECT_EQ(child->ScreenRect(), (Rect{115, 75, 125, 85}));
}

TEST_F(GumpTest, RaisingReordersTheListOnlyWhenNotFrontMost) {
    CGump* a = MakeSolidGump(0, 0, 10, 10, 1);
    CGump* b = MakeSolidGump(0, 0, 10, 10, 2);
    CGump* c = MakeSolidGump(0, 0, 10, 10, 3);
    // c is the head, a the tail.
    EXPECT_EQ(CGumpManager::pHead, c);
    EXPECT_EQ(CGumpManager::pTail, a);
    a->BringToFront(true);
    EXPECT_EQ(CGumpManager::pHead, a);
    EXPECT_EQ(a->pNext, c);
    EXPECT_EQ(CGumpManager::pTail, b);
    EXPECT_EQ(b->pNext, nullptr);
    EXPECT_EQ(c->pPrev, a);
    // Raising the front-most gump leaves the focus and the list alone when focus is kept.
    CGumpManager::pFocus = b;
    a->BringToFront(true);
    EXPECT_EQ(CGumpManager::pFocus, b);
    // Without keeping it the focus leaves a gump that is not a child.
    c->BringToFront(false);
    EXPECT_EQ(CGumpManager::pFocus, nullptr);
    EXPECT_EQ(CGumpManager::pHead, c);
}

TEST_F(GumpTest, DestroyingAGumpDetachesItFromEverythingThatNamesIt) {
    CGump* window = MakeSolidGump(0, 0, 50, 50, 1);
    CGump* child = MakeSolidGump(0, 0, 10, 10, 2, window);
    CGump* other = MakeSolidGump(100, 0, 50, 50, 1);
    CGumpManager::pFocus = child;
    MouseManager::SetCapture(window);
    CGumpManager::mouseonGump = child;
    CGumpManager::pModal = window;
    CGumpManager::pSafeNext = window;
    const size_t live = CValidatedObject::LiveCount();
    delete window;
    EXPECT_EQ(CValidatedObject::LiveCount(), live - 2);
    EXPECT_EQ(CGumpManager::pFocus, nullptr);
    EXPECT_EQ(MouseManager::GetCapture(), nullptr);
    EXPECT_EQ(CGumpManager::mouseonGump, nullptr);
    EXPECT_EQ(CGumpManager::pModal, nullptr);
    EXPECT_EQ(CGumpManager::pSafeNext, nullptr); // stepped to the next (none: window was the tail)
    EXPECT_EQ(CGumpManager::pHead, other);
    EXPECT_EQ(CGumpManager::pTail, other);
    EXPECT_FALSE(IsLiveGump(child));
}

TEST_F(GumpTest, DeletingAChildFixesTheParentsEnds) {
    CGump* parent = MakeSolidGump(0, 0, 50, 50, 1);
    CGump* back = MakeSolidGump(0, 0, 10, 10, 2, parent);
    CGump* middle = MakeSolidGump(0, 0, 10, 10, 3, parent);
    CGump* front = MakeSolidGump(0, 0, 10, 10, 4, parent);
    delete middle;
    EXPECT_EQ(parent->pFirstChild, front);
    EXPECT_EQ(parent->pLastChild, back);
    EXPECT_EQ(front->pNext, back);
    EXPECT_EQ(back->pPrev, front);
    delete front;
    delete back;
    EXPECT_EQ(parent->pFirstChild, nullptr);
    EXPECT_EQ(parent->pLastChild, nullptr);
}

TEST_F(GumpTest, ToolTipIdsComeFromTheOverrideOrTheArt) {
    CGump g;
    EXPECT_EQ(g.GetToolTipId(0, 0), -1);
    g.gumpArt = 2350;
    EXPECT_EQ(g.GetToolTipId(0, 0), 2350);
    g.toolTipId = 7;
    EXPECT_EQ(g.GetToolTipId(0, 0), 7);
}

} // namespace
