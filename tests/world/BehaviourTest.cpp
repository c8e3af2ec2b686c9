/*
 * Drives real world objects through naming, overhead texts, containers, equipment, range,
 * notoriety, sound, animation and death, and checks the fields and shared lists they change. The
 * fixture puts a small linked list behind the bark hooks, so the trimming of texts can be followed
 * without a window. Other hooks are swapped for counters and recorders inside the tests and show
 * what the world code asks of the interface. List heads such as pWorldHead and pLightHead, the
 * season and the walk state are globals, so the order of placing, removing and releasing objects
 * matters.
 */
#include "platform/Clock.h"
#include "render/GraphicManager.h"
#include "tests/world/WorldFixture.h"
#include "world/CObjectManager.h"
#include "world/MrizeDonager.h"
#include "world/ObjectBehaviour.h"
#include "world/Walking.h"

#include <string>
#include <tuple>
#include <vector>

// The overhead texts as the tests see them: a chain from the owner's pBarks, newest first.
class CBarkGump {
public:
    // DeleteBark finds the chain through this pointer, so the owner has to outlive its texts.
    CObj* owner = nullptr;
    CBarkGump* next = nullptr;
    // A pinned text is passed over when older texts are trimmed or replaced, but it still takes up
    // one of the places.
    bool pinned = false;
    std::string text;
};

namespace {

using worldtest::WorldTest;

constexpr uint16_t kChest = 0x40;
constexpr uint16_t kGold = 0x70;
constexpr uint16_t kLoaf = 0x104;
constexpr uint16_t kTorch = 15874;
constexpr uint16_t kLeaves = 0x21;
constexpr uint16_t kCanopy = 15935;

class BehaviourTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        GraphicManager::ResetForTests();
        WorldHooks& h = GetWorldHooks();
        h.CreateBark = [](CObj* owner, const char* text, int, int, CGump*, bool pinned) {
            // The old head is read as the new text's next before pBarks is overwritten, which
            // keeps the chain newest first.
            CBarkGump* b = new CBarkGump{owner, owner->pBarks, pinned, text};
            owner->pBarks = b;
            return b;
        };
        h.NextBark = [](CBarkGump* b) { return b->next; };
        h.IsBarkPinned = [](CBarkGump* b) { return b->pinned; };
        h.DeleteBark = [](CBarkGump* b, bool) {
            // Walks the links themselves instead of the texts, so cutting out the head changes
            // pBarks and cutting out a later one changes its neighbour's next, with no special
            // case for either.
            for (CBarkGump** at = &b->owner->pBarks; *at; at = &(*at)->next) {
                if (*at == b) {
                    *at = b->next;
                    break;
                }
            }
            delete b;
        };
    }

    static std::vector<std::string> Texts(const CObj* o) {
        std::vector<std::string> t;
        for (CBarkGump* b = o->pBarks; b; b = b->next) {
            t.push_back(b->text);
        }
        return t;
    }
};

TEST_F(BehaviourTest, ItemNamesWithArticlesAndPlurals) {
    struct Case {
        int graphic;
        bool plural;
        const char* name;
    };
    // The article belongs to the graphic and is not chosen by the word after it, hence "an loaf".
    // Asking for the plural drops it even where the word stays the same, as with the chest, and a
    // graphic without a name gives an empty string.
    const Case cases[] = {
        {kLoaf, true, "loaves"},           {kLoaf, false, "an loaf"},
        {kChest, false, "a wooden chest"}, {kChest, true, "wooden chest"},
        {0x106, false, "the moon"},        {0x107, true, "arrows"},
        {0x107, false, "arrow"},           {kGold, true, "gold coins"},
        {kGold, false, "gold coin"},       {0x3000, false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetItemName(c.graphic, c.plural), c.name) << c.graphic << " " << c.plural;
    }
    CDynamicObj* loaves = NewDynamicObj(0x40002000, kLoaf, 0);
    // GetName takes the plural from the amount: 3 asks for it, 1 does not.
    loaves->amount = 3;
    EXPECT_EQ(loaves->GetName(), "loaves");
    loaves->amount = 1;
    EXPECT_EQ(loaves->GetName(), "an loaf");
}

TEST(FleshAndBloodTest, TheGraphicRanges) {
    // The pairs sit on the edges of the ranges: 7582 is still blood and 7583 is already flesh,
    // while 6943 and 3617 lie just outside and are neither.
    const std::tuple<int, bool, bool> cases[] = {
        {6941, true, false}, {6943, false, false}, {7389, true, false},  {7408, true, false},
        {7600, true, false}, {3616, false, true},  {3617, false, false}, {4380, false, true},
        {7420, false, true}, {7582, false, true},  {7583, true, false},  {100, false, false},
    };
    for (const auto& [graphic, flesh, blood] : cases) {
        EXPECT_EQ(IsFleshGraphic(graphic), flesh) << graphic;
        EXPECT_EQ(IsBloodGraphic(graphic), blood) << graphic;
    }
}

TEST_F(BehaviourTest, AFourthTextTrimsTheOldestUnpinnedOne) {
    CObj* o = NewStaticObj(kChest);
    o->AddBark("1", 0, 3, nullptr, false);
    o->AddBark("2", 0, 3, nullptr, false);
    o->AddBark("3", 0, 3, nullptr, false);
    o->AddBark("4", 0, 3, nullptr, false);
    EXPECT_EQ(Texts(o), std::vector<std::string>({"4", "3", "2"}));

    // A pinned oldest text is skipped but counted.
    CObj* p = NewStaticObj(kChest);
    p->AddBark("pin", 0, 3, nullptr, true);
    p->AddBark("a", 0, 3, nullptr, false);
    p->AddBark("b", 0, 3, nullptr, false);
    p->AddBark("c", 0, 3, nullptr, false);
    EXPECT_EQ(Texts(p), std::vector<std::string>({"c", "b", "pin"}));

    // Only pinned texts: nothing can go.
    CObj* q = NewStaticObj(kChest);
    for (const char* t : {"p1", "p2", "p3"}) {
        q->AddBark(t, 0, 3, nullptr, true);
    }
    // This makes four texts. The three older ones are pinned and the new one is not sacrificed for
    // them, so the chain is allowed to grow past three.
    q->AddBark("new", 0, 3, nullptr, false);
    EXPECT_EQ(Texts(q).size(), 4u);
    // Replacing removes the unpinned "new" and leaves the three pinned texts in their order behind
    // the fresh one.
    q->AddBarkReplacing("only", 0, 3, nullptr);
    EXPECT_EQ(Texts(q), std::vector<std::string>({"only", "p3", "p2", "p1"}));

    // Releasing an object deletes all its texts.
    o->Release();
    p->Release();
    q->Release();
}

TEST_F(BehaviourTest, TheThreeSortedContainerKinds) {
    // Lists the contents from the head as the low byte of the serial, which here is the order of
    // creation counted from 1.
    auto order = [](const CContainerObj* c) {
        std::vector<int> serials;
        for (CObj* o = c->pContents; o; o = o->worldNext) {
            serials.push_back(static_cast<int>(static_cast<CDynamicObj*>(o)->serial & 0xFF));
        }
        return serials;
    };
    std::vector<ContainerKind> kinds;
    // The lambda holds a reference to the local vector, so this hook must not fire once the test
    // body has ended.
    GetWorldHooks().ItemEnteredContainer = [&](CContainerObj*, CDynamicObj*, ContainerKind k) {
        kinds.push_back(k);
    };

    // The container's graphic decides how it sorts: 11000 by x, 4006 by y and 3834 by amount. With
    // x 50, 10, 30, 10 the list grows as 1, then 2 1, then 2 3 1, and the second 10 goes in front
    // as 4 2 3 1.
    CContainerObj* vendor = new CContainerObj(0x40003000, 11000, 0);
    const int xs[] = {50, 10, 30, 10};
    for (int i = 0; i < 4; ++i) {
        NewDynamicObj(0x40003001 + i, kGold, 0)->AddToContainer(vendor, xs[i], 0, 0);
    }
    // By x ascending; an equal x goes before the first one.
    EXPECT_EQ(order(vendor), std::vector<int>({4, 2, 3, 1}));

    CContainerObj* board = new CContainerObj(0x40003100, 4006, 0);
    const int ys[] = {10, 40, 20, 40};
    for (int i = 0; i < 4; ++i) {
        NewDynamicObj(0x40003101 + i, kGold, 0)->AddToContainer(board, 0, ys[i], 0);
    }
    // By y descending.
    EXPECT_EQ(order(board), std::vector<int>({4, 2, 3, 1}));

    CContainerObj* book = new CContainerObj(0x40003200, 3834, 0);
    EXPECT_TRUE(book->IsSpellbook());
    const int spells[] = {7, 2, 5, 2};
    for (int i = 0; i < 4; ++i) {
        CDynamicObj* s = NewDynamicObj(0x40003201 + i, kGold, 0);
        s->amount = static_cast<uint16_t>(spells[i]);
        s->AddToContainer(book, 0, 0, 0);
    }
    // By amount ascending.
    EXPECT_EQ(order(book), std::vector<int>({4, 2, 3, 1}));

    CContainerObj* chest = new CContainerObj(0x40003300, kChest, 0);
    for (int i = 0; i < 3; ++i) {
        NewDynamicObj(0x40003301 + i, kGold, 0)->AddToContainer(chest, 90 - i, 0, 0);
    }
    // Newest first.
    EXPECT_EQ(order(chest), std::vector<int>({3, 2, 1}));
    EXPECT_EQ(kinds.front(), ContainerKind::Vendor);
    EXPECT_EQ(kinds.back(), ContainerKind::Other);

    // Taking the first item out moves the head to the second.
    std::vector<CDynamicObj*> left;
    GetWorldHooks().ItemLeftContainer = [&](CContainerObj*, CDynamicObj* item) { left.push_back(item); };
    CObj* first = chest->pContents;
    // The neighbour is fetched before the removal, because removing an item takes it out of the
    // chain that worldNext follows.
    CObj* second = first->worldNext;
    first->RemoveFromWorld();
    EXPECT_EQ(chest->pContents, second);
    EXPECT_EQ(second->worldPrev, nullptr);
    EXPECT_EQ(static_cast<CDynamicObj*>(first)->pContainer, nullptr);
    EXPECT_EQ(left.size(), 1u);
    first->Release();
    // A middle item of a sorted list.
    CObj* middle = vendor->pContents->worldNext;
    // Releasing an item that is still inside a container unlinks it first: 4 2 3 1 loses serial 2
    // and closes up to 4 3 1.
    middle->Release();
    EXPECT_EQ(order(vendor), std::vector<int>({4, 3, 1}));
    EXPECT_TRUE(vendor->pContents->IsInside(vendor));
}

TEST_F(BehaviourTest, EquippingSetsTheHolderFlagsAndTheLightList) {
    CMobile* m = new CMobile(0x100, 400, 0);
    int paperdolls = 0;
    GetWorldHooks().MarkPaperdollsDirty = [&](CMobile*) { ++paperdolls; };
    CDynamicObj* torch = NewDynamicObj(0x40004000, kTorch, 0);
    // One call has several effects: the item learns its layer and holder, the mobile gets its hand
    // flag, the torch joins the light list and the paperdoll is marked for redrawing.
    torch->Equip(m, 1);
    EXPECT_EQ(m->hasHandItem, 1);
    EXPECT_TRUE(torch->IsEquipped());
    EXPECT_EQ(torch->layer, 1);
    EXPECT_EQ(pLightHead, torch);
    EXPECT_EQ(paperdolls, 1);
    CDynamicObj* horse = NewDynamicObj(0x40004001, kGold, 0);
    horse->Equip(m, 25);
    EXPECT_EQ(m->hasMount, 1);
    CDynamicObj* dragged = NewDynamicObj(0x40004002, kGold, 0);
    // The horse and this layer 0 item together add just one paperdoll mark, taking the count from
    // 1 to 2.
    dragged->Equip(m, 0);
    EXPECT_EQ(paperdolls, 2);
    CDynamicObj* bad = NewDynamicObj(0x40004003, kGold, 0);
    // Layer 30 is refused and the item stays without a holder. No mobile would release it along
    // with itself, so the test does that at the end.
    bad->Equip(m, 30);
    EXPECT_EQ(bad->pContainer, nullptr);
    // Taking a worn item off clears its layer.
    torch->RemoveFromWorld();
    EXPECT_EQ(m->layers[1], nullptr);
    EXPECT_EQ(pLightHead, nullptr);
    EXPECT_FALSE(torch->IsEquipped());
    torch->Release();
    bad->Release();
}

TEST_F(BehaviourTest, RangeUsesPlainCoordinatesAndTheOutermostHolder) {
    MapManager::SetCenter(2, 100, 0, 0);
    CDynamicObj* far = NewDynamicObj(0x40005000, kGold, 0);
    // Distance is plain subtraction without wrapping at the map's edge: 5119 is 5117 tiles from
    // the centre at x 2, and -1 is 3 tiles away. The limit itself still counts as in range.
    far->AddToWorld(5119, 100, 0);
    EXPECT_FALSE(far->InRange(18));
    CDynamicObj* near = NewDynamicObj(0x40005001, kGold, 0);
    near->AddToWorld(-1, 100, 0);
    EXPECT_TRUE(near->InRange(3));
    EXPECT_FALSE(near->InRange(2));

    CContainerObj* chest = new CContainerObj(0x40005002, kChest, 0);
    chest->AddToWorld(10, 100, 0);
    CDynamicObj* inside = NewDynamicObj(0x40005003, kGold, 0);
    // The 500, 500 is a place inside the chest and says nothing about the world. The item is
    // measured from the chest at x 10, which is 8 tiles from the centre.
    inside->AddToContainer(chest, 500, 500, 0);
    EXPECT_TRUE(inside->InRange(8));
    EXPECT_FALSE(inside->InRange(7));

    CMobile* walker = new CMobile(0x101, 400, 0);
    walker->AddToWorld(30, 100, 0);
    // A mobile with a step waiting is measured from that step: x 6 is 4 tiles from the centre,
    // although its own x of 30 would be 28 away.
    walker->steps[0].x = 6;
    walker->steps[0].y = 100;
    walker->stepCount = 1;
    EXPECT_TRUE(walker->InRange(4));

    CDynamicObj* house = NewDynamicObj(0x40005004, 1, 0);
    // The house stands 5 tiles from the centre, and its extent of 2 is taken off, which leaves 3.
    MrizeDonager::PlaceMulti(house, {7, 100, 0}, 0); // extent 2
    EXPECT_TRUE(house->InRange(3));
    EXPECT_FALSE(house->InRange(2));
}

TEST_F(BehaviourTest, ReachNeedsRangeThreeAndASightLineToThePlayer) {
    MakePlayer(206, 205, 0);
    MapManager::SetCenter(206, 205, 0, 0);
    MapManager::Update();
    CDynamicObj* open = NewDynamicObj(0x40006000, kGold, 0);
    // This one is 2 and 3 tiles off with a clear view. The next is 3 tiles off but has a wall
    // between, and the last is 4 off on both axes, so range and sight are tested apart.
    open->AddToWorld(208, 208, 0);
    EXPECT_TRUE(open->IsReachable());
    CDynamicObj* behindWall = NewDynamicObj(0x40006001, kGold, 0);
    behindWall->AddToWorld(209, 205, 0);
    EXPECT_FALSE(behindWall->IsReachable());
    CDynamicObj* tooFar = NewDynamicObj(0x40006002, kGold, 0);
    tooFar->AddToWorld(202, 209, 0);
    EXPECT_FALSE(tooFar->IsReachable());
}

TEST_F(BehaviourTest, StatusFlagsAndNotoriety) {
    int deleted = 0;
    GetWorldHooks().DeleteOwnedGumps = [&](CMobile*) { ++deleted; };
    CMobile* m = new CMobile(0x200, 400, 0);
    m->SetStatusFlags(kStatusWarMode);
    EXPECT_EQ(m->warMode, 1);
    m->SetStatusFlags(kStatusHidden);
    // Setting the same flags again must not delete the gumps twice, because the hook answers the
    // change to hidden and not the flag as such. The new flags replace the old ones, so war mode
    // ends here too.
    m->SetStatusFlags(kStatusHidden);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(m->warMode, 0);
    CMobile* ghost = new CMobile(0x201, 402, 0);
    // Body 402 does not enter war mode even when the flag is set.
    ghost->SetStatusFlags(kStatusWarMode);
    EXPECT_EQ(ghost->warMode, 0);
    MakePlayer(1, 1, 0);
    // Hiding the player leaves its gumps open, so the count stays at 1.
    pPlayerObject->SetStatusFlags(kStatusHidden);
    EXPECT_EQ(deleted, 1);

    struct Case {
        int value;
        bool harm;
        bool help;
    };
    // Values 2, 3 and 7 allow both, 4 to 6 allow harm alone, and 101 answers just as 1 does.
    const Case cases[] = {{1, false, true}, {2, true, true},  {3, true, true}, {4, true, false},
                          {5, true, false}, {6, true, false}, {7, true, true}, {101, false, true}};
    for (const Case& c : cases) {
        m->SetNotoriety(c.value);
        EXPECT_EQ(m->MayHarmSafely(), c.harm) << c.value;
        EXPECT_EQ(m->MayHelpSafely(), c.help) << c.value;
    }
    EXPECT_FALSE(attackWarningWording);
    // Changing a notoriety must leave this flag alone, whether it was false, as through the loop
    // above, or true as here.
    attackWarningWording = true;
    m->SetNotoriety(5);
    EXPECT_EQ(m->GetNotoriety(), 5);
    EXPECT_TRUE(attackWarningWording);
    // The player may always act on itself: 6 refused help for the other mobile but allows both
    // here.
    pPlayerObject->SetNotoriety(6);
    EXPECT_TRUE(pPlayerObject->MayHarmSafely());
    EXPECT_TRUE(pPlayerObject->MayHelpSafely());
}

TEST_F(BehaviourTest, ThePlayersOwnLightFollowsItInAndOutOfTheWorld) {
    MakePlayer(50, 50, 0);
    int radar = 0;
    // The counter is hooked up after the player has been placed, so it sees just the four changes
    // below: two new levels, one removal and one return.
    GetWorldHooks().RenderRadar = [&] { ++radar; };
    pPlayerObject->SetPersonalLight(5);
    EXPECT_EQ(personalLightLevel, 5);
    pPlayerObject->SetPersonalLight(3);
    EXPECT_EQ(personalLightLevel, 3);
    // Leaving the world darkens the shared level to 0, but the player object remembers its 3, and
    // that is what comes back when it is placed again.
    pPlayerObject->RemoveFromWorld();
    EXPECT_EQ(personalLightLevel, 0);
    pPlayerObject->AddToWorld(50, 50, 0);
    EXPECT_EQ(personalLightLevel, 3);
    EXPECT_EQ(radar, 4);
    CMobile* other = new CMobile(0x300, 400, 0);
    other->SetPersonalLight(9);
    EXPECT_EQ(other->personalLight, 0);
}

TEST_F(BehaviourTest, ChartPinsAreEditedByIndexAndIgnorePinsPastTheCount) {
    CMapObj* chart = new CMapObj(0x40007000, 0x100, 0);
    auto pins = [&] {
        std::vector<std::pair<int, int>> v;
        for (const ChartPin* p = chart->pPins; p; p = p->next) {
            v.push_back({p->x, p->y});
        }
        return v;
    };
    // The first argument selects the edit: 1 appends, 2 inserts before the index, 3 moves a pin, 4
    // removes one and 5 clears the chart. Append ignores the index, so 30, 30 lands last despite
    // the 0, and an insert at -3 goes to the front. Apart from a move, the result is the new
    // number of pins.
    EXPECT_EQ(chart->EditPins(1, 0, 10, 10), 1);
    EXPECT_EQ(chart->EditPins(1, 0, 30, 30), 2);
    EXPECT_EQ(chart->EditPins(2, 1, 20, 20), 3);
    EXPECT_EQ(chart->EditPins(2, 0, 5, 5), 4);
    EXPECT_EQ(chart->EditPins(2, -3, 1, 1), 5);
    EXPECT_EQ(pins(), (std::vector<std::pair<int, int>>{{1, 1}, {5, 5}, {10, 10}, {20, 20}, {30, 30}}));
    // A move returns the index it changed. With five pins the last index is 4, so moving pin 5
    // gives -1, while removing pin 5 or inserting at 9 changes nothing and reports the same five.
    EXPECT_EQ(chart->EditPins(3, 2, 11, 12), 2);
    EXPECT_EQ(chart->PinAt(2)->y, 12);
    EXPECT_EQ(chart->EditPins(3, 5, 0, 0), -1);
    EXPECT_EQ(chart->EditPins(4, 5, 0, 0), 5);
    EXPECT_EQ(chart->EditPins(2, 9, 0, 0), 5);
    EXPECT_EQ(chart->EditPins(4, 0, 0, 0), 4);
    EXPECT_EQ(pins().front(), std::make_pair(5, 5));
    EXPECT_EQ(chart->EditPins(5, 0, 0, 0), 0);
    EXPECT_EQ(chart->pPins, nullptr);
    chart->EditPins(1, 0, 1, 1);
    chart->Release();
}

TEST_F(BehaviourTest, StartAnimationSetsTheActionStateAndCanBeRecordedInstead) {
    platform::FakeClock clock(5000);
    platform::SetClock(&clock);
    CMobile* m = new CMobile(0x400, 400, 0);
    m->AddToWorld(10, 10, 0);
    // Seven frames are counted from 0 and this run begins at the last one, 6. The delay of 3 is
    // stored as 2.
    m->StartAnimation(12, 7, 2, 3, true, true);
    EXPECT_EQ(m->animRunning, 1);
    EXPECT_EQ(m->animAction, 12);
    EXPECT_EQ(m->animFrame, 6);
    EXPECT_EQ(m->animCycle, 2);
    EXPECT_EQ(m->animDelay, 2);
    EXPECT_EQ(m->animRepeat, 1);
    EXPECT_EQ(m->lastActionTime, 5000u);
    EXPECT_TRUE(m->inDrawList);
    // The action is translated on the way out: the stored 12 is reported as 6 for this body, and
    // -1 means that no action is running.
    EXPECT_EQ(m->GetAnimAction(), 6);
    m->StopAnimation();
    EXPECT_EQ(m->onAnimList, -1);
    EXPECT_EQ(m->GetAnimAction(), -1);
    // A hook that returns true has taken the animation over, so StartAnimation must leave the
    // mobile's own state untouched.
    GetWorldHooks().RecordAnimation = [](CMobile*, int, int, int, int, bool, bool) { return true; };
    m->StartAnimation(3, 5, 0, 1, false, false);
    EXPECT_EQ(m->animRunning, 0);
    // The clock lives on this test's stack and has to be unhooked before it goes away.
    platform::SetClock(nullptr);
}

TEST_F(BehaviourTest, MovesPerTileFromTheSpeedTable) {
    CMobile* m = new CMobile(0x500, 1000, 0);
    EXPECT_EQ(m->MovesPerTile(), 4);
    // The constructor turned body 1000 into graphic 50, so the speed is looked up for 50.
    EXPECT_EQ(m->graphic, 50);
    m->running = 1;
    EXPECT_EQ(m->MovesPerTile(), 2);
    // The running flag is still set, so falling takes precedence over it.
    m->falling = 1;
    m->fallHeight = 33;
    EXPECT_EQ(m->MovesPerTile(), 10);
}

TEST_F(BehaviourTest, FootstepsGoThroughTheSoundManagerSeam) {
    std::vector<std::tuple<int, int, int>> played; // sound, x, at position (1) or not (0)
    GetWorldHooks().PlaySound = [&](int s) { played.push_back({s, 0, 0}); };
    GetWorldHooks().PlaySoundAt = [&](int s, int x, int, int, double) { played.push_back({s, x, 1}); };
    CMobile* m = new CMobile(0x600, 400, 0);
    m->x = 77;
    m->standing = 0;
    struct Case {
        int walkFrame;
        int running;
        int mounted;
        int sound; // -1: none
    };
    // On foot the sounds are 299 and 300, and a running mount uses 297 and 298 instead. A mount at
    // a walk sounds like a person on foot, and frames between two footfalls stay silent.
    const Case cases[] = {{1, 0, 0, 299}, {6, 0, 0, 300}, {2, 0, 0, -1},  {10, 1, 0, 299},
                          {1, 0, 1, 299}, {1, 1, 1, 297}, {3, 1, 1, 298}, {6, 1, 1, -1}};
    for (const Case& c : cases) {
        played.clear();
        m->walkFrame = c.walkFrame;
        m->running = c.running;
        m->hasMount = c.mounted;
        m->PlayStepSound();
        if (c.sound < 0) {
            EXPECT_TRUE(played.empty()) << c.walkFrame;
        } else {
            ASSERT_EQ(played.size(), 1u) << c.walkFrame;
            EXPECT_EQ(played[0], std::make_tuple(c.sound, 77, 1));
        }
    }
    m->walkFrame = 1;
    m->running = 0;
    m->hasMount = 0;
    played.clear();
    // Frame 1 on foot would play 299. From here one condition at a time forbids it, with the
    // others put back: the setting, a body below 400, the hidden flag and standing still.
    settings.Footsteps = false;
    m->PlayStepSound();
    settings.Footsteps = true;
    m->graphic = 399;
    m->PlayStepSound();
    m->graphic = 400;
    m->statusFlags = kStatusHidden;
    m->PlayStepSound();
    m->statusFlags = 0;
    m->standing = 1;
    m->PlayStepSound();
    EXPECT_TRUE(played.empty());

    // The player's steps follow its walk's counter and the running flag of its step; the fields
    // other mobiles' moves update say nothing for it.
    MakePlayer(5, 5, 0);
    pPlayerObject->standing = 0;
    // This frame would give 299 if it were used. The expected 300 proves that walkCounter 6 was
    // read in its place, and the player's sound is played without a position.
    pPlayerObject->walkFrame = 1;
    walk.walkCounter = 6;
    pPlayerObject->PlayStepSound();
    pPlayerObject->hasMount = 1;
    walk.walkCounter = 3;
    walk.stepRun = 1;
    pPlayerObject->PlayStepSound();
    pPlayerObject->hasMount = 0;
    // The walk state is global, so it is cleared before later tests can see it.
    walk = WalkState{};
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0], std::make_tuple(300, 0, 0));
    EXPECT_EQ(played[1], std::make_tuple(298, 0, 0));
}

TEST_F(BehaviourTest, DeathActionsByBodyAndFall) {
    struct Case {
        uint16_t body;
        int fall;
        int action;
        int frames;
    };
    // The second number picks between two ways to fall, such as 131 and 130 for body 100. Body 175
    // has one action for both, with 15 frames in place of 5.
    const Case cases[] = {{100, 0, 131, 5}, {100, 1, 130, 5}, {175, 0, 136, 15}, {175, 1, 136, 15},
                          {300, 0, 140, 5}, {300, 1, 136, 5}, {400, 0, 150, 5},  {401, 1, 149, 5}};
    uint32_t serial = 0x700;
    for (const Case& c : cases) {
        CMobile* m = new CMobile(serial++, c.body, 0);
        m->PlayDeath(0, c.fall);
        EXPECT_EQ(m->animAction, c.action) << c.body << " " << c.fall;
        EXPECT_EQ(m->animFrameCount, c.frames) << c.body;
    }
}

TEST_F(BehaviourTest, ADeathCompletesOnItsCorpseAndReleasesTheMobile) {
    CMobile* m = new CMobile(0x800, 400, 0);
    m->direction = 3;
    m->AddToWorld(20, 20, 0);
    CCorpse* corpse = new CCorpse(0x40008000, kCorpseGraphic);
    corpse->AddToWorld(20, 20, 0);
    // Dying sets the top bit of the serial, turning 0x800 into 0x80000800. That frees the old
    // number for a newcomer while the record still ties the dying mobile to its corpse.
    m->PlayDeath(0x40008000, 0);
    EXPECT_EQ(m->serial, 0x80000800u);
    EXPECT_EQ(CObjectManager::FindObject(0x800), nullptr);
    // A new mobile with the old serial may appear meanwhile.
    CMobile* newcomer = new CMobile(0x800, 400, 0);
    EXPECT_EQ(CObjectManager::FindObject(0x800), newcomer);
    EXPECT_EQ(FindCorpseOfDying(0x80000800), corpse);
    EXPECT_TRUE(IsDeathPending(0x40008000, 0));
    // The corpse already has a record, so a second one for it is ignored.
    AddDeathRecord(0x40008000, 0x80000999, 1, 1);
    EXPECT_EQ(DeathRecords().size(), 1u);

    // The record is found by the dying serial. The corpse takes over direction 3 with the high bit
    // added, 0x83, and the mobile is released, so m may afterwards be compared by address but not
    // read.
    CompleteDeath(0, 0x80000800, false);
    EXPECT_TRUE(DeathRecords().empty());
    EXPECT_EQ(corpse->direction, 0x83);
    EXPECT_FALSE(CValidatedObject::IsLive(m));
    EXPECT_TRUE(CValidatedObject::IsLive(newcomer));
}

TEST_F(BehaviourTest, FoliageInWinterLeavesTheDrawListButCanopiesStay) {
    season = 3;
    CObj* leaves = NewStaticObj(kLeaves);
    leaves->AddToWorld(30, 30, 0);
    EXPECT_EQ(pFoliageHead, leaves);
    EXPECT_FALSE(leaves->inDrawList);
    CObj* canopy = NewStaticObj(kCanopy);
    canopy->AddToWorld(31, 30, 0);
    EXPECT_TRUE(canopy->inDrawList);
    // The setting is turned on before the next object is placed; those leaves join the draw list
    // even in winter, and the foliage list as well.
    settings.TreeCanopies = true;
    CObj* more = NewStaticObj(kLeaves);
    more->AddToWorld(32, 30, 0);
    EXPECT_TRUE(more->inDrawList);
    season = 1;
    leaves->Release();
    EXPECT_EQ(pFoliageHead, more);
}

TEST_F(BehaviourTest, TopZIsTheHighestOfTheLandAndWhatStandsThere) {
    MakePlayer(220, 220, 0); // without a player every object counts as hidden
    // Cell (205, 200) of the test ground: east corner 10, south corner 0.
    EXPECT_EQ(GetTopZAt(205, 200), 5);
    EXPECT_EQ(GetTopZAt(210, 210), 0);
    CObj* chest = NewStaticObj(kChest); // height 6
    chest->AddToWorld(210, 210, 3);
    // The chest stands at 3 and is 6 high, so its top is 9. The hidden one would reach 26 if it
    // were counted.
    EXPECT_EQ(GetTopZAt(210, 210), 9);
    CDynamicObj* hidden = NewDynamicObj(0x40009000, kChest, 0);
    hidden->statusFlags = kStatusHidden;
    hidden->AddToWorld(210, 210, 20);
    EXPECT_EQ(GetTopZAt(210, 210), 9);
}

TEST_F(BehaviourTest, TheAnimatedArtListTakesAnimatedGraphicsOnly) {
    CObj* fire = NewStaticObj(0x80);
    fire->AddToWorld(40, 40, 0);
    CObj* rock = NewStaticObj(0x30);
    rock->AddToWorld(41, 40, 0);
    // The rock was placed later, so it would be the head if it had joined this list too.
    EXPECT_EQ(pAnimDataHead, fire);
    EXPECT_EQ(fire->animDataNext, nullptr);
    EXPECT_EQ(pLightHead, fire);
    fire->Release();
    EXPECT_EQ(pAnimDataHead, nullptr);
    EXPECT_EQ(pLightHead, nullptr);
    EXPECT_EQ(pWorldHead, rock);
}

TEST_F(BehaviourTest, AnAnimatedObjectLeavesTheAnimatedListAfterItsTileDataChanged) {
    // The server may rewrite a tile-data group while objects of it stand in the world: the
    // object still leaves the list it joined, so the list never keeps a released object.
    CObj* fire = NewStaticObj(0x80);
    fire->AddToWorld(40, 40, 0);
    CObj* torch = NewStaticObj(0x80);
    torch->AddToWorld(41, 40, 0);
    ASSERT_EQ(pAnimDataHead, torch);
    const uint32_t savedFlags = TileData::Item(0x80).flags;
    // If leaving the list depended on this flag, both objects would now stay linked, and the head
    // would point at the released torch.
    TileData::MutableItem(0x80).flags &= ~TileFlags::Animated;
    torch->Release();
    fire->RemoveFromWorld();
    TileData::MutableItem(0x80).flags = savedFlags;
    EXPECT_EQ(pAnimDataHead, nullptr);
    EXPECT_EQ(fire->animDataNext, nullptr);
    EXPECT_EQ(fire->animDataPrev, nullptr);
    fire->Release();
}

} // namespace

namespace {

TEST_F(BehaviourTest, PlacingAPlacedObjectMovesItInsteadOfLinkingItTwice) {
    CContainerObj* bag = new CContainerObj(0x4000A000, kChest, 0);
    CContainerObj* inner = new CContainerObj(0x4000A001, kChest, 0);
    inner->AddToContainer(bag, 1, 1, 0);
    // Neither into itself nor into what it holds.
    bag->AddToContainer(inner, 2, 2, 0);
    bag->AddToContainer(bag, 2, 2, 0);
    EXPECT_EQ(bag->pContainer, nullptr);
    EXPECT_EQ(inner->pContainer, bag);

    CDynamicObj* coin = NewDynamicObj(0x4000A002, kGold, 0);
    coin->AddToWorld(5, 5, 0);
    // The second placing has to unlink the coin first; otherwise its worldNext would point back at
    // itself.
    coin->AddToWorld(6, 6, 0);
    EXPECT_EQ(pWorldHead, coin);
    EXPECT_EQ(coin->worldNext, nullptr);
    coin->AddToContainer(bag, 3, 3, 0);
    EXPECT_EQ(pWorldHead, nullptr);
    EXPECT_EQ(bag->pContents, coin);

    // A second item in a worn layer takes the first one off.
    CMobile* m = new CMobile(0xA00, 400, 0);
    CDynamicObj* hat = NewDynamicObj(0x4000A003, kGold, 0);
    CDynamicObj* cap = NewDynamicObj(0x4000A004, kGold, 0);
    hat->Equip(m, 6);
    cap->Equip(m, 6);
    EXPECT_EQ(m->layers[6], cap);
    EXPECT_EQ(hat->pContainer, nullptr);
    EXPECT_TRUE(hat->notInWorld);
    // The mobile takes along what it still wears, the cap. The hat was pushed off its layer
    // earlier, so it survives and needs its own release.
    m->Release();
    EXPECT_TRUE(CValidatedObject::IsLive(hat));
    EXPECT_FALSE(CValidatedObject::IsLive(cap));
    hat->Release();
}

} // namespace
