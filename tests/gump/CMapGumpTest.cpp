/*
 * Drives a world view gump with mouse, tick and key calls and checks what comes out: recorded hook
 * calls, bytes waiting in a socket's send buffer, or walk requests. The base fixture replaces
 * picking with a lookup in a map, so a test decides what lies under the pointer without drawing
 * anything. A derived fixture adds a socket and holds questions back until the test answers them.
 * Hooks, settings and the socket are globals, so set-up must come before the first event and
 * tear-down must undo it.
 */
#include "gump/CMapGump.h"
#include "app/ShellState.h"
#include "gump/CGumpManager.h"
#include "gump/CInputWindow.h"
#include "gump/ControlHooks.h"
#include "gump/GumpHooks.h"
#include "gump/MouseManager.h"
#include "net/ClientSock.h"
#include "net/TargetBuilders.h"
#include "render/DrawManager.h"
#include "render/FontManager.h"
#include "tests/world/WalkFixture.h"

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

// The overhead texts as these tests see them.
class CBarkGump {
public:
    CObj* owner = nullptr;
    CBarkGump* next = nullptr;
    bool pinned = false;
    std::string text;
};

namespace {

// The player's tile; the helpers place things on the same row, a tile or more to the east.
constexpr int kX = 1000;
constexpr int kY = 1000;
constexpr uint32_t kItemSerial = 0x40000500;
constexpr uint32_t kOtherSerial = 0x40000501;
// SetUp overwrites this id's tile data, so the tests don't depend on what a data file says about
// it.
constexpr uint16_t kMovable = 0x2010;

class CMapGumpTest : public worldtest::WalkTest {
protected:
    void SetUp() override {
        WalkTest::SetUp();
        CGumpManager::ResetForTests();
        MouseManager::ResetForTests();
        // The whole record is cleared before the weight is set, so nothing left in it can
        // influence a pick-up.
        TileData::MutableItem(kMovable) = ItemTileData{};
        TileData::MutableItem(kMovable).weight = 1;
        PlayerOnFlat(kX, kY);
        WorldActionHooks& a = GetWorldActionHooks();
        a.SendUseRequest = [this](uint32_t s) { used.push_back(s); };
        a.SendPickUpRequest = [this](uint32_t s, uint16_t) { picked.push_back(s); };
        // Keeps only the text. Returning null means the caller gets no gump to work with.
        GetWorldHooks().CreateBark = [this](CObj*, const char* text, int, int, CGump*, bool) -> CBarkGump* {
            barks.push_back(text);
            return nullptr;
        };
        view = new CMapGump();
        // The picker: whatever the test put at a screen point.
        CMapGump::SetPicker([this](int x, int y, bool) -> CDrawItem* {
            // Dividing by 10 makes 10-pixel cells: an item put at (100, 100) is also found at
            // (104, 104) and (105, 100), but not at (110, 100).
            const auto found = under.find({x / 10, y / 10});
            return found == under.end() ? nullptr : found->second;
        });
    }
    void TearDown() override {
        // The picker captures this fixture, so it is dropped before the fixture goes away.
        CMapGump::SetPicker(nullptr);
        delete view;
        CGumpManager::ResetForTests();
        MouseManager::ResetForTests();
        WalkTest::TearDown();
    }

    // The object is built by the move handler and then fetched by its serial.
    CDynamicObj* Item(uint32_t serial, int tileX, uint8_t flags = kStatusMovable) {
        CObjectManager::HandleMove(serial, kMovable, 0, 1, tileX, kY, 0, 0, 0, flags);
        return CObjectManager::FindObject(serial);
    }
    // A second Put in the same cell replaces the first, which lets a table-driven test reuse one
    // screen point.
    void Put(int sx, int sy, CDrawItem* item) { under[{sx / 10, sy / 10}] = item; }
    // No tick runs and no time passes between press and release, so this can't turn into a hold.
    void Click(int x, int y) {
        view->HandleLButtonDown(x, y);
        view->HandleLButtonUp(x, y);
    }

    CMapGump* view = nullptr;
    // These pointers are not owned. A test that releases an object clears the map before the
    // picker could hand out a dead pointer.
    std::map<std::pair<int, int>, CDrawItem*> under;
    std::vector<uint32_t> used;
    std::vector<uint32_t> picked;
    std::vector<std::string> barks;
};

TEST_F(CMapGumpTest, ADoubleClickActsOnTheObjectOfTheFirstPress) {
    Put(100, 100, Item(kItemSerial, kX + 1));
    Put(200, 100, Item(kOtherSerial, kX + 2));
    Click(100, 100);
    // 30 keeps the second press within the double-click time. That press lands on the other item,
    // yet only the first serial may be used.
    clock.Advance(30);
    Click(200, 100);
    EXPECT_EQ(used, std::vector<uint32_t>{kItemSerial});
}

TEST_F(CMapGumpTest, MovingFivePixelsPicksTheItemUpAndFourDoNot) {
    CDynamicObj* item = Item(kItemSerial, kX + 1);
    Put(100, 100, item);
    view->HandleLButtonDown(100, 100);
    // Four pixels on both axes is about 5.7 in a straight line and still no drag, so the axes are
    // measured separately.
    view->HandleMouseDrag(104, 104);
    EXPECT_TRUE(picked.empty());
    view->HandleMouseDrag(105, 100);
    EXPECT_EQ(picked, std::vector<uint32_t>{kItemSerial});
    view->HandleLButtonUp(105, 100);
    // The release that ends a drag must not count as a click on the item.
    EXPECT_TRUE(used.empty());
}

TEST_F(CMapGumpTest, HoldingTheButtonPastTheDoubleClickTimePicksUp) {
    Put(100, 100, Item(kItemSerial, kX + 1));
    view->HandleLButtonDown(100, 100);
    clock.Advance(600);
    // The pointer never moves here, so the tick alone has to notice that the press has lasted 600.
    view->HandleMouseTick();
    EXPECT_EQ(picked, std::vector<uint32_t>{kItemSerial});
}

TEST_F(CMapGumpTest, HoverPointersAreDroppedWhenTheirObjectGoes) {
    CDynamicObj* item = Item(kItemSerial, kX + 1);
    Put(100, 100, item);
    view->HandleMouseMove(100, 100);
    EXPECT_EQ(view->HoverObject(), item);
    CObjectManager::GetObject(item, 0); // picked up: released at once
    EXPECT_EQ(view->HoverObject(), nullptr);
    // Released without telling the view: the pointer is checked, never read.
    CDynamicObj* again = Item(kOtherSerial, kX + 2);
    Put(100, 100, again);
    view->HandleMouseMove(100, 100);
    under.clear();
    again->Release();
    EXPECT_EQ(view->HoverObject(), nullptr);
    // Leaving the view with a stale hover pointer must not touch the released object either.
    view->HandleMouseMoveAway();
}

TEST_F(CMapGumpTest, TheDrawingPicksOutTheHoveredItemAndInWarModeTheHoveredMobile) {
    CDynamicObj* item = Item(kItemSerial, kX + 1);
    auto* mobile = new CMobile(0x77, 400, 0);
    mobile->AddToWorld(kX + 2, kY, 0);
    Put(100, 100, item);
    Put(200, 100, mobile);
    view->HandleMouseMove(100, 100);
    EXPECT_EQ(DrawManager::highlightedItem, item);
    view->HandleMouseMove(200, 100);
    EXPECT_EQ(DrawManager::highlightedItem, nullptr);
    EXPECT_EQ(DrawManager::onMobile, nullptr); // in peace a mobile is not picked out
    pPlayerObject->warMode = 1;
    // The same point is sent again so that the view handles a move with war mode on.
    view->HandleMouseMove(200, 100);
    EXPECT_EQ(DrawManager::onMobile, mobile);
    view->HandleMouseMoveAway();
    EXPECT_EQ(DrawManager::onMobile, nullptr);
    // An object that goes is forgotten by the drawing too.
    view->HandleMouseMove(200, 100);
    // Emptied first, so that forgetting the mobile can't pick it up again from under the pointer.
    under.clear();
    view->ForgetObject(mobile);
    EXPECT_EQ(DrawManager::onMobile, nullptr);
    pPlayerObject->warMode = 0;
    mobile->Release();
}

// The world view's questions: a target cursor over a mobile the player may not harm or help
// safely, an attack on an innocent, and a status bar pulled off a mobile.
class MapGumpQuestionsTest : public CMapGumpTest {
protected:
    // The base set-up runs first because it creates the view. The resets then clear old target
    // state and hooks before the new ones are installed.
    void SetUp() override {
        CMapGumpTest::SetUp();
        ResetTargetStateForTests();
        ResetGumpHooks();
        pClientSock = new CClientSock();
        ControlHooks& c = GetControlHooks();
        c.isTargeting = [this] { return targeting; };
        // Clearing the flag makes isTargeting answer false from here on; the counter shows whether
        // the view ended the cursor.
        c.endTargeting = [this] {
            targeting = false;
            ++ended;
        };
        GumpHooks& g = GetGumpHooks();
        // The yes action is stored, not run, so a test can check that nothing was sent before it
        // answers.
        g.askCriminalTarget = [this](uint32_t serial, std::function<void(uint32_t)> yes) {
            asked.push_back(serial);
            yesAction = std::move(yes);
        };
        g.askAttack = [this](uint32_t serial) { askedAttack.push_back(serial); };
        settings.NotorietyQuery = true;
    }
    void TearDown() override {
        delete pClientSock;
        pClientSock = nullptr;
        ResetGumpHooks();
        // The installed hooks capture this fixture, so they are replaced with empty ones.
        GetControlHooks() = ControlHooks{};
        ResetTargetStateForTests();
        settings.NotorietyQuery = true;
        CMapGumpTest::TearDown();
    }
    // The mobile gets coordinates but is not added to the world. Constructing it is enough for
    // FindObject to find its serial.
    CMobile* MobileAt(int sx, int sy, uint32_t serial, int notoriety) {
        auto* m = new CMobile(serial, 400, 0);
        m->x = kX + 1;
        m->y = kY;
        m->notoriety = notoriety;
        Put(sx, sy, m);
        return m;
    }
    // Returns everything since sendLen was last zero, so a test sets it to 0 before checking a
    // later packet alone.
    std::vector<uint8_t> Sent() const {
        return std::vector<uint8_t>(pClientSock->sendBuf, pClientSock->sendBuf + pClientSock->sendLen);
    }
    bool targeting = false;
    int ended = 0;
    std::vector<uint32_t> asked;
    std::vector<uint32_t> askedAttack;
    std::function<void(uint32_t)> yesAction;
};

TEST_F(MapGumpQuestionsTest, ATargetThatMayBeCriminalAsksFirstAndAnswersOnYes) {
    // A question needs both the setting and a mismatch: harmful on notoriety 1 or 101, or
    // beneficial on 4 or 6. Flags of 0 never ask in these rows.
    const struct {
        const char* what;
        uint8_t flags;
        int notoriety;
        bool query;
        bool asks;
    } cases[] = {
        {"harmful on an innocent", 1, 1, true, true},
        {"harmful on an innocent, no questions", 1, 1, false, false},
        {"harmful on a criminal", 1, 4, true, false},
        {"beneficial on a criminal", 2, 4, true, true},
        {"beneficial on a murderer", 2, 6, true, true},
        {"beneficial on an innocent", 2, 1, true, false},
        {"neutral on an innocent", 0, 1, true, false},
        {"harmful on an innocent of notoriety 101", 1, 101, true, true},
    };
    // Rows use 0x101 to 0x108, so a mobile left from an earlier row can't pass for the current
    // one.
    uint32_t serial = 0x100;
    for (const auto& c : cases) {
        settings.NotorietyQuery = c.query;
        MobileAt(100, 100, ++serial, c.notoriety);
        pendingTarget.flags = c.flags;
        pendingTarget.cursorId = 7;
        targeting = true;
        asked.clear();
        ended = 0;
        pClientSock->sendLen = 0;
        view->HandleSingleClick(100, 100);
        EXPECT_EQ(!asked.empty(), c.asks) << c.what;
        EXPECT_EQ(ended, c.asks ? 1 : 0) << c.what; // the cursor goes while the question is up
        if (c.asks) {
            EXPECT_EQ(asked, std::vector<uint32_t>{serial}) << c.what;
            EXPECT_TRUE(Sent().empty()) << c.what; // nothing answered yet
            // From here both kinds of row have sent one answer, so the checks below serve them
            // all.
            yesAction(serial);
        }
        const std::vector<uint8_t> sent = Sent();
        ASSERT_EQ(sent.size(), kTargetResponseLength) << c.what;
        EXPECT_EQ(sent[0], 0x6C) << c.what;
        EXPECT_EQ(sent[5], 7) << c.what; // the cursor's id survives the question
        EXPECT_EQ(sent[10], serial & 0xFF) << c.what;
    }
    // Yes after the mobile went: the target is cancelled instead.
    MobileAt(100, 100, 0x200, 1);
    // The last row left the setting on, so harmful on an innocent asks again.
    pendingTarget.flags = 1;
    targeting = true;
    view->HandleSingleClick(100, 100);
    ASSERT_EQ(asked.back(), 0x200u);
    CObjectManager::FindObject(0x200)->Release();
    under.clear();
    pClientSock->sendLen = 0;
    // The action gets only a serial, so it has to cope with a mobile that no longer exists.
    yesAction(0x200);
    const std::vector<uint8_t> sent = Sent();
    ASSERT_EQ(sent.size(), kTargetResponseLength);
    // Bytes 7 to 10 hold the target's serial; all zero means no target.
    EXPECT_EQ(std::vector<uint8_t>(sent.begin() + 7, sent.begin() + 11), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST_F(MapGumpQuestionsTest, AttackingAnInnocentInWarModeAsksFirst) {
    pPlayerObject->warMode = 1;
    CMobile* innocent = MobileAt(100, 100, 0x300, 1);
    CMobile* enemy = MobileAt(200, 100, 0x301, 5);
    view->HandleDoubleClick(innocent);
    EXPECT_EQ(askedAttack, std::vector<uint32_t>{0x300});
    EXPECT_TRUE(Sent().empty());
    view->HandleDoubleClick(enemy);
    EXPECT_EQ(askedAttack.size(), 1u);
    // The command byte is followed by the serial, high byte first: 0x301 becomes 0, 0, 3, 1.
    EXPECT_EQ(Sent(), (std::vector<uint8_t>{0x05, 0, 0, 0x03, 0x01}));
    settings.NotorietyQuery = false;
    pClientSock->sendLen = 0;
    view->HandleDoubleClick(innocent);
    EXPECT_EQ(askedAttack.size(), 1u);
    EXPECT_EQ(Sent(), (std::vector<uint8_t>{0x05, 0, 0, 0x03, 0x00}));
}

TEST_F(MapGumpQuestionsTest, DraggingAMobilePullsItsStatusBarAndAsksForItsStatus) {
    CMobile* m = MobileAt(100, 100, 0x400, 1);
    std::vector<CMobile*> pulled;
    bool takes = false;
    // The result tells the view whether a bar took the mobile; the test flips it between the two
    // drags.
    GetGumpHooks().pullStatusBar = [&](CMobile* mobile) {
        pulled.push_back(mobile);
        return takes;
    };
    view->HandleLButtonDown(100, 100);
    // Ten pixels is past the drag limit and already in an empty picker cell, so the mobile must
    // come from the press.
    view->HandleMouseDrag(110, 100);
    EXPECT_EQ(pulled, std::vector<CMobile*>{m});
    EXPECT_TRUE(Sent().empty()); // no bar took it: nothing to ask for
    EXPECT_TRUE(picked.empty()); // a mobile is never picked up
    view->HandleLButtonUp(110, 100);
    takes = true;
    view->HandleLButtonDown(100, 100);
    view->HandleMouseDrag(110, 100);
    // The last four bytes are serial 0x400, high byte first.
    EXPECT_EQ(Sent(), (std::vector<uint8_t>{0x34, 0xED, 0xED, 0xED, 0xED, 4, 0, 0, 0x04, 0x00}));
}

TEST_F(CMapGumpTest, ARightDoubleClickPathfindsOnlyWhenAllowed) {
    // Searches the cell's chain for the land itself, since other items can share the cell.
    for (CDrawItem* i = DrawGrid::Cell(kX + 3, kY); i; i = i->cellNext) {
        if (i->IsLand() && i->x == kX + 3 && i->y == kY) {
            Put(300, 300, i); // the land three tiles east
        }
    }
    settings.AllowPathfind = false;
    view->HandleRButtonDown(300, 300);
    view->HandleRButtonUp(300, 300);
    view->HandleRButtonDown(300, 300);
    view->HandleRButtonUp(300, 300);
    EXPECT_FALSE(PathManager::PathActive());
    settings.AllowPathfind = true;
    // Forgets the refused clicks, so the next press starts a new double click.
    view->rightClickState = 0;
    view->HandleRButtonDown(300, 300);
    view->HandleRButtonUp(300, 300);
    view->HandleRButtonDown(300, 300);
    view->HandleRButtonUp(300, 300);
    EXPECT_TRUE(PathManager::PathActive());
    EXPECT_EQ(barks.back(), "Pathfinding!");
    // The presses of the double click take no step of their own: the first request is the
    // path's, towards the land to the east.
    sent.clear();
    // With the button up a tick must not walk; the step comes from UpdatePathWalk.
    view->HandleMouseTick();
    EXPECT_TRUE(sent.empty());
    PathManager::UpdatePathWalk();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].direction, 2);
}

} // namespace

namespace {

TEST_F(CMapGumpTest, TheArrowKeysWalkWhileTheSpeechLineIsEmpty) {
    // The shell wires the line's navigation keys to the walk.
    GetInputLineHooks().walkKey = [](int direction, unsigned) { WalkKey(direction, false, false); };
    CInputWindow input;
    inGameFlag = true;
    EXPECT_TRUE(input.HandleKeyDown(0x27, 0)); // Right: north-east, to the right on the screen
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].direction, 1);
    EXPECT_FALSE(input.HandleKeyDown(0x41, 0)); // not a navigation key
    // A typed letter needs its glyph in the speech font.
    std::ifstream in(testsupport::FixtureDir() / "fonts.mul", std::ios::binary);
    const std::vector<uint8_t> fonts((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(FontManager::LoadFontsFromBytes(fonts.data(), fonts.size()));
    input.HandleChar('h');
    // With an empty line the next key would walk, so the test stops here if the letter was not
    // taken.
    ASSERT_FALSE(input.WideLine().empty());
    // The key still reports as handled, but the walk count stays at one.
    EXPECT_TRUE(input.HandleKeyDown(0x26, 0)); // consumed, no step
    EXPECT_EQ(sent.size(), 1u);
    inGameFlag = false;
    GetInputLineHooks().walkKey = nullptr;
}

} // namespace

namespace {

TEST_F(CMapGumpTest, TheRightButtonWalksTowardsThePointerOnTheScreen) {
    // The pointer's place around the centre of the 640 x 480 view, and the world direction that
    // walks that way on the screen (north is up and to the right).
    struct Case {
        int x, y;
        uint8_t direction;
    };
    // The centre is (320, 240) and y grows downwards, so (520, 40) is 200 right and 200 up:
    // direction 0. Going clockwise adds one each time, with 7 wrapping to 0.
    const Case cases[] = {
        {320, 40, 7},  // up: north-west
        {520, 40, 0},  // up and right: north
        {600, 240, 1}, // right: north-east
        {520, 440, 2}, // down and right: east
        {320, 460, 3}, // down: south-east
        {120, 440, 4}, // down and left: south
        {40, 240, 5},  // left: south-west
        {120, 40, 6},  // up and left: west
    };
    for (const Case& c : cases) {
        // Steps still queued from the previous row could hold back this one's request.
        ResetWalkQueue();
        sent.clear();
        // The tick takes no coordinates, so the pointer's position has to be published before it
        // runs.
        MouseManager::SetMousePos(c.x, c.y);
        MouseManager::PublishCursorState();
        view->HandleRButtonDown(c.x, c.y);
        view->HandleMouseTick();
        view->HandleRButtonUp(c.x, c.y);
        clock.Advance(1000); // no double click with the next case
        ASSERT_FALSE(sent.empty()) << c.x << "," << c.y;
        EXPECT_EQ(sent[0].direction, c.direction) << c.x << "," << c.y;
    }
}

} // namespace
