#pragma once
// CBillGump: the shop window's companion. It lists the shopping list (quantity, name, unit
// price), lets the player raise or lower each row with auto-repeat plus and minus buttons or
// clear the list, shows the total (and the player's gold when buying) and completes the deal by
// a signature: a click on the signature area writes the player's name across the bill a few
// pixels per tick, and when the name is complete the buy (0x3B) or sell (0x9F) packet goes out.
// The bill lives and dies with its shop.
#include "gump/CButtonGump.h"
#include "gump/CGump.h"
#include "windows/SharedWindowHandlers.h"

#include <cstdint>
#include <vector>

class CShopGump;
class CThumbGump;

// A plus or minus button of one bill row; its parameter is the row's item serial.
class CBillRowButton : public CButtonGump {
public:
    CBillRowButton(int x, int y, CGump* parent, ButtonCallback callback, int art, uint32_t rowSerial,
                   bool isPlus);
    uint32_t serial = 0;
    bool plus = false;
};

class CBillGump : public CGump {
public:
    static constexpr int kBuyArt = 2161;
    static constexpr int kSellArt = 2163;
    // The signature's full width at most, and its growth per tick.
    static constexpr int kSignatureMaxWidth = 124;
    static constexpr int kSignatureStep = 6;

    CBillGump(int x, int y, CShopGump* shop, bool sell);

    // --- virtual operations, in table order ---
    // 0: the shop goes too (unless it is the one deleting this bill).
    ~CBillGump() override;
    // 3: frame 0, the slider, then the row buttons cut to the list area.
    void Draw(const Rect& clip) override;
    // 4: a non-zero pixel of frame 0, or any child's hit.
    bool HitTest(int x, int y) override;
    // 5: raises the shop and starts the press machine.
    void HandleLButtonDown(int x, int y) override;
    // 6: ends a press or a drag; double clicks do nothing.
    void HandleLButtonUp(int x, int y) override;
    // 8: closes the bill and its shop.
    void HandleRButtonUp(int x, int y) override;
    // 11: moves the bill with its shop.
    void HandleMouseDrag(int x, int y) override;
    // 12: a lone press ends after the double-click time.
    void HandleMouseTick() override;
    // 13: the slider picks the first entry shown.
    void HandleScroll(int position, int range, CGump* source) override;
    // 25: the signature grows while signing; complete, it sends the deal.
    void Update() override;
    bool IsDropTarget() const override { return true; }
    bool IsBillGump() const override { return true; }

    int ComputeTotal();
    void Redraw();
    void UpdateRowButtons();
    // The slider at (index of the first shown entry, entry count).
    void SyncSlider();

    bool sell = false;
    CShopGump* pShop = nullptr;
    // The index of the first shopping entry shown.
    int firstShown = 0;
    int total = 0;
    CThumbGump* pSlider = nullptr;
    int signing = 0;
    int signatureWidth = 0;
    DragClickState click;
    std::vector<CBillRowButton*> rowButtons;
};

// The bill's buttons: they receive the bill.
void BillScrollUpCallback(CGump* window);
void BillScrollDownCallback(CGump* window);
void BillSignCallback(CGump* window);
void BillClearCallback(CGump* window);
void BillIncreaseCallback(CGump* window);
void BillDecreaseCallback(CGump* window);
// Sends the deal of the shop: the shop is suspended until the server answers.
void BillAcceptCallback(CShopGump* shop);
