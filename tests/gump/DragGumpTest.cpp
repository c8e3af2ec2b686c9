/*
 * Drives the held-item picture through real pick-ups and mouse events and checks what it leaves
 * behind: bytes queued on a fake-backed client socket, sounds, messages and the drag state. The
 * fixture builds a small world around one player, with its own tile data and one-colour art, and a
 * world view whose picker answers from a map that the tests fill. A test arranges its drop
 * targets, picks an item up, zeroes the send length so that later bytes stand alone, then moves or
 * releases the mouse. Refused pick-ups, hues, gump art pictures and the ways a drag can end are
 * checked through the same fixture.
 */
#include "gump/CDragGump.h"

#include "app/Settings.h"
#include "gump/CGumpManager.h"
#include "gump/CMapGump.h"
#include "gump/MouseManager.h"
#include "net/ClientSock.h"
#include "render/BackBuffer.h"
#include "render/GraphicManager.h"
#include "render/HueManager.h"
#include "render/RecordSource.h"
#include "render/RenderReset.h"
#include "render/StaticArt.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/ReportLog.h"
#include "tests/world/WalkFixture.h"
#include "world/CPlayerMobile.h"

#include <functional>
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

void ResetObjectActionsForTests();

namespace {

using Bytes = std::vector<uint8_t>;

// The player's tile. Targets are placed relative to it, so kX + 1 is a neighbouring tile and kX +
// 4 or more is used as out of reach.
constexpr int kX = 1000;
constexpr int kY = 1000;
constexpr uint16_t kApple = 0x2100; // a plain item
constexpr uint16_t kShirt = 0x2102; // wearable on layer 5
constexpr uint16_t kBag = 0x2103;   // a container
constexpr uint16_t kHuge = 0x2105;  // a plain item with a 120 x 120 picture
constexpr uint16_t kScroll = 3827;  // a spell scroll
constexpr uint16_t kBody = 400;
constexpr int kShirtLayer = 5;
constexpr int kPackLayer = 21;
constexpr uint32_t kHeld = 0x40000500;
constexpr uint32_t kTarget = 0x40000600;
constexpr uint32_t kMobileSerial = 0x00000100;
constexpr uint32_t kPlayerSerial = 0x00000001;
constexpr int kMailbagArt = 7000;
constexpr uint16_t kColour = 0x1234;

// Builds the 14 bytes expected for a drop: the id, four for the serial, two each for x and y, one
// for z and four for the container. Numbers go high byte first, so x = 1001 (0x03E9) becomes 03
// E9. Callers pass 0xFFFF for x and y when the item goes into something without a position, and
// container 0xFFFFFFFF for the ground.
Bytes Drop(uint32_t serial, uint16_t x, uint16_t y, uint8_t z, uint32_t container) {
    return {0x08,
            static_cast<uint8_t>(serial >> 24),
            static_cast<uint8_t>(serial >> 16),
            static_cast<uint8_t>(serial >> 8),
            static_cast<uint8_t>(serial),
            static_cast<uint8_t>(x >> 8),
            static_cast<uint8_t>(x),
            static_cast<uint8_t>(y >> 8),
            static_cast<uint8_t>(y),
            z,
            static_cast<uint8_t>(container >> 24),
            static_cast<uint8_t>(container >> 16),
            static_cast<uint8_t>(container >> 8),
            static_cast<uint8_t>(container)};
}

// Item art of one colour: a header, the row table and one run per row.
Bytes ItemArt(int w, int h, uint16_t colour) {
    Bytes art;
    // Appends a 16-bit value low byte first; anything above 16 bits is cut off.
    auto put16 = [&](uint32_t v) {
        art.push_back(static_cast<uint8_t>(v));
        art.push_back(static_cast<uint8_t>(v >> 8));
    };
    put16(0);
    put16(0);
    put16(static_cast<uint32_t>(w));
    put16(static_cast<uint32_t>(h));
    for (int r = 0; r < h; ++r) {
        // Row offsets count 16-bit words from the end of this table. A row takes two words of run
        // header, w pixels and two closing words, so with w = 10 row 1 starts at 14 and row 9 at
        // 126.
        put16(static_cast<uint32_t>(r * (2 + w + 2)));
    }
    for (int r = 0; r < h; ++r) {
        // The run starts at column 0 and covers the whole width, so the picture has no transparent
        // pixels.
        put16(0);
        put16(static_cast<uint32_t>(w));
        for (int c = 0; c < w; ++c) {
            put16(colour);
        }
        // A pair of zeros closes the row. These two words are the last 2 in the row size above, so
        // the table must change with them.
        put16(0);
        put16(0);
    }
    return art;
}

// Gump art of one colour: one row offset per row, then one run per row.
Bytes GumpArtOf(int w, int h, uint16_t colour) {
    Bytes art;
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            art.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }
    };
    for (int r = 0; r < h; ++r) {
        // Offsets count 32-bit words from the start of the art. The table itself fills h words and
        // each row adds one, so with h = 8 row 0 lies at word 8 and row 7 at word 15.
        put32(static_cast<uint32_t>(h + r));
    }
    for (int r = 0; r < h; ++r) {
        // One run fills the row: its length in the high half, its colour in the low half. For a
        // width of 12 and kColour this is 0x000C1234.
        put32(static_cast<uint32_t>(w) << 16 | colour);
    }
    return art;
}

// Windows of the classes above the framework, as far as the drop asks them.
class FakePaperdoll : public CGump {
public:
    FakePaperdoll(CMobile* mobile, int px, int py) : CGump(px, py, nullptr, mobile, 1, 100, 100) {
        // The frame is filled with a non-zero pixel so that a point inside the window falls on
        // something drawn.
        CreateFrame(0, 100, 100)->Fill(1);
        // Once added, the window belongs to the manager, which deletes it on ResetForTests. That
        // is why tests create these windows with new and keep no owner.
        CGumpManager::AddGump(this, nullptr);
    }
    bool IsPaperdollGump() const override { return true; }
    bool IsDropTarget() const override { return true; }
    // The mark that the hooks set and clear; -1 stands for no marked layer.
    int markedLayer = -1;
    // Starts at 1 so that a test can see the drop clear it to 0.
    int pressArmed = 1;
    // Counts redraw requests rather than holding a flag, so a test can tell one change of the mark
    // from two.
    int dirty = 0;
    // The layer reported as lying under the mouse, whatever the point; a test sets it to stand for
    // a worn item being hit.
    int layerUnder = -1;
};

// One class plays three kinds of window, and the kind picks which type questions it answers with
// yes. All three are drop targets, so a Skills window gets as far as being asked and is then
// refused, unlike a plain CGump. A spellbook also counts as a book.
class FakeWindow : public CGump {
public:
    enum class Kind { Container, Spellbook, Skills };
    FakeWindow(Kind k, CObj* owner, int px, int py) : CGump(px, py, nullptr, owner, 1, 100, 100), kind(k) {
        CreateFrame(0, 100, 100)->Fill(1);
        CGumpManager::AddGump(this, nullptr);
    }
    bool IsDropTarget() const override { return true; }
    bool IsContainerGump() const override { return kind == Kind::Container; }
    bool IsBookGump() const override { return kind == Kind::Spellbook; }
    bool IsSpellbookGump() const override { return kind == Kind::Spellbook; }
    bool IsSkillGump() const override { return kind == Kind::Skills; }
    Kind kind;
    // The answer given to a dropped item. The point is recorded in drops before this is returned,
    // so a refused drop leaves an entry too.
    bool accepts = true;
    std::vector<std::pair<int, int>> drops;
};

// Shared world for the drag tests. SetUp and TearDown can be run again inside a test, which the
// table tests do to give each case a fresh world, so SetUp must also clear the fixture's own lists
// and TearDown must undo what SetUp installed globally.
class DragGumpTest : public worldtest::WalkTest {
protected:
    void SetUp() override {
        WalkTest::SetUp();
        CGumpManager::ResetForTests();
        MouseManager::ResetForTests();
        ResetDragGumpHooks();
        ResetObjectActionsForTests();
        sounds.clear();
        messages.clear();
        under.clear();
        // A client area to clamp the picture's moves to.
        GraphicManager::SetClientSize(640, 480);
        CreateBackBuffer();
        settings.EnableMessenger = true;
        settings.CensorBlood = false;
        settings.CensorFlesh = false;
        settings.use565 = false;
        Define(kApple, 0, 0);
        // The quality field carries the layer on which a wearable item is worn, here 5.
        Define(kShirt, 0x400000, kShirtLayer);
        Define(kBag, TileFlags::Container, 0);
        Define(kHuge, 0, 0);
        Define(kScroll, 0, 0);
        SetReplacedArt(kArtItemBase + kApple, ItemArt(10, 10, kColour).data(),
                       ItemArt(10, 10, kColour).size());
        const Bytes pile = ItemArt(10, 10, kColour);
        SetReplacedArt(kArtItemBase + worldtest::kPile, pile.data(), pile.size());
        SetReplacedArt(kArtItemBase + kShirt, pile.data(), pile.size());
        SetReplacedArt(kArtItemBase + kScroll, pile.data(), pile.size());
        const Bytes huge = ItemArt(120, 120, kColour);
        SetReplacedArt(kArtItemBase + kHuge, huge.data(), huge.size());
        // The last argument packs the picture's size, width in the high half and height in the low
        // half: 12 x 8 gives 0x000C0008.
        gumpArt.Put(kMailbagArt, GumpArtOf(12, 8, kColour), 12u << 16 | 8u);
        gumpArt.Put(2331, GumpArtOf(30, 20, kColour), 30u << 16 | 20u);
        SetGumpArtRecordSource(&gumpArt);
        player = PlayerOnFlat(kX, kY);
        player->serial = kPlayerSerial;
        // The backend goes in before the socket is created, and TearDown deletes the socket before
        // taking the backend out, so the socket exists only while its backend is installed.
        platform::SetSocketBackend(&sockets);
        pClientSock = new CClientSock();
        WorldActionHooks& a = GetWorldActionHooks();
        // The pick-up makes its picture through this hook, which is how PickUp can find it with
        // CDragGump::Current().
        a.CreateDragGump = []() -> CGump* { return new CDragGump(); };
        a.SystemMessage = [this](const char* text, int, int) { messages.push_back(text); };
        DragGumpHooks& d = GetDragGumpHooks();
        d.playSound = [this](int sound) { sounds.push_back(sound); };
        // The paperdoll hooks cast without a check, so a window that answers yes to
        // IsPaperdollGump in these tests must be a FakePaperdoll. The container hook below asks
        // the same of FakeWindow.
        d.paperdollLayerAt = [](CGump* g, int, int) { return static_cast<FakePaperdoll*>(g)->layerUnder; };
        d.paperdollMarkedLayer = [](CGump* g) { return static_cast<FakePaperdoll*>(g)->markedLayer; };
        d.setPaperdollMarkedLayer = [](CGump* g, int l) { static_cast<FakePaperdoll*>(g)->markedLayer = l; };
        d.clearPaperdollPress = [](CGump* g) { static_cast<FakePaperdoll*>(g)->pressArmed = 0; };
        d.paperdollSetDirty = [](CGump* g) { ++static_cast<FakePaperdoll*>(g)->dirty; };
        d.containerDropDraggedItem = [](CGump* g, int x, int y) {
            auto* w = static_cast<FakeWindow*>(g);
            w->drops.push_back({x, y});
            return w->accepts;
        };
        view = new CMapGump();
        view->visible = 1;
        // Looks the point up by its 10 x 10 pixel square: (83, 83) falls in square (8, 8) and
        // (100, 100) in (10, 10), so the ground point and the mouse point of one release can hold
        // different things. Land is withheld when only objects are asked for, and an empty square
        // gives nullptr.
        CMapGump::SetPicker([this](int x, int y, bool objectsOnly) -> CDrawItem* {
            const auto found = under.find({x / 10, y / 10});
            if (found == under.end() || (objectsOnly && found->second->IsLand())) {
                return nullptr;
            }
            return found->second;
        });
    }
    void TearDown() override {
        // The picker and several hooks capture this fixture, so they are taken out here rather
        // than left pointing at a fixture that is gone.
        CMapGump::SetPicker(nullptr);
        // Deletes the windows, the world view and a still held picture, so a test may end in the
        // middle of a drag.
        CGumpManager::ResetForTests();
        MouseManager::ResetForTests();
        ResetDragGumpHooks();
        delete pClientSock;
        pClientSock = nullptr;
        platform::SetSocketBackend(nullptr);
        // gumpArt is a member of the fixture and was handed over by address, so the pointer is
        // withdrawn before the member is destroyed.
        SetGumpArtRecordSource(nullptr);
        ClearReplacedArt();
        ResetObjectActionsForTests();
        // Tests change settings freely; assigning a default-built object keeps those changes out
        // of the next test.
        settings = KVSettings{};
        WalkTest::TearDown();
        ResetRenderForTests();
    }

    static void Define(uint16_t graphic, uint32_t flags, uint8_t quality) {
        ItemTileData& t = TileData::MutableItem(graphic);
        // The record is cleared before it is filled, so defining a graphic a second time keeps
        // nothing of the first definition.
        t = ItemTileData{};
        t.flags = flags;
        t.quality = quality;
        t.weight = 1;
    }
    // Creates the item through HandleMove and fetches it by serial, so it is registered and placed
    // in the world like one the server described. Here z is the height; the serial must be
    // distinct unless a test means to describe the same item again.
    CDynamicObj* Item(uint32_t serial, uint16_t graphic, int tileX, uint16_t amount = 1, uint16_t hue = 0,
                      int tileY = kY, int z = 0) {
        CObjectManager::HandleMove(serial, graphic, 0, amount, tileX, tileY, z, 0, hue, kStatusMovable);
        return CObjectManager::FindObject(serial);
    }
    // A window that takes no drops.
    static CGump* MakeSolidWindow() {
        auto* g = new CGump(400, 100, nullptr, nullptr, 1, 100, 100);
        g->CreateFrame(0, 100, 100)->Fill(1);
        CGumpManager::AddGump(g, nullptr);
        return g;
    }
    // Walks the cell's chain and compares the coordinates as well as the kind, so an object
    // standing on the land or an entry of another tile is passed over. Gives nullptr if the tile
    // has no land there.
    static CDrawItem* LandAt(int tx, int ty) {
        for (CDrawItem* i = DrawGrid::Cell(tx, ty); i; i = i->cellNext) {
            if (i->IsLand() && i->x == tx && i->y == ty) {
                return i;
            }
        }
        return nullptr;
    }
    // Places an item under a screen point for the picker. The whole 10-pixel square gets it, and a
    // second Put in the same square replaces the first.
    void Put(int sx, int sy, CDrawItem* item) { under[{sx / 10, sy / 10}] = item; }
    // Picks the item up with the mouse at (mx, my); the drag gump is made by the pick-up.
    CDragGump* PickUp(CDynamicObj* item, int mx, int my, int amount = 0) {
        MouseManager::SetMousePos(mx, my);
        CObjectManager::GetObject(item, amount);
        return CDragGump::Current();
    }
    // Setting the position alone tells no window about it; Update passes the move on, and with it
    // the picture's new place and highlight.
    void MoveMouse(int mx, int my) {
        MouseManager::SetMousePos(mx, my);
        MouseManager::Update();
    }
    // Moves before letting the button go, so the picture is already over the target when the drop
    // is decided.
    void Release(int mx, int my) {
        MoveMouse(mx, my);
        MouseManager::OnLButtonUp(mx, my);
    }
    // Copies what is queued in the send buffer. A test sets sendLen to 0 after the pick-up to keep
    // the bytes of that step out of the comparison.
    Bytes Sent() const { return Bytes(pClientSock->sendBuf, pClientSock->sendBuf + pClientSock->sendLen); }
    // The drag is recorded in four places: the global pointer, the class's current picture, the
    // dragging flag and the mouse capture. A drag that ended must have cleared them together.
    void ExpectDragEnded() {
        EXPECT_EQ(pDragGump, nullptr);
        EXPECT_EQ(CDragGump::Current(), nullptr);
        EXPECT_EQ(dragging, 0);
        EXPECT_EQ(MouseManager::GetCapture(), nullptr);
    }

    nettest::FakeSocketBackend sockets;
    MemoryRecordSource gumpArt;
    CPlayerMobile* player = nullptr;
    CMapGump* view = nullptr;
    // What the picker finds, keyed by screen square. The map owns nothing; the items belong to the
    // world.
    std::map<std::pair<int, int>, CDrawItem*> under;
    std::vector<int> sounds;
    std::vector<std::string> messages;
    testsupport::ReportLog reports;
};

TEST_F(DragGumpTest, EachDropTargetSendsItsPacket) {
    // Where the held item (serial kHeld, a 10 x 10 picture) is released, and what goes out.
    struct DropCase {
        // Shown by SCOPED_TRACE when a check fails, so the failing case can be told from the
        // others.
        const char* what;
        std::function<void(int& mx, int& my)> arrange;
        Bytes expected;
        uint16_t graphic = kApple;
    };
    // Set only by the container window case, which captures it by reference; the loop resets it so
    // that the check on recorded points is skipped for the other cases.
    FakeWindow* window = nullptr;
    // The ground pick point lies 17 pixels up and left of the mouse for a 10 x 10 picture.
    const std::vector<DropCase> cases = {
        {"land next to the player: its tile, the land's height, no container",
         [this](int& mx, int& my) {
             // The mouse goes to (100, 100), but the land must be put at (83, 83), 17 pixels up
             // and left, or the ground pick would find nothing.
             Put(83, 83, LandAt(kX + 1, kY));
             mx = 100;
             my = 100;
         },
         Drop(kHeld, kX + 1, kY, 0, 0xFFFFFFFF)},
        {"a mobile: into it, with no position",
         [this](int& mx, int& my) {
             CObjectManager::HandleMove(kMobileSerial, kBody, 0, 1, kX + 1, kY, 0, 0, 0, 0);
             Put(100, 100, CObjectManager::FindObject(kMobileSerial));
             mx = 100;
             my = 100;
         },
         Drop(kHeld, 0xFFFF, 0xFFFF, 0, kMobileSerial)},
        {"a container in the world whose window has room for the picture",
         [this](int& mx, int& my) {
             Put(100, 100, Item(kTarget, kBag, kX + 1));
             mx = 100;
             my = 100;
         },
         Drop(kHeld, 0xFFFF, 0xFFFF, 0, kTarget)},
        {"a surface: the ground drop on top of it",
         [this](int& mx, int& my) {
             // The block stands at z 2 and the expected drop is at z 12, so the item lands on its
             // top, 10 above its base. It is put under both points because the same block is found
             // as the object at the mouse and as the ground.
             CObj* block = Static(worldtest::kBlock, kX + 1, kY, 2);
             Put(100, 100, block);
             Put(83, 83, block);
             mx = 100;
             my = 100;
         },
         Drop(kHeld, kX + 1, kY, 12, 0xFFFFFFFF)},
        {"the player's paperdoll over a worn container: into the container",
         [this](int& mx, int& my) {
             auto* pack = new CContainerObj(kTarget, kBag, 0);
             pack->Equip(player, kPackLayer);
             auto* doll = new FakePaperdoll(player, 400, 100);
             // Makes the paperdoll report the pack's layer under the mouse, so the item goes into
             // the worn container instead of being worn.
             doll->layerUnder = kPackLayer;
             mx = 450;
             my = 150;
         },
         Drop(kHeld, 0xFFFF, 0xFFFF, 0, kTarget)},
        {"a spellbook window: a scroll goes into the book",
         [this](int& mx, int& my) {
             // The book is an ordinary bag graphic; the window's kind alone makes it a spellbook
             // here.
             CDynamicObj* book = Item(kTarget, kBag, kX + 1);
             new FakeWindow(FakeWindow::Kind::Spellbook, book, 400, 100);
             mx = 450;
             my = 150;
         },
         Drop(kHeld, 0xFFFF, 0xFFFF, 0, kTarget), kScroll},
        {"a container window that takes the item at the point (it sends the drop itself)",
         [this, &window](int& mx, int& my) {
             window = new FakeWindow(FakeWindow::Kind::Container, Item(kTarget, kBag, kX + 1), 400, 100);
             mx = 430;
             my = 160;
         },
         Bytes{}},
    };
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework has already run SetUp for this test, so each case tears down first. The
        // calls stay paired, because the framework's own TearDown matches the last SetUp.
        TearDown();
        SetUp();
        window = nullptr;
        int mx = 0;
        int my = 0;
        c.arrange(mx, my);
        // The held item starts one tile west of the player, away from the targets on the other
        // side.
        CDynamicObj* held = Item(kHeld, c.graphic, kX - 1);
        ASSERT_NE(PickUp(held, 300, 300), nullptr);
        pClientSock->sendLen = 0;
        Release(mx, my);
        EXPECT_EQ(Sent(), c.expected);
        EXPECT_TRUE(sounds.empty());
        ExpectDragEnded();
        if (window) {
            // The hook receives the point relative to the window: mouse (430, 160) less the
            // window's corner (400, 100) is (30, 60).
            EXPECT_EQ(window->drops, (std::vector<std::pair<int, int>>{{30, 60}}));
        }
    }
}

TEST_F(DragGumpTest, APileOfTheSameItemTakesTheHeldOneAtItsOwnSpot) {
    CDynamicObj* pile = Item(kTarget, worldtest::kPile, kX + 1, 5, 0, kY, 3);
    Put(100, 100, pile);
    CDynamicObj* held = Item(kHeld, worldtest::kPile, kX - 1, 10);
    // Takes 3 of the 10, so the picture is that of several items.
    CDragGump* drag = PickUp(held, 300, 300, 3);
    ASSERT_NE(drag, nullptr);
    // A pile is drawn twice, 5 pixels apart: the picture is 5 pixels larger each way.
    EXPECT_EQ(drag->width, 15);
    EXPECT_EQ(drag->height, 15);
    const Bitmap16* picture = drag->Frame(0);
    // The two copies cover pixels 0 to 9 and 5 to 14 both ways. (14, 14) lies in the second copy
    // and (0, 0) in the first, while (0, 14) lies in neither and stays empty.
    EXPECT_EQ(picture->At(14, 14), kColour);
    EXPECT_EQ(picture->At(0, 14), 0);
    EXPECT_EQ(picture->At(0, 0), kColour);
    pClientSock->sendLen = 0;
    Release(100, 100);
    // The drop names the pile as container but carries the pile's own tile and its height of 3,
    // not the 0xFFFF used for other containers.
    EXPECT_EQ(Sent(), Drop(kHeld, kX + 1, kY, 3, kTarget));
    ExpectDragEnded();
}

TEST_F(DragGumpTest, RefusedDropsPlayTheSoundAndKeepTheItemOnTheCursor) {
    struct Case {
        const char* what;
        std::function<void(int& mx, int& my)> arrange;
        uint16_t graphic = kApple;
    };
    const std::vector<Case> cases = {
        {"land four tiles from the view centre",
         [this](int& mx, int& my) {
             Put(83, 83, LandAt(kX + 4, kY));
             mx = 100;
             my = 100;
         }},
        {"land behind a wall",
         [this](int& mx, int& my) {
             Static(worldtest::kWall, kX + 1, kY, 0);
             // Two tiles away is nearer than the refused four, so the wall on the tile between is
             // what this case tests.
             Put(83, 83, LandAt(kX + 2, kY));
             mx = 100;
             my = 100;
         }},
        {"an impassable item lying on the picked surface",
         [this](int& mx, int& my) {
             CObj* block = Static(worldtest::kBlock, kX + 1, kY + 1, 0);
             CObj* wall = Static(worldtest::kCeiling, kX + 1, kY + 1, 10);
             // The case needs the impassable item directly after the block in the cell's chain;
             // this checks that the two statics were linked in that order.
             ASSERT_EQ(wall->cellPrev, block);
             Put(83, 83, wall);
             mx = 100;
             my = 100;
         }},
        {"a mobile out of reach",
         [this](int& mx, int& my) {
             CObjectManager::HandleMove(kMobileSerial, kBody, 0, 1, kX + 5, kY, 0, 0, 0, 0);
             Put(100, 100, CObjectManager::FindObject(kMobileSerial));
             mx = 100;
             my = 100;
         }},
        {"a container whose window is too small for the picture",
         [this](int& mx, int& my) {
             // The same container takes a 10 x 10 picture in the accepted cases, so here the 120 x
             // 120 one makes the difference.
             Put(100, 100, Item(kTarget, kBag, kX + 1));
             mx = 100;
             my = 100;
         },
         kHuge},
        {"a pile of another hue",
         [this](int& mx, int& my) {
             // Same graphic as the held item but hue 33 against 0, so they may not be stacked.
             Put(100, 100, Item(kTarget, kApple, kX + 1, 1, 33));
             mx = 100;
             my = 100;
         }},
        {"a paperdoll whose layer for the item is taken",
         [this](int& mx, int& my) {
             (new CContainerObj(0x40000700, kApple, 0))->Equip(player, kShirtLayer);
             new FakePaperdoll(player, 400, 100);
             mx = 450;
             my = 150;
         },
         kShirt},
        {"a spellbook window given something that is no scroll",
         [this](int& mx, int& my) {
             new FakeWindow(FakeWindow::Kind::Spellbook, Item(kTarget, kBag, kX + 1), 400, 100);
             mx = 450;
             my = 150;
         }},
        {"a container window that does not take the item",
         [this](int& mx, int& my) {
             auto* w = new FakeWindow(FakeWindow::Kind::Container, Item(kTarget, kBag, kX + 1), 400, 100);
             w->accepts = false;
             mx = 450;
             my = 150;
         }},
        {"a container window whose container is out of reach",
         [this](int& mx, int& my) {
             // The window would accept the item, but its container lies six tiles away, so the
             // distance has to refuse the drop.
             new FakeWindow(FakeWindow::Kind::Container, Item(kTarget, kBag, kX + 6), 400, 100);
             mx = 450;
             my = 150;
         }},
        {"a window of a kind that takes no items from here",
         [this](int& mx, int& my) {
             new FakeWindow(FakeWindow::Kind::Skills, nullptr, 400, 100);
             mx = 450;
             my = 150;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        int mx = 0;
        int my = 0;
        c.arrange(mx, my);
        // A failed ASSERT inside the lambda returns from the lambda alone, so the test has to stop
        // itself here.
        if (HasFatalFailure()) {
            return;
        }
        CDragGump* drag = PickUp(Item(kHeld, c.graphic, kX - 1), 300, 300);
        ASSERT_NE(drag, nullptr);
        pClientSock->sendLen = 0;
        Release(mx, my);
        EXPECT_TRUE(Sent().empty());
        // Exactly one sound: comparing the whole list also catches a refusal that is played twice.
        EXPECT_EQ(sounds, std::vector<int>{CDragGump::kRefuseSound});
        EXPECT_EQ(CDragGump::Current(), drag);
        EXPECT_EQ(pDragGump, drag);
        EXPECT_EQ(dragging, 1);
        EXPECT_EQ(MouseManager::GetCapture(), drag);
    }
}

TEST_F(DragGumpTest, ReleasesOverNothingThatTakesDropsDoNothingAtAll) {
    CDragGump* drag = PickUp(Item(kHeld, kApple, kX - 1), 300, 300);
    pClientSock->sendLen = 0;
    // The world view where nothing is drawn.
    Release(200, 200);
    // A window that takes no drops.
    MakeSolidWindow();
    Release(450, 150);
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(CDragGump::Current(), drag);
    // The picture follows the mouse, its centre on the mouse point.
    MoveMouse(250, 260);
    // The picture is 10 x 10, so its corner lies 5 pixels up and left of the mouse: 250 - 5 = 245
    // and 260 - 5 = 255.
    EXPECT_EQ(drag->x, 245);
    EXPECT_EQ(drag->y, 255);
}

TEST_F(DragGumpTest, AWearableItemMarksAnEmptyLayerAndIsWornWhereReleased) {
    auto* first = new FakePaperdoll(player, 400, 100);
    CObjectManager::HandleMove(kMobileSerial, kBody, 0, 1, kX + 1, kY, 0, 0, 0, 0);
    auto* mobile = static_cast<CMobile*>(CObjectManager::FindObject(kMobileSerial));
    // The paperdolls cover y 100 to 199 and 250 to 349, so the mouse at y 150 is over the first
    // and at y 300 over the second.
    auto* second = new FakePaperdoll(mobile, 400, 250);
    // Made over the first paperdoll: the mark is set at once.
    CDragGump* drag = PickUp(Item(kHeld, kShirt, kX - 1), 450, 150);
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->pHighlight, first);
    EXPECT_EQ(first->markedLayer, kShirtLayer);
    // Over to the second: the first loses its mark, both redraw.
    MoveMouse(450, 300);
    EXPECT_EQ(drag->pHighlight, second);
    EXPECT_EQ(first->markedLayer, -1);
    EXPECT_EQ(second->markedLayer, kShirtLayer);
    // One redraw for setting the mark and one for taking it away; the second paperdoll has only
    // been marked so far.
    EXPECT_EQ(first->dirty, 2);
    EXPECT_EQ(second->dirty, 1);
    pClientSock->sendLen = 0;
    Release(450, 300);
    // The wear packet: the id, the item's serial 0x40000500, the layer in one byte and the serial
    // 0x00000100 of the second paperdoll's mobile, so the item goes to the body it was released on
    // and not to the player.
    EXPECT_EQ(Sent(), (Bytes{0x13, 0x40, 0x00, 0x05, 0x00, kShirtLayer, 0x00, 0x00, 0x01, 0x00}));
    EXPECT_EQ(second->markedLayer, -1);
    EXPECT_EQ(second->pressArmed, 0);
    ExpectDragEnded();
}

TEST_F(DragGumpTest, AClosedPaperdollIsNoLongerMarkedNorTouched) {
    auto* doll = new FakePaperdoll(player, 400, 100);
    CDragGump* drag = PickUp(Item(kHeld, kShirt, kX - 1), 450, 150);
    ASSERT_EQ(drag->pHighlight, doll);
    delete doll;
    // The picture must forget a paperdoll that is deleted, or the next move would clear the mark
    // through a dangling pointer.
    EXPECT_EQ(drag->pHighlight, nullptr);
    MoveMouse(200, 200);
    // Deleting the picture directly has to clear the drag state as well, not only a drop.
    delete drag;
    ExpectDragEnded();
}

TEST_F(DragGumpTest, TheMailbagGoesToAMobileInTheWorldOrAway) {
    gumpArt.Put(kMailbagArt, GumpArtOf(12, 8, kColour), 12u << 16 | 8u);
    CObjectManager::HandleMove(kMobileSerial, kBody, 0, 1, kX + 1, kY, 0, 0, 0, 0);
    Put(100, 100, CObjectManager::FindObject(kMobileSerial));
    MouseManager::SetMousePos(300, 300);
    auto* bag = new CDragGump(kMailbagArt);
    // The constructor takes just the art, so the mailbag role is set afterwards and must be in
    // place before the release.
    bag->isMailbag = 1;
    EXPECT_STREQ(bag->gumpName, "generic drag gump");
    EXPECT_EQ(bag->width, 12);
    EXPECT_EQ(bag->height, 8);
    EXPECT_EQ(bag->gumpArt, -1);
    Release(100, 100);
    // The id is followed by the mobile's serial 0x00000100 twice, nine bytes in all. No item
    // serial is sent, since no item was picked up.
    EXPECT_EQ(Sent(), (Bytes{0xBB, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00}));
    EXPECT_EQ(CDragGump::Current(), nullptr);
    EXPECT_EQ(MouseManager::GetCapture(), nullptr);
    // Released over nothing: gone without a packet.
    pClientSock->sendLen = 0;
    bag = new CDragGump(kMailbagArt);
    bag->isMailbag = 1;
    Release(200, 200);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(CDragGump::Current(), nullptr);
    EXPECT_TRUE(sounds.empty());
}

TEST_F(DragGumpTest, ArtPicturesFollowTheScreenFormatAndStrayGenericDragsCarryNothing) {
    settings.use565 = true;
    CDragGump* drag = PickUp(Item(kHeld, kApple, kX - 1), 300, 300);
    ASSERT_NE(drag, nullptr);
    // Red and green move up one bit and blue stays: for 0x1234, 0x1220 becomes 0x2440, and with
    // the blue part 0x14 the pixel is 0x2454.
    EXPECT_EQ(drag->Frame(0)->At(5, 5), ((kColour & 0xFFE0) << 1) | (kColour & 0x1F));
    delete drag;
    // A gump art drag that is not the mailbag sends no item packet, even over a mobile.
    settings.EnableMessenger = false;
    CObjectManager::HandleMove(kMobileSerial, kBody, 0, 1, kX + 1, kY, 0, 0, 0, 0);
    Put(100, 100, CObjectManager::FindObject(kMobileSerial));
    MouseManager::SetMousePos(300, 300);
    auto* bag = new CDragGump(kMailbagArt);
    bag->isMailbag = 1;
    pClientSock->sendLen = 0;
    Release(100, 100);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(CDragGump::Current(), nullptr);
}

TEST_F(DragGumpTest, AHuedItemIsDrawnThroughItsHueAndPartialHueKeepsItsColours) {
    // Hue 5 is record 4; the art's colour has red level 4.
    HueManager::MutableRecord(4).colors[4] = 0x7C00;
    CDragGump* drag = PickUp(Item(kHeld, kApple, kX - 1, 1, 5), 300, 300);
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->Frame(0)->At(3, 3), 0x7C00);
    delete drag;
    // With the partial-hue flag only grey pixels take the hue: this colour is kept.
    Define(kApple, TileFlags::PartialHue, 0);
    drag = PickUp(Item(kTarget, kApple, kX - 1, 1, 5), 300, 300);
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->Frame(0)->At(3, 3), kColour);
}

TEST_F(DragGumpTest, GraphicsOfTheGumpArtRangeShowTheirGumpArt) {
    Define(13700, 0, 0);
    CDragGump* drag = PickUp(Item(kHeld, 13700, kX - 1), 300, 300);
    ASSERT_NE(drag, nullptr);
    // No item art is supplied for graphic 13700; the picture and its 30 x 20 size come from gump
    // art 2331, which SetUp put in the source.
    EXPECT_EQ(drag->gumpArt, 2331);
    EXPECT_EQ(drag->width, 30);
    EXPECT_EQ(drag->height, 20);
    EXPECT_EQ(drag->pitch, 30);
    EXPECT_EQ(drag->Frame(0)->At(29, 19), kColour);
    EXPECT_EQ(drag->x, 300 - 15);
    EXPECT_EQ(drag->y, 300 - 10);
}

TEST_F(DragGumpTest, EveryWayOfEndingTheDragLeavesNoHeldPicture) {
    // The close-all commands leave the held item alone.
    CDragGump* drag = PickUp(Item(kHeld, kApple, kX - 1), 300, 300);
    CGumpManager::CloseAllGumps();
    EXPECT_EQ(CDragGump::Current(), drag);
    // Deleting every gump (the world is left) ends it.
    CGumpManager::ResetForTests();
    // The view was deleted with the other windows, so the stale pointer is dropped before a new
    // view is made.
    view = nullptr;
    ExpectDragEnded();
    // A second pick-up while one is held replaces the first without losing the drag state.
    view = new CMapGump();
    view->visible = 1;
    CDragGump* first = PickUp(Item(kHeld, kApple, kX - 1), 300, 300);
    // Clears the flag by hand while the first picture is still held. The second pick-up must set
    // it again, and the removal of the first picture must not undo that or release the new
    // capture.
    dragging = 0;
    CDragGump* second = PickUp(Item(kTarget, kApple, kX - 1, 1, 0, kY - 1), 300, 300);
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(CDragGump::Current(), second);
    // Only the address of the replaced picture is used; it must not be dereferenced any more.
    EXPECT_FALSE(IsLiveGump(first));
    EXPECT_EQ(dragging, 1);
    EXPECT_EQ(MouseManager::GetCapture(), second);
}

TEST_F(DragGumpTest, ARefusedPickUpPutsTheItemBackWhereItWas) {
    // From the ground.
    CDynamicObj* apple = Item(kHeld, kApple, kX + 1, 4, 33, kY + 1, 5);
    PickUp(apple, 300, 300, 4);
    // Picking the item up takes it out of the world at once, so a refusal has to build it anew
    // from what was remembered: place, height, amount and hue.
    EXPECT_EQ(CObjectManager::FindObject(kHeld), nullptr);
    CDragGump::RejectPickUp(1);
    CDynamicObj* back = CObjectManager::FindObject(kHeld);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->x, kX + 1);
    EXPECT_EQ(back->y, kY + 1);
    EXPECT_EQ(back->z, 5);
    EXPECT_EQ(back->amount, 4);
    EXPECT_EQ(back->hue, 33);
    EXPECT_TRUE(back->IsInWorld());
    EXPECT_EQ(messages, std::vector<std::string>{"That is too far away."});
    ExpectDragEnded();

    // From the player's body: worn again on its layer.
    CDynamicObj* worn = NewDynamicObj(kTarget + 1, kShirt, 0);
    worn->Equip(player, kShirtLayer);
    PickUp(worn, 300, 300);
    // The layer is emptied by the pick-up, so finding the item there afterwards proves that the
    // refusal put it back.
    EXPECT_EQ(player->layers[kShirtLayer], nullptr);
    CDragGump::RejectPickUp(5); // no message for reasons above 4
    ASSERT_NE(player->layers[kShirtLayer], nullptr);
    EXPECT_EQ(static_cast<CDynamicObj*>(player->layers[kShirtLayer])->serial, kTarget + 1);
    // The one message is still that of the first refusal.
    EXPECT_EQ(messages.size(), 1u);

    // From a container: back inside at its place; a container class for a container graphic.
    auto* bag = static_cast<CContainerObj*>(Item(kTarget + 2, kBag, kX + 1));
    // The inner item lies at (40, 50) inside the bag. These are positions in the container, not
    // tiles, and both must survive the refusal.
    CObjectManager::AddToContainer(kTarget + 3, kBag, 0, 1, 40, 50, kTarget + 2, 0);
    CDynamicObj* inner = CObjectManager::FindObject(kTarget + 3);
    ASSERT_NE(inner, nullptr);
    PickUp(inner, 300, 300);
    CDragGump::RejectPickUp(0);
    CDynamicObj* again = CObjectManager::FindObject(kTarget + 3);
    ASSERT_NE(again, nullptr);
    // The item is made again as an object, so its graphic has to decide the class; a plain object
    // would no longer be able to hold anything.
    EXPECT_TRUE(again->IsContainer());
    EXPECT_EQ(again->pContainer, bag);
    EXPECT_EQ(again->x, 40);
    EXPECT_EQ(again->y, 50);
    EXPECT_EQ(messages.back(), "You can not pick that up.");
}

TEST_F(DragGumpTest, ARefusalWithoutAPickUpOrAfterTheItemCameBackMakesNothingTwice) {
    CDragGump::RejectPickUp(0);
    EXPECT_TRUE(reports.Reported("CObjectManager::RestoreDraggedItem: no item was picked up"));
    // The refusal is still told to the player even when there is nothing to put back.
    EXPECT_EQ(messages.size(), 1u);
    // The server described the item again before refusing: no second object.
    PickUp(Item(kHeld, kApple, kX + 1), 300, 300);
    // Describes the held serial again on another tile while the picture is still up, so the
    // refusal finds the item already in the world.
    Item(kHeld, kApple, kX + 2);
    CDragGump::RejectPickUp(2);
    int count = 0;
    for (CDynamicObj* d = pDynamicHead; d; d = d->dynNext) {
        // Adds 1 for each object with the serial. The whole list is walked because a lookup by
        // serial could not show a duplicate.
        count += d->serial == kHeld;
    }
    EXPECT_EQ(count, 1);
    // The server's newer place, kX + 2, wins over the remembered kX + 1.
    EXPECT_EQ(CObjectManager::FindObject(kHeld)->x, kX + 2);
    // The container the item came from is gone: nothing is made, the drag still ends.
    CDynamicObj* bag = Item(kTarget, kBag, kX + 1);
    CObjectManager::AddToContainer(kTarget + 1, kApple, 0, 1, 10, 10, kTarget, 0);
    PickUp(CObjectManager::FindObject(kTarget + 1), 300, 300);
    bag->Release();
    CDragGump::RejectPickUp(0);
    EXPECT_EQ(CObjectManager::FindObject(kTarget + 1), nullptr);
    // The report names the item, kTarget + 1, and not the container that went away.
    EXPECT_TRUE(reports.Reported("the container of item 0x40000601 is gone"));
    ExpectDragEnded();
}

TEST_F(DragGumpTest, TheRightButtonWalksThroughTheWorldViewWhileAnItemIsHeld) {
    CDragGump* drag = PickUp(Item(kHeld, kApple, kX - 1), 300, 300);
    MouseManager::OnRButtonDown(300, 300);
    // The picture holds the capture and so gets the button first, but it must pass the press and
    // the release on to the view for walking. The capture stays with the picture throughout, or
    // the left release that drops the item would go elsewhere.
    EXPECT_EQ(drag->rightButtonDown, 1);
    EXPECT_EQ(view->rightDown, 1);
    EXPECT_EQ(MouseManager::GetCapture(), drag);
    MouseManager::OnRButtonUp(300, 300);
    EXPECT_EQ(drag->rightButtonDown, 0);
    EXPECT_EQ(view->rightDown, 0);
    EXPECT_EQ(MouseManager::GetCapture(), drag);
}

} // namespace
