/*
 * Drives CObjectManager the way the rest of the client does: descriptions of objects arrive
 * through HandleMove and AddToContainer, and UpdateMovement is called once for each tick.
 * Descriptions create, replace or queue steps for objects; the tick walks the queued steps, drops
 * what is out of view, and starts idle animations or turns. The fixture replaces the hooks to the
 * user interface and the network with fakes that record requests in vectors. Time comes from a
 * clock that moves when a test advances it, so waiting and expiry are exact.
 */
#include "tests/support/ReportLog.h"
#include "tests/world/WalkFixture.h"
#include "world/MrizeDonager.h"

#include <map>
#include <string>
#include <vector>

// The overhead texts as the world suites see them (the same fake as the behaviour suite's).
class CBarkGump {
public:
    // Each owner heads a singly linked list of its texts through pBarks, and next leads to the
    // text added before.
    CObj* owner = nullptr;
    CBarkGump* next = nullptr;
    bool pinned = false;
    std::string text;
};

namespace {

using worldtest::kPile;
using worldtest::WalkTest;

constexpr int kX = 1000;
constexpr int kY = 1000;
constexpr uint32_t kMobileSerial = 0x00000100;
constexpr uint32_t kItemSerial = 0x40000100;

// In ticks of the fixture's clock. It is kept outside the text object, in a map keyed by its
// pointer.
struct Timing {
    uint32_t start = 0;
    uint32_t lifetime = 0;
};

class ObjectManagerTest : public WalkTest {
protected:
    void SetUp() override {
        // The base setup goes first, so that the hooks set below replace any it sets.
        WalkTest::SetUp();
        WorldHooks& h = GetWorldHooks();
        // Puts the new text at the head of its owner's list and starts its time now, with a
        // lifetime of 5000.
        h.CreateBark = [this](CObj* owner, const char* text, int, int, CGump*, bool pinned) {
            CBarkGump* b = new CBarkGump{owner, owner->pBarks, pinned, text};
            owner->pBarks = b;
            timings[b] = Timing{clock.TickCount(), 5000};
            return b;
        };
        h.NextBark = [](CBarkGump* b) { return b->next; };
        h.IsBarkPinned = [](CBarkGump* b) { return b->pinned; };
        h.DeleteBark = [](CBarkGump* b, bool) {
            // Goes along the links themselves rather than the nodes, so removing the head needs no
            // special case. The text must be unlinked before it is deleted, or its owner would
            // keep a dangling pointer.
            for (CBarkGump** at = &b->owner->pBarks; *at; at = &(*at)->next) {
                if (*at == b) {
                    *at = b->next;
                    break;
                }
            }
            delete b;
        };
        WorldActionHooks& a = GetWorldActionHooks();
        // Gives the manager the text, start and lifetime, so that a text can be saved and outlive
        // the object it hangs on.
        a.DescribeBark = [this](CBarkGump* b, BarkDescription& out) {
            out.text = b->text;
            out.startTime = timings[b].start;
            out.lifetime = timings[b].lifetime;
            return true;
        };
        // Lets a text made anew take back its earlier start time in place of the present one that
        // CreateBark gave it.
        a.SetBarkTiming = [this](CBarkGump* b, uint32_t start, uint32_t lifetime) {
            timings[b] = Timing{start, lifetime};
        };
        a.SendUseRequest = [this](uint32_t s) { used.push_back(s); };
        a.SendPickUpRequest = [this](uint32_t s, uint16_t n) { picked.push_back({s, n}); };
        // Counts the request but opens nothing. The null result makes the manager take its path
        // for a missing picker.
        a.OpenAmountGump = [this](CDynamicObj*) {
            ++amountGumps;
            return nullptr;
        };
        a.SendItemTargetCommand = [this](const char* c, uint32_t, int mode) {
            commands.push_back(std::string(c) + " " + std::to_string(mode));
        };
        CenterAt(kX, kY, 0);
    }

    // The serial decides what is described: a low one gives a mobile, and kItemSerial an item when
    // a fitting graphic is passed. The amount is fixed at 1, so tests with piles call HandleMove
    // directly.
    static void Move(uint32_t serial, int x, int y, int z = 0, uint8_t direction = 0,
                     uint16_t graphic = 400) {
        CObjectManager::HandleMove(serial, graphic, 0, 1, x, y, z, direction, 0, 0);
    }
    // Gives null for an unknown serial and also for an object that is no mobile, which keeps the
    // cast valid.
    static CMobile* Mobile(uint32_t serial) {
        CDynamicObj* o = CObjectManager::FindObject(serial);
        return o && o->IsMobile() ? static_cast<CMobile*>(o) : nullptr;
    }

    std::map<CBarkGump*, Timing> timings;
    std::vector<uint32_t> used;
    std::vector<std::pair<uint32_t, uint16_t>> picked;
    std::vector<std::string> commands;
    int amountGumps = 0;
};

TEST_F(ObjectManagerTest, DescriptionsOfAWalkingMobileQueueStepsAndAFifthJumps) {
    Move(kMobileSerial, kX, kY);
    CMobile* m = Mobile(kMobileSerial);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->stepCount, 0); // the first description only places it
    // Four steps fill the queue. The mobile itself stays at kX, because steps are walked by
    // UpdateMovement and not by the description.
    for (int i = 1; i <= 4; ++i) {
        Move(kMobileSerial, kX + i, kY, 0, 2);
    }
    EXPECT_EQ(m->stepCount, 4);
    EXPECT_EQ(m->x, kX);
    // The queue has no room for a fifth step, so it is emptied and the mobile is put straight at
    // the newest position, kX + 5.
    Move(kMobileSerial, kX + 5, kY, 0, 2);
    EXPECT_EQ(m->stepCount, 0);
    EXPECT_EQ(m->x, kX + 5);
    EXPECT_EQ(m->framesToNextTile, 1);
}

TEST_F(ObjectManagerTest, AnUnchangedDescriptionAddsNoStepButTheRunBitDoes) {
    Move(kMobileSerial, kX, kY, 0, 2);
    CMobile* m = Mobile(kMobileSerial);
    Move(kMobileSerial, kX + 1, kY, 0, 2);
    // The mobile still stands at kX, so this repeat must be compared with the last queued step and
    // not with where the mobile is.
    Move(kMobileSerial, kX + 1, kY, 0, 2);
    EXPECT_EQ(m->stepCount, 1);
    // Same tile and direction, but 0x80 marks running, so it differs from the last step and is
    // queued.
    Move(kMobileSerial, kX + 1, kY, 0, 2 | 0x80);
    EXPECT_EQ(m->stepCount, 2);
}

TEST_F(ObjectManagerTest, TheMovementTickWalksAStepWithOffsetsAndDrainsTheQueue) {
    Move(kMobileSerial, kX, kY, 0, 2);
    CMobile* m = Mobile(kMobileSerial);
    Move(kMobileSerial, kX + 1, kY, 0, 2);
    // The tile changes on the first tick of the step, and the draw offset makes up for the part
    // not yet walked. With three of four ticks to go that is 22 * 3 / 4 = 16, and it reaches 0
    // after three more ticks.
    CObjectManager::UpdateMovement();
    EXPECT_EQ(m->x, kX + 1);
    EXPECT_EQ(m->prevX, kX);
    EXPECT_EQ(m->framesToNextTile, 3);     // 4 ticks a tile
    EXPECT_EQ(m->drawOffsetX, 22 * 3 / 4); // east, three ticks to go
    EXPECT_EQ(m->drawOffsetY, 22 * 3 / 4);
    EXPECT_EQ(m->stepCount, 0);
    for (int i = 0; i < 3; ++i) {
        CObjectManager::UpdateMovement();
    }
    EXPECT_EQ(m->framesToNextTile, 0);
    EXPECT_EQ(m->drawOffsetX, 0);
    // A long move is a jump: no in-between frames.
    Move(kMobileSerial, kX + 5, kY, 0, 2);
    CObjectManager::UpdateMovement();
    EXPECT_EQ(m->x, kX + 5);
    EXPECT_EQ(m->framesToNextTile, 0);
}

TEST_F(ObjectManagerTest, DescriptionsBeyondTheWrappingEdgeAreBroughtOver) {
    struct Case {
        int centreX;
        int itemX;
        int placedX;
    };
    // The map wraps at 5120 tiles. Seen from x 3, an item at 5119 is brought to 5119 - 5120 = -1,
    // and from 5110 an item at 2 is brought to 2 + 5120 = 5122. One that is near already keeps its
    // x.
    for (const Case c : {Case{3, 5119, -1}, Case{5110, 2, 5122}, Case{1000, 1005, 1005}}) {
        SCOPED_TRACE(c.itemX);
        CenterAt(c.centreX, kY, 0);
        Move(kItemSerial, c.itemX, kY, 0, 0, worldtest::kFloor);
        CDynamicObj* o = CObjectManager::FindObject(kItemSerial);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->x, c.placedX);
        // The next case uses the same serial, and it must start with a new object.
        o->Release();
    }
}

TEST_F(ObjectManagerTest, AnObjectOutOfViewIsReleasedAtOnceAndWhenTheViewMovesAway) {
    // The view reaches 18 tiles from its centre, so 19 is the first distance at which an object is
    // dropped at once.
    Move(kItemSerial, kX + 19, kY, 0, 0, worldtest::kFloor);
    EXPECT_EQ(CObjectManager::FindObject(kItemSerial), nullptr);
    Move(kItemSerial, kX + 18, kY, 0, 0, worldtest::kFloor);
    EXPECT_NE(CObjectManager::FindObject(kItemSerial), nullptr);
    Move(kMobileSerial, kX - 18, kY);
    ASSERT_NE(Mobile(kMobileSerial), nullptr);

    // The centre is now at kX + 10: the item at kX + 18 is 8 tiles away and stays, while the
    // mobile at kX - 18 is 28 away and goes with the next tick.
    CenterAt(kX + 10, kY, 0);
    CObjectManager::UpdateMovement();
    EXPECT_NE(CObjectManager::FindObject(kItemSerial), nullptr);
    EXPECT_EQ(CObjectManager::FindObject(kMobileSerial), nullptr);
}

TEST_F(ObjectManagerTest, APartyMemberOutOfViewIsOnlyTakenOutOfTheWorld) {
    // Same distances as in the test before, but now the object must survive so that its serial can
    // still be found. It is marked as not present and leaves the world.
    GetWorldHooks().IsPartyMember = [](uint32_t s) { return s == kMobileSerial; };
    Move(kMobileSerial, kX - 18, kY);
    CenterAt(kX + 10, kY, 0);
    CObjectManager::UpdateMovement();
    CMobile* m = Mobile(kMobileSerial);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->present, 0);
    EXPECT_FALSE(m->IsInWorld());
}

TEST_F(ObjectManagerTest, SavedTextsComeBackWithTheirLifetimeOrExpire) {
    Move(kItemSerial, kX + 1, kY, 0, 0, worldtest::kFloor);
    CDynamicObj* o = CObjectManager::FindObject(kItemSerial);
    o->AddBark("hello", 0, 3, nullptr, false);
    const uint32_t spoken = clock.TickCount();
    // Saving has to come before the release, since the texts hang on the object.
    CObjectManager::SaveBarks(o);
    o->Release();
    EXPECT_EQ(CObjectManager::SavedBarkCount(), 1u);

    clock.Advance(3000);
    // Three passes are not enough to drop the saved text, and 3000 of its 5000 ticks have gone by,
    // so it is still there when the item is described again.
    for (int i = 0; i < 3; ++i) {
        CObjectManager::ExpireSavedBarks();
    }
    Move(kItemSerial, kX + 1, kY, 0, 0, worldtest::kFloor);
    o = CObjectManager::FindObject(kItemSerial);
    ASSERT_NE(o->pBarks, nullptr);
    EXPECT_EQ(o->pBarks->text, "hello");
    EXPECT_EQ(timings[o->pBarks].start, spoken); // it expires when it would have
    EXPECT_EQ(CObjectManager::SavedBarkCount(), 0u);

    CObjectManager::SaveBarks(o);
    o->Release();
    // The clock has not moved since, so it is the number of passes that drops the text here: three
    // kept it above, five lose it.
    for (int i = 0; i < 5; ++i) {
        CObjectManager::ExpireSavedBarks();
    }
    EXPECT_EQ(CObjectManager::SavedBarkCount(), 0u);
    Move(kItemSerial, kX + 1, kY, 0, 0, worldtest::kFloor);
    EXPECT_EQ(CObjectManager::FindObject(kItemSerial)->pBarks, nullptr);
}

TEST_F(ObjectManagerTest, UseSendsTheDoubleClickAndScrollsTheirTargetedCommand) {
    MakePlayer(kX, kY, 0);
    Move(kItemSerial, kX + 1, kY, 0, 0, worldtest::kFloor);
    CObjectManager::UseObject(CObjectManager::FindObject(kItemSerial));
    EXPECT_EQ(used, std::vector<uint32_t>{kItemSerial});
    EXPECT_EQ(lastObjectSerial, kItemSerial);
    // For this graphic the use becomes a targeted command, and no double click is sent: the list
    // of uses keeps its single entry.
    Move(kItemSerial + 1, kX + 1, kY, 0, 0, 3827);
    CObjectManager::UseObject(CObjectManager::FindObject(kItemSerial + 1));
    EXPECT_EQ(commands, std::vector<std::string>{"scroll 1"});
    EXPECT_EQ(used.size(), 1u);
}

TEST_F(ObjectManagerTest, PickingUpAPileAsksForTheAmountOrRequestsIt) {
    MakePlayer(kX, kY, 0);
    CObjectManager::HandleMove(kItemSerial, kPile, 0, 10, kX + 1, kY, 0, 0, 0, 0);
    CDynamicObj* pile = CObjectManager::FindObject(kItemSerial);
    ASSERT_NE(pile, nullptr);
    testsupport::ReportLog log;
    // An amount of 0 means that none was chosen. For a pile of 10 the manager asks for one and
    // sends no request yet.
    CObjectManager::GetObject(pile, 0);
    EXPECT_EQ(amountGumps, 1);
    EXPECT_TRUE(picked.empty());
    EXPECT_TRUE(log.Reported("Prevented client crash")); // the fake opens no picker

    // With an amount given the request goes out directly. The drag record keeps the amount and the
    // place the pile came from, and the pile is removed without waiting for an answer.
    CObjectManager::GetObject(pile, 3);
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0], (std::pair<uint32_t, uint16_t>{kItemSerial, 3}));
    EXPECT_EQ(dragging, 1);
    EXPECT_EQ(dragged.dragAmount, 3);
    EXPECT_EQ(dragged.dragX, kX + 1);
    EXPECT_EQ(CObjectManager::FindObject(kItemSerial), nullptr); // it left the view at once
}

TEST_F(ObjectManagerTest, LookingAtAPileNamesItsAmount) {
    std::string name = "gold coin%s";
    std::copy(name.begin(), name.end(), TileData::MutableItem(kPile).name);
    CObjectManager::HandleMove(kItemSerial, kPile, 0, 7, kX + 1, kY, 0, 0, 0, 0);
    CDynamicObj* pile = CObjectManager::FindObject(kItemSerial);
    // The tile name's %s becomes the plural s for an amount of 7, and the amount is put in front.
    CObjectManager::LookAt(pile);
    ASSERT_NE(pile->pBarks, nullptr);
    EXPECT_EQ(pile->pBarks->text, "7 gold coins");
    CObjectManager::LookAt(pile); // already showing a text
    EXPECT_EQ(pile->pBarks->next, nullptr);
}

TEST_F(ObjectManagerTest, ContainersTakeNewItemsAndRefuseToSwallowThemselves) {
    CObjectManager::HandleMove(kItemSerial, 0x40, 0, 1, kX + 1, kY, 0, 0, 0, 0);
    CDynamicObj* box = CObjectManager::FindObject(kItemSerial);
    ASSERT_TRUE(box && box->IsContainer());
    // The item is unknown so far, so adding it also creates it, with amount 5, in the box.
    CObjectManager::AddToContainer(kItemSerial + 1, kPile, 0, 5, 10, 20, kItemSerial, 0);
    CDynamicObj* inside = CObjectManager::FindObject(kItemSerial + 1);
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside->pContainer, box);
    EXPECT_EQ(inside->amount, 5);
    // Replaced, not moved.
    CObjectManager::AddToContainer(kItemSerial + 1, kPile, 0, 6, 10, 20, kItemSerial, 0);
    // Looked up again by serial, because the earlier pointer belonged to the object that was
    // replaced.
    EXPECT_EQ(CObjectManager::FindObject(kItemSerial + 1)->amount, 6);
    // An unknown container, or the container into itself, changes nothing.
    CObjectManager::AddToContainer(kItemSerial + 2, kPile, 0, 1, 0, 0, 0x4FFFFFFF, 0);
    EXPECT_EQ(CObjectManager::FindObject(kItemSerial + 2), nullptr);
    testsupport::ReportLog log;
    // The refusal must come before the usual replacing of an object with the same serial, or the
    // box would be gone. It is reported, unlike nothing else checked here.
    CObjectManager::AddToContainer(kItemSerial, 0x40, 0, 1, 0, 0, kItemSerial, 0);
    EXPECT_EQ(CObjectManager::FindObject(kItemSerial), box);
    EXPECT_FALSE(log.Empty());
}

TEST_F(ObjectManagerTest, ClearingTheWorldKeepsOnlyThePlayerAndItsPacks) {
    CPlayerMobile* p = MakePlayer(kX, kY, 0);
    CObj* shirt = NewDynamicObj(kItemSerial + 5, 0x1517, 0);
    shirt->Equip(p, 5);
    CObj* pack = new CContainerObj(kItemSerial + 6, 0x0E75, 0);
    // Layer 26. The shirt on layer 5 is released when the world is cleared, while the pack on this
    // layer stays on the player.
    pack->Equip(p, 21 + 5);
    Move(kMobileSerial, kX + 1, kY);
    Move(kItemSerial, kX + 2, kY, 0, 0, worldtest::kFloor);
    Static(worldtest::kWall, kX + 3, kY, 0);
    CObjectManager::ClearWorld();
    EXPECT_EQ(pWorldHead, nullptr);
    // The player object survives but is taken out of the world list like the rest.
    EXPECT_FALSE(p->IsInWorld());
    EXPECT_EQ(p->layers[5], nullptr);
    EXPECT_EQ(p->layers[26], pack);
    EXPECT_EQ(CObjectManager::FindObject(kMobileSerial), nullptr);
}

} // namespace

namespace {

// Follows the chain of items drawn in one cell and compares pointers, so it finds this very object
// and not one that looks the same.
bool InCell(const CDrawItem* item, int x, int y) {
    for (CDrawItem* i = DrawGrid::Cell(x, y); i; i = i->cellNext) {
        if (i == item) {
            return true;
        }
    }
    return false;
}

TEST_F(ObjectManagerTest, AMultiDescribedAgainElsewhereLeavesItsOldCell) {
    CObjectManager::HandleMove(kItemSerial, 0x4001, 0, 1, kX + 1, kY + 1, 0, 0, 0, 0);
    CDynamicObj* multi = CObjectManager::FindObject(kItemSerial);
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->graphic, 1); // a multi is drawn as its item of graphic 1
    // The same pointer is used after the second description, so the multi is moved and not
    // replaced. It must be unlinked from the old draw cell as well as linked into the new one, or
    // it would be found in both.
    CObjectManager::HandleMove(kItemSerial, 0x4001, 0, 1, kX + 3, kY + 2, 0, 0, 0, 0);
    EXPECT_EQ(multi->x, kX + 3);
    EXPECT_TRUE(InCell(multi, kX + 3, kY + 2));
    EXPECT_FALSE(InCell(multi, kX + 1, kY + 1));
}

} // namespace

namespace {

TEST_F(ObjectManagerTest, AMobileStandingLongEnoughMayStartItsIdleAnimation) {
    Move(kMobileSerial, kX + 1, kY);
    CMobile* m = Mobile(kMobileSerial);
    // The idle animation is for a standing mobile, so the test sets the state by hand.
    m->standing = 1;
    CObjectManager::UpdateMovement();
    EXPECT_EQ(m->animRunning, 0); // just arrived
    // Just past the idle time. The tick before showed that standing alone is not enough.
    clock.Advance(15002);
    CObjectManager::UpdateMovement(); // the random draw is 0: a person's first idle action
    EXPECT_EQ(m->animRunning, 1);
    EXPECT_EQ(m->animAction, 6);
}

TEST_F(ObjectManagerTest, AMobileNewToTheWorldWaitsBeforeItsFirstIdleAnimation) {
    // Long after the program started, the player is placed and another mobile arrives: neither
    // idles before it has stood for the idle time.
    clock.Advance(100000);
    CPlayerMobile* p = MakePlayer(kX, kY, 0);
    Move(kMobileSerial, kX + 1, kY);
    CMobile* m = Mobile(kMobileSerial);
    p->standing = 1;
    m->standing = 1;
    CObjectManager::UpdateMovement();
    EXPECT_EQ(p->animRunning, 0);
    EXPECT_EQ(m->animRunning, 0);
    clock.Advance(15002);
    CObjectManager::UpdateMovement();
    EXPECT_EQ(p->animRunning, 1);
}

TEST_F(ObjectManagerTest, InWarModeTheStandingPlayerTurnsToFaceItsLastSwing) {
    CPlayerMobile* p = MakePlayer(kX, kY, 0);
    p->direction = 0;
    p->statusFlags = kStatusWarMode;
    Move(kMobileSerial, kX + 3, kY);
    // The opponent is known by its serial; its place, three tiles east, comes from the object
    // described above.
    GetWorldActionHooks().LastSwingSerial = [] { return kMobileSerial; };
    // A walk request this recent holds the turn back, so the first tick sends nothing. After 3001
    // ticks the turn is sent.
    walk.lastWalkRequestTime = clock.TickCount(); // the player just asked to walk
    CObjectManager::UpdateMovement();
    EXPECT_TRUE(sent.empty());
    clock.Advance(3001);
    CObjectManager::UpdateMovement();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].direction, 2); // east, a turn
    // The queued entry changes the direction and not the tile.
    EXPECT_FALSE(walk.walkQueue[0].IsMove());
}

} // namespace
