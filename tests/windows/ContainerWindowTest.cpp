// The container window: its picture from the forged art, hit tests on the items' pixels, the
// drops and clicks it sends, and what closing it does to the container.
#include "tests/windows/ContainerTestSupport.h"

#include "gump/CButtonGump.h"
#include "net/TargetBuilders.h"
#include "render/GumpArt.h"

namespace {

using containertest::ContainerTest;
using containertest::kBackpackArt;
using containertest::kBarrel;
using containertest::kChest;
using containertest::kChestArt;
using containertest::kChestSerial;
using containertest::kGold;
using containertest::kHat;

constexpr uint32_t kGoldSerial = 0x40000201;
constexpr uint32_t kPileSerial = 0x40000202;
constexpr uint32_t kHuedSerial = 0x40000203;
constexpr uint32_t kBarrelSerial = 0x40000204;
// No object is created with this serial. It lives only in the drag record that Hold fills, so a
// drop packet carrying it must have taken it from there.
constexpr uint32_t kDraggedSerial = 0x40000999;
// The drop packet as the drop test reads it is 14 bytes: the type, the dragged serial at 1, x at
// 5, y at 7, a zero at 9 and the target's serial at 10, with the high byte first in each number.
constexpr uint8_t kDropPacket = 0x08;
constexpr uint8_t kClickPacket = 0x09;

// The chest window's item area in the forged art 9.
constexpr Rect kChestArea{20, 85, 124, 196};

// Adds the two steps the shared fixture lacks: putting an item on the cursor without a pick-up,
// and letting time pass for one window. Mouse coordinates given to the window are relative to its
// own upper left corner.
class ContainerWindowTest : public ContainerTest {
protected:
    // An item held on the cursor, with a drag picture of the given size.
    void Hold(uint16_t graphic, uint16_t amount, uint16_t hue, int w, int h) {
        // Start from a blank record, so no field of an earlier case's drag survives into this one.
        dragged = DraggedItem{};
        dragged.dragSerial = kDraggedSerial;
        dragged.dragGraphic = graphic;
        dragged.dragAmount = amount;
        dragged.dragHue = hue;
        dragging = 1;
        // The size of this gump is what the drop is measured by. The manager holds it in its list
        // and pDragGump is a second pointer to it, which is why Fresh and TearDown null pDragGump
        // after resetting the manager.
        auto* picture = new CGump(0, 0, nullptr, nullptr, 0, w, h);
        CGumpManager::AddGump(picture, nullptr);
        pDragGump = picture;
    }
    // The clock moves first, so the handler sees the new time. However long the step is, the
    // handler runs only once.
    void Tick(uint32_t ms, CContainerGump* window) {
        clock.Advance(ms);
        window->HandleMouseTick();
    }
};

TEST_F(ContainerWindowTest, OpensAtItsArtSizeOnceAndRaisesTheOpenWindow) {
    CContainerObj* box = Chest();
    CContainerGump* window = Open(box);
    ASSERT_NE(window, nullptr);
    int w = 0;
    int h = 0;
    GetGumpArtSize(kChestArt, &w, &h);
    EXPECT_EQ(window->width, w);
    EXPECT_EQ(window->height, h);
    // The pitch is counted in pixels, not bytes, so it equals the width.
    EXPECT_EQ(window->pitch, w);
    EXPECT_EQ(box->pContainerGump, window);
    EXPECT_EQ(CGumpManager::pHead, window);
    EXPECT_EQ(Open(box), window) << "a second open raises the same window";
    EXPECT_TRUE(sounds.empty()) << "art 9 has no open sound";
}

TEST_F(ContainerWindowTest, TheBackpackHasItsMinimisedPictureHotSpotAndSounds) {
    CContainerObj* box = Chest(kChestSerial, 0x0E75);
    CContainerGump* window = Open(box, kBackpackArt);
    ASSERT_NE(window, nullptr);
    int mw = 0;
    int mh = 0;
    // Art 80 is the backpack's minimised picture, kept as frame 1 beside the full picture in frame
    // 0.
    GetGumpArtSize(80, &mw, &mh);
    ASSERT_NE(window->Frame(1), nullptr);
    EXPECT_EQ(window->Frame(1)->width, mw);
    EXPECT_EQ(window->miniWidth, mw);
    EXPECT_EQ(window->miniHeight, mh);
    ASSERT_NE(window->pFirstChild, nullptr);
    EXPECT_TRUE(window->pFirstChild->IsButtonGump());
    EXPECT_EQ(sounds, std::vector<int>{72});
    // Releasing the right button closes the window, so only the recorded sounds are looked at from
    // here on: 72 came from opening, 88 from closing.
    window->HandleRButtonUp(10, 10);
    EXPECT_EQ(sounds, (std::vector<int>{72, 88}));
}

TEST_F(ContainerWindowTest, ItemsAreDrawnAtTheirPlacesWithTheLastAddedOnTop) {
    CContainerObj* box = Chest();
    CContainerGump* window = Open(box);
    ASSERT_NE(window, nullptr);
    Put(kPileSerial, kGold, 30, 100, box, 5);
    Put(kGoldSerial, kGold, 70, 140, box);
    // Placed 4 pixels right and 2 down from the gold before it, so the order of drawing matters
    // wherever the two pictures overlap. New arrivals go to the head of the contents.
    CDynamicObj* top = Put(kHuedSerial, kGold, 74, 142, box, 1, 0x21);
    gumptest::ExpectGolden("container_chest_items.txt", *window->Frame(0));
    // The picture the arrivals drew piece by piece is the picture drawn whole.
    const Bitmap16 pieces = *window->Frame(0);
    // The copy above is by value because this call paints into the same frame. A difference
    // afterwards would mean that the RedrawItemArea calls made on each arrival clip or stack items
    // differently from a full redraw.
    window->RedrawAll();
    EXPECT_EQ(window->Frame(0)->pixels, pieces.pixels);
    int ox = 0;
    int oy = 0;
    FirstOpaque(kGold, ox, oy);
    ASSERT_GE(ox, 0);
    EXPECT_EQ(window->ItemAt(74 + ox, 142 + oy), top) << "the head of the contents is on top";
}

TEST_F(ContainerWindowTest, HitTestsFollowTheItemsOwnPixels) {
    CContainerObj* box = Chest();
    CContainerGump* window = Open(box);
    ASSERT_NE(window, nullptr);
    CDynamicObj* pile = Put(kPileSerial, kGold, 30, 100, box, 5);
    // Worn art of this graphic is not shown inside containers.
    ItemTileData& hat = TileData::MutableItem(kHat);
    // This flag together with this quality makes the window skip the hat. Both are set before the
    // hat goes in, so its arrival is already handled under them. The tile data is shared by all
    // tests, and SetUp loads it again for each one.
    hat.flags |= 0x400000;
    hat.quality = 11;
    Put(kGoldSerial, kHat, 80, 150, box);
    const ArtRecord gold = ItemArt(kGold);
    const ArtRecord hatArt = ItemArt(kHat);
    ASSERT_TRUE(gold && hatArt);
    int ox = 0;
    int oy = 0;
    FirstOpaque(kGold, ox, oy);
    // The last opaque pixel of the art, hit only on the pile's second copy.
    int lx = -1;
    int ly = -1;
    // The scan runs row by row and keeps overwriting, so it ends on the last opaque pixel of the
    // lowest row that has one. The second copy lies 5 right and 5 down, which puts that pixel at
    // 35 + lx, 105 + ly. For the first copy this is 5 rows below its last opaque row, so only the
    // second copy can answer.
    for (int y = 0; y < gold.Height(); ++y) {
        for (int x = 0; x < gold.Width(); ++x) {
            if (GetArtPixel(gold, x, y) != 0) {
                lx = x;
                ly = y;
            }
        }
    }
    int hx = 0;
    int hy = 0;
    FirstOpaque(kHat, hx, hy);
    // Built after the items and offsets it uses. The window's width is the first column outside
    // it, and the empty well point is 22, 194, left of both items.
    const struct {
        int x, y;
        CObj* expected;
        const char* why;
    } cases[] = {
        {-1, 0, nullptr, "left of the window"},
        {window->width, 0, nullptr, "right of the window"},
        {30 + ox, 100 + oy, pile, "an opaque pixel"},
        {30 + 5 + lx, 100 + 5 + ly, pile, "the pile's second copy"},
        {80 + hx, 150 + hy, nullptr, "a skipped worn item"},
        {kChestArea.left + 2, kChestArea.bottom - 2, nullptr, "empty well"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(window->ItemAt(c.x, c.y), c.expected) << c.why;
    }
}

// The picture is centred on the point, then kept whole inside the item area of 20, 85 to 124, 196.
// For a 20 by 20 picture, 70, 140 gives 60, 130. The point 123, 195 gives 113, 185, which is
// pulled back to 124 - 20 = 104 and 196 - 20 = 176. The point 0, 0 gives -10, -10, which is pushed
// to 20, 85.
TEST_F(ContainerWindowTest, DropsAreSentWhereTheDraggedPictureFits) {
    const struct {
        // Ignored in the rows that aim at the stack or the barrel; there the point is worked out
        // from the item's art.
        int x, y;
        int w, h;
        // The stack in the chest has hue 7 and the same graphic as the held gold, so 7 merges with
        // it and 5 does not.
        uint16_t hue;
        int result;
        // Not read for the matching stack, which must be sent with the stack's own place, nor when
        // the result is 0.
        uint16_t sentX, sentY;
        bool ontoBarrel;
        const char* why;
    } cases[] = {
        {70, 140, 20, 20, 5, 1, 60, 130, false, "centred on the point"},
        {123, 195, 20, 20, 5, 1, 104, 176, false, "pulled back from the lower right"},
        {0, 0, 20, 20, 5, 1, 20, 85, false, "pushed to the upper left"},
        {0, 0, 20, 20, 7, 1, 0, 0, false, "onto a matching stack"},
        {0, 0, 20, 20, 5, 1, 0xFFFF, 0xFFFF, true, "onto a contained container"},
        {0, 0, 150, 150, 5, 0, 0, 0, true, "too big for the contained container"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        CContainerObj* box = Chest();
        CContainerGump* window = Open(box);
        ASSERT_NE(window, nullptr);
        CDynamicObj* stack = Put(kGoldSerial, kGold, 40, 100, box, 3, 7);
        CDynamicObj* barrel = Put(kBarrelSerial, kBarrel, 60, 150, box);
        ASSERT_TRUE(stack && barrel);
        Hold(kGold, 2, c.hue, c.w, c.h);
        int px = c.x;
        int py = c.y;
        // Aim at an opaque pixel, since hit tests go by the item's pixels and a corner of its art
        // may be transparent.
        if (c.ontoBarrel) {
            FirstOpaque(kBarrel, px, py);
            px += 60;
            py += 150;
        } else if (c.hue == 7) {
            FirstOpaque(kGold, px, py);
            px += 40;
            py += 100;
        }
        // Fresh does not clear the records, so without this Last could return the drop of an
        // earlier row.
        sent.clear();
        EXPECT_EQ(window->DropDraggedItem(px, py), c.result);
        const std::vector<uint8_t> drop = Last(kDropPacket);
        if (c.result == 0) {
            EXPECT_TRUE(drop.empty());
        } else {
            // Must stop the test on a wrong size, because U32At and U16At read without a bounds
            // check, here up to byte 13.
            ASSERT_EQ(drop.size(), 14u);
            EXPECT_EQ(U32At(drop, 1), kDraggedSerial);
            const uint32_t target = c.ontoBarrel ? kBarrelSerial : (c.hue == 7 ? kGoldSerial : kChestSerial);
            EXPECT_EQ(U32At(drop, 10), target);
            if (c.hue == 7 && !c.ontoBarrel) {
                EXPECT_EQ(U16At(drop, 5), 40);
                EXPECT_EQ(U16At(drop, 7), 100);
            } else {
                // A drop onto a contained container has no place to name, so both coordinates are
                // sent as 0xFFFF.
                EXPECT_EQ(U16At(drop, 5), c.sentX);
                EXPECT_EQ(U16At(drop, 7), c.sentY);
            }
            EXPECT_EQ(drop[9], 0);
        }
        // Every row uses the same serials again, so the old window and objects have to be gone
        // before the next one.
        Fresh();
    }
}

// A press can end in several ways, and the window can tell them apart only by later time, movement
// or a second press. Each row follows one road and also checks that the other outcomes did not
// happen. The double-click time is 500 ms of the fake clock.
TEST_F(ContainerWindowTest, ClicksDoubleClicksHeldPressesAndDrags) {
    enum Road { Single, Targeted, Double, Held, Dragged, EmptyDrag };
    const struct {
        Road road;
        const char* why;
    } cases[] = {
        {Single, "one press and release: a single click after the double-click time"},
        {Targeted, "under a target cursor, a click answers it with the item, as in the world"},
        {Double, "two presses: the item is used, nothing else"},
        {Held, "a press held past the double-click time picks the item up"},
        {Dragged, "a press moved 5 pixels picks the item up"},
        {EmptyDrag, "a press on empty space moves the window"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        CContainerObj* box = Chest();
        CContainerGump* window = Open(box);
        ASSERT_NE(window, nullptr);
        Put(kGoldSerial, kGold, 40, 100, box);
        int ox = 0;
        int oy = 0;
        FirstOpaque(kGold, ox, oy);
        const int px = 40 + ox;
        const int py = 100 + oy;
        // These records outlast Fresh, so each row empties them before it counts.
        sent.clear();
        used.clear();
        picked.clear();
        const int startX = window->x;
        switch (c.road) {
        case Single:
            window->HandleLButtonDown(px, py);
            window->HandleLButtonUp(px, py);
            Tick(100, window);
            EXPECT_EQ(Count(kClickPacket), 0) << "not before the double-click time";
            // This brings the time since the click to 600 ms, past the 500 in which a second press
            // could still come, so the held-back click goes out.
            Tick(500, window);
            ASSERT_EQ(Count(kClickPacket), 1);
            EXPECT_EQ(U32At(Last(kClickPacket), 1), kGoldSerial);
            // The waiting click is used up when sent; more time must not send it again.
            Tick(1000, window);
            EXPECT_EQ(Count(kClickPacket), 1);
            EXPECT_TRUE(used.empty());
            break;
        case Targeted: {
            // The callback captures nothing and can reach the list only because it is static. A
            // static list also keeps its contents between runs, hence the clear.
            static std::vector<TargetPick> answered;
            answered.clear();
            ResetTargetStateForTests();
            pendingTarget.answer = [](const TargetPick& pick) { answered.push_back(pick); };
            // The fixture's targeting hook reads this member at each call, so it takes effect at
            // once. It must be false again before the next row, or the double click would run
            // under a target cursor.
            targeting = true;
            window->HandleLButtonDown(px, py);
            window->HandleLButtonUp(px, py);
            Tick(1000, window);
            targeting = false;
            ResetTargetStateForTests();
            ASSERT_EQ(answered.size(), 1u);
            EXPECT_EQ(answered[0].kind, TargetPick::Kind::Dynamic);
            EXPECT_EQ(answered[0].serial, kGoldSerial);
            EXPECT_EQ(answered[0].graphic, kGold);
            EXPECT_EQ(Count(kClickPacket), 0);
            break;
        }
        case Double:
            window->HandleLButtonDown(px, py);
            window->HandleLButtonUp(px, py);
            Tick(100, window);
            window->HandleLButtonDown(px, py);
            window->HandleLButtonUp(px, py);
            // Waits well past the double-click time to show that the second press cancelled the
            // single click left by the first.
            Tick(1000, window);
            EXPECT_EQ(used, std::vector<uint32_t>{kGoldSerial});
            EXPECT_EQ(Count(kClickPacket), 0);
            break;
        case Held:
            window->HandleLButtonDown(px, py);
            // 600 ms with the button still down is past the 500 limit, so the tick itself picks
            // the item up, with no movement.
            Tick(600, window);
            EXPECT_EQ(picked, std::vector<uint32_t>{kGoldSerial});
            EXPECT_EQ(box->pContents, nullptr) << "the picked item left the container";
            EXPECT_EQ(window->hoverItem, nullptr);
            // The release that follows a pick-up belongs to the drag and must not count as a
            // click.
            window->HandleLButtonUp(px, py);
            EXPECT_EQ(Count(kClickPacket), 0);
            break;
        case Dragged:
            window->HandleLButtonDown(px, py);
            window->HandleMouseDrag(px + 3, py);
            EXPECT_TRUE(picked.empty()) << "3 pixels are still a click";
            // Only 2 pixels beyond the last move, yet it picks up, because the distance is
            // measured from the press: 3 is too little, 5 is enough.
            window->HandleMouseDrag(px + 5, py);
            EXPECT_EQ(picked, std::vector<uint32_t>{kGoldSerial});
            break;
        case EmptyDrag:
            window->HandleLButtonDown(kChestArea.left + 2, kChestArea.bottom - 2);
            window->HandleMouseDrag(kChestArea.left + 12, kChestArea.bottom - 2);
            EXPECT_EQ(window->x, startX + 10);
            EXPECT_TRUE(picked.empty());
            break;
        }
        Fresh();
    }
}

TEST_F(ContainerWindowTest, ADoubleClickOnAMinimisedBackpackRestoresItAndUsesNothing) {
    CContainerObj* box = Chest(kChestSerial, 0x0E75);
    CContainerGump* window = Open(box, kBackpackArt);
    ASSERT_NE(window, nullptr);
    Put(kGoldSerial, kGold, 50, 70, box);
    window->Minimize();
    // The point is within the small picture. The clock does not move between the presses, so they
    // make a double click, which the minimised window takes as a request to restore itself.
    window->HandleLButtonDown(5, 5);
    window->HandleLButtonUp(5, 5);
    window->HandleLButtonDown(5, 5);
    window->HandleLButtonUp(5, 5);
    EXPECT_EQ(window->minimized, 0);
    EXPECT_TRUE(used.empty());
}

TEST_F(ContainerWindowTest, ClosingEmptiesTheContentsButACorpseKeepsThem) {
    for (const bool corpse : {false, true}) {
        SCOPED_TRACE(corpse ? "corpse" : "chest");
        // Both kinds open with the same art, so the difference in what closing does comes from the
        // object's class and not from the window's picture.
        CContainerObj* box = corpse ? new CCorpse(kChestSerial, kCorpseGraphic) : Chest();
        CContainerGump* window = Open(box, kChestArt);
        ASSERT_NE(window, nullptr);
        Put(kGoldSerial, kGold, 40, 100, box);
        window->HandleRButtonUp(5, 5);
        EXPECT_EQ(box->pContainerGump, nullptr);
        EXPECT_EQ(CGumpManager::pHead, nullptr);
        // The box itself outlives its window in both cases. A chest's items are removed from the
        // object manager as well as from its list, while a corpse's items stay in both.
        EXPECT_EQ(box->pContents != nullptr, corpse);
        EXPECT_EQ(CObjectManager::FindObject(kGoldSerial) != nullptr, corpse);
        Fresh();
    }
}

TEST_F(ContainerWindowTest, AContainerThatGoesTakesItsWindowWithIt) {
    CContainerObj* box = Chest();
    CContainerGump* window = Open(box);
    ASSERT_NE(window, nullptr);
    Put(kGoldSerial, kGold, 40, 100, box);
    // The world's DeleteGump notice deletes the window during this call. From here the pointer is
    // only handed to IsLiveGump and never followed.
    box->Release();
    EXPECT_FALSE(IsLiveGump(window));
    EXPECT_EQ(CGumpManager::pHead, nullptr);
}

TEST_F(ContainerWindowTest, TheBankBoxGoesWithItsWindow) {
    CContainerObj* bank = Chest(0x40000777, kChest);
    // Chest makes a box lying in the world; this one is worn by the player instead. It is on layer
    // 29 before it is opened, and opening it records the window in playerLayer29Gump.
    bank->notInWorld = 1;
    bank->Equip(pPlayerObject, 29);
    CContainerGump* window = Open(bank);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(CContainerGump::playerLayer29Gump, window);
    // Unlike a chest, which stays when its window closes, the bank box is deleted too, and both
    // the static pointer and the player's layer slot must be cleared so neither is left pointing
    // at something freed.
    CloseBankBoxWindow(); // a step, or the server moving the player
    EXPECT_FALSE(IsLiveGump(window));
    EXPECT_EQ(CContainerGump::playerLayer29Gump, nullptr);
    EXPECT_EQ(CObjectManager::FindObject(0x40000777), nullptr);
    EXPECT_EQ(pPlayerObject->layers[29], nullptr);
}

TEST_F(ContainerWindowTest, TheHoveredItemIsHighlightedAndAnItemThatLeavesIsWipedOut) {
    CContainerObj* box = Chest();
    CContainerGump* window = Open(box);
    ASSERT_NE(window, nullptr);
    int ox = 0;
    int oy = 0;
    FirstOpaque(kGold, ox, oy);
    const int px = 40 + ox;
    const int py = 100 + oy;
    // Read before the item arrives, to have the bare background to compare with at the end.
    const uint16_t well = window->Frame(0)->At(px, py);
    CDynamicObj* gold = Put(kGoldSerial, kGold, 40, 100, box);
    const uint16_t plain = window->Frame(0)->At(px, py);
    EXPECT_NE(plain, well);
    window->HandleMouseMove(px, py);
    EXPECT_EQ(window->hoverItem, gold);
    EXPECT_NE(window->Frame(0)->At(px, py), plain);
    window->HandleMouseMoveAway();
    EXPECT_EQ(window->hoverItem, nullptr);
    EXPECT_EQ(window->Frame(0)->At(px, py), plain);
    // Hover again so that the item goes while it is the highlighted one. ItemLeaving must then
    // drop hoverItem, which would otherwise point at a released object, and must not restore the
    // item's plain picture.
    window->HandleMouseMove(px, py);
    gold->Release();
    EXPECT_EQ(window->hoverItem, nullptr);
    EXPECT_EQ(window->Frame(0)->At(px, py), well) << "the item's area shows the well again";
}

TEST_F(ContainerWindowTest, APressMovesTheHighlightWithoutLeavingTheOldOneBehind) {
    CContainerObj* box = Chest();
    CContainerGump* window = Open(box);
    ASSERT_NE(window, nullptr);
    int ox = 0;
    int oy = 0;
    FirstOpaque(kGold, ox, oy);
    Put(kGoldSerial, kGold, 40, 100, box);
    // Same graphic, hue and row as the first, so the plain and lit colours at matching pixels can
    // be compared directly between the two.
    CDynamicObj* right = Put(kGoldSerial + 1, kGold, 100, 100, box);
    const int lx = 40 + ox;
    const int rx = 100 + ox;
    const int y = 100 + oy;
    const uint16_t plain = window->Frame(0)->At(lx, y);
    ASSERT_EQ(window->Frame(0)->At(rx, y), plain);
    window->HandleMouseMove(lx, y);
    const uint16_t lit = window->Frame(0)->At(lx, y);
    ASSERT_NE(lit, plain);
    // A press on the other item with no move in between: the highlight moves with it.
    window->HandleLButtonDown(rx, y);
    EXPECT_EQ(window->hoverItem, right);
    // The old item has to be redrawn plain when the highlight moves; changing hoverItem alone
    // would leave it lit.
    EXPECT_EQ(window->Frame(0)->At(lx, y), plain);
    EXPECT_EQ(window->Frame(0)->At(rx, y), lit);
    window->HandleLButtonUp(rx, y);
    // A press on empty space takes it away.
    window->HandleLButtonDown(5, 5);
    EXPECT_EQ(window->hoverItem, nullptr);
    EXPECT_EQ(window->Frame(0)->At(rx, y), plain);
}

TEST_F(ContainerWindowTest, APileThatLeavesTakesItsSecondCopyWithIt) {
    CContainerObj* box = Chest();
    CContainerGump* window = Open(box);
    ASSERT_NE(window, nullptr);
    // Copied by value before the pile arrives, since the frame is painted in place.
    const Bitmap16 empty = *window->Frame(0);
    CDynamicObj* pile = Put(kPileSerial, kGold, 40, 100, box, 5);
    EXPECT_NE(window->Frame(0)->pixels, empty.pixels);
    // An amount of 5 is drawn as two copies, the second 5 pixels right and down, so the area wiped
    // must be that much larger than the art. Comparing the whole frame catches even one pixel left
    // over.
    pile->Release();
    EXPECT_EQ(window->Frame(0)->pixels, empty.pixels) << "no corner of the pile is left behind";
}

TEST_F(ContainerWindowTest, With565TheItemsAreConvertedOverTheArt) {
    CContainerObj* box = Chest();
    CContainerGump* window = Open(box);
    ASSERT_NE(window, nullptr);
    Put(kGoldSerial, kGold, 40, 100, box);
    int ox = 0;
    int oy = 0;
    FirstOpaque(kGold, ox, oy);
    const uint16_t p = window->Frame(0)->At(40 + ox, 100 + oy);
    const uint16_t well = window->Frame(0)->At(kChestArea.left + 2, kChestArea.bottom - 2);
    // Switched after the window was drawn, so the pixels read above are still 5:5:5 and the full
    // redraw produces the converted ones. Red and green move up one bit and blue stays: 0x7FFF
    // becomes 0xFFC0 | 0x1F = 0xFFDF, with the new lowest green bit 0.
    settings.use565 = true;
    window->RedrawAll();
    EXPECT_EQ(window->Frame(0)->At(40 + ox, 100 + oy),
              static_cast<uint16_t>(((p & 0xFFE0) << 1) | (p & 0x1F)));
    EXPECT_EQ(window->Frame(0)->At(kChestArea.left + 2, kChestArea.bottom - 2),
              static_cast<uint16_t>(((well & 0xFFE0) << 1) | (well & 0x1F)))
        << "the art is drawn in 5:6:5 too";
}

TEST_F(ContainerWindowTest, TheAnimatedWindowChangesFrameAfterItsPause) {
    // Fixes the random choice at 0 before the window opens, which makes the pauses below exact.
    GetContainerWindowHooks().random = [](int) { return 0; };
    CContainerObj* box = Chest();
    CContainerGump* window = Open(box);
    ASSERT_NE(window, nullptr);
    const Bitmap16 before = *window->Frame(0);
    // Pauses are counted in Update calls, not clock time; the clock never moves here. The picture
    // holds for 19 calls and changes on the 20th.
    for (int i = 0; i < 19; ++i) {
        window->Update();
    }
    EXPECT_EQ(window->Frame(0)->pixels, before.pixels);
    window->Update();
    EXPECT_EQ(window->animFrame, 1);
    EXPECT_NE(window->Frame(0)->pixels, before.pixels);
    for (int i = 0; i < 5; ++i) {
        window->Update();
    }
    EXPECT_EQ(window->animFrame, 0) << "the next pause is 5 ticks";
}

} // namespace
