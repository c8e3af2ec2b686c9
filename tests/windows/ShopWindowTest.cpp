// The shop window and its bill: choosing rows and amounts, the limits, the deal's bytes, the
// signature, the stock changing under the list, scrolling and the pictures.
#include "tests/windows/ShopTestSupport.h"

#include "gump/MouseManager.h"
#include "windows/TextManager.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace shoptest;

// A built packet keeps its length in host order until the client socket sends it.
std::vector<uint8_t> WithHostLength(std::vector<uint8_t> bytes) {
    const uint16_t n = static_cast<uint16_t>(bytes.size());
    // Overwrites the two bytes after the packet's first byte, so the input needs at least three
    // bytes. Copying avoids an unaligned 16-bit write at offset 1.
    std::memcpy(&bytes[1], &n, 2);
    return bytes;
}

// Opens a buy window from the vendor's stock or a sell window from given records, changes the
// shopping list through the window, the bill or their callbacks, and reads the result back from
// the list, the bill's total and the recorded packets. The shop owns the choice and the bill shows
// and signs it, so many tests act on one and check the other. Once signing starts, the bill needs
// its ticks before the deal goes out. Tests that open a buy window put goods in the containers
// first, because the rows come from there.
class ShopWindowTest : public ShopTest {};

TEST_F(ShopWindowTest, BuyWindowOpensWithItsBillAndListsBothContainers) {
    StockTheVendor();
    CShopGump* shop = OpenBuy();
    // Stops the test here when the window did not open, since the lines below go through the
    // pointer.
    ASSERT_NE(shop, nullptr);
    ASSERT_NE(shop->pBill, nullptr);
    EXPECT_EQ(shop->x, 150);
    EXPECT_EQ(shop->y, 5);
    EXPECT_EQ(shop->pBill->x, 150 + CShopGump::kBillOffsetX);
    EXPECT_EQ(shop->pBill->y, 5 + CShopGump::kBillOffsetY);
    EXPECT_EQ(shop->RowCount(), 3);
    EXPECT_EQ(shop->RowName(0), "bread");
    // Rows run through the stock first and then the resale box, so the hat follows bread and
    // apples although its own place in its box is 1.
    EXPECT_EQ(shop->RowName(2), "hat");
    EXPECT_EQ(vendor->pGump, shop);
    // Opening again leaves one shop and its bill.
    EXPECT_NE(OpenBuy(), nullptr);
    // The count includes bills as well as shops, so 2 means one of each.
    EXPECT_EQ(ShopCount(), 2);
}

TEST_F(ShopWindowTest, RaisingTheShopRaisesItsBillAboveIt) {
    StockTheVendor();
    CShopGump* shop = OpenBuy();
    ASSERT_NE(shop, nullptr);
    auto* other = new CGump(0, 0, nullptr, nullptr, 1, 40, 40);
    CGumpManager::AddGump(other, nullptr);
    // The new window must really be in front first, otherwise the raise below would prove nothing.
    ASSERT_EQ(CGumpManager::pHead, other);
    shop->BringToFront(false);
    EXPECT_EQ(CGumpManager::pHead, shop->pBill);
    // The head of the list is the front window, so the bill lies directly above its shop, and both
    // are above the other window.
    EXPECT_EQ(shop->pBill->pNext, shop);
}

TEST_F(ShopWindowTest, AmountsStayWithinStockResaleLimitAndNineHundredNinetyNine) {
    StockTheVendor();
    // A pile larger than 999, so the general limit is reached before the stock runs out.
    CDynamicObj* pile = Ware(0x40000603, containertest::kGold, 3, stock, 5000, 1, "nails");
    ASSERT_NE(pile, nullptr);
    CShopGump* shop = OpenBuy();
    ASSERT_NE(shop, nullptr);
    struct Step {
        uint8_t layer;
        uint32_t serial;
        int delta;
        int expected; // the quantity after the step, 0 when the entry is gone
    };
    // The steps build on one another. Bread goes to 3, then 3 + 10 is cut to the 10 in stock, then
    // 6, then 0, which removes the entry; adding 0 or -1 to a missing entry creates none. The hat
    // stops at the one available, the nails stop at 999, and a serial that is not for sale adds
    // nothing.
    const Step steps[] = {
        {kStockLayer, kBreadSerial, 3, 3},  {kStockLayer, kBreadSerial, 10, 10},
        {kStockLayer, kBreadSerial, -4, 6}, {kStockLayer, kBreadSerial, -6, 0},
        {kStockLayer, kBreadSerial, 0, 0},  {kStockLayer, kBreadSerial, -1, 0},
        {kResaleLayer, kHatSerial, 5, 1},   {kResaleLayer, kHatSerial, 1, 1},
        {kResaleLayer, kHatSerial, -1, 0},  {kStockLayer, 0x40000603, 2000, 999},
        {kStockLayer, 0x40000603, 10, 999}, {kStockLayer, 0x40000999, 1, 0},
    };
    for (const Step& s : steps) {
        shop->AddBuyAmount(s.layer, s.serial, s.delta);
        const ShoppingListEntry* e = shop->FindEntry(s.serial);
        EXPECT_EQ(e ? e->quantity : 0, s.expected) << "serial " << s.serial << " delta " << s.delta;
    }
    // The one entry left: 999 nails at 1gp.
    ASSERT_EQ(shop->shoppingList.size(), 1u);
    EXPECT_EQ(shop->pBill->total, 999);
}

TEST_F(ShopWindowTest, RepeatedChoosingStepsGrowWithTheRepeatCount) {
    // Each pair of neighbours brackets a change of step: 1 up to a count of 9, 2 from 10, 5 from
    // 20 and 10 from 50.
    const std::pair<int, int> steps[] = {{1, 1},  {9, 1},  {10, 2},  {19, 2},
                                         {20, 5}, {49, 5}, {50, 10}, {100, 10}};
    for (auto [count, step] : steps) {
        EXPECT_EQ(RepeatStep(count), step) << count;
    }
    StockTheVendor();
    Ware(0x40000603, containertest::kGold, 3, stock, 500, 1, "nails");
    CShopGump* shop = OpenBuy();
    ASSERT_NE(shop, nullptr);
    // The repeat callback works on the selected row, so the selection and its layer are set by
    // hand in place of a click.
    shop->selectedSerial = 0x40000603;
    shop->saleLayer = kStockLayer;
    // Nine ones, ten twos, then fives: 9 + 20 + 5 = 34 after twenty repeats.
    for (int i = 0; i < 20; ++i) {
        ShopQuantityRepeatCallback(shop);
    }
    EXPECT_EQ(shop->FindEntry(0x40000603)->quantity, 34);
    // A button press resets the growth.
    shop->repeatCount = 0;
    ShopQuantityRepeatCallback(shop);
    EXPECT_EQ(shop->FindEntry(0x40000603)->quantity, 35);
}

TEST_F(ShopWindowTest, DoubleClickOnARowPutsOneOnTheList) {
    StockTheVendor();
    CShopGump* shop = OpenBuy();
    ASSERT_NE(shop, nullptr);
    // The first row starts at y 66; a press inside it selects it.
    shop->HandleLButtonDown(100, 80);
    EXPECT_EQ(shop->selectedSerial, kBreadSerial);
    EXPECT_EQ(shop->rowPressed, 1);
    shop->HandleLButtonUp(100, 80);
    // One click selects the row but leaves the list alone; the second click, 100 ms later, adds
    // the item.
    EXPECT_TRUE(shop->shoppingList.empty());
    clock.Advance(100);
    shop->HandleLButtonDown(100, 80);
    shop->HandleLButtonUp(100, 80);
    ASSERT_EQ(shop->shoppingList.size(), 1u);
    EXPECT_EQ(shop->shoppingList[0].serial, kBreadSerial);
    EXPECT_EQ(shop->shoppingList[0].quantity, 1);
    // What can still be chosen is the stock less the amount on the list: 10 - 1.
    EXPECT_EQ(shop->Available(0), 9);
    // A press outside the rows selects nothing; a lone press ends after the double-click time.
    clock.Advance(1000);
    shop->HandleLButtonDown(5, 5);
    EXPECT_EQ(shop->rowPressed, 0);
    shop->HandleLButtonUp(5, 5);
    clock.Advance(containertest::kDoubleClickTime + 1);
    // The pending click is cleared by the mouse tick, not by the clock alone, so the tick has to
    // run once the time is over.
    shop->HandleMouseTick();
    EXPECT_EQ(shop->click.clickState, 0);
}

TEST_F(ShopWindowTest, SignedBuyBillSendsTheExactDealAndSuspendsTheShop) {
    StockTheVendor();
    CShopGump* shop = OpenBuy();
    ASSERT_NE(shop, nullptr);
    shop->AddBuyAmount(kStockLayer, kBreadSerial, 2);
    shop->AddBuyAmount(kResaleLayer, kHatSerial, 1);
    // Two loaves at 5gp and one hat at 40gp make 50.
    EXPECT_EQ(shop->pBill->total, 2 * 5 + 40);
    SignAndSend(shop->pBill);
    ASSERT_EQ(sent.size(), 1u);
    // Eight bytes come first, then seven for an entry: its layer, its serial and a 16-bit amount,
    // high byte first. Two entries give 8 + 2 * 7 = 22, the length that WithHostLength then writes
    // in host order.
    const std::vector<uint8_t> expected = {0x3B, 0x00, 22,   0x00, 0x00, 0x05, 0x00, 0x02, 26,   0x40, 0x00,
                                           0x06, 0x01, 0x00, 0x02, 27,   0x40, 0x00, 0x07, 0x01, 0x00, 0x01};
    EXPECT_EQ(sent[0], WithHostLength(expected));
    EXPECT_EQ(shop->shopSuspended, 1);
}

TEST_F(ShopWindowTest, SignedSellBillSendsTheExactDeal) {
    CShopGump* shop = OpenSell({Record(0x40000801, containertest::kGold, 7, 3, "ore"),
                                Record(0x40000802, containertest::kHat, 1, 9, "cap")});
    ASSERT_NE(shop->pBill, nullptr);
    // Sell rows are addressed by their index in the records. Asking for 5 caps and 9 ore is cut to
    // the 1 and 7 the records hold, so the total is 9 + 21 = 30.
    shop->AddSellAmount(1, 5);
    shop->AddSellAmount(0, 9);
    shop->AddSellAmount(5, 1); // no such record
    EXPECT_EQ(shop->pBill->total, 9 + 7 * 3);
    SignAndSend(shop->pBill);
    ASSERT_EQ(sent.size(), 1u);
    // Entries go out in the order they were chosen, so the cap of record 1 comes before the ore of
    // record 0. Nine bytes and two entries of six make 21.
    const std::vector<uint8_t> expected = {0x9F, 0x00, 21,   0x00, 0x00, 0x05, 0x00, 0x00, 0x02, 0x40, 0x00,
                                           0x08, 0x02, 0x00, 0x01, 0x40, 0x00, 0x08, 0x01, 0x00, 0x07};
    EXPECT_EQ(sent[0], WithHostLength(expected));
}

TEST_F(ShopWindowTest, SignatureGrowsSixPixelsATickUpToItsWidth) {
    CShopGump* shop = OpenSell({Record(0x40000801, containertest::kGold, 7, 3, "ore")});
    CBillGump* bill = shop->pBill;
    struct Case {
        std::string name;
        std::string signedAs;
    };
    // An empty name, a short one, and one of sixty wide letters meant to press against the width
    // limit. The empty name is replaced by NoName, and the replacement is also written back to the
    // settings.
    const Case cases[] = {{"", "NoName"}, {"Ann", "Ann"}, {std::string(60, 'W'), std::string(60, 'W')}};
    for (const Case& c : cases) {
        settings.PlayerName = c.name;
        sent.clear();
        // A sent deal can leave the shop suspended, as the buy test shows, so the next case starts
        // with the flag cleared. The list stays empty here, yet each signature still sends one
        // packet.
        shop->shopSuspended = 0;
        BillSignCallback(bill);
        int ticks = 0;
        int lastWidth = 0;
        while (bill->signing && ticks < 100) {
            bill->Update();
            ++ticks;
            // lastWidth starts at 0, so this also requires a new signature to start from nothing
            // and not from the width of the previous case.
            EXPECT_LE(bill->signatureWidth - lastWidth, CBillGump::kSignatureStep);
            lastWidth = bill->signatureWidth;
        }
        int w = 0, h = 0, b = 0;
        FontManager::GetStringInfo(5, c.signedAs.c_str(), w, h, b);
        const int full = std::min(w + 2, CBillGump::kSignatureMaxWidth);
        EXPECT_EQ(settings.PlayerName, c.signedAs);
        EXPECT_EQ(bill->signatureWidth, full) << c.signedAs;
        // Division rounded up, as the last tick may add less than a full step. With a step of 6, a
        // width of 20 grows 6, 12, 18, 20 and takes (20 + 5) / 6 = 4 ticks.
        EXPECT_EQ(ticks, (full + CBillGump::kSignatureStep - 1) / CBillGump::kSignatureStep) << c.signedAs;
        EXPECT_EQ(sent.size(), 1u);
    }
}

TEST_F(ShopWindowTest, SigningBlocksEditingAndScrolling) {
    StockTheVendor();
    CShopGump* shop = OpenBuy();
    shop->AddBuyAmount(kStockLayer, kBreadSerial, 1);
    shop->selectedSerial = kBreadSerial;
    // No update follows, so the bill is still signing while the three callbacks below are tried.
    BillSignCallback(shop->pBill);
    ShopQuantityRepeatCallback(shop);
    // The bill's row buttons pass the item's serial through an int, so the test sets it the same
    // way to give the increase a valid target.
    shop->pBill->lastButtonParam = static_cast<int>(kBreadSerial);
    BillIncreaseCallback(shop->pBill);
    ShopScrollDownCallback(shop);
    EXPECT_EQ(shop->FindEntry(kBreadSerial)->quantity, 1);
    EXPECT_EQ(shop->TopIndex(), 0);
}

TEST_F(ShopWindowTest, BillButtonsChangeRowsAndClearEmptiesTheList) {
    StockTheVendor();
    CShopGump* shop = OpenBuy();
    CBillGump* bill = shop->pBill;
    shop->AddBuyAmount(kStockLayer, kBreadSerial, 1);
    shop->AddBuyAmount(kStockLayer, kAppleSerial, 1);
    // Two rows: a plus and a minus each.
    EXPECT_EQ(bill->rowButtons.size(), 4u);
    bill->lastButtonParam = static_cast<int>(kAppleSerial);
    for (int i = 0; i < 5; ++i) {
        BillIncreaseCallback(bill);
    }
    EXPECT_EQ(shop->FindEntry(kAppleSerial)->quantity, 3); // the stock
    // Starts the decrease as a new press, so it takes off a single apple: 3 becomes 2.
    bill->repeatCount = 0;
    BillDecreaseCallback(bill);
    EXPECT_EQ(shop->FindEntry(kAppleSerial)->quantity, 2);
    BillClearCallback(bill);
    EXPECT_TRUE(shop->shoppingList.empty());
    EXPECT_EQ(bill->total, 0);
    // The buttons belong to the rows, so an empty list must leave none behind.
    EXPECT_TRUE(bill->rowButtons.empty());
}

TEST_F(ShopWindowTest, RowsBelowTheListHaveNoButtonsUntilScrolledIn) {
    for (int i = 0; i < 6; ++i) {
        Ware(0x40000900 + static_cast<uint32_t>(i), containertest::kGold, i + 1, stock, 9, 1,
             "ware " + std::to_string(i));
    }
    CShopGump* shop = OpenBuy();
    CBillGump* bill = shop->pBill;
    for (int i = 0; i < 6; ++i) {
        shop->AddBuyAmount(kStockLayer, 0x40000900 + static_cast<uint32_t>(i), 1);
    }
    // Rows at 76, 104, 132 have buttons; 160 and below do not.
    EXPECT_EQ(bill->rowButtons.size(), 6u);
    BillScrollDownCallback(bill);
    BillScrollDownCallback(bill);
    // Entries 2, 3 and 4 now take the three places with buttons, so there are still three pairs.
    EXPECT_EQ(bill->firstShown, 2);
    EXPECT_EQ(bill->rowButtons.size(), 6u);
    for (CGump* b : std::vector<CGump*>(bill->rowButtons.begin(), bill->rowButtons.end())) {
        EXPECT_LT(b->y, 154);
    }
    // Removing the first shown entry shows the next one.
    shop->AddBuyAmount(kStockLayer, 0x40000902, -1);
    // The index stays at 2 while the entries behind the removed one move up, which brings serial
    // 0x40000903 into its place.
    EXPECT_EQ(bill->firstShown, 2);
    EXPECT_EQ(shop->shoppingList[2].serial, 0x40000903u);
}

TEST_F(ShopWindowTest, StockChangesFollowTheList) {
    StockTheVendor();
    CShopGump* shop = OpenBuy();
    shop->AddBuyAmount(kStockLayer, kBreadSerial, 8);
    shop->AddBuyAmount(kStockLayer, kAppleSerial, 2);
    // The server sends the bread again with less of it: the list follows with a message.
    Put(kBreadSerial, containertest::kGold, 1, 0, stock, 4);
    // The list held 8, more than the 4 now in stock, so it is cut to what is left.
    EXPECT_EQ(shop->FindEntry(kBreadSerial)->quantity, 4);
    // A hat arriving is on layer 27: nothing changes for the list.
    // The apples go, and come back as another item: the entry goes with a message.
    CObjectManager::FindObject(kAppleSerial)->Release();
    Put(0x40000604, containertest::kGold, 2, 0, stock, 3);
    shop->OnItemChanged(kAppleSerial);
    EXPECT_EQ(shop->FindEntry(kAppleSerial), nullptr);
    bool removed = false;
    bool dropped = false;
    // Looks through the whole journal and collects both flags, so neither the order nor the
    // position of the messages matters.
    for (const std::string& line : TextManager::Journal()) {
        removed |= line.find("Item removed from shopping list.") != std::string::npos;
        dropped |= line.find("dropped to quantity (4).") != std::string::npos;
    }
    EXPECT_TRUE(removed);
    EXPECT_TRUE(dropped);
}

TEST_F(ShopWindowTest, ScrollingRunsFromTheStockIntoTheResaleContainer) {
    StockTheVendor();
    CShopGump* shop = OpenBuy();
    EXPECT_EQ(shop->TopIndex(), 0);
    ShopScrollDownCallback(shop);
    ShopScrollDownCallback(shop);
    // Two steps from the bread pass the apples and cross into the resale box; the next step must
    // stay on the hat, the last row.
    EXPECT_EQ(shop->RowSerial(shop->TopIndex()), kHatSerial);
    ShopScrollDownCallback(shop);
    EXPECT_EQ(shop->RowSerial(shop->TopIndex()), kHatSerial);
    ShopScrollUpCallback(shop);
    EXPECT_EQ(shop->RowSerial(shop->TopIndex()), kAppleSerial);
    // A slider at the end of its travel, 188 of 188, selects the last row, index 2.
    shop->HandleScroll(188, 188, nullptr);
    EXPECT_EQ(shop->TopIndex(), 2);
    shop->HandleScroll(0, 0, nullptr); // a slider without room changes nothing
    EXPECT_EQ(shop->TopIndex(), 2);
}

TEST_F(ShopWindowTest, RightClickOnEitherWindowClosesBoth) {
    StockTheVendor();
    CShopGump* shop = OpenBuy();
    shop->pBill->HandleRButtonUp(0, 0);
    EXPECT_EQ(ShopCount(), 0);
    // The vendor must not keep a pointer to the deleted window.
    EXPECT_EQ(vendor->pGump, nullptr);
    // The sale containers' contents are forgotten with the window.
    EXPECT_EQ(stock->pContents, nullptr);
    // Closing emptied the sale containers, so they are filled again before the second opening.
    StockTheVendor();
    shop = OpenBuy();
    shop->HandleRButtonUp(0, 0);
    EXPECT_EQ(ShopCount(), 0);
}

TEST_F(ShopWindowTest, DraggingTheShopTakesTheBillAlong) {
    StockTheVendor();
    CShopGump* shop = OpenBuy();
    shop->HandleLButtonDown(10, 10);
    shop->HandleMouseDrag(30, 25);
    // The drag went from 10, 10 to 30, 25, so the shop moves by 20 and 15 from its opening place
    // at 150, 5. The bill must keep its fixed offset to it.
    EXPECT_EQ(shop->x, 170);
    EXPECT_EQ(shop->y, 20);
    EXPECT_EQ(shop->pBill->x, 170 + CShopGump::kBillOffsetX);
    EXPECT_EQ(shop->pBill->y, 20 + CShopGump::kBillOffsetY);
    shop->HandleLButtonUp(30, 25);
}

TEST_F(ShopWindowTest, BuyWindowAndBillPicture) {
    StockTheVendor();
    CShopGump* shop = OpenBuy();
    shop->playerGold = 321;
    // A single click, so the picture shows a selected row without adding anything to the list.
    shop->HandleLButtonDown(100, 80);
    shop->HandleLButtonUp(100, 80);
    shop->AddBuyAmount(kStockLayer, kBreadSerial, 2);
    shop->AddBuyAmount(kResaleLayer, kHatSerial, 1);
    // The gold was assigned directly to the field, so the window is redrawn before the pictures
    // are compared.
    shop->Redraw();
    CGumpManager::DrawAllGumps(Rect{0, 0, 640, 480}, 0);
    gumptest::ExpectGoldenScreen("shop_buy_window.txt", shop->ScreenRect());
    gumptest::ExpectGoldenScreen("shop_buy_bill.txt", shop->pBill->ScreenRect());
}

} // namespace
