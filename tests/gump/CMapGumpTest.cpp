#include "gump/CMapGump.h"
#include "app/ShellState.h"
#include "gump/CGumpManager.h"
#include "gump/CInputWindow.h"
#include "gump/MouseManager.h"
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

constexpr int kX = 1000;
constexpr int kY = 1000;
constexpr uint32_t kItemSerial = 0x40000500;
constexpr uint32_t kOtherSerial = 0x40000501;
constexpr uint16_t kMovable = 0x2010;

class CMapGumpTest : public worldtest::WalkTest {
protected:
    void SetUp() override {
        WalkTest::SetUp();
        CGumpManager::ResetForTests();
        MouseManager::ResetForTests();
        TileData::MutableItem(kMovable) = ItemTileData{};
        TileData::MutableItem(kMovable).weight = 1;
        PlayerOnFlat(kX, kY);
        WorldActionHooks& a = GetWorldActionHooks();
        a.SendUseRequest = [this](uint32_t s) { used.push_back(s); };
        a.SendPickUpRequest = [this](uint32_t s, uint16_t) { picked.push_back(s); };
        GetWorldHooks().CreateBark = [this](CObj*, const char* text, int, int, CGump*, bool) -> CBarkGump* {
            barks.push_back(text);
            return nullptr;
        };
        view = new CMapGump();
        // The picker: whatever the test put at a screen point.
        CMapGump::SetPicker([this](int x, int y, bool) -> CDrawItem* {
            const auto found = under.find({x / 10, y / 10});
            return found == under.end() ? nullptr : found->second;
        });
    }
    void TearDown() override {
        CMapGump::SetPicker(nullptr);
        delete view;
        CGumpManager::ResetForTests();
        MouseManager::ResetForTests();
        WalkTest::TearDown();
    }

    CDynamicObj* Item(uint32_t serial, int tileX, uint8_t flags = kStatusMovable) {
        CObjectManager::HandleMove(serial, kMovable, 0, 1, tileX, kY, 0, 0, 0, flags);
        return CObjectManager::FindObject(serial);
    }
    void Put(int sx, int sy, CDrawItem* item) { under[{sx / 10, sy / 10}] = item; }
    void Click(int x, int y) {
        view->HandleLButtonDown(x, y);
        view->HandleLButtonUp(x, y);
    }

    CMapGump* view = nullptr;
    std::map<std::pair<int, int>, CDrawItem*> under;
    std::vector<uint32_t> used;
    std::vector<uint32_t> picked;
    std::vector<std::string> barks;
};

TEST_F(CMapGumpTest, ADoubleClickActsOnTheObjectOfTheFirstPress) {
    Put(100, 100, Item(kItemSerial, kX + 1));
    Put(200, 100, Item(kOtherSerial, kX + 2));
    Click(100, 100);
    clock.Advance(30);
    Click(200, 100);
    EXPECT_EQ(used, std::vector<uint32_t>{kItemSerial});
}

TEST_F(CMapGumpTest, MovingFivePixelsPicksTheItemUpAndFourDoNot) {
    CDynamicObj* item = Item(kItemSerial, kX + 1);
    Put(100, 100, item);
    view->HandleLButtonDown(100, 100);
    view->HandleMouseDrag(104, 104);
    EXPECT_TRUE(picked.empty());
    view->HandleMouseDrag(105, 100);
    EXPECT_EQ(picked, std::vector<uint32_t>{kItemSerial});
    view->HandleLButtonUp(105, 100);
    EXPECT_TRUE(used.empty());
}

TEST_F(CMapGumpTest, HoldingTheButtonPastTheDoubleClickTimePicksUp) {
    Put(100, 100, Item(kItemSerial, kX + 1));
    view->HandleLButtonDown(100, 100);
    clock.Advance(600);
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
    view->HandleMouseMove(200, 100);
    EXPECT_EQ(DrawManager::onMobile, mobile);
    view->HandleMouseMoveAway();
    EXPECT_EQ(DrawManager::onMobile, nullptr);
    // An object that goes is forgotten by the drawing too.
    view->HandleMouseMove(200, 100);
    under.clear();
    view->ForgetObject(mobile);
    EXPECT_EQ(DrawManager::onMobile, nullptr);
    pPlayerObject->warMode = 0;
    mobile->Release();
}

TEST_F(CMapGumpTest, ARightDoubleClickPathfindsOnlyWhenAllowed) {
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
    ASSERT_FALSE(input.WideLine().empty());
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
        ResetWalkQueue();
        sent.clear();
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
