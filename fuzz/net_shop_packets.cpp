// The vendor's packets from a hostile server, into a live world with a vendor and his two sale
// containers: the bytes are cut into packets by the client socket and dispatched to the buy-list,
// sell-list and deal-end handlers, and to the container packets that fill the sale containers and
// open the buy window; the open shop windows and bills are then clicked, scrolled, changed and
// signed as the input says. Each run starts from the same world: the player and the vendor, the
// containers empty, no window.
#include "app/KVReport.h"
#include "app/Settings.h"
#include "fuzz/FuzzArt.h"
#include "fuzz/FuzzClientStream.h"
#include "fuzz/FuzzPacketWorld.h"
#include "fuzz/FuzzUserRoot.h"
#include "gump/CGump.h"
#include "gump/CGumpManager.h"
#include "gump/GumpHooks.h"
#include "handlers/ContainerPackets.h"
#include "handlers/ObjectPackets.h"
#include "handlers/ShopPackets.h"
#include "net/ClientSock.h"
#include "net/PacketHandlers.h"
#include "render/RecordSource.h"
#include "windows/CBillGump.h"
#include "windows/CContainerGump.h"
#include "windows/CShopGump.h"
#include "world/CObjectManager.h"
#include "world/CPlayerMobile.h"
#include "world/MapManager.h"
#include "world/ObjectLists.h"
#include "world/TileData.h"
#include "world/WorldHooks.h"

#include <vector>

namespace {

constexpr int kX = 1000;
constexpr int kY = 1000;
constexpr uint32_t kPlayerSerial = 1;
constexpr uint32_t kVendorSerial = 2;
constexpr uint32_t kStockSerial = 0x40000010;
constexpr uint32_t kResaleSerial = 0x40000011;
constexpr uint16_t kSaleBoxGraphic = 11000;
constexpr uint16_t kGoldGraphic = 0x70;
constexpr uint32_t kWindowArts[] = {2160, 2161, 2162, 2163, 55, 56, 57, 58, 59, 2088};
constexpr int kArtSide = 48;
// Signing ends within this many ticks (the signature is at most 124 pixels, 6 a tick).
constexpr int kMostSigningTicks = 40;

constexpr fuzzsupport::HandlerRegistration kHandlers[] = {
    {0x74, HandleBuyListPacket},        {0x9E, HandleSellListPacket},
    {0x3B, HandleBuyDonePacket},        {0x24, HandleOpenContainerPacket},
    {0x25, HandleAddToContainerPacket}, {0x3C, HandleContainerContentsPacket},
    {0x1D, HandleDeleteObjectPacket},
};

MemoryRecordSource gumpArt;
MemoryRecordSource itemArt;

CClientSock& Setup() {
    static CClientSock* sock = [] {
        fuzzsupport::UseTemporaryUserRoot("net-shops");
        fuzzsupport::RegisterQuietHandlers(kHandlers);
        fuzzsupport::PutSquareGumpArts(gumpArt, kWindowArts, kArtSide);
        SetGumpArtRecordSource(&gumpArt);
        itemArt.Put(0x4000 + kGoldGraphic, fuzzsupport::SmallItemArt(8, 6, 0x7C00));
        SetArtRecordSource(&itemArt);
        TileData::MutableItem(kGoldGraphic).flags = TileFlags::Stackable;
        GetContainerWindowHooks().send = [](ConstPacketSpan) {};
        GetShopWindowHooks().send = [](ConstPacketSpan) {};
        fuzzsupport::DeleteGumpsTheWorldDrops();
        RegisterShopWindow();
        GetGumpHooks().ownerIsContainer = [](const CObj* o) { return o->IsContainer(); };
        GetGumpHooks().ownerIsMobile = [](const CObj* o) { return o->IsMobile(); };
        fuzzsupport::PlacePlayer(kPlayerSerial, kX, kY);
        settings.PlayerName = "Fuzz";
        return new CClientSock();
    }();
    return *sock;
}

void FreshWorld() {
    CGumpManager::ResetForTests();
    RegisterContainerWindowFactory();
    RegisterShopWindowFactory();
    fuzzsupport::ReleaseAllButPlayer();
    auto* vendor = new CMobile(kVendorSerial, 400, 0);
    vendor->x = kX + 1;
    vendor->y = kY;
    (new CContainerObj(kStockSerial, kSaleBoxGraphic, 0))->Equip(vendor, CShopGump::kBuyLayer);
    (new CContainerObj(kResaleSerial, kSaleBoxGraphic, 0))->Equip(vendor, CShopGump::kResaleLayer);
}

void CheckList(const CShopGump* shop) {
    for (size_t i = 0; i < shop->shoppingList.size(); ++i) {
        const ShoppingListEntry& e = shop->shoppingList[i];
        if (e.quantity == 0 || e.quantity > CShopGump::kMaxQuantity) {
            __builtin_trap();
        }
        for (size_t j = i + 1; j < shop->shoppingList.size(); ++j) {
            if (shop->shoppingList[j].serial == e.serial) {
                __builtin_trap();
            }
        }
    }
}

// The open shops are used at points and with amounts the input gives.
void PlayWithShops(const uint8_t* data, size_t size) {
    std::vector<CShopGump*> shops;
    for (CGump* g = CGumpManager::pHead; g && IsLiveGump(g); g = g->pNext) {
        if (g->IsShopGump()) {
            shops.push_back(static_cast<CShopGump*>(g));
        }
    }
    size_t at = 0;
    for (CShopGump* shop : shops) {
        if (!IsLiveGump(shop) || at + 4 > size) {
            continue;
        }
        const int x = data[at];
        const int y = data[at + 1];
        const int delta = static_cast<int8_t>(data[at + 2]) * 20;
        const uint8_t what = data[at + 3];
        at += 4;
        shop->HandleLButtonDown(x, y);
        shop->HandleLButtonUp(x, y);
        shop->HandleLButtonDown(x, y);
        shop->HandleLButtonUp(x, y);
        ShopQuantityRepeatCallback(shop);
        ShopScrollDownCallback(shop);
        shop->HandleScroll(x, y, nullptr);
        if (shop->sell) {
            shop->AddSellAmount(what % 8, delta);
        } else {
            shop->AddBuyAmount(what & 1 ? CShopGump::kResaleLayer : CShopGump::kBuyLayer,
                               shop->RowSerial(what % 8), delta);
        }
        CheckList(shop);
        CBillGump* bill = shop->pBill;
        if (!bill || !IsLiveGump(bill)) {
            continue;
        }
        bill->lastButtonParam = static_cast<int>(shop->RowSerial(0));
        BillIncreaseCallback(bill);
        BillDecreaseCallback(bill);
        BillScrollDownCallback(bill);
        bill->HandleScroll(x, y, nullptr);
        CheckList(shop);
        if (what & 2) {
            BillClearCallback(bill);
        }
        if (what & 4) {
            BillSignCallback(bill);
            for (int tick = 0; tick < kMostSigningTicks && bill->signing; ++tick) {
                bill->Update();
            }
            if (bill->signing) {
                __builtin_trap();
            }
        }
        if (what & 8) {
            bill->HandleRButtonUp(0, 0);
        }
    }
}

} // namespace

// A run is a stream of packets; longer streams only repeat what shorter ones reach, slower.
constexpr size_t kMaxInput = 512;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) {
        return 0;
    }
    CClientSock& s = Setup();
    FreshWorld();
    fuzzsupport::FeedClientSock(s, data, size);
    PlayWithShops(data, size);
    if (containerBatchAdd != 0 || gumpTeardown != 0) {
        __builtin_trap();
    }
    return 0;
}
