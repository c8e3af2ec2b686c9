#include "GumpTestSupport.h"

#include "app/Settings.h"
#include "net/ClientSock.h"
#include "platform/Cursor.h"
#include "platform/FrontImage.h"
#include "render/FramePresentation.h"
#include "world/CPlayerMobile.h"

namespace {

using gumptest::GumpTest;
using gumptest::MakeSolidGump;

class MouseManagerTest : public GumpTest {
protected:
    void SetUp() override {
        GumpTest::SetUp();
        inGameFlag = true;
        MouseManager::startup();
        MouseManager::LoadCursors();
    }
    void TearDown() override {
        delete pClientSock;
        pClientSock = nullptr;
        GumpTest::TearDown();
    }
    static int KindAt(int x, int y, bool war) {
        GetGumpHooks().playerInWarMode = [war] { return war; };
        MouseManager::PublishCursorState();
        MouseManager::SetMousePos(x, y);
        MouseManager::ChooseCursor();
        return MouseManager::CurrentKind();
    }
};

TEST_F(MouseManagerTest, TheCursorKindFollowsDirectionDistanceAndMode) {
    // The game view is 640 x 480 at (0, 0): its centre is (320, 240).
    const struct {
        int x, y;
        bool war;
        int kind;
    } cases[] = {
        {620, 240, false, 25},                                             // direction 2, far, peace
        {420, 240, false, 33},                                             // near
        {620, 240, true, 2},   {420, 240, true, 10}, {320, 10, false, 23}, // straight up, far
        {20, 240, true, 6},                                                // left, far
        {320, 470, true, 4},                                               // down, far
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KindAt(c.x, c.y, c.war), c.kind) << c.x << "," << c.y << (c.war ? " war" : " peace");
    }
    // Outside the game view the plain pointer: 17, or 40 in peace mode.
    GetGumpHooks().playerInWarMode = [] { return false; };
    MouseManager::PublishCursorState();
    Display().viewScrollX = 100;
    MouseManager::PublishCursorState();
    EXPECT_EQ(KindAt(50, 240, false), 40);
    EXPECT_EQ(KindAt(50, 240, true), 17);
    Display().viewScrollX = 0;
}

TEST_F(MouseManagerTest, WaitsAreCountedOnce) {
    MouseManager::SetCursorKind(20);
    MouseManager::SetCursorKind(20);
    EXPECT_EQ(MouseManager::WaitCount(), 1);
    MouseManager::SetCursorKind(5);
    EXPECT_EQ(MouseManager::GetCursorKind(), 20); // still waiting
    MouseManager::EndWait();
    MouseManager::EndWait(); // never below 0
    EXPECT_EQ(MouseManager::WaitCount(), 0);
    MouseManager::SetCursorKind(5);
    EXPECT_EQ(MouseManager::GetCursorKind(), 5);
    // Outside the world every request is the plain pointer.
    inGameFlag = false;
    MouseManager::SetCursorKind(19);
    EXPECT_EQ(MouseManager::GetCursorKind(), 17);
}

TEST_F(MouseManagerTest, HotSpotsComeFromTheMarkersInTheArt) {
    // The forged plain pointer has its tip at (1, 1); the arrows and the target their centre.
    EXPECT_EQ(MouseManager::Record(17).hotX, 1);
    EXPECT_EQ(MouseManager::Record(17).hotY, 1);
    EXPECT_EQ(MouseManager::Record(40).hotX, 1);
    EXPECT_EQ(MouseManager::Record(2).hotX, 13);
    EXPECT_EQ(MouseManager::Record(2).hotY, 13);
    EXPECT_EQ(MouseManager::Record(19).hotX, 13);
    EXPECT_TRUE(MouseManager::Record(45).loaded);
    EXPECT_EQ(MouseManager::Record(17).width, 26);
    // The image drops its marker row and column and its last column.
    const MouseManager::CursorImage* image = MouseManager::Image(24668);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 26);
    for (int y = 0; y < image->height; ++y) {
        EXPECT_EQ(image->main.At(0, y), 0);
    }
    for (int x = 0; x < image->width; ++x) {
        EXPECT_EQ(image->main.At(x, 0), 0);
    }
    // The mouse point is the image corner plus the hot spot, whatever the kind: stored once the
    // kind is chosen, it reads back as it was stored.
    KindAt(200, 200, true);
    MouseManager::SetMousePos(200, 200);
    int x = 0;
    int y = 0;
    MouseManager::GetMousePos(x, y);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 200);
}

TEST_F(MouseManagerTest, ChoosingTheCursorChangesItsKindButNotTheStoredPosition) {
    // The pointer (hot spot 1, 1) at (200, 200).
    GetGumpHooks().playerInWarMode = [] { return true; };
    MouseManager::PublishCursorState();
    MouseManager::SetCursorKind(17);
    MouseManager::ChooseCursor();
    MouseManager::SetMousePos(200, 200);
    // The target (hot spot 13, 13): the image keeps its corner, so until the next position is
    // stored the point reads 12 pixels further on; nothing the chooser read before is written back.
    MouseManager::SetCursorKind(19);
    MouseManager::ChooseCursor();
    ASSERT_EQ(MouseManager::CurrentKind(), 19);
    int x = 0;
    int y = 0;
    MouseManager::GetMousePos(x, y);
    EXPECT_EQ(x, 212);
    EXPECT_EQ(y, 212);
    int w = 0;
    int h = 0;
    MouseManager::GetCursorSize(w, h);
    EXPECT_EQ(w, MouseManager::Record(19).width);
    EXPECT_EQ(h, MouseManager::Record(19).height);
}

TEST_F(MouseManagerTest, TheSoftwareCursorIsDrawnIntoTheFrontImageAndTakenAway) {
    platform::FrontImage front(200, 100);
    std::fill(front.Pixels(), front.Pixels() + 200 * 100, 0x0421);
    MouseManager::SetCursorSurface(&front);
    MouseManager::EnableSoftwareCursor(true);
    GetGumpHooks().playerInWarMode = [] { return true; };
    MouseManager::SetCursorKind(17);
    MouseManager::PublishCursorState();
    // As the cursor thread does: the kind first, then the system position.
    MouseManager::ChooseCursor();
    MouseManager::SetMousePos(50, 40);
    front.TakeDirty();
    MouseManager::DrawCursor(1);
    EXPECT_TRUE(front.TakeDirty());
    // The pointer's tip is at the mouse point.
    EXPECT_NE(front.Row(40)[50], 0x0421);
    EXPECT_EQ(front.Row(39)[49], 0x0421);
    // Moved: the old place shows the picture again.
    MouseManager::SetMousePos(150, 80);
    MouseManager::DrawCursor(1);
    EXPECT_EQ(front.Row(40)[50], 0x0421);
    EXPECT_NE(front.Row(80)[150], 0x0421);
    // Around a presented frame: taken away before, drawn again after at the system cursor's
    // position.
    MouseManager::SyncCursorPos();
    EXPECT_EQ(front.Row(80)[150], 0x0421);
    MouseManager::RestoreUnderCursor();
    const platform::Point p = platform::GetCursorPosition();
    ASSERT_TRUE(p.x >= 0 && p.x < 200 && p.y >= 0 && p.y < 100);
    EXPECT_NE(front.Row(p.y)[p.x], 0x0421);
    EXPECT_EQ(front.Row(80)[150], 0x0421);
    // The next frame with the mouse where it was: the cursor goes back where it was taken from,
    // and nothing on the screen needs showing again.
    front.TakeDirty();
    MouseManager::SyncCursorPos();
    MouseManager::RestoreUnderCursor();
    EXPECT_FALSE(front.IsDirty());
    EXPECT_NE(front.Row(p.y)[p.x], 0x0421);
    // Moved by the cursor thread: its old and its new place are dirty, and only they.
    MouseManager::SetMousePos(p.x + 40, p.y);
    MouseManager::DrawCursor(1);
    platform::Rect dirty[platform::FrontImage::MAX_DIRTY_RECTS];
    const int n = front.TakeDirtyRects(dirty);
    ASSERT_EQ(n, 2);
    EXPECT_LE(dirty[0].width, 64);
    EXPECT_LE(dirty[1].width, 64);
    EXPECT_EQ(front.Row(p.y)[p.x], 0x0421);
    MouseManager::SetCursorSurface(nullptr);
}

TEST_F(MouseManagerTest, HoveringAnObjectRequestsItsPopupHelpOnce) {
    pClientSock = new CClientSock();
    settings.PopupHelpEnabled = true;
    settings.PopupHelpPreDelay = 500;
    GetGumpHooks().pickHelpObject = [](int x, int) -> uint32_t { return x < 300 ? 0x1234u : 0; };
    MouseManager::SetMousePos(100, 100);
    MouseManager::UpdateHelpHovering(); // state 0 -> 1 with the object
    EXPECT_EQ(MouseManager::HelpState(), 1);
    clock.Advance(400);
    MouseManager::UpdateHelpHovering();
    EXPECT_EQ(MouseManager::HelpState(), 1);
    clock.Advance(200);
    MouseManager::UpdateHelpHovering(); // the delay passed without a move
    EXPECT_EQ(MouseManager::HelpState(), 2);
    MouseManager::UpdateHelpHovering(); // sends
    EXPECT_EQ(MouseManager::HelpState(), 3);
    ASSERT_EQ(pClientSock->sendLen, 9);
    EXPECT_EQ(pClientSock->sendBuf[0], 0xB6);
    EXPECT_EQ(pClientSock->sendBuf[1], 0x00);
    EXPECT_EQ(pClientSock->sendBuf[3], 0x12);
    EXPECT_EQ(pClientSock->sendBuf[4], 0x34);
    EXPECT_EQ(pClientSock->sendBuf[5], 0);
    // No answer: after two seconds the machine moves on and, with no help window, starts again.
    clock.Advance(2000);
    MouseManager::UpdateHelpHovering();
    EXPECT_EQ(MouseManager::HelpState(), 4);
    MouseManager::UpdateHelpHovering();
    EXPECT_EQ(MouseManager::HelpState(), 0);
    // The same object is not asked for again while the mouse stays on it.
    MouseManager::UpdateHelpHovering();
    EXPECT_EQ(MouseManager::HelpState(), 0);
}

TEST_F(MouseManagerTest, AnOpenHelpWindowClosesWhenTheMouseLeavesIt) {
    settings.PopupHelpSticky = false;
    CGump* help = MakeSolidGump(100, 100, 50, 50, 1);
    CGumpManager::helpTextGump = help;
    MouseManager::SetMousePos(120, 120);
    MouseManager::UpdateHelpHovering();
    EXPECT_TRUE(IsLiveGump(help));
    MouseManager::SetMousePos(300, 300);
    MouseManager::UpdateHelpHovering();
    EXPECT_FALSE(IsLiveGump(help));
    EXPECT_EQ(CGumpManager::helpTextGump, nullptr);
    // A right click inside an open help window closes it.
    help = MakeSolidGump(100, 100, 50, 50, 1);
    CGumpManager::helpTextGump = help;
    MouseManager::OnRButtonDown(120, 120);
    MouseManager::OnRButtonUp(120, 120);
    EXPECT_FALSE(IsLiveGump(help));
}

TEST_F(MouseManagerTest, KindMinusOneLeavesNoCursorImage) {
    // A forced kind of -1 in war mode is "no cursor": it is taken as the current kind without
    // reading a record, so nothing is drawn and the cursor has no size.
    GetGumpHooks().playerInWarMode = [] { return true; };
    MouseManager::PublishCursorState();
    MouseManager::SetCursorKind(5);
    MouseManager::ChooseCursor();
    ASSERT_EQ(MouseManager::CurrentKind(), 5);
    MouseManager::SetCursorKind(-1);
    MouseManager::ChooseCursor();
    EXPECT_EQ(MouseManager::CurrentKind(), -1);
    int w = -1;
    int h = -1;
    MouseManager::GetCursorSize(w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

} // namespace
