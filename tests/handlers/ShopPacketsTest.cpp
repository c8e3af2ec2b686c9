// The vendor's packets, from their bytes to the sale items and the shop windows: the buy list's
// prices and names (0x74), the sell list (0x9E) and the end of a deal (0x3B), with the short,
// malformed and hostile forms each handler must drop.
#include "handlers/ShopPackets.h"

#include "tests/support/ReportLog.h"
#include "tests/windows/ShopTestSupport.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace shoptest;

// A variable packet in wire order, type byte first; its length field is in host order, as the
// dispatch hands it over.
struct Bytes {
    // The type byte is followed by two placeholder bytes for the length, so fields added later
    // already sit at their final offsets; Done fills the placeholders in.
    std::vector<uint8_t> b;
    explicit Bytes(uint8_t type) : b{type, 0, 0} {}
    // The cast keeps the low 8 bits, which is why the wider writers can pass shifted values
    // without masking: U16(0x0123) becomes U8(0x01) and U8(0x0123), giving the bytes 01 23.
    Bytes& U8(uint32_t v) {
        b.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    Bytes& U16(uint32_t v) { return U8(v >> 8).U8(v); }
    Bytes& U32(uint32_t v) { return U16(v >> 16).U16(v); }
    // Neither a length nor a terminator is added. The caller writes both, and so can make them
    // disagree with the text.
    Bytes& Text(const std::string& s) {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // At least the type byte is kept, however large n is. Cutting comes before Done, so the length
    // field matches the shortened packet and the damage shows only in the rows.
    Bytes& Cut(size_t n) {
        b.resize(b.size() - std::min(n, b.size() - 1));
        return *this;
    }
    std::vector<uint8_t> Done() {
        // A packet cut to fewer than three bytes has no room for the length field, so it is handed
        // over as it is.
        if (b.size() >= 3) {
            const uint16_t n = static_cast<uint16_t>(b.size());
            std::memcpy(&b[1], &n, 2);
        }
        return b;
    }
};

// The bytes are taken by value: the handler works on a copy that lives until it returns, and the
// packet in the case table stays unchanged.
void Dispatch(void (*handler)(PacketSpan), std::vector<uint8_t> bytes) {
    handler(PacketSpan(bytes.data(), bytes.size()));
}

class ShopPacketsTest : public ShopTest {
protected:
    testsupport::ReportLog log;
};

// A row is a 32-bit price, a length byte and that many name bytes, the terminator included. The
// refused packets must leave both items as stocked, even when only row 2 is bad, so the rows have
// to be checked before the first price is stored.
TEST_F(ShopPacketsTest, BuyListGivesPricesAndNamesInContentsOrder) {
    struct Case {
        const char* what;
        std::vector<uint8_t> packet;
        // After a refused packet these are the stocked values, 5 "bread" and 2 "apple". After an
        // accepted one, an item without a row has price 0 and an empty name.
        uint32_t breadPrice;
        std::string breadName;
        uint32_t applePrice;
        std::string appleName;
        const char* logged; // null: nothing logged
    };
    // The count is only what the packet claims; each case appends as many rows as it likes.
    const auto rows = [](int count) {
        Bytes p(0x74);
        p.U32(kStockBoxSerial).U8(static_cast<uint32_t>(count));
        return p;
    };
    // A row takes at least 5 bytes. Two rows cut by one byte leave 9 of the 10 needed, so they "do
    // not fit", while a length of 9 before the 6 bytes of "apples" passes that first check and
    // fails inside row 2. In the unterminated case the length 4 covers "roll", whose last byte
    // gives way to the terminator, leaving "rol".
    const Case cases[] = {
        {"two rows", rows(2).U32(7).U8(6).Text("loaf").U16(0).U32(3).U8(4).Text("red").U8(0).Done(), 7,
         "loaf", 3, "red", nullptr},
        {"an unterminated name loses its last byte", rows(1).U32(9).U8(4).Text("rolls").Done(), 9, "rol", 0,
         "", nullptr},
        {"more rows than items",
         rows(3)
             .U32(1)
             .U8(2)
             .Text("a")
             .U8(0)
             .U32(2)
             .U8(2)
             .Text("b")
             .U8(0)
             .U32(3)
             .U8(2)
             .Text("c")
             .U8(0)
             .Done(),
         1, "a", 2, "b", nullptr},
        {"fewer rows: the rest keep no price", rows(1).U32(4).U8(0).Done(), 4, "", 0, "", nullptr},
        {"an empty name keeps none", rows(1).U32(5).U8(1).U8(0).Done(), 5, "", 0, "", nullptr},
        {"short", Bytes(0x74).U32(kStockBoxSerial).Done(), 5, "bread", 2, "apple", "is too short"},
        {"a count beyond the packet", rows(200).U32(1).U8(0).Done(), 5, "bread", 2, "apple", "do not fit"},
        {"a name beyond the packet", rows(1).U32(1).U8(40).Text("abc").Done(), 5, "bread", 2, "apple",
         "ends inside row 1"},
        {"a row cut short", rows(2).U32(1).U8(0).U32(2).U8(0).Cut(1).Done(), 5, "bread", 2, "apple",
         "do not fit"},
        {"a name cut short", rows(2).U32(1).U8(0).U32(2).U8(9).Text("apples").Done(), 5, "bread", 2, "apple",
         "ends inside row 2"},
        {"an unknown container", Bytes(0x74).U32(0x40000FFF).U8(1).U32(1).U8(0).Done(), 5, "bread", 2,
         "apple", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from freshly stocked boxes, since an accepted packet changes prices and
        // names. The log is cleared last, so that only lines written by the handler are judged.
        CGumpManager::ResetForTests();
        stock->DeleteContents();
        resale->DeleteContents();
        StockTheVendor();
        log.Clear();
        Dispatch(HandleBuyListPacket, c.packet);
        // The items are looked up by serial in each round, because restocking has replaced the
        // objects of the round before.
        CDynamicObj* bread = CObjectManager::FindObject(kBreadSerial);
        CDynamicObj* apple = CObjectManager::FindObject(kAppleSerial);
        ASSERT_NE(bread, nullptr);
        ASSERT_NE(apple, nullptr);
        EXPECT_EQ(bread->salePrice, c.breadPrice);
        EXPECT_EQ(bread->saleName, c.breadName);
        EXPECT_EQ(apple->salePrice, c.applePrice);
        EXPECT_EQ(apple->saleName, c.appleName);
        if (c.logged) {
            EXPECT_TRUE(log.Reported(c.logged)) << log.LastFull();
        } else {
            // Only lines that name the handler count here. The unknown container belongs to this
            // group: it is dropped without a report.
            EXPECT_EQ(log.Count("HandleBuyListPacket"), 0) << log.LastFull();
        }
    }
}

// A sell list either opens a window with all its records or opens none. A good first row followed
// by a broken second one must not leave a half-filled shop.
TEST_F(ShopPacketsTest, SellListOpensASellWindowWithItsRecords) {
    const auto list = [](uint32_t vendorSerial, int count) {
        Bytes p(0x9E);
        p.U32(vendorSerial).U16(static_cast<uint32_t>(count));
        return p;
    };
    // A row has 14 fixed bytes and then the name. The name length is passed apart from the name,
    // so a case can claim more bytes than it appends. The row goes into the builder passed in, so
    // the returned reference may be ignored.
    const auto row = [](Bytes& p, uint32_t serial, uint16_t amount, uint16_t price, const std::string& name,
                        size_t nameLength) -> Bytes& {
        p.U32(serial)
            .U16(containertest::kGold)
            .U16(0)
            .U16(amount)
            .U16(price)
            .U16(static_cast<uint32_t>(nameLength));
        return p.Text(name);
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> packet;
        size_t records; // 0: no window
        std::string firstName;
        const char* logged;
    };
    Bytes two = list(kVendorSerial, 2);
    row(two, 0x40000801, 4, 6, "ore", 3);
    // The explicit length 6 keeps the zero inside the string, which a plain literal would end at.
    // All six bytes travel in the packet, and the record's name must still stop at "cap".
    row(two, 0x40000802, 1, 9, std::string("cap\0xx", 6), 6);
    Bytes zeroCount = list(kVendorSerial, 0);
    Bytes zeroVendor = list(0, 1);
    row(zeroVendor, 0x40000801, 4, 6, "ore", 3);
    Bytes unknown = list(0x00000777, 1);
    row(unknown, 0x40000801, 4, 6, "ore", 3);
    // 65535 rows of at least 14 bytes would need 917490 bytes, and a single row of 17 follows, so
    // the count is refused before a row is read.
    Bytes huge = list(kVendorSerial, 0xFFFF);
    row(huge, 0x40000801, 4, 6, "ore", 3);
    Bytes longName = list(kVendorSerial, 1);
    row(longName, 0x40000801, 4, 6, "ore", 0xFFFF);
    Bytes cut = list(kVendorSerial, 2);
    row(cut, 0x40000801, 4, 6, "ore", 3);
    // The length says 30 and three bytes follow, so the list ends inside its second row.
    row(cut, 0x40000802, 1, 9, "cap", 30);
    const Case cases[] = {
        {"two rows", two.Done(), 2, "ore", nullptr},
        {"count 0 does nothing", zeroCount.Done(), 0, "", nullptr},
        {"vendor 0 does nothing", zeroVendor.Done(), 0, "", nullptr},
        {"an unknown vendor", unknown.Done(), 0, "", nullptr},
        {"short", Bytes(0x9E).U32(kVendorSerial).Done(), 0, "", "is too short"},
        {"a huge count", huge.Done(), 0, "", "do not fit"},
        {"a name beyond the packet", longName.Done(), 0, "", "ends inside row 1"},
        {"a row cut short", cut.Done(), 0, "", "ends inside row 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGumpManager::ResetForTests();
        log.Clear();
        Dispatch(HandleSellListPacket, c.packet);
        // The list is empty when no window opened, so the front element is taken only after that
        // check.
        const std::vector<CShopGump*> open = ShopWindowsOf(kVendorSerial);
        CGump* g = open.empty() ? nullptr : open.front();
        if (c.records == 0) {
            EXPECT_EQ(ShopCount(), 0);
        } else {
            ASSERT_NE(g, nullptr);
            auto* shop = static_cast<CShopGump*>(g);
            EXPECT_TRUE(shop->sell);
            ASSERT_EQ(shop->records.size(), c.records);
            EXPECT_EQ(shop->records[0].name, c.firstName);
            // The second record is read without a check of its own: the one case that opens a
            // window has two records. A case with a single record would need a guard here.
            EXPECT_EQ(shop->records[1].name, "cap");
            EXPECT_EQ(shop->x, 100);
            EXPECT_EQ(shop->y, 0);
            // The bill is raised in front.
            EXPECT_EQ(CGumpManager::pHead, shop->pBill);
        }
        if (c.logged) {
            EXPECT_TRUE(log.Reported(c.logged)) << log.LastFull();
        }
    }
}

TEST_F(ShopPacketsTest, SecondSellListReplacesTheVendorsShop) {
    Bytes p(0x9E);
    p.U32(kVendorSerial)
        .U16(1)
        .U32(0x40000801)
        .U16(containertest::kGold)
        .U16(0)
        .U16(4)
        .U16(6)
        .U16(3)
        .Text("ore");
    // Done can be called twice on one builder. It writes the same length again, 3 + 6 + 14 + 3 =
    // 26, so both packets are equal.
    Dispatch(HandleSellListPacket, p.Done());
    Dispatch(HandleSellListPacket, p.Done());
    // One open shop counts as 2 in the deal test below as well, so 2 after two lists means that
    // the first shop has gone.
    EXPECT_EQ(ShopCount(), 2);
}

// The byte after the vendor's serial decides: 1 empties the shopping list and lifts the
// suspension, 0 closes the windows, and 2 changes nothing. The short packet ends just before that
// byte, at 7 bytes instead of 8.
TEST_F(ShopPacketsTest, BuyDoneResumesOrClosesTheVendorsShops) {
    StockTheVendor();
    struct Case {
        const char* what;
        std::vector<uint8_t> packet;
        int windowsLeft;
        bool listCleared;
        const char* logged;
    };
    const Case cases[] = {
        {"flag 1 goes on", Bytes(0x3B).U32(kVendorSerial).U8(1).Done(), 2, true, nullptr},
        {"flag 0 closes", Bytes(0x3B).U32(kVendorSerial).U8(0).Done(), 0, true, nullptr},
        {"another flag does nothing", Bytes(0x3B).U32(kVendorSerial).U8(2).Done(), 2, false, nullptr},
        {"an unknown vendor", Bytes(0x3B).U32(0x00000777).U8(0).Done(), 2, false, nullptr},
        {"short", Bytes(0x3B).U32(kVendorSerial).Done(), 2, false, "is too short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGumpManager::ResetForTests();
        stock->DeleteContents();
        resale->DeleteContents();
        StockTheVendor();
        RegisterShopWindowFactory();
        CShopGump* shop = OpenBuy();
        ASSERT_NE(shop, nullptr);
        // The shop gets a purchase and is suspended first, so that both effects of flag 1 can be
        // seen and a packet without effect can be told from one that resumed the shop.
        shop->AddBuyAmount(kStockLayer, kBreadSerial, 2);
        shop->shopSuspended = 1;
        log.Clear();
        Dispatch(HandleBuyDonePacket, c.packet);
        EXPECT_EQ(ShopCount(), c.windowsLeft);
        // After flag 0 the shop has been closed, and the pointer must not be read any more. The
        // listCleared value of that case is therefore not looked at.
        if (c.windowsLeft > 0) {
            EXPECT_EQ(shop->shoppingList.empty(), c.listCleared);
            EXPECT_EQ(shop->shopSuspended, c.listCleared ? 0 : 1);
        }
        // This must read 0 after every case, the one that closes windows included.
        EXPECT_EQ(gumpTeardown, 0);
        if (c.logged) {
            EXPECT_TRUE(log.Reported(c.logged)) << log.LastFull();
        }
    }
}

} // namespace
