// Overhead texts: lifetimes on the fake clock, trimming with pinned barks, the stack layout,
// clamping, barks that cannot be shown, the half blend and the outline, and golden pictures.
#include "WindowsTestSupport.h"
#include "tests/world/WorldFixture.h"

#include "gump/GumpHooks.h"
#include "gump/ToolTipGump.h"
#include "net/TargetBuilders.h"
#include "platform/Cursor.h"
#include "render/GraphicManager.h"
#include "render/HueManager.h"
#include "windows/SharedWindowHandlers.h"
#include "windows/SpeechDisplay.h"

namespace {

class BarkGumpTest : public windowstest::WindowsTest {
protected:
    void SetUp() override {
        windowstest::WindowsTest::SetUp();
        InstallBarkHooks();
    }
    void TearDown() override {
        // The barks go before their owners, because each hangs in its owner's chain and is placed
        // from the owner's rect.
        DeleteAllBarksForTests();
        worldtest::ReleaseEverything();
        windowstest::WindowsTest::TearDown();
    }
    CMobile* MobileAt(uint32_t serial, const Rect& r) {
        auto* m = new CMobile(serial, 400, 0);
        // Nothing is drawn in most of these tests, so the rect is set by hand; barks take their
        // place from its middle and its top.
        m->rect = r;
        return m;
    }
    // Lists the barks from the newest to the oldest: pBarks is the newest, and older leads back in
    // time.
    static std::vector<CBarkGump*> Chain(const CObj* o) {
        std::vector<CBarkGump*> chain;
        for (CBarkGump* b = o->pBarks; b; b = b->older) {
            chain.push_back(b);
        }
        return chain;
    }
};

TEST_F(BarkGumpTest, LifetimesScaleWithTheLinesAndNeverDropToZero) {
    // With scaling, each 15 pixels of height count as a line worth 4000: 60 gives 4 * 4000 =
    // 16000, and a modifier of 50 halves that to 8000. Heights of 10 and 0 count as one line.
    // Without scaling 60 also gives 4000. A modifier of 0 gives 0.
    const struct {
        int height;
        bool scale;
        int modifier;
        uint32_t lifetime;
    } cases[] = {
        {60, true, 100, 16000},                                              // four lines
        {60, false, 100, 4000}, {60, true, 50, 8000}, {10, true, 100, 4000}, // under one line: still one line
        {0, true, 100, 4000},   {15, true, 0, 0},
    };
    for (const auto& c : cases) {
        settings.ScaleBarkTimes = c.scale;
        settings.BarkTimeModifier = c.modifier;
        EXPECT_EQ(BarkLifetime(c.height, false), c.lifetime)
            << c.height << " " << c.scale << " " << c.modifier;
    }
}

TEST_F(BarkGumpTest, TheBarksOfAWindowMoveAndRiseWithIt) {
    auto* window = new CGump(100, 100, nullptr, nullptr, 1, 200, 150);
    CGumpManager::AddGump(window, nullptr);
    CBarkGump* first = CBarkGump::Create(nullptr, "first", 0, 3, window, false);
    CBarkGump* second = CBarkGump::Create(nullptr, "second", 0, 3, window, false);
    CBarkGump* loose = CBarkGump::Create(nullptr, "loose", 0, 3, nullptr, false);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(loose, nullptr);
    auto* other = new CGump(0, 0, nullptr, nullptr, 1, 40, 40);
    CGumpManager::AddGump(other, nullptr);
    // Raised: its two labels come in front of it in their order; the loose bark stays.
    window->BringToFront(false);
    std::vector<CGump*> order;
    for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
        order.push_back(g);
    }
    // Read from pHead, the front. Raising the window has to carry its labels along, or they would
    // be hidden behind other, which was added later.
    EXPECT_EQ(order, (std::vector<CGump*>{second, first, window, other, loose}));
    // Moved, clamped or not: the labels move as far as the window did.
    const Rect before{first->x, first->y, second->x, second->y};
    const int looseX = loose->x;
    window->Move(10, 5, false);
    EXPECT_EQ(first->x, before.left + 10);
    EXPECT_EQ(first->y, before.top + 5);
    EXPECT_EQ(second->x, before.right + 10);
    // With clamping, Move returns the distance really covered. The labels must shift by that and
    // not by the 5000 asked for, or they would part from the window at the screen's edge.
    const int moved = window->Move(5000, 0, true);
    EXPECT_LT(moved, 5000);
    EXPECT_EQ(first->x, before.left + 10 + moved);
    EXPECT_EQ(loose->x, looseX);
}

TEST_F(BarkGumpTest, ABarkExpiresAfterItsLifetimeOnTheClock) {
    CBarkGump* bark = TextManager::SystemMessage(0, 3, "hello");
    ASSERT_NE(bark, nullptr);
    ASSERT_GT(bark->lifetime, 0u);
    clock.Advance(bark->lifetime);
    UpdateBarks(clock.TickCount());
    // At exactly its lifetime the bark is still there; it goes when one more tick has passed.
    ASSERT_EQ(SystemBarkList, bark);
    clock.Advance(1);
    UpdateBarks(clock.TickCount());
    EXPECT_EQ(SystemBarkList, nullptr);
    EXPECT_EQ(CGumpManager::pHead, nullptr);
}

TEST_F(BarkGumpTest, AFourthBarkDeletesTheOldestUnpinnedOneButNeverAPinnedOne) {
    CMobile* m = MobileAt(0x10, Rect{300, 200, 340, 260});
    for (const char* t : {"one", "two", "three", "four"}) {
        m->AddBark(t, 0, 3, nullptr, false);
    }
    std::vector<CBarkGump*> chain = Chain(m);
    // The limit is three, so adding "four" removed "one" from the far end of the chain.
    ASSERT_EQ(chain.size(), 3u);
    EXPECT_EQ(chain[0]->text, "four");
    EXPECT_EQ(chain[2]->text, "two");

    CMobile* p = MobileAt(0x11, Rect{100, 200, 140, 260});
    for (const char* t : {"a", "b", "c"}) {
        // The last argument pins the bark.
        p->AddBark(t, 0, 3, nullptr, true);
    }
    p->AddBark("d", 0, 3, nullptr, false);
    // Pinned barks may exceed the limit: three pinned ones and "d" make four, as nothing older
    // could be removed.
    EXPECT_EQ(Chain(p).size(), 4u);
    // Replacing takes away "d", the one unpinned bark, and leaves the chain as e, c, b, a.
    p->AddBarkReplacing("e", 0, 3, nullptr);
    chain = Chain(p);
    ASSERT_EQ(chain.size(), 4u);
    EXPECT_EQ(chain[0]->text, "e");
    EXPECT_TRUE(chain[1]->IsPinned());
}

TEST_F(BarkGumpTest, NewerBarksStackBelowOlderOnesAboveTheOwner) {
    CMobile* m = MobileAt(0x10, Rect{300, 200, 340, 260});
    CBarkGump* first = m->AddBark("first", 0, 3, nullptr, false);
    CBarkGump* second = m->AddBark("second", 0, 3, nullptr, false);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The newest bark's lower edge lies at the owner's top, 200, plus the fixed offset; the older
    // one is pushed up until its lower edge meets the newer one's top.
    EXPECT_EQ(second->y + second->height, 200 + kBarkOwnerTopOffset);
    EXPECT_EQ(first->y + first->height, second->y);
    // 320 is the middle of the owner's rect, from 300 to 340.
    EXPECT_EQ(second->x, 320 - second->width / 2);
    // Deleting the newer one lets the older follow its owner again.
    delete second;
    EXPECT_EQ(m->pBarks, first);
    EXPECT_EQ(first->newer, nullptr);
}

TEST_F(BarkGumpTest, ABarkSitsOverItsOwnerOnTheScrolledView) {
    // Owners keep their rects in world pixels; the view's scroll takes them to the screen.
    GraphicManager::projection.viewScrollX = 131000;
    GraphicManager::projection.viewScrollY = 68000;
    CMobile* m = MobileAt(0x10, Rect{131300, 68200, 131340, 68260});
    CBarkGump* bark = m->AddBark("hail", 0, 3, nullptr, false);
    ASSERT_NE(bark, nullptr);
    // The owner's middle is 131320 in the world, less the scroll of 131000 gives 320. Its top is
    // 68200 - 68000 = 200.
    EXPECT_EQ(bark->x, 320 - bark->width / 2);
    EXPECT_EQ(bark->y + bark->height, 200 + kBarkOwnerTopOffset);
    // The owner steps one tile to the right on the screen while the view stays.
    m->rect = Rect{131344, 68200, 131384, 68260};
    bark->FollowOwner();
    // The step moves the middle to 131364, which is 364 on the screen.
    EXPECT_EQ(bark->x, 364 - bark->width / 2);
    // The projection is shared by the whole test program, so the scroll goes back to 0 for the
    // tests that follow.
    GraphicManager::projection.viewScrollX = 0;
    GraphicManager::projection.viewScrollY = 0;
}

TEST_F(BarkGumpTest, BarksFollowTheScrolledViewAndTheirSteppingOwners) {
    CMobile* m = MobileAt(0x10, Rect{300, 200, 340, 260});
    CBarkGump* older = m->AddBark("first", 0, 3, nullptr, false);
    CBarkGump* newer = m->AddBark("second", 0, 3, nullptr, false);
    ASSERT_NE(older, nullptr);
    ASSERT_NE(newer, nullptr);
    CBarkGump* system = CBarkGump::Create(nullptr, "a system line", 0, 3, nullptr, false);
    ASSERT_NE(system, nullptr);
    const int olderX = older->x;
    const int newerY = newer->y;
    const int systemY = system->y;
    // The view scrolls one tile to the right: the mobile's texts move left with it, the stack
    // keeps its order, and the system line stays where it is.
    GraphicManager::projection.viewScrollX = 44;
    // Works without being told the owners: both mobile texts are placed anew from the owner's rect
    // and the new scroll, while the system line has no owner to follow.
    CBarkGump::RestackAll();
    EXPECT_EQ(older->x, olderX - 44);
    EXPECT_EQ(newer->y, newerY);
    EXPECT_EQ(older->y + older->height, newer->y);
    EXPECT_EQ(system->y, systemY);
    // The mobile steps one tile down the screen.
    m->rect = Rect{300, 244, 340, 304};
    // Moves the owner's whole stack: the top went from 200 to 244, so the newer bark goes down by
    // 44 and the older one stays resting on it.
    CBarkGump::FollowOwnerChain(m);
    EXPECT_EQ(newer->y, newerY + 44);
    EXPECT_EQ(older->y + older->height, newer->y);
    GraphicManager::projection.viewScrollX = 0;
}

TEST_F(BarkGumpTest, ABarkAtTheLeftEdgeIsClampedButKeepsItsAnchor) {
    CMobile* m = MobileAt(0x10, Rect{0, 200, 10, 260});
    CBarkGump* bark = m->AddBark("a long line of speech", 0, 3, nullptr, false);
    ASSERT_NE(bark, nullptr);
    // The owner's middle is at 5, so a text this wide would begin left of the screen. x is clamped
    // to 0, while anchorX keeps the true, negative place.
    EXPECT_EQ(bark->x, 0);
    EXPECT_LT(bark->anchorX, 0);
    // Following the owner moves the unclamped anchor by the owner's own step.
    const int anchor = bark->anchorX;
    m->rect = Rect{200, 200, 210, 260};
    bark->FollowOwner();
    // The step is added to the anchor and not to the clamped x. A bark 100 wide has its anchor at
    // 5 - 50 = -45 and must end at 155, centred on 205; counting from x would put it at 200.
    EXPECT_EQ(bark->anchorX, anchor + 200);
    EXPECT_EQ(bark->x, bark->anchorX);
}

TEST_F(BarkGumpTest, AStackTallerThanTheViewLosesItsOldestBarksButNotTheNewest) {
    CMobile* m = MobileAt(0x10, Rect{300, 400, 340, 460});
    const std::string tall = "many words to wrap over several lines of the bark picture so that it is tall";
    CBarkGump* newest = nullptr;
    for (int i = 0; i < 40; ++i) {
        // These are pinned, so the limit of three does not trim them and the height of the view is
        // what removes the oldest.
        newest = m->AddBark(tall.c_str(), 0, 3, nullptr, true);
        ASSERT_NE(newest, nullptr);
    }
    int sum = 0;
    for (CBarkGump* b : Chain(m)) {
        sum += b->height;
        // No remaining bark may stick out above the view.
        EXPECT_GE(b->y, 0);
    }
    EXPECT_LE(sum, GraphicManager::getGameplayWindowPixelHeight() - 1);
    // The newest survives, so a caller can go on using the pointer AddBark just returned.
    EXPECT_EQ(m->pBarks, newest);
    EXPECT_LT(Chain(m).size(), 40u);
}

TEST_F(BarkGumpTest, ALabelOfAnItemInAClosedContainerIsJournaledButNotShown) {
    auto* chest = new CContainerObj(0x40000001, 0x0E75, 0);
    auto* coin = new CDynamicObj(0x40000002, 0x0EED, 0);
    // The link to the chest, with no window open for it, is what keeps the label from being shown.
    coin->pContainer = chest;
    SetBarkPrefix(kBarkModeLabel, "coin");
    // Null here means not shown; the line still reaches the journal, so callers cannot take null
    // to mean that nothing happened.
    EXPECT_EQ(coin->AddBark("a coin", 0, 3, nullptr, false), nullptr);
    EXPECT_EQ(coin->pBarks, nullptr);
    EXPECT_EQ(TextManager::Journal().back(), "You see: a coin");
    // The prefix serves one bark and falls back to plain, even when that bark was not shown.
    EXPECT_EQ(BarkMode, kBarkModePlain);
    // The link was set by hand on the coin alone, so it is taken off again before teardown
    // releases the objects.
    coin->pContainer = nullptr;
}

TEST_F(BarkGumpTest, ABarkMadeWhileTheJournalIsSuppressedStillShows) {
    CMobile* m = MobileAt(0x10, Rect{300, 200, 340, 260});
    JournalSuppressed = true;
    SetBarkPrefix(kBarkModeSpeech, "Ann");
    EXPECT_NE(m->AddBark("restored", 0, 3, nullptr, false), nullptr);
    JournalSuppressed = false;
    EXPECT_EQ(TextManager::JournalCount(), 0);
    // The prefix was consumed all the same: the next line is not journaled under Ann.
    TextManager::SystemMessage(0, 3, "next");
    EXPECT_EQ(TextManager::Journal().back(), "next");
}

TEST_F(BarkGumpTest, TheHalfBlendKeepsEveryChannelApart) {
    // The expected values fit this rule: drop the lowest bit of each channel, add the halves, then
    // set the lowest bit of the result. 0x03E0 with 0 becomes 0x03C0, halved 0x01E0, then 0x01E1.
    // Dropping the bits first keeps a halved channel from running into the one below it.
    const struct {
        uint16_t a, b;
        bool use565;
        uint16_t out;
    } cases[] = {
        {0x7FFF, 0x7FFF, false, 0x7BDF}, // white stays (near) white
        {0x001F, 0x001F, false, 0x001F}, // blue does not spill into green
        {0x03E0, 0x0000, false, 0x01E1}, {0xFFFF, 0xFFFF, true, 0xF7DF},
        {0x001F, 0x001F, true, 0x001F},  {0x0000, 0x0000, false, 0x0001}, // never the colour key
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BlendHalf(c.a, c.b, c.use565), c.out) << std::hex << c.a << " " << c.b;
    }
}

TEST_F(BarkGumpTest, TheOutlineFillsOnlyZeroNeighboursOffTheBorder) {
    Bitmap16 p(5, 5);
    p.At(2, 2) = 0x7FFF;
    p.At(0, 0) = 0x1234; // on the border: not outlined
    DrawTextOutline(p.Pixels(), p.width, p.height, kBarkOutlineColour);
    for (int y = 1; y <= 3; ++y) {
        for (int x = 1; x <= 3; ++x) {
            // All eight neighbours of the pixel in the middle were zero and take the outline
            // colour; the pixel itself keeps its own.
            EXPECT_EQ(p.At(x, y), x == 2 && y == 2 ? 0x7FFF : kBarkOutlineColour) << x << "," << y;
        }
    }
    // This point touches the pixel at 0, 0 but not the one in the middle, so it would be coloured
    // if border pixels were outlined.
    EXPECT_EQ(p.At(1, 0), 0);
    EXPECT_EQ(p.At(4, 4), 0);
}

TEST_F(BarkGumpTest, GoldenTwoStackedBarksOverAMobile) {
    std::fill(BackBuffer::Pixels(), BackBuffer::Pixels() + BackBuffer::Size(), 0x0C63);
    CMobile* m = MobileAt(0x10, Rect{300, 200, 340, 260});
    m->AddBark("Hail!", 0, 3, nullptr, false);
    m->AddBark("Well met", 0, 3, nullptr, false);
    CGumpManager::DrawAllGumps(Rect{0, 0, 640, 480}, 0);
    // Just this part of 60 by 20 pixels around the owner's top edge at 200 is compared.
    gumptest::ExpectGoldenScreen("bark_two_stacked.txt", Rect{290, 186, 350, 206});
}

TEST_F(BarkGumpTest, GoldenOutlinedUnicodeBark) {
    const std::vector<unsigned char> hues =
        testsupport::ReadFileBytes(testsupport::FixtureDir() / "hues.mul");
    ASSERT_FALSE(hues.empty());
    // The text uses hue 0x35, so the hue table has to be filled before the bark is made.
    HueManager::Load(hues.data(), hues.size());
    CMobile* m = MobileAt(0x10, Rect{300, 200, 340, 260});
    CBarkGump* bark = AddUnicodeBark(m, u"Hail!", 0x35, 3, "enu", nullptr);
    ASSERT_NE(bark, nullptr);
    ASSERT_NE(bark->Frame(0), nullptr);
    // Compares the bark's own picture and not the screen, so its place over the mobile does not
    // matter here.
    gumptest::ExpectGolden("bark_unicode_outlined.txt", *bark->Frame(0));
}

} // namespace

namespace {

class BarkClickTest : public BarkGumpTest {
protected:
    void SetUp() override {
        BarkGumpTest::SetUp();
        const std::vector<unsigned char> hues =
            testsupport::ReadFileBytes(testsupport::FixtureDir() / "hues.mul");
        HueManager::Load(hues.data(), hues.size());
    }
    void TearDown() override {
        // The tests' hooks refer to their local variables, so none may stay installed after a
        // test.
        GetBarkClickHooks() = BarkClickHooks{};
        BarkGumpTest::TearDown();
    }
    // Sends the press and release straight to the bark, in its own coordinates. This does not
    // settle a single click: it waits for a tick after the double-click time, or for a second
    // press.
    void Click(CBarkGump* bark) {
        bark->HandleLButtonDown(1, 1);
        bark->HandleLButtonUp(1, 1);
    }
};

TEST_F(BarkClickTest, DoubleClicksAndHoverReachOnlyMobilesAndCorpses) {
    std::vector<CObj*> doubled;
    GetBarkClickHooks().doubleClickOwner = [&](CObj* o) { doubled.push_back(o); };
    CMobile* m = MobileAt(0x10, Rect{300, 200, 340, 260});
    auto* chest = new CContainerObj(0x40000010, 0x0E75, 0);
    chest->rect = Rect{100, 200, 120, 220};
    auto* corpse = new CCorpse(0x40000011, 0x2006);
    corpse->rect = Rect{400, 200, 420, 220};
    for (CObj* owner : std::initializer_list<CObj*>{m, chest, corpse}) {
        CBarkGump* bark = owner->AddBark("over", 0x20, 3, nullptr, false);
        ASSERT_NE(bark, nullptr);
        // Copied before the hover, so the same pixels can be expected again once the mouse has
        // left.
        const std::vector<uint16_t> before = bark->Frame(0)->pixels;
        bark->HandleMouseMove(1, 1);
        const bool highlighted = bark->Frame(0)->pixels != before;
        // The chest's bark must not light up, as a double click on it would do nothing.
        EXPECT_EQ(highlighted, owner != chest);
        bark->HandleMouseMoveAway();
        EXPECT_EQ(bark->Frame(0)->pixels, before);
        Click(bark);
        Click(bark); // the second press comes before the tick resolves the first
    }
    // The chest was clicked twice as well, but does not appear.
    EXPECT_EQ(doubled, (std::vector<CObj*>{m, corpse}));
    chest->DeleteAllBarks();
    corpse->DeleteAllBarks();
}

TEST_F(BarkClickTest, AClickOnAnInnocentsBarkUnderAHarmfulCursorAsksFirst) {
    std::vector<uint32_t> asked;
    // Records the question and drops the function that would go on with the target, so an asked
    // pick stays unanswered, as if the player had not replied.
    GetGumpHooks().askCriminalTarget = [&](uint32_t serial, std::function<void(uint32_t)>) {
        asked.push_back(serial);
    };
    // Static, so that the answer function below can reach it without capturing a local; it
    // therefore has to be emptied first.
    static std::vector<uint32_t> answered;
    answered.clear();
    ResetTargetStateForTests();
    pendingTarget.flags = 1; // harmful
    pendingTarget.answer = [](const TargetPick& pick) { answered.push_back(pick.serial); };
    bool targeting = true;
    GetSharedHandlerHooks().targeting = [&] { return targeting; };
    settings.NotorietyQuery = true;
    CMobile* innocent = MobileAt(0x10, Rect{300, 200, 340, 260});
    innocent->notoriety = 1;
    CMobile* enemy = MobileAt(0x11, Rect{100, 200, 140, 260});
    enemy->notoriety = 5;
    for (CMobile* m : {innocent, enemy}) {
        CBarkGump* bark = m->AddBark("over", 0, 3, nullptr, false);
        ASSERT_NE(bark, nullptr);
        Click(bark);
        // Lets the double-click time run out, so that the tick settles the single click and picks
        // the owner as the target.
        clock.Advance(platform::DoubleClickTime() + 1);
        bark->HandleMouseTick();
    }
    // The innocent leads to the question alone, and the enemy is answered at once without one.
    EXPECT_EQ(asked, std::vector<uint32_t>{0x10});
    EXPECT_EQ(answered, std::vector<uint32_t>{0x11});
    // The hooks set here refer to locals of this test, so they are removed before those go out of
    // scope.
    ResetTargetStateForTests();
    ResetSharedHandlerHooks();
    ResetGumpHooks();
}

TEST_F(BarkClickTest, ASingleClickResolvesAfterTheDoubleClickTimeAndAHeldButtonDoesNothing) {
    std::vector<CObj*> targeted;
    GetBarkClickHooks().targetOwner = [&](CObj* o) {
        targeted.push_back(o);
        // True reports the click as used up by a target cursor.
        return true;
    };
    CMobile* m = MobileAt(0x10, Rect{300, 200, 340, 260});
    CBarkGump* bark = m->AddBark("over", 0, 3, nullptr, false);
    ASSERT_NE(bark, nullptr);
    Click(bark);
    bark->HandleMouseTick();
    EXPECT_TRUE(targeted.empty()); // the double-click time has not passed
    clock.Advance(platform::DoubleClickTime() + 1);
    bark->HandleMouseTick();
    EXPECT_EQ(targeted, (std::vector<CObj*>{m}));

    // A press without a release: once the double-click time is over, the tick marks the button as
    // held instead of settling a click.
    bark->HandleLButtonDown(1, 1);
    clock.Advance(platform::DoubleClickTime() + 1);
    bark->HandleMouseTick();
    EXPECT_TRUE(bark->held);
    bark->HandleLButtonUp(1, 1);
    EXPECT_FALSE(bark->held);
    // Letting go of a held button leaves no click waiting, so the owner is not targeted a second
    // time.
    EXPECT_EQ(bark->clickState, 0);
    EXPECT_EQ(targeted.size(), 1u);
}

} // namespace
