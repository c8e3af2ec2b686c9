#pragma once
// CShopGump: a vendor's list of wares. A buy list shows the items of the two containers the
// vendor wears on layers 26 and 27 (prices and names come with the buy-list packet); a sell list
// shows the records of the sell-list packet. Each row shows the item's picture, "<name> at
// <price>gp" and how many are still available; a double click on a row puts one more of it on the
// shopping list (more as the clicks repeat). The shopping list, its total and the signature that
// completes the deal belong to the bill (windows/CBillGump.h), which the shop makes beside itself;
// the two move, open and close together.
#include "gump/CGump.h"
#include "net/Packet.h"
#include "windows/SharedWindowHandlers.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CBillGump;
class CThumbGump;
class CContainerObj;
class CDynamicObj;
class CMobile;

// One row of a sell list, as the sell-list packet sends it (the shop keeps its own name copy).
struct SellRecord {
    uint32_t serial = 0;
    uint16_t graphic = 0;
    uint16_t hue = 0;
    uint16_t amount = 0;
    uint16_t price = 0;
    std::string name;
};

// One entry of the shopping list, in order of addition.
struct ShoppingListEntry {
    uint8_t layer = 0;        // buy list: 26 or 27, the container that holds the item
    uint32_t serial = 0;      // the item
    uint16_t recordIndex = 0; // sell list: the row of the sell records
    uint16_t quantity = 0;    // 1 to 999
};

// What the shop and the bill need from the layers around them. Unset hooks are skipped; an unset
// send goes to the client socket.
struct ShopWindowHooks {
    std::function<void(ConstPacketSpan packet)> send;
    // A target cursor with a callback is up: the callback takes the item held on the row.
    std::function<bool(CDynamicObj* item)> targetItem;
};
ShopWindowHooks& GetShopWindowHooks();
void ResetShopWindowHooks();

class CShopGump : public CGump {
public:
    static constexpr int kKind = 48;
    static constexpr int kBuyArt = 2160;
    static constexpr int kSellArt = 2162;
    static constexpr uint8_t kBuyLayer = 26;
    static constexpr uint8_t kResaleLayer = 27;
    static constexpr int kMaxQuantity = 999;
    // The bill's place beside the shop.
    static constexpr int kBillOffsetX = 170;
    static constexpr int kBillOffsetY = 214;

    // A buy list of the vendor's two sale containers.
    CShopGump(int x, int y, CMobile* vendor);
    // A sell list of the records.
    CShopGump(int x, int y, CMobile* vendor, std::vector<SellRecord> records);

    // --- virtual operations, in table order ---
    // 0: frees the lists, forgets the sale containers' contents, deletes the bill.
    ~CShopGump() override;
    // 3: frame 0, then the children.
    void Draw(const Rect& clip) override;
    // 4: a non-zero pixel of frame 0, or any child's hit.
    bool HitTest(int x, int y) override;
    // 5: the press machine; a press on a row selects it.
    void HandleLButtonDown(int x, int y) override;
    // 6: a double click on a row adds to the shopping list.
    void HandleLButtonUp(int x, int y) override;
    // 8: closes the shop and its bill.
    void HandleRButtonUp(int x, int y) override;
    // 11: moves the shop with its bill.
    void HandleMouseDrag(int x, int y) override;
    // 12: a lone press ends; a held row of a buy list goes to a waiting target cursor.
    void HandleMouseTick() override;
    // 13: the slider picks the first row shown.
    void HandleScroll(int position, int range, CGump* source) override;
    bool IsDropTarget() const override { return true; }
    bool IsShopGump() const override { return true; }
    CGump* BillWindow() const override;

    // Redraws the rows into frame 0 (the buy or the sell list).
    void Redraw();
    // Change the shopping list by delta (negative takes off); both end with the bill's total and
    // picture.
    void AddBuyAmount(uint8_t layer, uint32_t serial, int delta);
    void AddSellAmount(int recordIndex, int delta);
    // An item of a sale container arrived or changed: a listed quantity follows the stock.
    void OnItemChanged(uint32_t serial);

    CMobile* Vendor() const;
    uint32_t VendorSerial() const { return vendorSerial; }
    CContainerObj* SaleContainer(uint8_t layer) const;
    // The buy list's rows: the layer-26 container's contents, then the layer-27 container's.
    struct BuyRow {
        CDynamicObj* item;
        uint8_t layer;
    };
    std::vector<BuyRow> BuyRows() const;
    // Rows shown (buy items or sell records).
    int RowCount() const;
    // The index of topRow among the rows (0 when it is gone).
    int TopIndex() const;
    // How many of the row's item are still to be had: the stock less what is on the list.
    int Available(int rowIndex) const;
    // The unit price and name of a row.
    uint32_t RowPrice(int rowIndex) const;
    std::string RowName(int rowIndex) const;
    uint32_t RowSerial(int rowIndex) const;
    // The entry for a serial, or null.
    ShoppingListEntry* FindEntry(uint32_t serial);
    // The bill's first shown entry follows a removal at index.
    void RemoveEntry(size_t index);
    // A row's height (picture, wrapped text, at least 44) and the text drawn on it.
    int RowHeight(int rowIndex) const;
    // The row under a window point, or -1.
    int RowAt(int x, int y) const;
    void SetTopIndex(int index);

    bool sell = false;
    uint32_t vendorSerial = 0;
    // Buy lists keep the first shown and the selected item by serial, so an item that leaves
    // the containers leaves nothing dangling; sell lists keep record indices.
    uint32_t topRowSerial = 0;
    uint32_t selectedSerial = 0;
    uint8_t saleLayer = kBuyLayer;
    int topRow = 0;       // sell list
    int selectedRow = -1; // sell list; for buy lists the index of selectedSerial when drawn
    std::vector<SellRecord> records;
    std::vector<ShoppingListEntry> shoppingList;
    int rowPressed = 0;
    int shopSuspended = 0;
    uint16_t playerGold = 0;
    CThumbGump* pSlider = nullptr;
    CBillGump* pBill = nullptr;
    DragClickState click;

    // Tests: the double click's action, as the release calls it.
    friend void ShopQuantityRepeatCallback(CGump* window);

private:
    void Build(CMobile* vendor);
    void DrawRows(uint16_t* pixels, int pitchPixels, int frameHeight);
};

// The double-click action on the selected row.
void ShopQuantityRepeatCallback(CGump* window);
void ShopScrollUpCallback(CGump* window);
void ShopScrollDownCallback(CGump* window);
// The step of a repeated action: 1 for the first nine repeats, then 2, 5 and 10.
int RepeatStep(int repeatCount);

// Every open shop window of the vendor (the top-level list, front first).
std::vector<CShopGump*> ShopWindowsOf(uint32_t vendorSerial);
// The player's gold, as the player's status packet reports it, for every open shop and bill.
void SetShopPlayerGold(uint16_t gold);
// Registers the buy window as gump kind 48 (the gump manager's factory only).
void RegisterShopWindowFactory();
// The factory, and lets the vendors' sale containers tell their
// open shop windows when an item arrives. Call once, after the container
// windows' hooks are set (it chains onto them).
void RegisterShopWindow();
