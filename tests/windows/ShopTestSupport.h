#pragma once
// The shop suites' fixture: the container fixture (forged art and fonts, a player, the world's
// container notices) with a vendor who wears the two sale containers, the shop window registered
// as the shell registers it, and a record of every packet the bill sends.
#include "tests/windows/ContainerTestSupport.h"

#include "windows/CBillGump.h"
#include "windows/CShopGump.h"
#include "world/CObj.h"

#include <string>
#include <vector>

namespace shoptest {

constexpr uint32_t kVendorSerial = 0x00000500;
constexpr uint32_t kStockBoxSerial = 0x40000500;
constexpr uint32_t kResaleBoxSerial = 0x40000501;
constexpr uint16_t kSaleBoxGraphic = 11000;
constexpr uint32_t kBreadSerial = 0x40000601;
constexpr uint32_t kAppleSerial = 0x40000602;
constexpr uint32_t kHatSerial = 0x40000701;
constexpr uint8_t kStockLayer = 26;
constexpr uint8_t kResaleLayer = 27;

class ShopTest : public containertest::ContainerTest {
protected:
    void SetUp() override {
        containertest::ContainerTest::SetUp();
        ResetShopWindowHooks();
        RegisterShopWindow();
        GetShopWindowHooks().send = [this](ConstPacketSpan p) { sent.emplace_back(p.begin(), p.end()); };
        settings.PlayerName = "Ann";
        MakeVendor();
    }
    void TearDown() override {
        CGumpManager::ResetForTests();
        ResetShopWindowHooks();
        containertest::ContainerTest::TearDown();
    }
    void MakeVendor() {
        vendor = new CMobile(kVendorSerial, 400, 0);
        vendor->x = 1001;
        vendor->y = 1000;
        stock = new CContainerObj(kStockBoxSerial, kSaleBoxGraphic, 0);
        stock->Equip(vendor, kStockLayer);
        resale = new CContainerObj(kResaleBoxSerial, kSaleBoxGraphic, 0);
        resale->Equip(vendor, kResaleLayer);
    }
    // An item for sale: its place in the box orders the list (x), its price and name as the buy
    // list packet gives them.
    CDynamicObj* Ware(uint32_t serial, uint16_t graphic, int order, CContainerObj* box, uint16_t amount,
                      uint32_t price, const std::string& name, uint16_t hue = 0) {
        CDynamicObj* item = Put(serial, graphic, order, 0, box, amount, hue);
        if (item) {
            item->salePrice = price;
            item->saleName = name;
        }
        return item;
    }
    // Bread (10 at 5gp) and apples (3 at 2gp) in stock, a hat (1 at 40gp) for resale.
    void StockTheVendor() {
        Ware(kBreadSerial, containertest::kGold, 1, stock, 10, 5, "bread");
        Ware(kAppleSerial, containertest::kGold, 2, stock, 3, 2, "apple", 33);
        Ware(kHatSerial, containertest::kHat, 1, resale, 1, 40, "hat");
    }
    CShopGump* OpenBuy() {
        CGump* g = CGumpManager::OpenGump(vendor, CShopGump::kKind, nullptr, false);
        return g && g->IsShopGump() ? static_cast<CShopGump*>(g) : nullptr;
    }
    CShopGump* OpenSell(std::vector<SellRecord> records) {
        auto* shop = new CShopGump(100, 0, vendor, std::move(records));
        CGumpManager::AddGump(shop, nullptr);
        return shop;
    }
    static SellRecord Record(uint32_t serial, uint16_t graphic, uint16_t amount, uint16_t price,
                             const std::string& name) {
        SellRecord r;
        r.serial = serial;
        r.graphic = graphic;
        r.amount = amount;
        r.price = price;
        r.name = name;
        return r;
    }
    // Signs the bill and runs its ticks until the deal goes out (bounded).
    int SignAndSend(CBillGump* bill) {
        BillSignCallback(bill);
        int ticks = 0;
        while (bill->signing && ticks < 100) {
            bill->Update();
            ++ticks;
        }
        return ticks;
    }
    static int ShopCount() {
        int n = 0;
        for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
            n += g->IsShopGump() || g->IsBillGump();
        }
        return n;
    }

    CMobile* vendor = nullptr;
    CContainerObj* stock = nullptr;
    CContainerObj* resale = nullptr;
};

} // namespace shoptest
