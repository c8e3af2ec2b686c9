#include "GumpTestSupport.h"

#include "gump/CButtonGump.h"
#include "gump/SimpleGumps.h"

namespace {

using gumptest::GumpTest;
using gumptest::MakeSolidGump;

TEST_F(GumpTest, ADumbGumpIsDrawnButNeverHit) {
    CGump* behind = MakeSolidGump(0, 0, 100, 100, 3);
    const uint16_t pixels[4] = {0x1111, 0x1111, 0x1111, 0x1111};
    auto* dumb = new CDumbGump(10, 10, nullptr, 2, 2, 0, pixels, -1);
    CGumpManager::AddGump(dumb, nullptr);
    EXPECT_EQ(CGumpManager::GetGumpAt(10, 10, nullptr, false), behind);
    CGumpManager::DrawAllGumps(Rect{0, 0, 640, 480}, 0);
    EXPECT_EQ(BackBuffer::Pixels()[10 * 640 + 10], 0x1111);
    EXPECT_EQ(BackBuffer::Pixels()[12 * 640 + 12], 3);
}

TEST_F(GumpTest, ABlockingBoxTakesEveryClickAndStaysPutWhileASmallOneMoves) {
    inGameFlag = true;
    auto* small = new CWaitingGump(-1, -1, "small", nullptr, false, false, false, false);
    CGumpManager::AddGump(small, nullptr);
    const Rect r = small->ScreenRect();
    // Drag the small box by its frame.
    MouseManager::OnLButtonDown(r.left + 3, r.top + 3);
    EXPECT_EQ(MouseManager::GetCapture(), small);
    MouseManager::SetMousePos(r.left + 23, r.top + 13);
    MouseManager::Update();
    MouseManager::OnLButtonUp(r.left + 23, r.top + 13);
    EXPECT_EQ(small->ScreenRect().left, r.left + 20);
    EXPECT_EQ(small->ScreenRect().top, r.top + 10);

    auto* blocking = new CWaitingGump(-1, -1, "blocking", nullptr, false, true, false, false);
    CGumpManager::AddGump(blocking, nullptr);
    EXPECT_EQ(CGumpManager::GetGumpAt(0, 0, nullptr, false), blocking);
    EXPECT_EQ(CGumpManager::GetGumpAt(639, 479, nullptr, false), blocking);
    const Rect b = blocking->ScreenRect();
    MouseManager::OnLButtonDown(b.left + 3, b.top + 3);
    MouseManager::SetMousePos(b.left + 53, b.top + 33);
    MouseManager::Update();
    MouseManager::OnLButtonUp(b.left + 53, b.top + 33);
    EXPECT_EQ(blocking->ScreenRect(), b);
}

TEST_F(GumpTest, EveryBoxHasItsButtonAndProgressBoxesShowTheWaitCursor) {
    inGameFlag = true;
    CGump* message = CGumpManager::OpenMessageGump("Notice", nullptr, false, false, false);
    ASSERT_NE(message->pFirstChild, nullptr);
    EXPECT_EQ(message->pFirstChild->gumpArt, 1153);
    EXPECT_EQ(MouseManager::WaitCount(), 0);
    delete message;
    auto* progress = new CWaitingGump(-1, -1, "Connecting... ", nullptr, true, true, false, false);
    CGumpManager::AddGump(progress, nullptr);
    ASSERT_NE(progress->pFirstChild, nullptr);
    EXPECT_EQ(progress->pFirstChild->gumpArt, 1150);
    EXPECT_EQ(MouseManager::WaitCount(), 1);
    EXPECT_EQ(MouseManager::GetCursorKind(), MouseManager::kKindWait);
    delete progress;
    EXPECT_EQ(MouseManager::WaitCount(), 0);
    EXPECT_EQ(MouseManager::GetCursorKind(), MouseManager::kKindPointer);
}

TEST_F(GumpTest, TheButtonAndEnterCloseTheBoxAndShowTheHiddenGump) {
    CGump* hidden = MakeSolidGump(0, 0, 10, 10, 1);
    hidden->visible = 0;
    CGump* box = CGumpManager::OpenMessageGump("Closing", hidden, false, false, false);
    EXPECT_EQ(CGumpManager::pFocus, box);
    box->HandleKey(13);
    EXPECT_FALSE(IsLiveGump(box));
    EXPECT_EQ(hidden->visible, 1);
    EXPECT_EQ(CGumpManager::pModal, nullptr);
    // The button closes it from its own callback: the button dies inside its release.
    box = CGumpManager::OpenMessageGump("Closing", nullptr, false, false, false);
    const Rect r = box->pFirstChild->ScreenRect();
    MouseManager::OnLButtonDown(r.left + r.Width() / 2, r.top + r.Height() / 2);
    MouseManager::OnLButtonUp(r.left + r.Width() / 2, r.top + r.Height() / 2);
    EXPECT_FALSE(IsLiveGump(box));
    EXPECT_EQ(MouseManager::GetCapture(), nullptr);
    EXPECT_EQ(CGumpManager::pHead, hidden);
}

TEST_F(GumpTest, ClosingABoxGivesTheFocusBackUnlessThatGumpDiedFirst) {
    int regained = 0;
    GetGumpHooks().redrawFocused = [&](CGump*) { ++regained; };
    CGump* field = MakeSolidGump(0, 0, 10, 10, 1);
    CGumpManager::SetFocus(field);
    CGump* box = CGumpManager::OpenMessageGump("One", nullptr, false, false, false);
    EXPECT_EQ(CGumpManager::pFocus, box);
    delete box;
    EXPECT_EQ(CGumpManager::pFocus, field);
    EXPECT_EQ(regained, 1);
    box = CGumpManager::OpenMessageGump("Two", nullptr, false, false, false);
    delete field; // the box's previous focus goes first
    delete box;
    EXPECT_EQ(CGumpManager::pFocus, nullptr);
    EXPECT_EQ(regained, 1);
}

TEST_F(GumpTest, ATooLongMessageIsCutToItsField) {
    const std::string longText(700, 'x');
    auto* box = new CWaitingGump(-1, -1, longText.c_str(), nullptr, false, false, false, false);
    EXPECT_EQ(box->text[510], 'x');
    EXPECT_EQ(box->text[511], 0);
    delete box;
}

TEST_F(GumpTest, TheGumpArtRowEndsClippedAtTheClipEdge) {
    // Art 0x0321 is the 16-pixel middle piece of the input strip.
    Bitmap16 row(50, 20);
    DrawGumpArtRow(0, 0, 0x0321, row, Rect{0, 0, 40, 20});
    EXPECT_NE(row.At(39, 0), 0);
    EXPECT_EQ(row.At(40, 0), 0);
}

TEST_F(GumpTest, FramePiecesAndEdgeCases) {
    // Drawn at (50, 0) inside a larger picture, the frame is the whole-picture frame moved 50
    // pixels right, decorations included.
    Bitmap16 whole(150, 90);
    DrawFramedBackground(2600, whole, 0);
    Bitmap16 wide(200, 90);
    DrawFramedBackgroundAt(50, 0, 150, 90, 2600, wide, 0);
    for (int y = 0; y < 90; ++y) {
        for (int x = 0; x < 150; ++x) {
            ASSERT_EQ(wide.At(x + 50, y), whole.At(x, y)) << x << "," << y;
        }
    }
    // Plain frames draw no random number.
    int draws = 0;
    SetFrameRandomSource([&](int n) {
        ++draws;
        return n / 2;
    });
    DrawFramedBackground(2600, whole, 1);
    EXPECT_EQ(draws, 0);
    // A frame without a top edge art shows only its top-left corner (art 0x0100 + 1 exists, so
    // use a base whose second art is absent: the first check box at 0x0300 has no 0x0301 twin
    // missing... so take art 0x0400, the title, whose next art 0x0401 is absent).
    Bitmap16 cornerOnly(700, 500);
    DrawFramedBackground(0x0400, cornerOnly, 1);
    EXPECT_NE(cornerOnly.At(10, 10), 0);
    EXPECT_EQ(cornerOnly.At(660, 490), 0);
}

TEST_F(GumpTest, AClippedFrameIsTheWholeFrameInsideItsClipAndNothingOutside) {
    // Decorated, so the clipped draw must also use the random numbers as the whole one does.
    Bitmap16 whole(260, 200);
    DrawFramedBackgroundAt(-30, 10, 280, 170, 2600, whole, 0);
    const Rect clips[] = {
        {0, 0, 260, 200},     // all of it
        {100, 80, 130, 95},   // inside the centre
        {0, 0, 7, 7},         // the top-left corner
        {-50, 170, 400, 185}, // across the bottom edge, reaching past the picture
        {250, 0, 260, 200},   // past the frame's right side
        {40, 40, 40, 90},     // empty
    };
    for (const Rect& clip : clips) {
        Bitmap16 clipped(260, 200);
        DrawFramedBackgroundClipped(-30, 10, 280, 170, 2600, clipped, 0, clip);
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 260; ++x) {
                const bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
                ASSERT_EQ(clipped.At(x, y), inside ? whole.At(x, y) : 0)
                    << x << "," << y << " in " << clip.left << "," << clip.top;
            }
        }
    }
}

TEST_F(GumpTest, TheHighlightBarLightensOnlyUnderItsShape) {
    Bitmap16 row(60, 18, 0x2108);
    DrawHighlightBar(0, 0, 60, 5109, row);
    EXPECT_EQ(row.At(0, 0), 0x2108);                             // outside the left cap's shape
    EXPECT_EQ(row.At(30, 5), ((0x2108 & 0x7BDE) >> 1) + 0x3DEF); // the middle, fully
    EXPECT_EQ(row.At(59, 0), 0x2108);                            // outside the right cap's shape
}

} // namespace

namespace {

using gumptest::GumpTest;

TEST_F(GumpTest, ASignIsDraggedByItsPictureAndClosedByTheRightButton) {
    inGameFlag = true;
    auto* sign = new CSignGump(100, 100, 0x0013, "title", "WELCOME", nullptr);
    CGumpManager::AddGump(sign, nullptr);
    EXPECT_EQ(sign->width, 240);
    EXPECT_TRUE(sign->IsSignGump());
    MouseManager::OnLButtonDown(110, 110);
    EXPECT_EQ(MouseManager::GetCapture(), sign);
    MouseManager::SetMousePos(140, 130);
    MouseManager::Update();
    MouseManager::OnLButtonUp(140, 130);
    EXPECT_EQ(sign->x, 130);
    EXPECT_EQ(sign->y, 120);
    EXPECT_EQ(MouseManager::GetCapture(), nullptr);
    MouseManager::OnRButtonDown(150, 150);
    MouseManager::OnRButtonUp(150, 150);
    EXPECT_EQ(CGumpManager::pHead, nullptr);
    EXPECT_EQ(MouseManager::GetCapture(), nullptr);
}

} // namespace
