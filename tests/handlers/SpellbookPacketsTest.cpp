// Spellbooks: the open-container packet with the spellbook kind makes the book's window (or
// redraws the open one), the contents packet fills it with one item per spell; the window pages
// through its index and spell spreads, casts with the exact text command, and lets a spell's icon
// be dragged out onto the desktop, where a double click casts it. Pictures of an index spread, a
// spell spread and an icon.
#include "handlers/ContainerPackets.h"
#include "handlers/ObjectPackets.h"

#include "net/ClientSock.h"
#include "render/GumpArt.h"
#include "tests/support/ReportLog.h"
#include "tests/windows/ContainerTestSupport.h"
#include "windows/CBookGump.h"
#include "windows/CSpellIconGump.h"
#include "windows/CSpellbookGump.h"
#include "windows/Spells.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using containertest::ContainerTest;

constexpr uint32_t kBookSerial = 0x40000700;
constexpr uint16_t kSpellbookGraphic = 3834;
constexpr uint16_t kSpellItemGraphic = 0x1F2E;
constexpr uint16_t kSpellbookKind = 0xFFFF;
constexpr uint32_t kDoubleClick = containertest::kDoubleClickTime;

using Bytes = std::vector<uint8_t>;

struct Packet {
    Bytes b;
    explicit Packet(uint8_t type, bool variable = false) {
        b.push_back(type);
        if (variable) {
            b.push_back(0);
            b.push_back(0);
        }
    }
    Packet& U8(uint32_t v) {
        b.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    Packet& U16(uint32_t v) { return U8(v >> 8).U8(v); }
    Packet& U32(uint32_t v) { return U16(v >> 16).U16(v); }
    Bytes Done(bool variable = false) {
        if (variable) {
            const uint16_t n = static_cast<uint16_t>(b.size());
            std::memcpy(&b[1], &n, 2); // host order, as the dispatch hands it over
        }
        return b;
    }
};

void Dispatch(void (*handler)(PacketSpan), Bytes bytes) {
    handler(PacketSpan(bytes.data(), bytes.size()));
}

Bytes OpenBookPacket(uint32_t serial) {
    return Packet(0x24).U32(serial).U16(kSpellbookKind).Done();
}

// The book's contents: one item per spell number (any amount the server sends).
Bytes Contents(uint32_t book, const std::vector<uint16_t>& numbers) {
    Packet p(0x3C, true);
    p.U16(static_cast<uint32_t>(numbers.size()));
    uint32_t serial = book + 1;
    for (uint16_t n : numbers) {
        p.U32(serial++).U16(kSpellItemGraphic).U8(0).U16(n).U16(0).U16(0).U32(book).U16(0);
    }
    return p.Done(true);
}

Bytes TextCommand(uint8_t type, const std::string& text) {
    Bytes b(text.size() + 5, 0);
    b[0] = 0x12;
    b[2] = static_cast<uint8_t>(b.size());
    b[3] = type;
    std::memcpy(&b[4], text.data(), text.size());
    return b;
}

class SpellbookPacketsTest : public ContainerTest {
protected:
    void SetUp() override {
        ContainerTest::SetUp();
        ResetContainerPacketHooks();
        ResetBookWindowHooks();
        // As the shell wires them.
        GetContainerPacketHooks().openSpellbook = CSpellbookGump::Open;
        GetContainerPacketHooks().redrawSpellbook = CSpellbookGump::Redraw;
        GetBookWindowHooks().playSound = [this](int sound) { bookSounds.push_back(sound); };
        pClientSock = new CClientSock();
        LastCastSpell = -1;
        MakeBook();
    }
    void TearDown() override {
        CGumpManager::ResetForTests();
        delete pClientSock;
        pClientSock = nullptr;
        LastCastSpell = -1;
        ResetBookWindowHooks();
        ResetContainerPacketHooks();
        ContainerTest::TearDown();
    }
    void MakeBook() {
        book = Chest(kBookSerial, kSpellbookGraphic);
        ASSERT_TRUE(book->IsSpellbook());
    }
    // The book opened by the server with these spells in it.
    CSpellbookGump* OpenWith(const std::vector<uint16_t>& numbers) {
        Dispatch(HandleOpenContainerPacket, OpenBookPacket(kBookSerial));
        Dispatch(HandleContainerContentsPacket, Contents(kBookSerial, numbers));
        return Window();
    }
    static CSpellbookGump* Window() {
        for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
            if (g->IsSpellbookGump()) {
                return static_cast<CSpellbookGump*>(g);
            }
        }
        return nullptr;
    }
    static int Count(bool (CGump::*is)() const) {
        int n = 0;
        for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
            n += (g->*is)();
        }
        return n;
    }
    static Bytes Sent() { return Bytes(pClientSock->sendBuf, pClientSock->sendBuf + pClientSock->sendLen); }
    static void ClearSent() { pClientSock->sendLen = 0; }
    void ClickAt(CGump* window, int x, int y) {
        window->HandleLButtonDown(x, y);
        window->HandleLButtonUp(x, y);
        clock.Advance(kDoubleClick + 1);
        window->HandleMouseTick();
    }
    static void DoubleClickAt(CGump* window, int x, int y) {
        window->HandleLButtonDown(x, y);
        window->HandleLButtonUp(x, y);
        window->HandleLButtonDown(x, y);
        window->HandleLButtonUp(x, y);
    }
    // A point on the row-th listed spell of the left or right index page.
    static int ListY(const CSpellbookGump* window, int row) {
        (void)window;
        int w = 0;
        int h = 0;
        int asc = 0;
        FontManager::GetStringInfo(CSpellbookGump::kCastFont, "Aq", w, h, asc);
        return CSpellbookGump::kListRowTop + row * h + 1;
    }

    CContainerObj* book = nullptr;
    std::vector<int> bookSounds;
};

TEST_F(SpellbookPacketsTest, TheOpenPacketMakesOneCentredWindowAndTheContentsFillIt) {
    CSpellbookGump* window = OpenWith({1, 9, 20});
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Count(&CGump::IsSpellbookGump), 1);
    EXPECT_TRUE(window->IsBookGump());
    EXPECT_EQ(window->pOwner, book);
    EXPECT_EQ(book->pContainerGump, window);
    EXPECT_STREQ(window->gumpName, "spellbook gump");
    EXPECT_EQ(window->width, GumpArtWidth(CSpellbookGump::kBackgroundArt));
    EXPECT_EQ(window->height, GumpArtHeight(CSpellbookGump::kBackgroundArt) + 20);
    EXPECT_EQ(window->x, GraphicManager::getGameplayWindowCenterX() - window->width / 2);
    EXPECT_EQ(window->y, GraphicManager::getGameplayWindowCenterY() - window->height / 2);
    EXPECT_EQ(window->HeldSpells(), (std::vector<int>{0, 8, 19}));
    EXPECT_EQ(window->pageCount, 8 + 3);
    EXPECT_EQ(window->CurrentPage(), 1);
    EXPECT_EQ(bookSounds, std::vector<int>{85});
    // The server opens it again: the same window shows the new contents.
    Dispatch(HandleOpenContainerPacket, OpenBookPacket(kBookSerial));
    Dispatch(HandleContainerContentsPacket, Contents(kBookSerial, {64}));
    EXPECT_EQ(Count(&CGump::IsSpellbookGump), 1);
    EXPECT_EQ(window->HeldSpells(), std::vector<int>{63});
    EXPECT_EQ(window->pageCount, 9);
    delete window;
    EXPECT_EQ(book->pContainerGump, nullptr) << "the book forgets its closed window";
    EXPECT_EQ(bookSounds, (std::vector<int>{85, 85}));
}

TEST_F(SpellbookPacketsTest, ASpellAddedOrTakenChangesTheOpenBook) {
    // As the shell wires the world's container notices for a book's window.
    WorldHooks& world = GetWorldHooks();
    world.ItemEnteredContainer = [](CContainerObj* box, CDynamicObj*, ContainerKind) {
        CSpellbookGump::Redraw(box->pContainerGump);
    };
    world.ItemLeftContainer = [](CContainerObj* box, CDynamicObj*) {
        CSpellbookGump::Redraw(box->pContainerGump);
    };
    CSpellbookGump* window = OpenWith({1, 9});
    ASSERT_NE(window, nullptr);
    Dispatch(HandleAddToContainerPacket, Packet(0x25)
                                             .U32(kBookSerial + 50)
                                             .U16(kSpellItemGraphic)
                                             .U8(0)
                                             .U16(5)
                                             .U16(0)
                                             .U16(0)
                                             .U32(kBookSerial)
                                             .U16(0)
                                             .Done());
    EXPECT_EQ(window->HeldSpells(), (std::vector<int>{0, 4, 8})) << "kept in spell order";
    EXPECT_EQ(window->pageCount, 11);
    EXPECT_EQ(window->ListedSpellAt(CSpellbookGump::kLeftX + 5, ListY(window, 1)), 1);
    Dispatch(HandleDeleteObjectPacket, Packet(0x1D).U32(kBookSerial + 1).Done());
    EXPECT_EQ(window->HeldSpells(), (std::vector<int>{4, 8}));
    EXPECT_EQ(window->pageCount, 10);
}

TEST_F(SpellbookPacketsTest, SpreadsPairTheCirclesThenShowOneSpellAPage) {
    const struct {
        const char* what;
        std::vector<uint16_t> spells;
        int lastSpread;
        int leftListed;  // contents position listed first on spread 1's left page, -1 for none
        int rightListed; // on its right page
    } cases[] = {
        {"no spells: eight index pages, the corner stops at spread 7", {}, 7, -1, -1},
        {"spells 1 and 9: one on each page of spread 1, spell pages from 9", {1, 9}, 9, 0, 1},
        {"three spells of the second circle", {9, 10, 16}, 11, -1, 0},
    };
    for (const auto& c : cases) {
        Fresh();
        MakeBook();
        CSpellbookGump* window = OpenWith(c.spells);
        ASSERT_NE(window, nullptr) << c.what;
        EXPECT_EQ(window->ListedSpellAt(CSpellbookGump::kLeftX + 5, ListY(window, 0)), c.leftListed)
            << c.what;
        EXPECT_EQ(window->ListedSpellAt(CSpellbookGump::kRightX + 5, ListY(window, 0)), c.rightListed)
            << c.what;
        for (int turn = 0; turn < 10; ++turn) {
            window->NextPage();
        }
        EXPECT_EQ(window->CurrentPage(), c.lastSpread) << c.what;
        for (int turn = 0; turn < 10; ++turn) {
            window->PrevPage();
        }
        EXPECT_EQ(window->CurrentPage(), 1) << c.what;
        // A saved spread is held to the book's spreads.
        const struct {
            int asked;
            int spread;
        } turns[] = {{0, 1}, {4, 3}, {7, 7}, {99, c.lastSpread}, {-5, 1}};
        for (const auto& t : turns) {
            window->TurnTo(t.asked);
            EXPECT_EQ(window->CurrentPage(), t.spread) << c.what << ", spread " << t.asked;
        }
    }
    // The second circle's three spells: rows 0-2 of the right page, nothing below.
    CSpellbookGump* window = Window();
    EXPECT_EQ(window->ListedSpellAt(CSpellbookGump::kRightX + 5, ListY(window, 2)), 2);
    EXPECT_EQ(window->ListedSpellAt(CSpellbookGump::kRightX + 5, ListY(window, 3)), -1);
    EXPECT_EQ(window->ListedSpellAt(200, ListY(window, 0)), -1) << "the spine lists nothing";
}

TEST_F(SpellbookPacketsTest, ClicksOnTabsCornersAndListedSpellsTurnThePages) {
    CSpellbookGump* window = OpenWith({1, 9, 20, 33, 57, 64});
    ASSERT_NE(window, nullptr);
    bookSounds.clear();
    const int tabW = GumpArtWidth(CSpellbookGump::kFirstTabArt);
    const struct {
        const char* what;
        int x;
        int y;
        int spread;
    } clicks[] = {
        {"tab of circle 3", 130 + 2, CSpellbookGump::kTabY + 2, 3},
        {"tab of circle 8", 332 + tabW - 1, CSpellbookGump::kTabY + 2, 7},
        {"tab of circle 2", 93, CSpellbookGump::kTabY + 2, 1},
        // Spread 1 lists spell 1 (position 0) left and spell 9 (position 1) right.
        {"spell 9 on the index: its own page, the right one of spread 9", CSpellbookGump::kRightX + 3,
         ListY(window, 0), 9},
        {"the previous corner", CSpellbookGump::kPrevCornerX + 2, CSpellbookGump::kCornerY + 2, 7},
        {"the next corner", CSpellbookGump::kNextCornerX + 20, CSpellbookGump::kCornerY + 2, 9},
    };
    int turns = 0;
    for (const auto& c : clicks) {
        ClickAt(window, c.x, c.y);
        EXPECT_EQ(window->CurrentPage(), c.spread) << c.what;
        turns += std::string(c.what).find("corner") != std::string::npos;
    }
    EXPECT_EQ(static_cast<int>(bookSounds.size()), turns) << "tabs and index clicks turn quietly";
    // A double click on the corners goes to the first or the last spread.
    DoubleClickAt(window, CSpellbookGump::kNextCornerX + 20, CSpellbookGump::kCornerY + 2);
    EXPECT_EQ(window->CurrentPage(), 13) << "page count 14 (even): spread 13";
    DoubleClickAt(window, CSpellbookGump::kPrevCornerX + 2, CSpellbookGump::kCornerY + 2);
    EXPECT_EQ(window->CurrentPage(), 1);
    EXPECT_TRUE(Sent().empty()) << "turning casts nothing";
}

TEST_F(SpellbookPacketsTest, DoubleClickingASpellCastsItMinimisesTheBookAndMarksItsCircle) {
    const struct {
        uint16_t number;
        int row;      // its row on the index page
        bool onRight; // the right page of the spread
        int spread;   // the index spread that opens next time
    } cases[] = {
        {4, 1, false, 1},
        {12, 0, true, 1},
        {20, 0, false, 3},
        {64, 0, true, 7},
    };
    for (const auto& c : cases) {
        Fresh();
        MakeBook();
        LastCastSpell = -1;
        CSpellbookGump* window = OpenWith({1, 4, 12, 20, 64});
        ASSERT_NE(window, nullptr);
        window->leftPage = c.spread;
        window->RedrawPages();
        ClearSent();
        const int x = c.onRight ? CSpellbookGump::kRightX + 3 : CSpellbookGump::kLeftX + 3;
        DoubleClickAt(window, x, ListY(window, c.row));
        EXPECT_EQ(Sent(), TextCommand(39, std::to_string(c.number) + " " + std::to_string(kBookSerial)))
            << "spell " << c.number;
        EXPECT_EQ(LastCastSpell, c.number - 1);
        EXPECT_TRUE(window->minimized) << "spell " << c.number;
        // A double click restores it.
        DoubleClickAt(window, 5, 5);
        EXPECT_FALSE(window->minimized);
        // Opened again from the other index spread, the book shows the cast spell's circle.
        delete window;
        window = OpenWith({1, 4, 12, 20, 64});
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->CurrentPage(), c.spread) << "spell " << c.number;
    }
    // On a spell spread the icons cast: spread 9 shows spells 1 (left) and 4 (right).
    CSpellbookGump* window = Window();
    window->leftPage = 9;
    window->RedrawPages();
    ClearSent();
    DoubleClickAt(window, CSpellbookGump::kRightX + 5, CSpellbookGump::kIconY + 5);
    EXPECT_EQ(Sent(), TextCommand(39, "4 " + std::to_string(kBookSerial)));
    // A book without the last spell opens at the first spread.
    LastCastSpell = 40;
    delete window;
    window = OpenWith({1});
    EXPECT_EQ(window->CurrentPage(), 1);
}

TEST_F(SpellbookPacketsTest, ASpellDraggedOutBecomesOneIconThatCastsOnADoubleClick) {
    CSpellbookGump* window = OpenWith({1, 4});
    ASSERT_NE(window, nullptr);
    window->leftPage = 9;
    window->RedrawPages();
    const int px = CSpellbookGump::kRightX + 10;
    const int py = CSpellbookGump::kIconY + 10;
    int sx = px;
    int sy = py;
    CGump::GumpToScreenCoords(window, sx, sy);
    MouseManager::SetMousePos(sx, sy);
    window->HandleLButtonDown(px, py);
    EXPECT_EQ(window->pressedSpell, 1);
    window->HandleMouseDrag(px + 4, py + 4);
    EXPECT_EQ(Count(&CGump::IsSpellIconGump), 0) << "4 pixels across and down are still a press";
    MouseManager::SetMousePos(sx + 4, sy + 5);
    window->HandleMouseDrag(px + 4, py + 5);
    ASSERT_EQ(Count(&CGump::IsSpellIconGump), 1);
    CSpellIconGump* icon = CSpellIconGump::Find(3);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->SpellIndex(), 3);
    EXPECT_STREQ(icon->gumpName, "spellicon gump");
    EXPECT_EQ(icon->x, sx + 4 - 20);
    EXPECT_EQ(icon->y, sy + 5 - 20);
    EXPECT_EQ(icon->width % 8, 0);
    EXPECT_EQ(MouseManager::GetCapture(), icon) << "the icon follows the mouse";
    EXPECT_EQ(window->buttonDown, 0);
    // The icon moves with the mouse until the button comes up.
    const int before = icon->x;
    icon->HandleMouseDrag(icon->width / 2 + 30, icon->height / 2);
    EXPECT_EQ(icon->x, before + 30);
    icon->HandleLButtonUp(0, 0);
    EXPECT_EQ(MouseManager::GetCapture(), nullptr);
    EXPECT_TRUE(Sent().empty());
    // The same spell dragged again raises the icon on screen instead of making a second one.
    CGumpManager::AddGump(new CSpellIconGump(0, 0, 0), nullptr);
    ASSERT_NE(CGumpManager::pHead, icon);
    window->BringToFront(false);
    window->HandleLButtonDown(px, py);
    window->HandleMouseDrag(px + 10, py);
    EXPECT_EQ(Count(&CGump::IsSpellIconGump), 2);
    EXPECT_EQ(CGumpManager::pHead, icon);
    EXPECT_EQ(MouseManager::GetCapture(), icon) << "the raised icon takes over the press";
    icon->HandleLButtonUp(0, 0);
    // A double click on the icon casts its spell; a single click does not.
    ClickAt(icon, 5, 5);
    EXPECT_TRUE(Sent().empty());
    DoubleClickAt(icon, 5, 5);
    EXPECT_EQ(Sent(), TextCommand(86, "4"));
    EXPECT_EQ(LastCastSpell, 3);
    // The icon stays when the book goes, and the right button closes it.
    delete window;
    ASSERT_EQ(CSpellIconGump::Find(3), icon);
    icon->HandleRButtonUp(1, 1);
    EXPECT_EQ(CSpellIconGump::Find(3), nullptr);
}

TEST_F(SpellbookPacketsTest, HostilePacketsAreLoggedAndOpenNothing) {
    testsupport::ReportLog log;
    const struct {
        const char* what;
        Bytes packet;
        const char* logged;
    } opens[] = {
        {"an unknown book", OpenBookPacket(0x40000FFF), "no object 0x40000FFF for a spellbook"},
        {"a book that is no container", OpenBookPacket(0x40000701), "is no container"},
        {"a short open packet", Packet(0x24).U32(kBookSerial).U8(0xFF).Done(), "HandleOpenContainerPacket"},
    };
    new CDynamicObj(0x40000701, 0x00C0, 0);
    for (const auto& c : opens) {
        log.Clear();
        Dispatch(HandleOpenContainerPacket, c.packet);
        EXPECT_EQ(Count(&CGump::IsSpellbookGump), 0) << c.what;
        EXPECT_EQ(log.Count(c.logged), 1) << c.what << ": " << log.LastFull();
    }
    // Items whose amount is no spell number are not spells; a short row list is dropped whole.
    CSpellbookGump* window = OpenWith({0, 3, 65, 0xFFFF, 64});
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->HeldSpells(), (std::vector<int>{2, 63}));
    EXPECT_EQ(window->pageCount, 10);
    Bytes cut = Contents(kBookSerial, {5, 6});
    cut.resize(cut.size() - 3);
    log.Clear();
    Dispatch(HandleContainerContentsPacket, cut);
    EXPECT_FALSE(log.Empty());
    EXPECT_EQ(window->HeldSpells(), (std::vector<int>{2, 63}));
    // The book object goes: its window goes with it, and the icons stay.
    CGumpManager::AddGump(new CSpellIconGump(10, 10, 2), nullptr);
    delete book;
    EXPECT_EQ(Count(&CGump::IsSpellbookGump), 0);
    EXPECT_EQ(Count(&CGump::IsSpellIconGump), 1);
    // An icon of no spell is held to the table's range.
    CSpellIconGump odd(0, 0, 99);
    EXPECT_EQ(odd.SpellIndex(), 63);
}

TEST_F(SpellbookPacketsTest, GoldenIndexSpreadSpellSpreadAndIcon) {
    LastCastSpell = 8;
    CSpellbookGump* window = OpenWith({1, 4, 9, 12, 16});
    ASSERT_NE(window, nullptr);
    gumptest::ExpectGolden("spellbook_index.txt", *window->Frame(0));
    window->leftPage = 11; // spells 9 (the last cast, with the bookmark) and 12
    window->RedrawPages();
    gumptest::ExpectGolden("spellbook_spells.txt", *window->Frame(0));
    CSpellIconGump icon(0, 0, 17);
    gumptest::ExpectGolden("spell_icon.txt", *icon.Frame(0));
}

} // namespace
