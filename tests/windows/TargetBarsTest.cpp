// Target bars: golden pictures of the last-target and attack-target bars (full before the first
// status, part filled, poisoned), replacement by kind, the hits reaching every bar of a mobile,
// the status request sent, a bar whose mobile goes away deleting itself, and a bar of a mobile
// at the edge of the game view kept inside it.
#include "windows/CTargetGump.h"

#include "gump/CMapGump.h"
#include "net/ClientSock.h"
#include "net/TargetBuilders.h"
#include "render/FramePresentation.h"
#include "render/GraphicManager.h"
#include "tests/windows/StatusTestSupport.h"

#include <vector>

namespace {

constexpr uint32_t kFoe = 0x300;
constexpr uint32_t kOther = 0x301;

class TargetBarsTest : public statustest::StatusTest {
protected:
    void SetUp() override {
        StatusTest::SetUp();
        pClientSock = new CClientSock();
        lastTarget = LastTarget{};
        foe = Mobile(kFoe, 6);
        other = Mobile(kOther, 1);
    }
    void TearDown() override {
        CGumpManager::ResetForTests();
        delete pClientSock;
        pClientSock = nullptr;
        lastTarget = LastTarget{};
        StatusTest::TearDown();
    }
    CMobile* foe = nullptr;
    CMobile* other = nullptr;
};

TEST_F(TargetBarsTest, GoldenBarsFullHalfAndPoisoned) {
    CTargetGump* last = CTargetGump::OpenLastTarget(foe);
    ASSERT_NE(last, nullptr);
    // Before the first status the bar is full.
    EXPECT_EQ(last->hits, 1);
    EXPECT_EQ(last->hitsMax, 1);
    gumptest::ExpectGolden("target_bar_full.txt", *last->Frame(0));
    CTargetGump* attack = CTargetGump::OpenAttackTarget(other);
    CTargetGump::SetHits(kOther, 10, 20);
    gumptest::ExpectGolden("target_bar_half.txt", *attack->Frame(0));
    other->statusFlags = 4;
    attack->Redraw();
    gumptest::ExpectGolden("target_bar_half_poisoned.txt", *attack->Frame(0));
    // Hits above the maximum draw a full bar.
    CTargetGump::SetHits(kFoe, 30, 20);
    gumptest::ExpectGolden("target_bar_full.txt", *last->Frame(0));
}

TEST_F(TargetBarsTest, ANewTargetReplacesItsKindAndAttackingKeepsBoth) {
    CTargetGump::OpenLastTarget(foe);
    EXPECT_EQ(lastTarget.serial, kFoe);
    EXPECT_EQ(lastTarget.kind, LastTargetKind::Object);
    // A status request for the mobile: 0x34, the marker, type 4, the serial.
    ASSERT_EQ(pClientSock->sendLen, 10);
    EXPECT_EQ(pClientSock->sendBuf[0], 0x34);
    EXPECT_EQ(pClientSock->sendBuf[5], 4);
    EXPECT_EQ(pClientSock->sendBuf[8], 0x03);
    CTargetGump::OpenAttackTarget(foe);
    CTargetGump::OpenLastTarget(other);
    ASSERT_EQ(TargetBars().size(), 2u);
    EXPECT_EQ(CTargetGump::FindKind(CTargetGump::kLastTarget)->serial, kOther);
    EXPECT_EQ(CTargetGump::FindKind(CTargetGump::kAttackTarget)->serial, kFoe);
    EXPECT_EQ(lastTarget.serial, kOther);
    CTargetGump::CloseKind(CTargetGump::kAttackTarget);
    EXPECT_EQ(CTargetGump::FindKind(CTargetGump::kAttackTarget), nullptr);
    EXPECT_EQ(TargetBars().size(), 1u);
}

TEST_F(TargetBarsTest, ABarWhoseMobileGoesAwayDeletesItselfOnItsTick) {
    CTargetGump::OpenLastTarget(foe);
    CTargetGump::OpenAttackTarget(foe);
    foe->Release();
    for (CGump* g = CGumpManager::pHead; g;) {
        CGump* next = g->pNext;
        g->Update();
        g = next;
    }
    EXPECT_TRUE(TargetBars().empty());
}

TEST_F(TargetBarsTest, ABarFollowsItsMobileAndStaysInsideTheGameView) {
    CMapGump* view = new CMapGump();
    Display().viewScrollX = 8;
    Display().viewScrollY = 8;
    CTargetGump* bar = CTargetGump::OpenLastTarget(foe);
    int ax = 0;
    int ay = 0;
    foe->GetAnchorPoint(ax, ay);
    const GraphicManager::Projection& p = GraphicManager::projection;
    const int wantX = 8 + ax - bar->width / 2 - p.viewScrollX;
    const int wantY = 8 + ay - p.viewScrollY + 10;
    bar->Update();
    const int viewRight = 8 + GraphicManager::getGameplayWindowPixelWidth();
    const int viewBottom = 8 + GraphicManager::getGameplayWindowPixelHeight();
    EXPECT_EQ(bar->x, std::clamp(wantX, 8, viewRight));
    EXPECT_EQ(bar->y, std::clamp(wantY, 8, viewBottom));
    bar->MoveTo(-500, -500);
    EXPECT_EQ(bar->x, 8);
    EXPECT_EQ(bar->y, 8);
    bar->MoveTo(5000, 100);
    EXPECT_LE(bar->x, viewRight);
    delete view;
    ResetDisplayForTests();
}

} // namespace
