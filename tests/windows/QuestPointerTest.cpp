// The quest pointer: golden pictures of the arrow turned four ways, the angle-to-picture table,
// the blink on every eleventh tick, showing, hiding and moving by the world-state packet, the
// clicks reported to the server, a far target kept on the game view's edge, and the close-all
// commands leaving it open.
#include "windows/CPointerGump.h"

#include "app/ShellState.h"
#include "gump/CMapGump.h"
#include "net/ClientSock.h"
#include "render/FramePresentation.h"
#include "render/GraphicManager.h"
#include "render/HueManager.h"
#include "tests/windows/WindowsTestSupport.h"
#include "tests/world/WorldFixture.h"
#include "world/AnimationLists.h"
#include "world/CPlayerMobile.h"

#include <vector>

namespace {

// Drives the single arrow window through ShowPointerGump, as the packet handler would, and
// inspects the object that PointerWindow returns. The target is given in tiles, and the arrow's
// direction comes from the player's tile, so the fixture puts the player at a fixed spot before
// any test runs. A new target takes effect in the picture only after Update, so tests call that
// before reading Frame. Clicks end up as bytes in the global socket's send buffer.
constexpr int kPlayerX = 1000;
constexpr int kPlayerY = 1000;

class QuestPointerTest : public windowstest::WindowsTest {
protected:
    void SetUp() override {
        windowstest::WindowsTest::SetUp();
        const auto hues = testsupport::ReadFileBytes(testsupport::FixtureDir() / "hues.mul");
        HueManager::Load(hues.data(), hues.size());
        pClientSock = new CClientSock();
        pPlayerObject = new CPlayerMobile(1, 400, 0);
        pPlayerObject->x = kPlayerX;
        pPlayerObject->y = kPlayerY;
        inGameFlag = true;
    }
    void TearDown() override {
        // The windows go first, while the socket and the player they may refer to still exist.
        CGumpManager::ResetForTests();
        delete pClientSock;
        pClientSock = nullptr;
        worldtest::ReleaseEverything();
        inGameFlag = false;
        HueManager::ResetForTests();
        ResetDisplayForTests();
        windowstest::WindowsTest::TearDown();
    }
    // Takes the queued bytes and empties the buffer by zeroing sendLen, so each call returns only
    // what was sent since the last one.
    static std::vector<uint8_t> Sent() {
        std::vector<uint8_t> out(pClientSock->sendBuf, pClientSock->sendBuf + pClientSock->sendLen);
        pClientSock->sendLen = 0;
        return out;
    }
};

TEST_F(QuestPointerTest, GoldenArrowTurnedTowardsFourTargets) {
    ShowPointerGump(kPlayerX, kPlayerY - 10, true);
    // Fetched once and used for all four targets, because later ShowPointerGump calls retarget
    // this same window instead of making another.
    CPointerGump* pointer = PointerWindow();
    ASSERT_NE(pointer, nullptr);
    const struct {
        int dx, dy;
        const char* golden;
    } targets[] = {
        {0, -10, "quest_pointer_north.txt"},
        {10, 0, "quest_pointer_east.txt"},
        {0, 10, "quest_pointer_south.txt"},
        {-10, 0, "quest_pointer_west.txt"},
    };
    for (const auto& t : targets) {
        ShowPointerGump(kPlayerX + t.dx, kPlayerY + t.dy, true);
        // Four updates in all stay below the eleventh tick, so the pictures are never caught in
        // the blink.
        pointer->Update();
        gumptest::ExpectGolden(t.golden, *pointer->Frame(0));
    }
}

// A full turn is 256 steps and each picture covers 32 of them: 4501 + angle / 32, so 64 gives 4503
// and 223 gives 4507. From 224 the sum would be 4508, and it wraps to 4500 instead. The rows sit
// on both sides of such borders.
TEST_F(QuestPointerTest, EachEighthOfATurnHasItsPicture) {
    const struct {
        int angle;
        int art;
    } rows[] = {{0, 4501},   {31, 4501},  {32, 4502},  {64, 4503}, {128, 4505},
                {192, 4507}, {223, 4507}, {224, 4500}, {255, 4500}};
    for (const auto& r : rows) {
        EXPECT_EQ(CPointerGump::ArtForAngle(r.angle), r.art) << r.angle;
    }
}

TEST_F(QuestPointerTest, TheArrowBlinksInItsHueOneTickOutOfEleven) {
    ShowPointerGump(kPlayerX + 5, kPlayerY, true);
    CPointerGump* pointer = PointerWindow();
    std::vector<int> blinks;
    std::vector<uint16_t> plain;
    for (int i = 1; i <= 22; ++i) {
        pointer->Update();
        if (pointer->blinking) {
            blinks.push_back(i);
            EXPECT_NE(std::vector<uint16_t>(pointer->Frame(0)->Pixels(),
                                            pointer->Frame(0)->Pixels() + pointer->Frame(0)->pixels.size()),
                      plain);
        } else if (plain.empty()) {
            // Filled on the first tick, so the blink at 11 has something to differ from. Player
            // and target stand still, which leaves the hue as the only change.
            plain.assign(pointer->Frame(0)->Pixels(),
                         pointer->Frame(0)->Pixels() + pointer->Frame(0)->pixels.size());
        }
    }
    EXPECT_EQ(blinks, (std::vector<int>{11, 22}));
}

TEST_F(QuestPointerTest, HidingKeepsTheWindowAndANewTargetShowsItAgain) {
    // A hide request with no window yet still creates one, hidden and without a picture.
    ShowPointerGump(10, 20, false);
    CPointerGump* pointer = PointerWindow();
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(pointer->visible, 0);
    EXPECT_EQ(pointer->artIndex, 0);
    ShowPointerGump(30, 40, true);
    EXPECT_EQ(PointerWindow(), pointer);
    EXPECT_EQ(pointer->visible, 1);
    EXPECT_EQ(pointer->targetX, 30);
    ShowPointerGump(50, 60, false);
    EXPECT_EQ(pointer->visible, 0);
    // Hiding ignores the coordinates that come with it: the target stays at 30, not 50.
    EXPECT_EQ(pointer->targetX, 30);
    // The close-all commands leave it.
    CGumpManager::CloseAllButPartyChat();
    CGumpManager::CloseGameGumps();
    EXPECT_EQ(PointerWindow(), pointer);
}

TEST_F(QuestPointerTest, ClicksAreReportedAndTheArrowStays) {
    ShowPointerGump(kPlayerX, kPlayerY, true);
    CPointerGump* pointer = PointerWindow();
    pointer->HandleLButtonUp(1, 1);
    // The length bytes 0, 6 count the whole packet, 0, 7 is the subcommand, and the last byte
    // tells the buttons apart: 0 for left, 1 for right.
    EXPECT_EQ(Sent(), (std::vector<uint8_t>{0xBF, 0, 6, 0, 7, 0}));
    pointer->HandleRButtonUp(1, 1);
    EXPECT_EQ(Sent(), (std::vector<uint8_t>{0xBF, 0, 6, 0, 7, 1}));
    EXPECT_EQ(PointerWindow(), pointer);
}

TEST_F(QuestPointerTest, AFarTargetKeepsTheArrowOnTheGameViewsEdgeStillPointingAtIt) {
    auto* view = new CMapGump();
    // On the slanted view, screen x grows with dx - dy and screen y with dx + dy. Here that is
    // 6000 and 0, so the target lies straight to the right.
    ShowPointerGump(kPlayerX + 3000, kPlayerY - 3000, true); // far to the screen's right
    CPointerGump* pointer = PointerWindow();
    pointer->Update();
    EXPECT_EQ(pointer->x, GraphicManager::getGameplayWindowPixelWidth() - pointer->width);
    EXPECT_GE(pointer->y, 0);
    EXPECT_LE(pointer->y, GraphicManager::getGameplayWindowPixelHeight() - pointer->height);
    // The angle is taken between the two tiles, not from where the arrow was clamped, so holding
    // it at the edge does not bend its direction.
    EXPECT_EQ(pointer->shownArt,
              CPointerGump::ArtForAngle(CalcAngle256(kPlayerX, kPlayerY, kPlayerX + 3000, kPlayerY - 3000)));
    delete view;
}

} // namespace
