/*
 * Checks the four strips around the game area and how dragging one moves the area within the
 * client window. The strips are placed relative to the area's own corner, while dragging changes
 * the display's view scroll, which is held between 0 and the room the window leaves. The fixture
 * sets the window size and the scroll before it builds the strips, and deletes them before it puts
 * the scroll back.
 */
#include "gump/GameAreaEdgeGump.h"
#include "render/FramePresentation.h"
#include "render/GumpArt.h"
#include "tests/gump/GumpTestSupport.h"

namespace {

class GameAreaEdgeGumpTest : public gumptest::GumpTest {
protected:
    void SetUp() override {
        GumpTest::SetUp();
        // The thicknesses are read from the art, so the expected places follow it: b is the height
        // of the horizontal strips and c the width of the vertical ones.
        GetGumpArtSize(GameAreaEdgeGump::kHorizontalArt, &a, &b);
        GetGumpArtSize(GameAreaEdgeGump::kVerticalArt, &c, &d);
        GraphicManager::SetClientSize(800, 600);
        Display().viewScrollX = 80;
        Display().viewScrollY = 60;
        GameAreaEdgeGump::BuildAll();
    }
    void TearDown() override {
        GameAreaEdgeGump::DeleteAll();
        Display().viewScrollX = 0;
        Display().viewScrollY = 0;
        GumpTest::TearDown();
    }
    int a = 0, b = 0, c = 0, d = 0;
};

TEST_F(GameAreaEdgeGumpTest, TheFourStripsFrameTheGameArea) {
    const int w = GraphicManager::getGameplayWindowPixelWidth();
    const int h = GraphicManager::getGameplayWindowPixelHeight();
    ASSERT_TRUE(pEdgeTop && pEdgeBottom && pEdgeLeft && pEdgeRight);
    // The top strip reaches c pixels past the area on both sides and so covers the corners, while
    // the side strips are only as tall as the area.
    EXPECT_EQ(std::make_tuple(pEdgeTop->x, pEdgeTop->y, pEdgeTop->width, pEdgeTop->height),
              std::make_tuple(-c, -b, w + 2 * c, b));
    EXPECT_EQ(std::make_tuple(pEdgeBottom->x, pEdgeBottom->y), std::make_tuple(-c, h));
    EXPECT_EQ(std::make_tuple(pEdgeLeft->x, pEdgeLeft->y, pEdgeLeft->width, pEdgeLeft->height),
              std::make_tuple(-c, 0, c, h));
    EXPECT_EQ(std::make_tuple(pEdgeRight->x, pEdgeRight->y), std::make_tuple(w, 0));
    EXPECT_FALSE(pEdgeTop->IsColorKeyed());
    GameAreaEdgeGump::RebuildAll();
    EXPECT_NE(pEdgeTop, nullptr);
}

TEST_F(GameAreaEdgeGumpTest, DraggingUpPastTheWindowTopStopsTheAreaAtZero) {
    pEdgeTop->HandleLButtonDown(100, 2);
    pEdgeTop->HandleMouseDrag(100, -500); // far above the window
    EXPECT_EQ(Display().viewScrollY, 0);
    EXPECT_EQ(Display().viewScrollX, 80);
    pEdgeTop->HandleLButtonUp(100, -500);
}

TEST_F(GameAreaEdgeGumpTest, DraggingStopsAtTheWindowsRightEdgeAndAFullWidthAreaStays) {
    pEdgeLeft->HandleLButtonDown(1, 100);
    pEdgeLeft->HandleMouseDrag(1000, 100);
    // The drag asks for 999 pixels to the right of 80, but the area stops where its right side
    // meets the window's.
    EXPECT_EQ(Display().viewScrollX, 800 - GraphicManager::getGameplayWindowPixelWidth());
    pEdgeLeft->HandleLButtonUp(0, 0);
    // With a window as wide as the area there is no room left, so 0 is the only scroll allowed.
    GraphicManager::SetClientSize(GraphicManager::getGameplayWindowPixelWidth(), 600);
    Display().viewScrollX = 0;
    pEdgeLeft->HandleLButtonDown(1, 100);
    pEdgeLeft->HandleMouseDrag(300, 100);
    EXPECT_EQ(Display().viewScrollX, 0);
}

} // namespace
