// The status windows: the two looks and their places, the bars at every fill (hostile values
// among them), the table of bars of other mobiles with its reuse, docking and the group's moves
// and closing, double clicks, the party bar's buttons, renaming, and golden pictures.
#include "StatusTestSupport.h"

#include "gump/CButtonGump.h"
#include "gump/CInputControlGump.h"
#include "gump/CMapGump.h"
#include "gump/GumpHooks.h"
#include "gump/MouseManager.h"
#include "net/TargetBuilders.h"
#include "render/BackBuffer.h"
#include "render/GumpArt.h"
#include "tests/support/ReportLog.h"

#include <algorithm>
#include <cstdio>

namespace {

using statustest::kPlayerSerial;
using statustest::StatusTest;

// A non-zero backdrop for the golden pictures, so places the windows leave undrawn show up as
// world.
constexpr uint16_t kWorld = 0x0C63;
// The forged art: the full window is 266 x 142 (the window rounds the width up to 272), the
// small bars 150 x 60.
constexpr int kFullWidth = 272;
constexpr int kFullHeight = 142;
constexpr int kBarWidth = 150;
constexpr int kBarHeight = 60;
// Where the bars lie in the overlay.
constexpr int kBarX = 34;
constexpr int kBarLength = 109;
constexpr int kOtherHitsY = 38;
constexpr int kPlayerHitsY = 12;
// The normal fill. A bar drawn with another fill counts as 0 columns in FilledColumns, even when
// it is full.
constexpr int kFillArt = 2054;

// How many columns of a bar show the fill art.
int FilledColumns(const CStatusGump* w, int barY) {
    const Bitmap16* overlay = w->Frame(2);
    int filled = 0;
    for (int k = 0; k < kBarLength; ++k) {
        // One row stands for the whole bar: the sixth, compared with the same row of the art. Zero
        // pixels are left out, since a transparent art pixel would otherwise match an empty
        // overlay.
        const uint16_t px = overlay->pixels[static_cast<size_t>(barY + 5) * overlay->width + kBarX + k];
        filled += px != 0 && px == GetGumpArtPixel(kFillArt, k, 5);
    }
    return filled;
}

TEST_F(StatusTest, ThePlayerGetsTheFullWindowAndOthersASmallBarKeptOnTheScreen) {
    CStatusGump* full = Open(pPlayerObject);
    ASSERT_NE(full, nullptr);
    EXPECT_STREQ(full->gumpName, "status gump");
    EXPECT_EQ(full->minimized, 0);
    EXPECT_EQ(full->width, kFullWidth);
    EXPECT_EQ(full->height, kFullHeight);
    EXPECT_EQ(full->miniWidth, kBarWidth);
    EXPECT_EQ(full->miniHeight, kBarHeight);
    // Centred on the mouse by the small size.
    EXPECT_EQ(full->x, 320 - kBarWidth / 2);
    EXPECT_EQ(full->y, 240 - kBarHeight / 2);
    EXPECT_EQ(pPlayerObject->pGump, full);
    // The player's own window is in neither half of the table.
    for (CStatusGump* slot : GetStatusBars().slots) {
        EXPECT_EQ(slot, nullptr);
    }

    // Centring here would put the corner at (560, 448) and the bar off the screen, so it is pushed
    // back to (489, 419), one pixel short of the edges.
    MouseManager::SetMousePos(635, 478);
    CStatusGump* bar = Open(Mobile(0x200));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->minimized, 1);
    EXPECT_EQ(bar->x, 640 - kBarWidth - 1);
    EXPECT_EQ(bar->y, 480 - kBarHeight - 1);
    EXPECT_EQ(bar->restoreX, bar->x);
    EXPECT_EQ(GetStatusBars().slots[19], bar);
    // The count includes the player's window even though that window holds no slot.
    EXPECT_EQ(GetStatusBars().count, 2);

    // Opening a window of the same mobile again raises the one that is open.
    EXPECT_EQ(Open(pPlayerObject), full);
    // Raising puts the window at the head of the manager's list; no second window is made.
    EXPECT_EQ(CGumpManager::pHead, full);
}

TEST_F(StatusTest, BarsFillByTheirFractionAndHostileValuesDrawThemFull) {
    CStatusGump* bar = Open(Mobile(0x200));
    ASSERT_NE(bar, nullptr);
    // The fill is current * 109 / maximum, rounded down: 50 of 100 is 54.5 and shows 54, and 65534
    // of 65535 stays one column short at 108. A maximum of zero, or a current value above the
    // maximum, gives the full 109 columns. The products outgrow 16 bits, which the last rows would
    // reveal.
    const struct {
        uint16_t current;
        uint16_t maximum;
        int filled;
    } cases[] = {
        {0, 100, 0},     {1, 100, 1},         {50, 100, 54},   {99, 100, 107},
        {100, 100, 109}, {0, 0, 109},         {200, 100, 109}, {65535, 65535, 109},
        {1, 65535, 0},   {65534, 65535, 108}, {5, 0, 109},
    };
    for (const auto& c : cases) {
        Named(bar, "Orc", c.current, c.maximum);
        EXPECT_EQ(FilledColumns(bar, kOtherHitsY), c.filled) << c.current << "/" << c.maximum;
    }
}

TEST_F(StatusTest, ThePlayersSmallBarShowsHitsManaAndStaminaWithoutAName) {
    // Built directly because Open gives the player the full window; the second argument asks for
    // the small form.
    auto* bar = new CStatusGump(pPlayerObject, true);
    CGumpManager::AddGump(bar, nullptr);
    bar->status.hits = 10;
    bar->status.hitsMax = 20;
    bar->status.mana = 20;
    bar->status.manaMax = 20;
    bar->status.stamina = 0;
    bar->status.staminaMax = 20;
    std::snprintf(bar->status.name, sizeof(bar->status.name), "Me");
    bar->Redraw();
    // The three bars lie 13 rows apart, at 12, 25 and 38: 10 of 20 hits fill 54 columns, full mana
    // 109 and empty stamina none.
    EXPECT_EQ(FilledColumns(bar, kPlayerHitsY), 54);
    EXPECT_EQ(FilledColumns(bar, kPlayerHitsY + 13), 109);
    EXPECT_EQ(FilledColumns(bar, kPlayerHitsY + 26), 0);
    // Poisoned: the hits bar takes the green fill.
    pPlayerObject->statusFlags = 4;
    bar->Redraw();
    // The bar is still half full, but in different art, so no column matches the normal fill. Mana
    // keeps its own fill, which shows that the flag touches the hits bar alone.
    EXPECT_EQ(FilledColumns(bar, kPlayerHitsY), 0);
    EXPECT_EQ(FilledColumns(bar, kPlayerHitsY + 13), 109);
}

TEST_F(StatusTest, WithoutANameOnlyTheArtIsDrawn) {
    CStatusGump* bar = Open(Mobile(0x200));
    ASSERT_NE(bar, nullptr);
    // No name has been set on this bar, so even the bars, which would count as full at 0 of 0,
    // must stay undrawn.
    bar->Redraw();
    const Bitmap16* overlay = bar->Frame(2);
    EXPECT_TRUE(
        std::all_of(overlay->pixels.begin(), overlay->pixels.end(), [](uint16_t p) { return p == 0; }));
}

TEST_F(StatusTest, BarsOfOtherMobilesFillTheirHalfFromTheEndAndTheOldestIsReused) {
    testsupport::ReportLog log;
    std::vector<CStatusGump*> bars;
    for (uint32_t i = 0; i < 10; ++i) {
        bars.push_back(Open(Mobile(0x300 + i)));
        ASSERT_NE(bars.back(), nullptr);
        // Entries are handed out downwards: the first bar gets 19 and the tenth gets 10, which
        // uses up this half.
        EXPECT_EQ(GetStatusBars().slots[19 - i], bars.back());
    }
    // Ten bars fit without any reuse, so the notice must not have appeared yet.
    EXPECT_TRUE(TextManager::Journal().empty());
    // The eleventh replaces the first (entry 19), the twelfth the eleventh.
    CStatusGump* eleventh = Open(Mobile(0x400));
    ASSERT_NE(eleventh, nullptr);
    EXPECT_FALSE(IsLiveGump(bars[0]));
    EXPECT_EQ(GetStatusBars().slots[19], eleventh);
    CStatusGump* twelfth = Open(Mobile(0x401));
    EXPECT_FALSE(IsLiveGump(eleventh));
    EXPECT_EQ(GetStatusBars().slots[19], twelfth);
    // Entry 18 is untouched, because both replacements went through entry 19.
    EXPECT_TRUE(IsLiveGump(bars[1]));
    const auto journal = TextManager::Journal();
    EXPECT_EQ(std::count(journal.begin(), journal.end(),
                         "You have too many non-party status bars open, reusing old status bar for new one."),
              2);
    // Each reuse closes one bar and opens one, so the count stays at ten.
    EXPECT_EQ(GetStatusBars().count, 10);
    // Each closed bar told the server.
    EXPECT_EQ(closed, (std::vector<uint32_t>{0x300, 0x400}));

    // Party members take the first free entry of the other half.
    party.insert(0x500);
    CStatusGump* member = Open(Mobile(0x500));
    EXPECT_EQ(GetStatusBars().slots[0], member);
    // Deleting the window must clear its entry, or the table would keep a dangling pointer.
    delete member;
    EXPECT_EQ(GetStatusBars().slots[0], nullptr);
}

// Starts each test with two undocked bars, a at (100, 100) and b at (300, 300), too far apart to
// snap.
class DockingTest : public StatusTest {
protected:
    void SetUp() override {
        StatusTest::SetUp();
        // Adding half the bar's size cancels the centring on the mouse, so the corner lands
        // exactly on (100, 100).
        MouseManager::SetMousePos(100 + kBarWidth / 2, 100 + kBarHeight / 2);
        a = Open(Mobile(0x200));
        MouseManager::SetMousePos(300 + kBarWidth / 2, 300 + kBarHeight / 2);
        b = Open(Mobile(0x201));
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(a->x, 100);
        ASSERT_EQ(b->x, 300);
    }
    // Presses the window at (10, 10), drags it so its corner goes to (toX, toY) and lets go.
    static void DragTo(CStatusGump* w, int toX, int toY) {
        w->HandleLButtonDown(10, 10);
        // Drag positions are relative to the window's present corner, so they may be negative:
        // taking b from (300, 300) to (240, 103) passes (-50, -187).
        w->HandleMouseDrag(10 + toX - w->x, 10 + toY - w->y);
        // The window has followed the mouse, so the release is at the grab point again in window
        // coordinates.
        w->HandleLButtonUp(10, 10);
    }
    // These become stale once a test closes the windows; after that they may only be compared or
    // passed to IsLiveGump.
    CStatusGump* a = nullptr;
    CStatusGump* b = nullptr;
};

TEST_F(DockingTest, ABarDraggedNearAnothersRightSideDocksFlushAndTheyMoveAsOne) {
    // The corner is 140 right of a's and 3 below it. The dock takes away both the overlap of 10
    // columns and the 3 rows.
    DragTo(b, 240, 103);
    EXPECT_EQ(b->x, 100 + kBarWidth);
    EXPECT_EQ(b->y, 100);
    EXPECT_EQ(b->neighbours[kNeighbourLeft], a);
    EXPECT_EQ(a->neighbours[kNeighbourRight], b);
    // The bar that was docked to leads the group. Members point to the head, and the head's chain
    // and extents describe the row from a to b.
    EXPECT_EQ(a->groupHead, a);
    EXPECT_EQ(b->groupHead, a);
    EXPECT_EQ(a->nextInGroup, b);
    EXPECT_EQ(a->groupExtent[kNeighbourLeft], a);
    EXPECT_EQ(a->groupExtent[kNeighbourRight], b);
    // The snap target matters only while dragging; left set, it would keep pointing at a bar that
    // may close.
    EXPECT_EQ(b->snapTarget, nullptr);

    // Dragging either moves both.
    a->HandleLButtonDown(10, 10);
    a->HandleMouseDrag(30, 50);
    a->HandleLButtonUp(30, 50);
    // The mouse moved by (20, 40) from the press, and both bars shift by that amount, so they stay
    // flush.
    EXPECT_EQ(a->x, 120);
    EXPECT_EQ(a->y, 140);
    EXPECT_EQ(b->x, 120 + kBarWidth);
    EXPECT_EQ(b->y, 140);
}

TEST_F(DockingTest, TheSnapSideFollowsTheLargerOffsetAndAFreeNeighbour) {
    // The first four cases overlap a, and the axis with the larger offset decides: (140, 3) is
    // right, (2, 50) is below. At exactly one width or one height away the bars no longer overlap,
    // so there is no snap.
    const struct {
        int x;
        int y;
        int side;
    } cases[] = {
        {100 + 140, 103, kDockRight}, {100 - 140, 97, kDockLeft},  {102, 100 + 50, kDockBelow},
        {98, 100 - 50, kDockAbove},   {100 + 150, 100, kDockNone}, {100, 100 + 60, kDockNone},
    };
    for (const auto& c : cases) {
        // Setting the corner directly keeps a drag from docking the bars, so each case starts from
        // the same unlinked pair.
        b->x = c.x;
        b->y = c.y;
        EXPECT_EQ(b->SnapSide(a), c.side) << c.x << "," << c.y;
    }
    // Any non-null neighbour marks the side as occupied, so a itself serves as a placeholder. The
    // position is that of the first case, which gave kDockRight.
    a->neighbours[kNeighbourRight] = a; // taken
    b->x = 240;
    b->y = 103;
    EXPECT_EQ(b->SnapSide(a), kDockNone);
    // The placeholder is taken out again so that a is not left as its own neighbour.
    a->neighbours[kNeighbourRight] = nullptr;
}

TEST_F(DockingTest, ARightClickClosesTheGroupAndAltOnReleaseDetaches) {
    DragTo(b, 240, 103);
    ASSERT_EQ(b->groupHead, a);
    // Alt is down through both press and release, without a drag between them. It is let up again
    // at once, since the key state would affect the later drag.
    platform::SetKeyDownForTests(platform::vk::MENU, true);
    b->HandleLButtonDown(10, 10);
    b->HandleLButtonUp(10, 10);
    platform::SetKeyDownForTests(platform::vk::MENU, false);
    // With two bars, one leaving ends the group for both, and the links are cleared on both sides.
    EXPECT_EQ(a->groupHead, nullptr);
    EXPECT_EQ(b->groupHead, nullptr);
    EXPECT_EQ(a->neighbours[kNeighbourRight], nullptr);
    EXPECT_EQ(b->neighbours[kNeighbourLeft], nullptr);

    // Lets the click above expire; otherwise the press in the next drag could pair with it as a
    // double click.
    clock.Advance(statustest::kDoubleClickTime + 1);
    b->HandleMouseTick();
    DragTo(b, 240, 103);
    ASSERT_EQ(b->groupHead, a);
    MouseManager::SetMousePos(400, 400);
    // A third bar, never docked, shows that the close reaches the group and nothing else.
    auto* c = Open(Mobile(0x202));
    ASSERT_NE(c, nullptr);
    // The click lands on b, which is not the head, yet the head closes too.
    b->HandleRButtonUp(5, 5);
    EXPECT_FALSE(IsLiveGump(a));
    EXPECT_FALSE(IsLiveGump(b));
    EXPECT_TRUE(IsLiveGump(c));
}

TEST_F(DockingTest, TheHeadLeavingHandsTheGroupOn) {
    DragTo(b, 240, 103);
    MouseManager::SetMousePos(600, 10);
    auto* c = Open(Mobile(0x202));
    clock.Advance(statustest::kDoubleClickTime + 1);
    // The target is (390, 104), which is 140 right of b at 250 and so within its width, but 290
    // right of a. So c docks to b, while its head is still a.
    DragTo(c, 100 + 2 * kBarWidth - 10, 104);
    ASSERT_EQ(c->groupHead, a);
    EXPECT_EQ(c->neighbours[kNeighbourLeft], b);
    EXPECT_EQ(a->groupExtent[kNeighbourRight], c);
    // The next bar in the chain takes over: b becomes the head, c is pointed at it, and b is now
    // the left end with no neighbour there.
    a->LeaveGroup();
    EXPECT_EQ(b->groupHead, b);
    EXPECT_EQ(c->groupHead, b);
    EXPECT_EQ(b->groupExtent[kNeighbourLeft], b);
    EXPECT_EQ(b->neighbours[kNeighbourLeft], nullptr);
    // Deleting a docked window must take it out of its group first, or b would keep a link to
    // freed memory.
    delete c;
    // One bar left alone is no group any more.
    EXPECT_EQ(b->groupHead, nullptr);
    EXPECT_EQ(b->neighbours[kNeighbourRight], nullptr);
}

TEST_F(StatusTest, ADoubleClickRestoresThePlayersBarAndPassesOthersToTheWorld) {
    auto* own = new CStatusGump(pPlayerObject, true);
    CGumpManager::AddGump(own, nullptr);
    // The clock stands still between the two presses, so they count as a double click.
    own->HandleLButtonDown(20, 20);
    own->HandleLButtonUp(20, 20);
    own->HandleLButtonDown(20, 20);
    own->HandleLButtonUp(20, 20);
    EXPECT_EQ(own->minimized, 0);

    CStatusGump* other = Open(Mobile(0x200));
    other->HandleLButtonDown(20, 20);
    other->HandleLButtonUp(20, 20);
    other->HandleLButtonDown(20, 20);
    other->HandleLButtonUp(20, 20);
    // A bar of another mobile has no full window to restore, so it stays small and the click goes
    // out with the mobile's serial.
    EXPECT_EQ(other->minimized, 1);
    EXPECT_EQ(worldClicks, (std::vector<uint32_t>{0x200}));

    // Presses farther apart than the double-click time are two single clicks.
    other->HandleLButtonDown(20, 20);
    other->HandleLButtonUp(20, 20);
    clock.Advance(statustest::kDoubleClickTime + 1);
    // The tick is what lets the first click run out; the second press then starts afresh.
    other->HandleMouseTick();
    other->HandleLButtonDown(20, 20);
    other->HandleLButtonUp(20, 20);
    EXPECT_EQ(worldClicks.size(), 1u);
}

TEST_F(StatusTest, TheMinimizeButtonTurnsTheFullWindowIntoItsBarWithItsBarsDrawn) {
    CStatusGump* full = Open(pPlayerObject);
    ASSERT_NE(full, nullptr);
    Named(full, "Me", 20, 20);
    CButtonGump* minimize = nullptr;
    for (CGump* c = full->pFirstChild; c; c = c->pNext) {
        // The wanted button is the one marked as not live on the small bar; the flag is the only
        // thing that tells it from others.
        if (c->IsButtonGump() && static_cast<CButtonGump*>(c)->liveWhenMinimized == 0) {
            minimize = static_cast<CButtonGump*>(c);
        }
    }
    ASSERT_NE(minimize, nullptr);
    EXPECT_EQ(minimize->x, 240);
    EXPECT_EQ(minimize->y, 112);
    minimize->callback(full);
    EXPECT_EQ(full->minimized, 1);
    // No Redraw is called after the callback, so minimizing has to draw the small form's bars
    // itself. 20 of 20 fills the whole length.
    EXPECT_EQ(FilledColumns(full, kPlayerHitsY), kBarLength);
    // The full window's button is not drawn or hit on the bar.
    EXPECT_FALSE(full->HitTest(250, 120));
}

TEST_F(StatusTest, PartyButtonsCastOnTheMemberAndTheNextRedrawAnswersTheCursor) {
    // The buttons are made when the bar opens, so the mobile must be in the party beforehand.
    party.insert(0x200);
    CStatusGump* member = Open(Mobile(0x200));
    ASSERT_NE(member, nullptr);
    ASSERT_NE(member->partyButtons[0], nullptr);
    ASSERT_NE(member->partyButtons[1], nullptr);
    EXPECT_TRUE(member->HitTest(1, 1)); // anywhere on a party bar
    member->HandleButtonPress(0);
    member->HandleButtonPress(1);
    member->HandleButtonPress(2);
    // The commands use type 86 with the spell number as text. Button 2 adds nothing, being outside
    // the two the bar has.
    EXPECT_EQ(commands, (std::vector<std::pair<int, std::string>>{{86, "29"}, {86, "11"}}));
    EXPECT_EQ(member->pendingPartyCast, 1);
    // The cast waits for the server's target cursor. A redraw without one must keep it pending, or
    // the spell would lose its target.
    member->Redraw();
    EXPECT_TRUE(answered.empty()); // no target cursor yet
    targeting = true;
    member->Redraw();
    EXPECT_EQ(answered, (std::vector<uint32_t>{0x200}));
    // Clearing it after one answer stops a later, unrelated cursor from being answered with this
    // member.
    EXPECT_EQ(member->pendingPartyCast, 0);

    // Bars of mobiles outside the party have no buttons and cast nothing.
    CStatusGump* other = Open(Mobile(0x201));
    EXPECT_EQ(other->partyButtons[0], nullptr);
    other->HandleButtonPress(0);
    EXPECT_EQ(commands.size(), 2u);
}

TEST_F(StatusTest, RenamingRefusesAnUnacceptableNameAndSendsAGoodOne) {
    CStatusGump* pet = Open(Mobile(0x200));
    Named(pet, "Rex", 5, 5);
    pet->BeginRename();
    ASSERT_NE(pet->renameField, nullptr);
    EXPECT_STREQ(pet->renameField->GetText(), "Rex");
    // The name moves into the edit field and is blank in the status meanwhile.
    EXPECT_EQ(pet->status.name[0], '\0');
    CInputControlGump* field = pet->renameField;
    pet->BeginRename(); // once only
    EXPECT_EQ(pet->renameField, field);

    field->SetText("");
    // An empty name sends nothing and brings up a modal window instead. The field survives the
    // refusal, so the same pointer takes the next attempt.
    pet->HandleEnter();
    EXPECT_TRUE(renamed.empty());
    ASSERT_NE(CGumpManager::pModal, nullptr);
    // The notice is removed so that the second attempt starts without a modal window open.
    delete CGumpManager::pModal;

    field->SetText("Fido");
    pet->HandleEnter();
    EXPECT_EQ(renamed, (std::vector<std::pair<uint32_t, std::string>>{{0x200, "Fido"}}));
}

TEST_F(StatusTest, AMobileDraggedOffTheWorldBringsItsBarUnderTheMouse) {
    CMobile* m = Mobile(0x200);
    const auto& pull = GetGumpHooks().pullStatusBar;
    ASSERT_TRUE(pull);
    ASSERT_TRUE(pull(m));
    CStatusGump* bar = FindStatusGump(m);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->minimized, 1);
    // The pull leaves the bar as if it had just been pressed at its middle (75, 30), so the drag
    // begun in the world carries on with the bar.
    EXPECT_EQ(MouseManager::GetCapture(), bar);
    EXPECT_EQ(bar->grabX, bar->miniWidth / 2);
    EXPECT_EQ(bar->grabY, bar->miniHeight / 2);
    // The next drag tick puts the bar's centre on the mouse.
    const int startX = bar->x;
    // Movement is measured from the grab point, so 30 past it moves the bar by exactly 30.
    bar->HandleMouseDrag(bar->grabX + 30, bar->grabY + 10);
    EXPECT_EQ(bar->x, startX + 30);
    // A second pull finds the same bar.
    bar->HandleLButtonUp(bar->grabX, bar->grabY);
    ASSERT_TRUE(pull(m));
    int bars = 0;
    for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
        // Adds 1 for each status window of this mobile; a duplicate made by the second pull would
        // give 2.
        bars += g->IsStatusGump() && g->pOwner == m;
    }
    EXPECT_EQ(bars, 1);
}

TEST_F(StatusTest, APressAsATargetAsksBeforeHarmingAnInnocent) {
    std::vector<uint32_t> asked;
    // Records the question and drops the continuation, as if the player had not replied yet; that
    // is why nothing is picked for the innocent.
    GetGumpHooks().askCriminalTarget = [&](uint32_t serial, std::function<void(uint32_t)>) {
        asked.push_back(serial);
    };
    ResetTargetStateForTests();
    pendingTarget.flags = 1; // harmful
    settings.NotorietyQuery = true;
    // The two mobiles differ in the second argument, 1 against 4, and that alone decides whether
    // the question is asked.
    CStatusGump* innocent = Open(Mobile(0x200, 1));
    CStatusGump* criminal = Open(Mobile(0x201, 4));
    // Static so that the answer callback can reach it without a capture. It outlives the test
    // body, hence the clear before use.
    static std::vector<uint32_t> picked;
    picked.clear();
    pendingTarget.answer = [](const TargetPick& pick) { picked.push_back(pick.serial); };
    targeting = true;
    innocent->HandleLButtonDown(5, 5);
    innocent->HandleLButtonUp(5, 5);
    EXPECT_EQ(asked, std::vector<uint32_t>{0x200});
    EXPECT_TRUE(picked.empty());
    // Set again so that the second press also counts as a target pick, whatever the first one did
    // to the flag.
    targeting = true;
    criminal->HandleLButtonDown(5, 5);
    criminal->HandleLButtonUp(5, 5);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(picked, std::vector<uint32_t>{0x201}); // answered at once
    // Drops the pending answer so that it does not carry over into another test.
    ResetTargetStateForTests();
}

TEST_F(StatusTest, AGoneMobileLeavesItsBarWithoutAnOwner) {
    CMobile* m = Mobile(0x200);
    CStatusGump* bar = Open(m);
    Named(bar, "Orc", 5, 10);
    // The mobile goes while its window is open. The window must drop its pointer, since later
    // redraws and hit tests would otherwise read a freed object.
    m->Release();
    EXPECT_EQ(bar->pOwner, nullptr);
    bar->Redraw();
    // Without an owner the bar no longer takes the mouse, though (20, 20) is well inside it.
    EXPECT_FALSE(bar->HitTest(20, 20));
    delete bar;
    // With the owner gone there is no mobile to report, so closing the bar tells the server
    // nothing.
    EXPECT_TRUE(closed.empty());
}

TEST_F(StatusTest, GoldenFullStatusWindow) {
    // A fixed backdrop makes the picture independent of whatever was drawn before.
    std::fill(BackBuffer::Pixels(), BackBuffer::Pixels() + BackBuffer::Size(), kWorld);
    MouseManager::SetMousePos(200, 100);
    CStatusGump* full = Open(pPlayerObject);
    ASSERT_NE(full, nullptr);
    // The values mostly differ from one another, so two swapped fields would change the picture.
    MobileStatus& s = full->status;
    std::snprintf(s.name, sizeof(s.name), "Lord Quill");
    s.sex = 1;
    s.strength = 60;
    s.dexterity = 45;
    s.intelligence = 25;
    s.hits = 58;
    s.hitsMax = 60;
    s.mana = 25;
    s.manaMax = 25;
    s.stamina = 40;
    s.staminaMax = 45;
    s.gold = 1234;
    s.armor = 12;
    s.weight = 87;
    // Writing to the status does not draw anything; the overlay changes only here.
    full->Redraw();
    CGumpManager::DrawAllGumps(Rect{0, 0, 640, 480}, 0);
    // Only the window's own rectangle is compared, with its corner at (125, 70) from the mouse at
    // (200, 100).
    gumptest::ExpectGoldenScreen("status_full_window.txt", full->ScreenRect());
}

TEST_F(StatusTest, GoldenSmallBarsOfThePlayerAnotherMobileAndAPartyMember) {
    std::fill(BackBuffer::Pixels(), BackBuffer::Pixels() + BackBuffer::Size(), kWorld);
    // The mouse steps down by 70 for each bar, giving corners at y 20, 90 and 160 with 10 rows of
    // world between them.
    MouseManager::SetMousePos(100, 50);
    auto* own = new CStatusGump(pPlayerObject, true);
    CGumpManager::AddGump(own, nullptr);
    // Starts from an empty status, so only the values set below can appear. Hits of 30 of 60 fill
    // 54 columns, mana is full and stamina empty.
    own->status = MobileStatus{};
    std::snprintf(own->status.name, sizeof(own->status.name), "Me");
    own->status.hits = 30;
    own->status.hitsMax = 60;
    own->status.mana = 25;
    own->status.manaMax = 25;
    own->status.stamina = 0;
    own->status.staminaMax = 45;
    own->Redraw();
    MouseManager::SetMousePos(100, 120);
    CStatusGump* orc = Open(Mobile(0x200, 5));
    Named(orc, "an orc", 3, 12);
    // Added between the two openings, so the first bar stays plain and the second gets the party
    // look.
    party.insert(0x201);
    MouseManager::SetMousePos(100, 190);
    CStatusGump* friendBar = Open(Mobile(0x201, 1));
    Named(friendBar, "Ally", 40, 50);
    CGumpManager::DrawAllGumps(Rect{0, 0, 640, 480}, 0);
    // The rectangle spans x 25 to 175 and y 20 to 230, which takes in the three bars and the gaps
    // below them.
    gumptest::ExpectGoldenScreen("status_small_bars.txt", Rect{25, 20, 25 + kBarWidth, 20 + 3 * 70});
}

} // namespace
