// The server's menus and text requests: the object picker, the text picker and the query. Each
// answer is checked as the bytes queued on the connection (0x7D and 0xAC), for every way of
// choosing, cancelling and closing; then the field limits, hostile menus and the pictures.
#include "tests/windows/WindowsTestSupport.h"
#include "windows/CObjPickerGump.h"
#include "windows/CStringPickerGump.h"
#include "windows/CStringQueryGump.h"

#include "gump/CButtonGump.h"
#include "gump/CInputControlGump.h"
#include "gump/CWaitingGump.h"
#include "net/ClientSock.h"
#include "render/StaticArt.h"
#include "windows/SharedWindowHandlers.h"
#include "world/TileData.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The double-click time handed to the windows through the hook. Tests that want two separate
// clicks move the clock one past it.
constexpr uint32_t kDoubleClick = 500;
constexpr uint16_t kChest = 0x0040;
constexpr uint16_t kBarrel = 0x0041;
constexpr uint16_t kGold = 0x0070;
constexpr uint16_t kNoArt = 0x0FFF; // a graphic without art (and no stand-in at 0x4000)
// The strip of pictures in window coordinates: its first row, its first column, and a row well
// inside it that the tests use for their clicks.
constexpr int kStripTop = 47;
constexpr int kStripLeft = 40;
constexpr int kStripMiddle = 69;

// Item art sits 0x4000 above the item's graphic number. The tests add these widths up to find
// where each picture starts, so their positions follow the loaded art. Missing art gives 0, which
// they rule out before relying on a width.
int ArtWidth(uint16_t graphic) {
    const ArtRecord art(GetArtItem(0x4000u + graphic));
    return art ? art.Width() : 0;
}

// 0x7D as the connection queues it.
Bytes MenuChoice(uint32_t serial, uint16_t menu, uint16_t index, uint16_t graphic, uint16_t hue) {
    // Thirteen bytes, each number high byte first: serial 0x40001234 becomes 0x40, 0x00, 0x12,
    // 0x34. The index counts from 1, and an answer without a choice has index, graphic and hue all
    // 0.
    return Bytes{0x7D,
                 static_cast<uint8_t>(serial >> 24),
                 static_cast<uint8_t>(serial >> 16),
                 static_cast<uint8_t>(serial >> 8),
                 static_cast<uint8_t>(serial),
                 static_cast<uint8_t>(menu >> 8),
                 static_cast<uint8_t>(menu),
                 static_cast<uint8_t>(index >> 8),
                 static_cast<uint8_t>(index),
                 static_cast<uint8_t>(graphic >> 8),
                 static_cast<uint8_t>(graphic),
                 static_cast<uint8_t>(hue >> 8),
                 static_cast<uint8_t>(hue)};
}

// 0xAC as the connection queues it (the length in network order).
Bytes EntryReply(uint32_t serial, uint16_t id, uint8_t flag, const std::string& text) {
    // Twelve bytes come before the text and one zero after it. For "abc" the packet is 12 + 3 + 1
    // = 16 bytes long and the text length inside it is 4, as it counts the zero; an empty text
    // gives 13 and 1.
    const size_t length = 12 + text.size() + 1;
    Bytes b{0xAC,
            static_cast<uint8_t>(length >> 8),
            static_cast<uint8_t>(length),
            static_cast<uint8_t>(serial >> 24),
            static_cast<uint8_t>(serial >> 16),
            static_cast<uint8_t>(serial >> 8),
            static_cast<uint8_t>(serial),
            static_cast<uint8_t>(id >> 8),
            static_cast<uint8_t>(id),
            flag,
            static_cast<uint8_t>((text.size() + 1) >> 8),
            static_cast<uint8_t>(text.size() + 1)};
    for (char c : text) {
        b.push_back(static_cast<uint8_t>(c));
    }
    b.push_back(0);
    return b;
}

class PickerWindowsTest : public windowstest::WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        ResetSharedHandlerHooks();
        // A fixed time instead of the system's setting, so the tests behave the same on every
        // machine.
        GetSharedHandlerHooks().doubleClickTime = [] { return kDoubleClick; };
        pClientSock = new CClientSock();
    }
    void TearDown() override {
        delete pClientSock;
        // The object picker answers as it is deleted and skips that when there is no connection. A
        // null pointer lets a picker that goes later do so, where a freed one would not.
        pClientSock = nullptr;
        ResetSharedHandlerHooks();
        // Drops the item name that one of the tests writes into the tile data.
        TileData::Clear();
        WindowsTest::TearDown();
    }
    // What was queued since the last call.
    static Bytes Sent() {
        Bytes out(pClientSock->sendBuf, pClientSock->sendBuf + pClientSock->sendLen);
        // Emptied by hand, since otherwise the next answer would be compared with this one still
        // in front of it.
        pClientSock->sendLen = 0;
        return out;
    }
    // The test clock does not move between the two clicks, so they are always close enough to
    // count as one double click. The choice can delete the window: afterwards callers only ask
    // whether the pointer is still live.
    static void DoubleClick(CGump* window, int x, int y) {
        window->HandleLButtonDown(x, y);
        window->HandleLButtonUp(x, y);
        window->HandleLButtonDown(x, y);
        window->HandleLButtonUp(x, y);
    }
    // Opens at 0, 0, so window and screen coordinates agree. The hues and texts may be shorter
    // than the list of graphics or left out. The serial and menu number are the ones every
    // expected answer repeats.
    static CObjPickerGump* OpenObjects(std::vector<uint16_t> graphics, std::vector<uint16_t> hues = {},
                                       std::vector<std::string> texts = {}) {
        auto* picker = new CObjPickerGump(0, 0, "Pick one", 0x40001234, 7, graphics, hues, texts);
        CGumpManager::AddGump(picker, nullptr);
        return picker;
    }
    static CStringPickerGump* OpenStrings(std::vector<std::string> texts,
                                          std::vector<uint16_t> graphics = {}) {
        // Graphics left out are numbered from 0x100, so the answer shows which entry was taken:
        // the second sends 0x101. With no texts either, the menu has no entries at all.
        if (graphics.empty()) {
            for (size_t i = 0; i < texts.size(); ++i) {
                graphics.push_back(static_cast<uint16_t>(0x100 + i));
            }
        }
        auto* picker = new CStringPickerGump("Which way?", 0x55, 9, graphics, texts);
        CGumpManager::AddGump(picker, nullptr);
        return picker;
    }
    // Bit 0 of the flags allows cancelling. Style 1 gives a text field, style 2 a number field,
    // and the other styles tried here give none. The maximum is a count of characters for a text
    // and the largest value for a number.
    static CStringQueryGump* OpenQuery(uint8_t flags, uint8_t style, uint32_t maximum) {
        auto* query = new CStringQueryGump(0x77, 3, "How many?", flags, style, maximum, "Type it in");
        CGumpManager::AddGump(query, nullptr);
        return query;
    }
    // The point is relative to the button, so a click lands on it wherever its window stands.
    static void Click(CButtonGump* button) {
        button->HandleLButtonDown(1, 1);
        button->HandleLButtonUp(1, 1);
    }
    static void Type(CGump* field, const std::string& keys) {
        for (char c : keys) {
            // Goes through unsigned char so that a character above 127 does not arrive as a
            // negative key where char is signed.
            field->HandleKey(static_cast<unsigned char>(c));
        }
    }
};

// --- the object picker ---

TEST_F(PickerWindowsTest, ADoubleClickOnAPictureSendsItsIndexGraphicAndHue) {
    const int chest = ArtWidth(kChest);
    const int barrel = ArtWidth(kBarrel);
    // A width of 0 would make neighbouring cases point at the same column, so the test stops here
    // without the art.
    ASSERT_GT(chest, 0);
    ASSERT_GT(barrel, 0);
    // The cases sit on the borders between pictures. A picture covers its left edge up to left +
    // width - 1, and the next column belongs to its neighbour: with a chest 44 wide, column 83 is
    // still the chest and column 84 the barrel.
    struct Case {
        const char* name;
        int x;
        uint16_t index;
        uint16_t graphic;
        uint16_t hue;
    } cases[] = {
        {"the first picture's left edge", kStripLeft, 1, kChest, 0},
        {"the first picture's last column", kStripLeft + chest - 1, 1, kChest, 0},
        {"the second picture", kStripLeft + chest, 2, kBarrel, 0x21},
        {"the third picture, hued", kStripLeft + chest + barrel + 1, 3, kGold, 0x35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new picker for each case, because a choice closes it.
        CObjPickerGump* picker = OpenObjects({kChest, kBarrel, kGold}, {0, 0x21, 0x35});
        DoubleClick(picker, c.x, kStripMiddle);
        EXPECT_FALSE(IsLiveGump(picker));
        EXPECT_EQ(Sent(), MenuChoice(0x40001234, 7, c.index, c.graphic, c.hue));
    }
}

TEST_F(PickerWindowsTest, TheObjectPickerAnswersNoChoiceWhicheverWayItCloses) {
    // The right button.
    CObjPickerGump* picker = OpenObjects({kChest, kBarrel});
    // One right click is enough, wherever it lands; the answer still goes out, with all three
    // values 0.
    picker->HandleRButtonUp(5, 5);
    EXPECT_FALSE(IsLiveGump(picker));
    EXPECT_EQ(Sent(), MenuChoice(0x40001234, 7, 0, 0, 0));
    // The close-all command.
    OpenObjects({kChest});
    CGumpManager::CloseAllGumps();
    EXPECT_EQ(Sent(), MenuChoice(0x40001234, 7, 0, 0, 0));
    // Without a connection nothing is sent, and nothing breaks.
    picker = OpenObjects({kChest});
    // Set aside so that the picker goes while there is no connection. It has to be put back, both
    // for Sent to read its queue and for TearDown to free it.
    CClientSock* sock = pClientSock;
    pClientSock = nullptr;
    delete picker;
    pClientSock = sock;
    EXPECT_TRUE(Sent().empty());
}

TEST_F(PickerWindowsTest, ClicksThatAreNotADoubleClickOnAPictureChooseNothing) {
    CObjPickerGump* picker = OpenObjects({kChest, kBarrel});
    // A double click outside the strip, a single click, two clicks too far apart in time, and a
    // press held past the double-click time (a drag) then released.
    DoubleClick(picker, 10, 10);
    picker->HandleLButtonDown(kStripLeft + 2, kStripMiddle);
    picker->HandleLButtonUp(kStripLeft + 2, kStripMiddle);
    // One past the limit, so the next press starts a new click instead of completing a pair.
    clock.Advance(kDoubleClick + 1);
    // The picker learns from the tick that the time is over; moving the clock does not call it.
    picker->HandleMouseTick();
    picker->HandleLButtonDown(kStripLeft + 2, kStripMiddle);
    picker->HandleLButtonUp(kStripLeft + 2, kStripMiddle);
    clock.Advance(kDoubleClick + 1);
    picker->HandleMouseTick();
    picker->HandleLButtonDown(kStripLeft + 2, kStripMiddle);
    clock.Advance(kDoubleClick + 1);
    // With the button still down, this tick turns the press into a drag, and the release after it
    // ends the drag instead of counting as a second click.
    picker->HandleMouseTick();
    EXPECT_EQ(picker->drag.dragging, 1);
    picker->HandleLButtonUp(kStripLeft + 2, kStripMiddle);
    EXPECT_TRUE(IsLiveGump(picker));
    // Counts from 1 like the index in the packet, so 0 means that nothing was chosen.
    EXPECT_EQ(picker->chosenEntry, 0);
    EXPECT_TRUE(Sent().empty());
    delete picker;
    // The answer sent on deletion confirms it: index 0 after all those clicks.
    EXPECT_EQ(Sent(), MenuChoice(0x40001234, 7, 0, 0, 0));
}

TEST_F(PickerWindowsTest, TheWindowFollowsTheMouseWhileTheButtonIsHeld) {
    CObjPickerGump* picker = OpenObjects({kChest});
    picker->Move(100, 100, false);
    picker->HandleLButtonDown(50, 20);
    // The window moves by the distance from the point of the press: 10 across and 7 down, from
    // 100, 100 to 110, 107.
    picker->HandleMouseDrag(60, 27);
    EXPECT_EQ(picker->x, 110);
    EXPECT_EQ(picker->y, 107);
    picker->HandleLButtonUp(50, 20);
    // The release ended the drag, so this much larger move must leave the window at 110.
    picker->HandleMouseDrag(90, 90);
    EXPECT_EQ(picker->x, 110);
}

TEST_F(PickerWindowsTest, TheNameUnderTheMouseComesFromTheTextOrTheTileData) {
    // Gives the barrel a known name for the entry that has to fall back on the tile data.
    std::strcpy(TileData::MutableItem(kBarrel).name, "barrel");
    const std::string longName(40, 'n');
    // The third text is longer than the label holds, and the check below expects it cut to
    // kNameLength characters.
    CObjPickerGump* picker = OpenObjects({kChest, kBarrel, kGold}, {}, {"A chest", "", longName});
    EXPECT_EQ(picker->EntryText(1), "barrel");
    const int chest = ArtWidth(kChest);
    const int barrel = ArtWidth(kBarrel);
    picker->HandleMouseMove(kStripLeft + 1, kStripMiddle);
    EXPECT_STREQ(picker->nameLabel->GetText(), "A chest");
    picker->HandleMouseMove(kStripLeft + chest + 1, kStripMiddle);
    // The entry under the mouse counts from 0, unlike the chosen one, so -1 stands for none.
    EXPECT_EQ(picker->hoveredEntry, 1);
    EXPECT_STREQ(picker->nameLabel->GetText(), "barrel");
    picker->HandleMouseMove(kStripLeft + chest + barrel + 1, kStripMiddle);
    EXPECT_EQ(std::string(picker->nameLabel->GetText()), std::string(CObjPickerGump::kNameLength, 'n'));
    // Row 46, one above the strip. Leaving it must also clear the label, or the last name would
    // stay on show.
    picker->HandleMouseMove(kStripLeft + 1, kStripTop - 1); // above the strip
    EXPECT_EQ(picker->hoveredEntry, -1);
    EXPECT_STREQ(picker->nameLabel->GetText(), "");
}

TEST_F(PickerWindowsTest, HiddenGraphicsTakeNoRoomAndMissingArtTakesFortyFour) {
    // 0x4001 is above the shown range: not drawn, not hit. A graphic without art is 44 wide.
    CObjPickerGump* picker = OpenObjects({kNoArt, 0x4001, kChest});
    // The first entry covers 44 columns, 40 to 83. Column 84 then belongs to entry 2, since entry
    // 1 takes no width.
    EXPECT_EQ(picker->EntryAt(kStripLeft, kStripMiddle), 0);
    EXPECT_EQ(picker->EntryAt(kStripLeft + 43, kStripMiddle), 0);
    EXPECT_EQ(picker->EntryAt(kStripLeft + 44, kStripMiddle), 2);
    DoubleClick(picker, kStripLeft + 45, kStripMiddle);
    // The hidden entry still counts in the numbering: the chest is third in the server's list and
    // answers 3, though it is the second picture on show.
    EXPECT_EQ(Sent(), MenuChoice(0x40001234, 7, 3, kChest, 0));
}

// Runs the animation to its end (a bounded number of ticks).
int RunAnimation(CObjPickerGump* picker) {
    int ticks = 0;
    // The limit keeps an animation that never ends from hanging the test run. A result of 1000
    // means it was reached, so the tests ask for less.
    while (picker->scrolling && ticks < 1000) {
        picker->Update();
        ++ticks;
    }
    return ticks;
}

TEST_F(PickerWindowsTest, ScrollingMovesOneEntryAndIgnoresTheArrowsWhileItRuns) {
    CObjPickerGump* picker = OpenObjects({kChest, kBarrel, kGold});
    ObjPickerScrollLeftCallback(picker); // already at the first entry
    EXPECT_EQ(picker->scrolling, 0);
    ObjPickerScrollRightCallback(picker);
    EXPECT_EQ(picker->scrolling, 1);
    // Neither of these two calls may be stored for later: when the animation ends the strip has
    // moved by exactly one entry.
    ObjPickerScrollRightCallback(picker); // while it runs
    ObjPickerScrollLeftCallback(picker);
    EXPECT_LT(RunAnimation(picker), 1000);
    EXPECT_EQ(picker->firstVisible, 1);
    // A finished animation leaves no part of a picture scrolled off; the strip starts on the edge
    // of an entry.
    EXPECT_EQ(picker->scrollOffset, 0);
    ObjPickerScrollRightCallback(picker);
    RunAnimation(picker);
    EXPECT_EQ(picker->firstVisible, 2);
    ObjPickerScrollRightCallback(picker); // the last entry is first: nothing
    EXPECT_EQ(picker->scrolling, 0);
    // The strip now starts at the third entry.
    EXPECT_EQ(picker->EntryAt(kStripLeft, kStripMiddle), 2);
    ObjPickerScrollLeftCallback(picker);
    // Scrolling left changes the first entry at once and then slides it into place, so the value
    // is the same before and after the animation.
    EXPECT_EQ(picker->firstVisible, 1);
    EXPECT_LT(RunAnimation(picker), 1000);
    EXPECT_EQ(picker->firstVisible, 1);
    EXPECT_EQ(picker->EntryAt(kStripLeft, kStripMiddle), 1);
}

TEST_F(PickerWindowsTest, EveryAnimationEndsWhateverTheArtWidth) {
    // Without art and with art of every small width the step never reaches 0.
    CObjPickerGump* picker = OpenObjects({kNoArt, kNoArt, kNoArt});
    ObjPickerScrollRightCallback(picker);
    // Missing art counts as 44 wide here too, which gives a step of 9.
    EXPECT_EQ(picker->scrollStep, 9);
    EXPECT_LT(RunAnimation(picker), 1000);
    ObjPickerScrollLeftCallback(picker);
    // To the left the strip starts almost a whole picture over, at 43 of its 44 columns, and a
    // negative step brings it back to 0.
    EXPECT_EQ(picker->scrollOffset, 43);
    EXPECT_EQ(picker->scrollStep, -9);
    EXPECT_LT(RunAnimation(picker), 1000);
    EXPECT_EQ(picker->firstVisible, 0);
    // Widths small enough for a step taken as a fraction of them to round down to 0, with which
    // the animation would never end.
    for (int w : {1, 2, 6, 7, 9, 10}) {
        SCOPED_TRACE(w);
        // A narrow item art replaced in memory.
        Bytes art{0, 0, 0, 0, static_cast<uint8_t>(w), 0, 1, 0, 0, 0};
        // The record grows with the width: 10 bytes, these 4, two for each column and 4 at the
        // end, so 20 bytes for a width of 1 and 38 for 10.
        art.insert(art.end(), {0, 0, static_cast<uint8_t>(w), 0});
        for (int i = 0; i < w; ++i) {
            art.insert(art.end(), {0x1F, 0x7C});
        }
        art.insert(art.end(), {0, 0, 0, 0});
        SetReplacedArt(0x4000u + 0x0123, art.data(), art.size());
        // Makes sure that the replacement is what gets read; otherwise the loop would test the
        // same art six times.
        ASSERT_EQ(ArtWidth(0x0123), w);
        CObjPickerGump* narrow = OpenObjects({0x0123, 0x0123});
        ObjPickerScrollRightCallback(narrow);
        EXPECT_LT(RunAnimation(narrow), 1000);
        EXPECT_EQ(narrow->firstVisible, 1);
        ObjPickerScrollLeftCallback(narrow);
        EXPECT_LT(RunAnimation(narrow), 1000);
        EXPECT_EQ(narrow->firstVisible, 0);
        // The picker queues its answer as it goes. Nothing here reads it, and the next test has a
        // new connection.
        delete narrow;
    }
    // The replaced art is shared by all windows, so it has to be gone before another test looks at
    // items.
    ClearReplacedArt();
}

TEST_F(PickerWindowsTest, HostileObjectMenusAreShownAndAnswered) {
    // 255 entries with texts of 255 characters, all of them scrolled through.
    std::vector<uint16_t> graphics(255, kGold);
    std::vector<std::string> texts(255, std::string(255, 'x'));
    CObjPickerGump* picker = OpenObjects(graphics, std::vector<uint16_t>(255, 0xFFFF), texts);
    // From the first entry to the last takes 254 steps. The 46 calls left over must do nothing.
    for (int i = 0; i < 300; ++i) {
        ObjPickerScrollRightCallback(picker);
        RunAnimation(picker);
    }
    EXPECT_EQ(picker->firstVisible, 254);
    picker->HandleMouseMove(kStripLeft + 1, kStripMiddle);
    EXPECT_EQ(std::strlen(picker->nameLabel->GetText()), static_cast<size_t>(CObjPickerGump::kNameLength));
    DoubleClick(picker, kStripLeft + 1, kStripMiddle);
    // Position 254 answers as 255, and the hue 0xFFFF comes back just as the server gave it.
    EXPECT_EQ(Sent(), MenuChoice(0x40001234, 7, 255, kGold, 0xFFFF));
    // Fewer hues and texts than graphics: the missing ones are 0 and the tile-data name.
    picker = OpenObjects({kChest, kBarrel}, {5}, {});
    DoubleClick(picker, kStripLeft + ArtWidth(kChest), kStripMiddle);
    EXPECT_EQ(Sent(), MenuChoice(0x40001234, 7, 2, kBarrel, 0));
    // No entries at all: nothing to hit, nothing to scroll; closing answers 0.
    picker = OpenObjects({});
    ObjPickerScrollRightCallback(picker);
    ObjPickerScrollLeftCallback(picker);
    DoubleClick(picker, kStripLeft + 1, kStripMiddle);
    EXPECT_TRUE(IsLiveGump(picker));
    // The double click above found no entry and left the window open, so closing it is the only
    // way to answer.
    picker->HandleRButtonUp(0, 0);
    EXPECT_EQ(Sent(), MenuChoice(0x40001234, 7, 0, 0, 0));
}

TEST_F(PickerWindowsTest, ObjectPickerPicture) {
    std::fill(BackBuffer::Pixels(), BackBuffer::Pixels() + BackBuffer::Size(), 0x0C63);
    CObjPickerGump* picker = OpenObjects({kChest, kBarrel, kGold}, {0, 0, 0x35}, {"chest", "barrel", "gold"});
    // Puts the mouse on the first picture, so that the golden picture includes its name.
    picker->HandleMouseMove(kStripLeft + 1, kStripMiddle);
    CGumpManager::DrawAllGumps(Rect{0, 0, 640, 480}, 0);
    gumptest::ExpectGoldenScreen("object_picker.txt", Rect{0, 0, picker->width, picker->height});
}

// --- the text picker ---

TEST_F(PickerWindowsTest, ExactlyOneBoxStaysTicked) {
    CStringPickerGump* picker = OpenStrings({"north", "south", "east"});
    // A reference into the picker, good only while that window lives.
    const auto& boxes = picker->Boxes();
    ASSERT_EQ(boxes.size(), 3u);
    Click(boxes[0]);
    EXPECT_EQ(picker->TickedIndex(), 1);
    Click(boxes[1]);
    // Frame 1 is the ticked box and frame 0 the empty one. Ticking the second has cleared the
    // first.
    EXPECT_EQ(boxes[0]->curFrame, 0);
    EXPECT_EQ(boxes[1]->curFrame, 1);
    Click(boxes[1]); // the ticked box cannot be cleared
    EXPECT_EQ(boxes[1]->curFrame, 1);
    // The ticked index counts from 1, so box 1 gives 2 and 0 is free to mean none.
    EXPECT_EQ(picker->TickedIndex(), 2);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(PickerWindowsTest, OkSendsTheTickedEntryWithItsGraphicAndNoHue) {
    for (int ticked = 1; ticked <= 3; ++ticked) {
        SCOPED_TRACE(ticked);
        // The first graphic is 0, which must go out as it is next to a real index.
        CStringPickerGump* picker = OpenStrings({"a", "b", "c"}, {0, 0x0E75, 0x0EED});
        Click(picker->Boxes()[static_cast<size_t>(ticked - 1)]);
        Click(picker->okButton);
        EXPECT_FALSE(IsLiveGump(picker));
        const uint16_t graphics[] = {0, 0x0E75, 0x0EED};
        EXPECT_EQ(Sent(), MenuChoice(0x55, 9, static_cast<uint16_t>(ticked), graphics[ticked - 1], 0));
        // OK has to release the modal state together with the window, or the windows below would
        // get no input.
        EXPECT_EQ(CGumpManager::pModal, nullptr);
    }
}

TEST_F(PickerWindowsTest, OkWithNothingTickedAsksForAChoiceAndSendsNothing) {
    CStringPickerGump* picker = OpenStrings({"a", "b"});
    EXPECT_EQ(CGumpManager::pModal, picker);
    Click(picker->okButton);
    EXPECT_TRUE(IsLiveGump(picker));
    EXPECT_TRUE(Sent().empty());
    // The message was opened last and is at the head of the list. Its kind is checked before the
    // cast below.
    CGump* message = CGumpManager::pHead;
    ASSERT_TRUE(message && message->IsWaitingGump());
    EXPECT_STREQ(reinterpret_cast<const char*>(static_cast<CWaitingGump*>(message)->text.data()),
                 CStringPickerGump::kNothingTickedText);
    // The message can be answered over the modal picker, which is modal again afterwards.
    EXPECT_EQ(CGumpManager::pModal, message);
    // Answers the message the way its own button would. The picker must become modal again, as the
    // clicks after this need it to get input.
    WaitingGumpCancelCallback(message);
    EXPECT_EQ(CGumpManager::pModal, picker);
    Click(picker->Boxes()[1]);
    Click(picker->okButton);
    // The refused OK did no harm: the second entry goes out with its default graphic 0x101.
    EXPECT_EQ(Sent(), MenuChoice(0x55, 9, 2, 0x101, 0));
}

TEST_F(PickerWindowsTest, CancelAndTheRightButtonAnswerIndexZero) {
    CStringPickerGump* picker = OpenStrings({"a", "b"});
    // A ticked box makes the check stronger: Cancel must answer 0 and not the entry that was
    // ticked.
    Click(picker->Boxes()[0]);
    Click(picker->cancelButton);
    EXPECT_FALSE(IsLiveGump(picker));
    EXPECT_EQ(Sent(), MenuChoice(0x55, 9, 0, 0, 0));
    picker = OpenStrings({"a", "b"});
    picker->HandleRButtonUp(3, 3);
    EXPECT_FALSE(IsLiveGump(picker));
    EXPECT_EQ(Sent(), MenuChoice(0x55, 9, 0, 0, 0));
    // Deleted any other way, it answers nothing.
    picker = OpenStrings({"a"});
    delete picker;
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(CGumpManager::pModal, nullptr);
}

TEST_F(PickerWindowsTest, TheTextPickerIsLaidOutFromItsWrappedTexts) {
    // Measures a text with font 1 at a given wrapping width and returns only its height. The
    // expected layout is built from these heights, so it holds for whatever font data is loaded.
    auto wrapped = [](const char* text, int width) {
        int w = 0;
        int h = 0;
        int b = 0;
        FontManager::CalcInfoWrap(1, text, width, w, h, b, 0);
        return h;
    };
    const std::string longText(200, 'w');
    CStringPickerGump* picker = OpenStrings({"short", longText});
    // The question wraps at 360 and the entries at 330, as the boxes take room beside them.
    const int question = wrapped("Which way?", 360);
    const int first = wrapped("short", 330);
    const int second = wrapped(longText.c_str(), 330);
    EXPECT_GT(second, first); // the long text wraps
    EXPECT_EQ(picker->width, 400);
    // A fixed 106 for the frame and buttons, then the question, then each entry with 6 below it.
    // With heights of 18, 18 and 36 that makes 106 + 18 + 24 + 42 = 190.
    EXPECT_EQ(picker->height, 106 + question + first + 6 + second + 6);
    // Centred on a screen 640 wide: (640 - 400) / 2.
    EXPECT_EQ(picker->x, 120);
    EXPECT_EQ(picker->y, (480 - picker->height) / 2);
    // The first box starts 36 below the question's height, and each next one follows the height of
    // the text before it plus 6.
    EXPECT_EQ(picker->Boxes()[0]->y, question + 36);
    EXPECT_EQ(picker->Boxes()[1]->y, question + 36 + first + 6);
    EXPECT_EQ(picker->okButton->x, 160);
    EXPECT_EQ(picker->okButton->y, picker->height - 44);
    EXPECT_EQ(picker->cancelButton->x, 40);
}

TEST_F(PickerWindowsTest, HostileTextMenusStayAnswerable) {
    // No entries: OK asks for a choice, Cancel answers.
    CStringPickerGump* empty = OpenStrings({});
    Click(empty->okButton);
    EXPECT_TRUE(IsLiveGump(empty));
    // The request for a choice is modal, so it must be closed before Cancel can be pressed.
    WaitingGumpCancelCallback(CGumpManager::pHead);
    Click(empty->cancelButton);
    EXPECT_EQ(Sent(), MenuChoice(0x55, 9, 0, 0, 0));
    // 255 entries of 255 characters: taller than the screen, its top (the question) stays on it.
    CStringPickerGump* tall = OpenStrings(std::vector<std::string>(255, std::string(255, 'y')));
    EXPECT_GT(tall->height, 480);
    // Centring would give a negative position here, so the top is held at 0.
    EXPECT_EQ(tall->y, 0);
    ASSERT_EQ(tall->Boxes().size(), 255u);
    Click(tall->Boxes()[254]);
    // Called directly, because the OK button of so tall a window lies below the screen.
    tall->Choose();
    // Entry 255 has the graphic 0x100 + 254 = 0x1FE, so both the index and the graphic need their
    // full two bytes or their highest value in one.
    EXPECT_EQ(Sent(), MenuChoice(0x55, 9, 255, 0x100 + 254, 0));
    // Fewer texts than graphics: the missing ones are empty.
    CStringPickerGump* few = new CStringPickerGump(nullptr, 1, 2, {5, 6}, {});
    CGumpManager::AddGump(few, nullptr);
    EXPECT_EQ(few->Boxes().size(), 2u);
    delete few;
}

TEST_F(PickerWindowsTest, TextPickerPicture) {
    std::fill(BackBuffer::Pixels(), BackBuffer::Pixels() + BackBuffer::Size(), 0x0C63);
    CStringPickerGump* picker = OpenStrings({"Go north", "Go south, past the old mill and over the bridge"});
    // One box ticked and one not, so the picture shows both.
    Click(picker->Boxes()[1]);
    CGumpManager::DrawAllGumps(Rect{0, 0, 640, 480}, 0);
    gumptest::ExpectGoldenScreen("text_picker.txt", picker->ScreenRect());
}

// --- the query ---

TEST_F(PickerWindowsTest, TheQueryAnswersWithItsFlagAndText) {
    enum class Do { Ok, Cancel, Enter, Escape };
    // Each case opens a query, types its keys and ends it in one way. A flag of 1 in the reply
    // means OK and 0 means Cancel. The case with flags 0xFE sets every bit but the lowest, and
    // Escape still does nothing.
    struct Case {
        const char* name;
        uint8_t flags;
        uint8_t style;
        uint32_t maximum;
        std::string keys;
        Do action;
        Bytes expected; // empty: nothing sent, the dialog stays
    } cases[] = {
        {"text, OK", 1, 1, 20, "abc", Do::Ok, EntryReply(0x77, 3, 1, "abc")},
        {"text, Enter", 0, 1, 20, "abc", Do::Enter, EntryReply(0x77, 3, 1, "abc")},
        {"text, Cancel sends the text too", 1, 1, 20, "abc", Do::Cancel, EntryReply(0x77, 3, 0, "abc")},
        {"text, Escape with cancel allowed", 1, 1, 20, "ab", Do::Escape, EntryReply(0x77, 3, 0, "ab")},
        {"text, Escape without cancel", 0, 1, 20, "ab", Do::Escape, {}},
        {"number", 1, 2, 1000, "42", Do::Ok, EntryReply(0x77, 3, 1, "42")},
        {"number left empty sends 0", 0, 2, 1000, "", Do::Ok, EntryReply(0x77, 3, 1, "0")},
        {"number ignores letters", 0, 2, 1000, "4x2", Do::Enter, EntryReply(0x77, 3, 1, "42")},
        {"no field sends an empty text", 1, 0, 20, "", Do::Ok, EntryReply(0x77, 3, 1, "")},
        {"an unknown style has no field", 1, 9, 20, "", Do::Cancel, EntryReply(0x77, 3, 0, "")},
        {"only bit 0 allows cancelling", 0xFE, 1, 20, "q", Do::Escape, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStringQueryGump* query = OpenQuery(c.flags, c.style, c.maximum);
        EXPECT_EQ(CGumpManager::pModal, query);
        // A query without a field has nowhere to type, so the keys of such a case are not used.
        if (query->field) {
            EXPECT_EQ(CGumpManager::pFocus, query->field);
            Type(query->field, c.keys);
        }
        switch (c.action) {
        case Do::Ok:
            Click(query->okButton);
            break;
        case Do::Cancel:
            ASSERT_NE(query->cancelButton, nullptr);
            Click(query->cancelButton);
            break;
        case Do::Enter:
            ASSERT_NE(query->field, nullptr);
            // Key 13 is Enter and 27 is Escape. Both go to the field, which has the focus, and it
            // passes them on to the dialog.
            query->field->HandleKey(13);
            break;
        case Do::Escape:
            if (query->field) {
                query->field->HandleKey(27);
            } else {
                // Without a field there is nothing to take the key, so the window is asked
                // directly.
                query->HandleEscape();
            }
            break;
        }
        EXPECT_EQ(Sent(), c.expected);
        // An answer closes the dialog and no answer keeps it open; the expected bytes tell which
        // of the two applies.
        EXPECT_EQ(IsLiveGump(query), c.expected.empty());
        if (IsLiveGump(query)) {
            // A dialog that ignored Escape is still modal and would stay under the next case.
            delete query;
        }
        EXPECT_EQ(CGumpManager::pModal, nullptr);
    }
}

TEST_F(PickerWindowsTest, TheFieldKeepsToTheServersLimits) {
    // A text limit counts characters, and a field never takes more than 183. A number limit is a
    // value: with 100, the keys 1 and 2 give 12, then 3 is refused because 123 is too large, and
    // so is 4. With 0xFFFFFFFF nine nines fit, but a tenth would pass 4294967295.
    struct Case {
        const char* name;
        uint8_t style;
        uint32_t maximum;
        std::string keys;
        std::string sent;
    } cases[] = {
        {"text of at most 5", 1, 5, "abcdefgh", "abcde"},
        {"text of at most 0", 1, 0, "abc", ""},
        {"text limit beyond the field's buffer", 1, 100000, std::string(300, 'k'), std::string(183, 'k')},
        {"number of at most 100", 2, 100, "1234", "12"},
        {"number limit beyond 32 bits", 2, 0xFFFFFFFF, "99999999999", "999999999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStringQueryGump* query = OpenQuery(0, c.style, c.maximum);
        Type(query->field, c.keys);
        Click(query->okButton);
        EXPECT_EQ(Sent(), EntryReply(0x77, 3, 1, c.sent));
    }
}

TEST_F(PickerWindowsTest, TheQueryIsNotClosedByTheRightButtonOrCloseAll) {
    CStringQueryGump* query = OpenQuery(1, 1, 10);
    // The server waits for a reply, so neither a right click nor the close-all command may take
    // the dialog away.
    query->HandleRButtonUp(10, 10);
    CGumpManager::CloseAllGumps();
    EXPECT_TRUE(IsLiveGump(query));
    EXPECT_TRUE(Sent().empty());
    // It stays where it is when pressed and dragged.
    query->HandleLButtonDown(5, 5);
    query->HandleMouseDrag(50, 50);
    query->HandleLButtonUp(50, 50);
    EXPECT_EQ(query->x, CStringQueryGump::kScreenX);
    EXPECT_EQ(query->y, CStringQueryGump::kScreenY);
    // A way back to the main menu deletes it without an answer.
    delete query;
    EXPECT_TRUE(Sent().empty());
}

TEST_F(PickerWindowsTest, TheQueryShowsCancelOnlyWhenAllowed) {
    CStringQueryGump* both = OpenQuery(1, 1, 10);
    ASSERT_NE(both->cancelButton, nullptr);
    // Button positions are relative to the dialog, so its own position is added to get the place
    // on the screen.
    EXPECT_EQ(both->x + both->okButton->x, 238);
    EXPECT_EQ(both->x + both->cancelButton->x, 325);
    EXPECT_EQ(both->y + both->okButton->y, 292);
    delete both;
    CStringQueryGump* lone = OpenQuery(0, 1, 10);
    EXPECT_EQ(lone->cancelButton, nullptr);
    // A lone OK stands midway between the two places used when Cancel is there: (238 + 325) / 2,
    // rounded up.
    EXPECT_EQ(lone->x + lone->okButton->x, 282);
    EXPECT_EQ(lone->field->x, 60);
    EXPECT_EQ(lone->field->y, 130);
    delete lone;
}

TEST_F(PickerWindowsTest, QueriesAndPickersStackAsModalWindows) {
    // The query opens first and the picker over it, so the modal state has to pass to the picker
    // and come back when it closes.
    CStringQueryGump* query = OpenQuery(1, 1, 10);
    CStringPickerGump* picker = OpenStrings({"a"});
    EXPECT_EQ(CGumpManager::pModal, picker);
    Click(picker->cancelButton);
    EXPECT_EQ(CGumpManager::pModal, query);
    // Throws away the picker's answer, which is checked in other tests.
    Sent();
    Click(query->okButton);
    EXPECT_EQ(CGumpManager::pModal, nullptr);
}

TEST_F(PickerWindowsTest, QueryPicture) {
    std::fill(BackBuffer::Pixels(), BackBuffer::Pixels() + BackBuffer::Size(), 0x0C63);
    CStringQueryGump* query = OpenQuery(1, 1, 20);
    // Typed through the field, so the picture shows the text as a player would see it.
    Type(query->field, "Korvane");
    CGumpManager::DrawAllGumps(Rect{0, 0, 640, 480}, 0);
    gumptest::ExpectGoldenScreen("string_query.txt", query->ScreenRect());
}

} // namespace
