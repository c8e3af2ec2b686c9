/*
 * Checks the world's object classes: which class a serial and graphic lead to, what an object
 * reports about its art, weight and height, and how objects are pooled, listed and released.
 * Objects come from the factory functions or from new, join the global lists, and must leave them
 * on release along with whatever they contain or wear. Pool checks compare with counts taken at
 * the start, so they don't depend on what was in use before. The last test is built only for
 * AddressSanitizer pool runs and reads a released object on purpose.
 */
#include "tests/world/WorldFixture.h"
#include "world/LandTiles.h"
#include "world/NormalizeHue.h"
#include "world/ObjectPools.h"

#include <set>
#include <vector>

namespace {

using worldtest::WorldTest;

// Forge graphics used below.
constexpr uint16_t kChest = 0x40;     // container
// Stackable is what makes an amount above 1 a pile.
constexpr uint16_t kGold = 0x70;      // stackable
constexpr uint16_t kMap = 0x100;      // chart
constexpr uint16_t kSeaChart = 0x101; // chart and container
// This weight and the next lie on either side of the limit for being movable.
constexpr uint16_t kPebble = 0x102;   // weight 90
constexpr uint16_t kBoulder = 0x103;  // weight 91
constexpr uint16_t kFloor = 0x60;

TEST(NormalizeHueTest, KeepsTheTopBitsAndFoldsHuesPastTheTable) {
    struct Case {
        uint16_t in;
        uint16_t out;
    };
    // The low 14 bits hold the hue, and 2999 is the highest that is kept. 3000 is 0x0BB8, so
    // 0x8BB8 folds to hue 1 with its top bit kept, 0x8001, and 0xCBB8 keeps both top bits, 0xC001.
    // With hue 0 the 0x4000 bit is dropped and only 0x8000 survives, so 0xC000 gives 0x8000.
    const Case cases[] = {
        {0x0000, 0x0000}, {0x8000, 0x8000}, {0x4000, 0x0000}, {0xC000, 0x8000},
        {0x0001, 0x0001}, {2999, 2999},     {3000, 0x0001},   {0x8BB8, 0x8001},
        {0xCBB8, 0xC001}, {0x3FFF, 0x0001}, {0x8123, 0x8123},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NormalizeHue(c.in), c.out) << std::hex << c.in;
    }
}

TEST_F(WorldTest, ClassChoiceFollowsSerialThenGraphic) {
    struct Case {
        uint32_t serial;
        uint16_t graphic;
        ObjectClass expected;
    };
    // The order of the checks shows where two rules meet. A graphic from the 0x4000 range gives a
    // multi even with the low serial of a mobile; a low serial then gives a mobile even with a
    // chest's graphic; and a graphic that is both chart and container gives a chart.
    const Case cases[] = {
        {0x40000001, 0x4000, ObjectClass::Multi},
        {0x00000001, 0x4001, ObjectClass::Multi},
        {0x00000005, 400, ObjectClass::Mobile},
        {0x00000005, kChest, ObjectClass::Mobile},
        {0x40000002, kCorpseGraphic, ObjectClass::Corpse},
        {0x40000003, kMap, ObjectClass::Chart},
        {0x40000004, kSeaChart, ObjectClass::Chart},
        {0x40000005, kChest, ObjectClass::Container},
        {0x40000006, kGold, ObjectClass::Dynamic},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseObjectClass(c.serial, c.graphic), c.expected)
            << std::hex << c.serial << " " << c.graphic;
    }
}

TEST_F(WorldTest, AMultiGraphicMakesAnItemOfGraphicOneWithItsMultiNumber) {
    int multi = 0;
    // 0x4002 less 0x4000 is multi number 2, handed back through the last argument, while the item
    // itself gets graphic 1.
    CDynamicObj* o = CreateObjectForSerial(0x40000010, 0x4002, 0, &multi);
    EXPECT_EQ(multi, 2);
    EXPECT_EQ(o->graphic, 1);
    EXPECT_FALSE(o->IsContainer());
    // For an object that is no multi the out argument is overwritten with -1, so the 2 from the
    // call above does not linger.
    CDynamicObj* chart = CreateObjectForSerial(0x40000011, kSeaChart, 0, &multi);
    EXPECT_EQ(multi, -1);
    EXPECT_TRUE(chart->IsMapItem());
    EXPECT_FALSE(chart->IsContainer());
    // Null is accepted when the caller has no use for the multi number. A mobile also answers as a
    // container.
    CDynamicObj* mobile = CreateObjectForSerial(0x12, 401, 0, nullptr);
    EXPECT_TRUE(mobile->IsMobile());
    EXPECT_TRUE(mobile->IsContainer());
    CDynamicObj* corpse = CreateObjectForSerial(0x40000013, kCorpseGraphic, 0, nullptr);
    EXPECT_TRUE(corpse->IsCorpse());
    EXPECT_EQ(corpse->GetHeight(), 6);
    EXPECT_EQ(corpse->GetTileFlags(), 0u);
}

TEST_F(WorldTest, ArtIdsIncludingAmountArt) {
    struct Case {
        uint16_t graphic;
        int8_t inc;
        uint16_t amount;
        int art;
    };
    // An ordinary item's art is 0x4000 + graphic + inc. Amount-art graphics go by the amount
    // instead: up to 1 adds 0, 2 to 5 adds 1, and 6 or more adds 2. The inc of 3 on graphic 3821
    // is therefore ignored, and an amount of 100 gives + 2.
    const Case cases[] = {
        {kChest, 0, 1, 0x4000 + kChest}, {kChest, 2, 1, 0x4000 + kChest + 2}, {654, 0, 0, 0x4000 + 654},
        {654, 0, 1, 0x4000 + 654},       {654, 0, 2, 0x4001 + 654},           {654, 0, 5, 0x4001 + 654},
        {654, 0, 6, 0x4002 + 654},       {3821, 3, 100, 0x4002 + 3821},       {3821, 0, 3, 0x4001 + 3821},
    };
    for (const Case& c : cases) {
        CDynamicObj* o = NewDynamicObj(0x40000100, c.graphic, c.inc);
        o->amount = c.amount;
        EXPECT_EQ(o->GetArtId(), c.art) << c.graphic << " x" << c.amount;
        // The cases share one serial, so each item goes before the next is made.
        o->Release();
    }
    // Amount-art graphics are never piles; a stackable item above 1 is.
    CDynamicObj* coins = NewDynamicObj(0x40000101, 654, 0);
    coins->amount = 50;
    EXPECT_FALSE(coins->IsPile());
    CDynamicObj* gold = NewDynamicObj(0x40000102, kGold, 0);
    gold->amount = 2;
    EXPECT_TRUE(gold->IsPile());
    gold->amount = 1;
    EXPECT_FALSE(gold->IsPile());
    // Mobiles: the figurine of a few bodies only.
    CMobile m1(0x20, 5, 0);
    CMobile m2(0x21, 400, 0);
    // -1 stands for a body that has no item art, so callers must check for it before using the id.
    EXPECT_EQ(m1.GetArtId(), 24861);
    EXPECT_EQ(m2.GetArtId(), -1);
}

TEST_F(WorldTest, MovableByWeightOrStatusFlagButNeverAMobile) {
    CDynamicObj* pebble = NewDynamicObj(0x40000200, kPebble, 0);
    CDynamicObj* boulder = NewDynamicObj(0x40000201, kBoulder, 0);
    // A weight of 90 can still be moved and 91 cannot, unless the status flag says so. The flag
    // does nothing for a mobile, and a static stays put however light it is.
    EXPECT_TRUE(pebble->IsMovable());
    EXPECT_FALSE(boulder->IsMovable());
    boulder->SetStatusFlags(kStatusMovable);
    EXPECT_TRUE(boulder->IsMovable());
    CMobile* m = new CMobile(0x22, 400, 0);
    m->SetStatusFlags(kStatusMovable);
    EXPECT_FALSE(m->IsMovable());
    CObj* s = NewStaticObj(kPebble);
    EXPECT_FALSE(s->IsMovable());
    s->Release();
}

TEST_F(WorldTest, StandHeightIsHalvedForBridges) {
    CObj* stairs = NewStaticObj(0x61); // height 5, bridge
    stairs->z = 10;
    // Half of 5 is rounded down: 10 + 2 = 12. The rock below is no bridge and counts in full, 10 +
    // 8 = 18.
    EXPECT_EQ(stairs->GetStandZ(), 12);
    CObj* rock = NewStaticObj(0x30); // height 8
    rock->z = 10;
    EXPECT_EQ(rock->GetStandZ(), 18);
    stairs->Release();
    rock->Release();
}

TEST_F(WorldTest, StaticPoolReusesTheReleasedObjectAndGrowsByWholeBlocks) {
    const ObjectPools::Counts before = ObjectPools::Statics();
    std::vector<CObj*> taken;
    // Takes the free slots and then one whole block more. The pool has to grow, and it ends
    // exactly full, which the reuse check below relies on.
    const int toFill = before.allocated - before.inUse + ObjectPools::kStaticsPerBlock;
    for (int i = 0; i < toFill; ++i) {
        taken.push_back(NewStaticObj(kFloor));
    }
    const ObjectPools::Counts full = ObjectPools::Statics();
    EXPECT_EQ((full.allocated - before.allocated) % ObjectPools::kStaticsPerBlock, 0);
    EXPECT_EQ(full.allocated, full.inUse);
    // A slot from the middle, so that reuse is not just a matter of the last one taken.
    CObj* released = taken[taken.size() / 2];
    released->Release();
    EXPECT_FALSE(CValidatedObject::IsLive(released));
    EXPECT_EQ(ObjectPools::Statics().inUse, full.inUse - 1);
    // The released slot is the one free slot in a full pool, so the next static must get it
    // without a new block. Its fields must be set afresh, since the memory held a floor tile
    // before.
    CObj* again = NewStaticObj(kChest);
    EXPECT_EQ(again, released);
    EXPECT_EQ(again->graphic, kChest);
    EXPECT_EQ(again->notInWorld, 1);
    EXPECT_EQ(ObjectPools::Statics().allocated, full.allocated);
    // The vector again holds live objects only, so the loop below releases each of them once.
    taken[taken.size() / 2] = again;
    for (CObj* o : taken) {
        o->Release();
    }
    EXPECT_EQ(ObjectPools::Statics().inUse, before.inUse);
}

TEST_F(WorldTest, ANewStaticTakesAmountAndHueFromItsTileData) {
    CObj* o = NewStaticObj(0x0105 | 0x4000); // masked; miscValue 7, hue 3000 -> 1
    EXPECT_EQ(o->graphic, 0x0105);
    EXPECT_EQ(o->amount, 7);
    EXPECT_EQ(o->hue, 1);
    // A new object has no position until it is added to the world; -1 marks that.
    EXPECT_EQ(o->x, -1);
    EXPECT_EQ(o->y, -1);
    EXPECT_EQ(o->present, 1);
    o->Release();
}

TEST_F(WorldTest, DynamicObjectsJoinTheDynamicListNewestFirstAndLeaveItOnRelease) {
    CDynamicObj* a = NewDynamicObj(0x40000300, kGold, 0);
    // Containers join the same dynamic list as plain items.
    CDynamicObj* b = new CContainerObj(0x40000301, kChest, 0);
    CDynamicObj* c = NewDynamicObj(0x40000302, kGold, 0);
    EXPECT_EQ(pDynamicHead, c);
    EXPECT_EQ(c->dynNext, b);
    EXPECT_EQ(b->dynNext, a);
    EXPECT_EQ(pDynamicTail, a);
    // Releasing from the middle must join both neighbours, c and a. Releasing a, the tail, must
    // then move the tail pointer back to c.
    b->Release();
    EXPECT_EQ(c->dynNext, a);
    EXPECT_EQ(a->dynPrev, c);
    a->Release();
    EXPECT_EQ(pDynamicTail, c);
    c->Release();
    EXPECT_EQ(pDynamicHead, nullptr);
}

TEST_F(WorldTest, ReleasingAContainerReleasesItsContentsAndWornItems) {
    CContainerObj* chest = new CContainerObj(0x40000400, kChest, 0);
    CDynamicObj* inside = NewDynamicObj(0x40000401, kGold, 0);
    inside->AddToContainer(chest, 10, 10, 0);
    CMobile* m = new CMobile(0x30, 400, 0);
    CDynamicObj* worn = NewDynamicObj(0x40000402, kGold, 0);
    worn->Equip(m, 5);
    m->AddToWorld(100, 100, 0);
    // Neither the gold inside nor the worn item is released by the test itself; they go with their
    // holder. Afterwards the world, mobile and dynamic lists must all be empty.
    chest->Release();
    EXPECT_FALSE(CValidatedObject::IsLive(inside));
    m->Release();
    EXPECT_FALSE(CValidatedObject::IsLive(worn));
    EXPECT_EQ(pWorldHead, nullptr);
    EXPECT_EQ(pMobileHead, nullptr);
    EXPECT_EQ(pDynamicHead, nullptr);
}

// A mobile destroyed in the middle of an action animation leaves no list holding it, and what
// its destruction triggers cannot attach it again.
TEST_F(WorldTest, AMobileDestroyedWhileAnimatingLeavesEveryList) {
    std::set<CMobile*> animated;
    WorldHooks& hooks = GetWorldHooks();
    // These two hooks stand in for the animation list, so the set shows whether the mobile is on
    // it. They hold a reference to a local set, so the mobile has to be released before the test
    // ends.
    hooks.AddAnimatedMobile = [&](CMobile* m) { animated.insert(m); };
    hooks.RemoveAnimatedMobile = [&](CMobile* m) { animated.erase(m); };
    // An effect that plays an animation on the mobile as it goes.
    hooks.MobileDestroyed = [&](CMobile* m) { m->StartAnimation(5, 7, 0, 1, false, false); };

    CMobile* m = new CMobile(0x31, 401, 0);
    m->AddToWorld(50, 50, 0);
    m->StartAnimation(9, 5, 0, 1, false, false);
    // The node refers to the mobile and the death record names its serial; both must be gone after
    // the release.
    AddObjectNode(m);
    AddDeathRecord(0x40000500, m->serial, 3, 0);
    ASSERT_EQ(animated.count(m), 1u);
    EXPECT_EQ(m->onAnimList, 1);
    m->Release();
    EXPECT_TRUE(animated.empty());
    EXPECT_EQ(pMobileHead, nullptr);
    EXPECT_EQ(FirstObjectNode(), nullptr);
    EXPECT_TRUE(DeathRecords().empty());
    EXPECT_EQ(DrawGrid::Count(), 0);
}

TEST_F(WorldTest, ThePlayerDestructorClearsThePlayerPointer) {
    MakePlayer(10, 10, 0);
    // The destructor itself resets the global it was reached through, so code that runs later sees
    // null and not a dead player.
    delete pPlayerObject;
    EXPECT_EQ(pPlayerObject, nullptr);
    EXPECT_EQ(pMobileHead, nullptr);
}

TEST_F(WorldTest, LandPoolsGiveBackTheirCells) {
    const ObjectPools::Counts before = ObjectPools::Land();
    CLandTile* t = NewLandTile(3, 1, 2, 5);
    EXPECT_EQ(ObjectPools::Land().inUse, before.inUse + 1);
    t->Release();
    EXPECT_EQ(ObjectPools::Land().inUse, before.inUse);
    const int8_t corners[4] = {0, 10, 20, 10};
    CStretchedLandTile* s = NewStretchedLandTile(3, 1, 2, 10, corners);
    // The lowest of the corners 0, 10, 20 and 10 counts, not the 10 passed before them.
    EXPECT_EQ(s->GetMinZ(), 0);
    s->Release();
}

} // namespace

#ifdef KORVANE_POOL_ASAN
namespace {

// Under AddressSanitizer a released pool slot is poisoned until it is handed out again, so a
// stale pointer to a released static is caught at its first read.
TEST(PoolPoisonDeathTest, ReadingAReleasedStaticIsCaught) {
    // In this style the child process starts the test program again and runs this test from its
    // beginning, so it does its own allocation and release before the read.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CObj* o = NewStaticObj(0x40);
    o->Release();
    // The read happens in the child process. It goes through a volatile so that the compiler
    // cannot drop it as unused, and the text must appear in AddressSanitizer's report.
    EXPECT_DEATH(
        {
            volatile uint16_t g = o->graphic;
            (void)g;
        },
        "use-after-poison");
}

} // namespace
#endif
