/*
 * Handles trade with a vendor: prices for goods on offer, the list of what the player may sell,
 * and the end of a deal. The buy list opens no window; it writes prices and names onto the items
 * of a container. The sell list opens a CShopGump with its bill, and the end-of-deal packet resets
 * or closes the vendor's shop windows. Both lists are read completely before anything changes, so
 * a cut packet has no effect beyond a warning.
 */
#include "handlers/ShopPackets.h"

#include "app/KVReport.h"
#include "gump/CGump.h"
#include "gump/CGumpManager.h"
#include "handlers/HandlerSupport.h"
#include "net/PacketReader.h"
#include "windows/CBillGump.h"
#include "windows/CContainerGump.h"
#include "windows/CShopGump.h"
#include "world/CObj.h"
#include "world/CObjectManager.h"
#include "world/CPlayerMobile.h"

#include <string>
#include <vector>

namespace {

// The least each packet carries: the header, and the header of every row.
constexpr size_t kBuyListHeader = 8;
// A 4-byte price and the 1-byte length of the name.
constexpr size_t kBuyListRowHeader = 5;
constexpr size_t kSellListHeader = 9;
// A 4-byte serial and five 2-byte fields, the last being the name's length.
constexpr size_t kSellListRowHeader = 14;
constexpr size_t kBuyDoneLength = 8;
// The sell window's place.
constexpr int kSellX = 100;
constexpr int kSellY = 0;
// End-of-deal flags.
constexpr uint8_t kDealClosed = 0;
constexpr uint8_t kDealGoesOn = 1;
// Names longer than this are cut (a row shows a few words).
constexpr size_t kMaxNameLength = 255;

// Tries the player first, then the object list; null if neither has the serial.
CDynamicObj* ObjectFor(uint32_t serial) {
    if (pPlayerObject && serial == pPlayerObject->serial) {
        return pPlayerObject;
    }
    return CObjectManager::FindObject(serial);
}

// A name of n bytes: up to its first zero byte, at most kMaxNameLength characters.
std::string NameOf(const uint8_t* bytes, size_t n) {
    size_t end = 0;
    while (end < n && bytes[end] != 0) {
        ++end;
    }
    // The zero byte is left out, and a name without one ends at n. With 300 bytes and no zero, 255
    // are kept.
    return std::string(reinterpret_cast<const char*>(bytes), std::min(end, kMaxNameLength));
}

struct PriceRow {
    uint32_t price = 0;
    std::string name;
};

} // namespace

// Prices the contents of a container. Rows carry no serial, so they are matched to items by
// position alone.
void HandleBuyListPacket(PacketSpan packet) {
    if (!LongEnough(packet, kBuyListHeader, "HandleBuyListPacket")) {
        return;
    }
    PacketReader r(packet);
    const uint32_t serial = r.Long();
    const size_t count = r.Byte();
    // Checked before the rows are reserved and read: 3 rows need at least 15 bytes, even with
    // empty names.
    if (count * kBuyListRowHeader > r.Remaining()) {
        KVReport::warning("HandleBuyListPacket: %zu rows do not fit a packet of %zu bytes.\n", count,
                          packet.size());
        return;
    }
    std::vector<PriceRow> rows;
    rows.reserve(count);
    for (size_t i = 0; i < count && r.Ok(); ++i) {
        PriceRow row;
        row.price = r.Long();
        const size_t n = r.Byte();
        // The name would run past the packet. Its bytes are not looked at, and the check after the
        // loop refuses the whole list.
        if (!r.Has(n)) {
            r.Skip(n);
            break;
        }
        // The last byte of the name is its terminator, whatever the server put there.
        row.name = NameOf(r.Current(), n > 0 ? n - 1 : 0);
        r.Skip(n);
        rows.push_back(std::move(row));
    }
    if (!r.Ok()) {
        KVReport::warning("HandleBuyListPacket: packet of %zu bytes ends inside row %zu.\n", packet.size(),
                          rows.size() + 1);
        return;
    }
    CDynamicObj* obj = ObjectFor(serial);
    if (!obj || !obj->IsContainer()) {
        return;
    }
    CContainerObj* box = static_cast<CContainerObj*>(obj);
    // Old prices go first, so an item beyond the last row ends with price 0 and no name.
    for (CObj* o = box->pContents; o; o = o->worldNext) {
        if (o->IsDynamic()) {
            static_cast<CDynamicObj*>(o)->salePrice = 0;
            static_cast<CDynamicObj*>(o)->saleName.clear();
        }
    }
    size_t i = 0;
    // The first row goes to the first dynamic item, and so on. Other objects use up no row, and
    // surplus rows are ignored.
    for (CObj* o = box->pContents; o && i < rows.size(); o = o->worldNext) {
        if (!o->IsDynamic()) {
            continue;
        }
        auto* item = static_cast<CDynamicObj*>(o);
        item->salePrice = rows[i].price;
        if (!rows[i].name.empty()) {
            item->saleName = rows[i].name;
        }
        ++i;
    }
}

void HandleSellListPacket(PacketSpan packet) {
    if (!LongEnough(packet, kSellListHeader, "HandleSellListPacket")) {
        return;
    }
    PacketReader r(packet);
    const uint32_t vendorSerial = r.Long();
    const size_t count = r.Short();
    if (count * kSellListRowHeader > r.Remaining()) {
        KVReport::warning("HandleSellListPacket: %zu rows do not fit a packet of %zu bytes.\n", count,
                          packet.size());
        return;
    }
    std::vector<SellRecord> records;
    records.reserve(count);
    for (size_t i = 0; i < count && r.Ok(); ++i) {
        SellRecord rec;
        rec.serial = r.Long();
        rec.graphic = r.Short();
        rec.hue = r.Short();
        rec.amount = r.Short();
        rec.price = r.Short();
        const size_t n = r.Short();
        if (!r.Has(n)) {
            r.Skip(n);
            break;
        }
        // Unlike in the buy list, the full n bytes count; no terminator is taken off.
        rec.name = NameOf(r.Current(), n);
        r.Skip(n);
        records.push_back(std::move(rec));
    }
    if (!r.Ok()) {
        KVReport::warning("HandleSellListPacket: packet of %zu bytes ends inside row %zu.\n", packet.size(),
                          records.size() + 1);
        return;
    }
    if (vendorSerial == 0 || records.empty()) {
        return;
    }
    CDynamicObj* obj = ObjectFor(vendorSerial);
    if (!obj || !obj->IsMobile()) {
        return;
    }
    CMobile* vendor = static_cast<CMobile*>(obj);
    // The vendor's earlier window is deleted before the new one is made, so the two do not stand
    // side by side.
    if (const std::vector<CShopGump*> open = ShopWindowsOf(vendorSerial); !open.empty()) {
        delete open.front();
    }
    // The records are moved into the window and must not be used after this.
    auto* shop = new CShopGump(kSellX, kSellY, vendor, std::move(records));
    CGumpManager::AddGump(shop, nullptr);
    if (shop->pBill && IsLiveGump(shop->pBill)) {
        shop->pBill->BringToFront(false);
    }
}

void HandleBuyDonePacket(PacketSpan packet) {
    if (!LongEnough(packet, kBuyDoneLength, "HandleBuyDonePacket")) {
        return;
    }
    PacketReader r(packet);
    const uint32_t vendorSerial = r.Long();
    const uint8_t flag = r.Byte();
    if (!r.Ok() || !ObjectFor(vendorSerial)) {
        return;
    }
    // The deal goes on: the windows stay open, with an empty shopping list and a bill counted
    // anew. A flag that is neither 0 nor 1 changes nothing.
    if (flag == kDealGoesOn) {
        for (CShopGump* shop : ShopWindowsOf(vendorSerial)) {
            shop->shoppingList.clear();
            shop->shopSuspended = 0;
            shop->Redraw();
            if (CBillGump* bill = shop->pBill; bill && IsLiveGump(bill)) {
                bill->firstShown = 0;
                bill->ComputeTotal();
                bill->Redraw();
            }
        }
    } else if (flag == kDealClosed) {
        // The old value is put back afterwards, so a teardown already under way stays marked as
        // such.
        const int saved = gumpTeardown;
        gumpTeardown = 1;
        for (CShopGump* shop : ShopWindowsOf(vendorSerial)) {
            // Deleting one window may take another with it, so each pointer is checked before use.
            if (IsLiveGump(shop)) {
                delete shop;
            }
        }
        gumpTeardown = saved;
    }
}
