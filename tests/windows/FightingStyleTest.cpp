// The fighting style window: a golden picture in each mode, the mode buttons' rule (one always
// on, the sliders shown in the first mode only), the arrows, and the exact war-mode packets of
// Apply and OK at the sliders' ends.
#include "windows/CFightingGump.h"

#include "gump/CButtonGump.h"
#include "gump/CThumbGump.h"
#include "net/ClientSock.h"
#include "tests/windows/WindowsTestSupport.h"
#include "tests/world/WorldFixture.h"
#include "world/CPlayerMobile.h"

#include <vector>

namespace {

class FightingStyleTest : public windowstest::WindowsTest {
protected:
    void SetUp() override {
        windowstest::WindowsTest::SetUp();
        GetFightingStyleHooks().style = [this] { return style; };
        pClientSock = new CClientSock();
        pPlayerObject = new CPlayerMobile(1, 400, 0);
    }
    void TearDown() override {
        CGumpManager::ResetForTests();
        GetFightingStyleHooks() = {};
        delete pClientSock;
        pClientSock = nullptr;
        worldtest::ReleaseEverything();
        windowstest::WindowsTest::TearDown();
    }
    CFightingGump* Open() {
        auto* w = new CFightingGump(20, 30);
        CGumpManager::AddGump(w, nullptr);
        return w;
    }
    static std::vector<uint8_t> Sent() {
        std::vector<uint8_t> out(pClientSock->sendBuf, pClientSock->sendBuf + pClientSock->sendLen);
        pClientSock->sendLen = 0;
        return out;
    }
    // A click on a child: press and release.
    static void Click(CGump* child) {
        child->HandleLButtonDown(1, 1);
        child->HandleLButtonUp(1, 1);
    }
    uint8_t style[3] = {4, 0, 0};
};

TEST_F(FightingStyleTest, GoldenWindowInBothModes) {
    CFightingGump* w = Open();
    w->Draw(Rect{0, 0, 640, 480});
    gumptest::ExpectGoldenScreen("fighting_style_plain.txt", w->ScreenRect());
    Click(w->modeButtons[0]);
    std::fill(BackBuffer::Pixels(), BackBuffer::Pixels() + BackBuffer::Size(), uint16_t{0});
    w->Draw(Rect{0, 0, 640, 480});
    gumptest::ExpectGoldenScreen("fighting_style_sliders.txt", w->ScreenRect());
}

TEST_F(FightingStyleTest, OneModeButtonIsAlwaysOnAndTheSlidersFollowTheFirst) {
    CFightingGump* w = Open();
    // The start-up mode 4: the second button on, sliders hidden, arrows do nothing.
    EXPECT_EQ(w->modeButtons[0]->curFrame, 0);
    EXPECT_EQ(w->modeButtons[1]->curFrame, 1);
    EXPECT_EQ(w->sliders[0]->visible, 0);
    const int before = w->sliders[0]->x;
    FightingFirstMoreCallback(w);
    EXPECT_EQ(w->sliders[0]->x, before);
    // Clicking the button that is on leaves it on.
    Click(w->modeButtons[1]);
    EXPECT_EQ(w->modeButtons[1]->curFrame, 1);
    EXPECT_EQ(w->modeButtons[0]->curFrame, 0);
    // The first button: the other goes off, the sliders show and their arrows move them.
    Click(w->modeButtons[0]);
    EXPECT_EQ(w->modeButtons[0]->curFrame, 1);
    EXPECT_EQ(w->modeButtons[1]->curFrame, 0);
    EXPECT_EQ(w->sliders[1]->visible, 1);
    FightingSecondMoreCallback(w);
    EXPECT_EQ(w->sliders[1]->x, w->sliders[1]->minX + 1);
    FightingSecondLessCallback(w);
    FightingSecondLessCallback(w); // not below the track's start
    EXPECT_EQ(w->sliders[1]->x, w->sliders[1]->minX);
    // Reset: the second mode again, sliders hidden.
    FightingModeResetCallback(w);
    EXPECT_EQ(w->modeButtons[1]->curFrame, 1);
    EXPECT_EQ(w->modeButtons[0]->curFrame, 0);
    EXPECT_EQ(w->sliders[0]->visible, 0);
}

TEST_F(FightingStyleTest, ApplyAndOkSendTheStyleInTheWarModePacket) {
    style[0] = 1;
    style[1] = 0;
    style[2] = 0;
    CFightingGump* w = Open();
    EXPECT_EQ(w->sliders[0]->visible, 1);
    FightingApplyCallback(w);
    EXPECT_EQ(Sent(), (std::vector<uint8_t>{0x72, 0, 1, 0, 0}));
    w->sliders[0]->x = w->sliders[0]->maxX;
    w->sliders[1]->x = w->sliders[1]->maxX;
    pPlayerObject->warMode = 1;
    FightingApplyCallback(w);
    EXPECT_EQ(Sent(), (std::vector<uint8_t>{0x72, 1, 1, 100, 100}));
    EXPECT_EQ(style[1], 100);
    // OK in the other mode sends it and closes.
    FightingModeResetCallback(w);
    FightingOkCallback(w);
    EXPECT_EQ(Sent(), (std::vector<uint8_t>{0x72, 1, 0, 100, 100}));
    EXPECT_EQ(pFightingGump, nullptr);
    EXPECT_EQ(style[0], 0);
    // The values come back in a new window.
    style[0] = 1;
    style[1] = 50;
    w = Open();
    EXPECT_EQ(CFightingGump::SliderValue(w->sliders[0]), 50);
}

} // namespace
