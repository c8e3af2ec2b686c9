/*
 * Runs the vendor trade window in two modes that share one row list, one shopping list and a
 * separate bill window. When buying, the rows are read afresh from the vendor's two sale
 * containers whenever they are needed, so position and selection are kept as serials. When
 * selling, they come from records fixed at construction and are kept as indexes. Presses, the
 * repeat callback and the scroll callbacks change that state and then redraw the frame, while
 * changes to the shopping list also refresh the bill. A world hook, installed by the registration
 * function, adjusts open buy windows when an item enters a vendor's container.
 */
#include "windows/CShopGump.h"

#include "app/KVReport.h"
#include "gump/CButtonGump.h"
#include "gump/CGumpManager.h"
#include "gump/CThumbGump.h"
#include "gump/MouseManager.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "render/FontManager.h"
#include "render/GumpArt.h"
#include "render/SpanOperators.h"
#include "render/StaticArt.h"
#include "windows/CBillGump.h"
#include "windows/SharedWindowHandlers.h"
#include "windows/TextManager.h"
#include "world/CObj.h"
#include "world/WorldHooks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The list area (window coordinates), the rows' clip and where the first row starts.
constexpr int kListLeft = 30;
constexpr int kListRight = 228;
constexpr int kListBottom = 236;
constexpr int kClipLeft = 32;
constexpr int kClipTop = 60;
constexpr int kClipRight = 226;
constexpr int kClipBottom = 234;
constexpr int kFirstRowY = 66;
// A press is looked up among the rows inside this area; rows count from this y.
constexpr int kHitTop = 64;
// Rows: at least this high, with a gap holding a separator before every row but the first.
constexpr int kMinRowHeight = 44;
constexpr int kSeparatorGap = 18;
constexpr int kSeparatorLeftArt = 57;
constexpr int kSeparatorMiddleArt = 58;
constexpr int kSeparatorRightArt = 59;
// The row's text, its number available and its picture.
constexpr int kTextFont = 9;
constexpr int kTextWrap = 100;
constexpr int kTextX = 82;
constexpr int kTextDown = 2;
constexpr int kSelectedHue = 33;
constexpr int kRowHue = 543;
constexpr int kAvailableRight = 226;
constexpr int kAvailableUp = 29;
constexpr int kPictureX = 32;
constexpr uint16_t kHighestPlainHue = 60000;
constexpr int kHighHueIndex = 1;
// The slider and the two scroll buttons.
constexpr int kSliderX = 236;
constexpr int kSliderY = 66;
constexpr int kSliderTrack = 188;
constexpr int kSliderArt = 2088;
constexpr int kUpLeft = 232;
constexpr int kUpTop = 48;
constexpr int kUpRight = 251;
constexpr int kUpBottom = 61;
constexpr int kDownLeft = 234;
constexpr int kDownTop = 192;
constexpr int kDownRight = 252;
constexpr int kDownBottom = 206;
// The repeat count's growth and its steps.
constexpr int kMaxRepeat = 100;
constexpr const char* kMetricsLine = "Aq";
constexpr const char* kDroppedMessage = "%s dropped to quantity (%d).";
constexpr const char* kRemovedMessage = "Item removed from shopping list.";

// Where the gump manager opens the buy window.
constexpr int kBuyWindowX = 150;
constexpr int kBuyWindowY = 5;

// One set of hooks serves all shop windows; the target callback reads it at the moment it is
// called.
ShopWindowHooks shopHooks;

uint32_t NowTick() {
    return platform::GetClock().TickCount();
}

// A hook, when set, takes precedence over the platform's own double-click time.
uint32_t DoubleClickTime() {
    const SharedHandlerHooks& h = GetSharedHandlerHooks();
    return h.doubleClickTime ? h.doubleClickTime() : platform::DoubleClickTime();
}

bool IsLiveObject(const CObj* o) {
    return o && CValidatedObject::IsLive(o);
}

// The fixed buffer holds only the price suffix, at most 16 characters for a 32-bit price. The name
// is joined as a std::string, so a long name is not cut.
std::string RowText(const std::string& name, uint32_t price) {
    char line[64];
    std::snprintf(line, sizeof line, " at %ugp", price);
    return name + line;
}

// Measures with the same font and wrap width that DrawRows draws with; the two must stay equal or
// row heights will not fit their text.
int TextHeight(const std::string& text) {
    int largest = 0;
    int height = 0;
    int baseline = 0;
    FontManager::CalcInfoWrap(kTextFont, text.c_str(), kTextWrap, largest, height, baseline, 0);
    return height;
}

// The larger of the row picture's height and its text's.
int ContentHeight(const ArtRecord& art, const std::string& text) {
    return std::max(art ? art.Height() : 0, TextHeight(text));
}

// Builds a line across the clip from three arts: a left cap, a repeated middle and a right cap
// that ends at kClipRight. With caps 10 wide and a middle 50 wide, the right cap starts at 216 and
// the middles at 42, 92, 142 and 192.
void DrawSeparator(int y, uint16_t* pixels, int pitchPixels, int frameHeight, const Rect& clip) {
    int leftW = 0, leftH = 0, midW = 0, midH = 0, rightW = 0, rightH = 0;
    GetGumpArtSize(kSeparatorLeftArt, &leftW, &leftH);
    GetGumpArtSize(kSeparatorMiddleArt, &midW, &midH);
    GetGumpArtSize(kSeparatorRightArt, &rightW, &rightH);
    DrawGumpArtClipped(SpanCopyOpaque, kSeparatorLeftArt, clip, kClipLeft, y, pixels, pitchPixels,
                       frameHeight);
    const int rightX = kClipRight - rightW;
    // A missing middle art has width 0, and the loop below would then never advance.
    if (midW > 0) {
        Rect middle = clip;
        // The last middle tile is cut where the right cap begins, so it does not show under that
        // cap's transparent pixels.
        middle.right = std::min(middle.right, rightX);
        for (int x = kClipLeft + leftW; x < rightX; x += midW) {
            DrawGumpArtClipped(SpanCopyOpaque, kSeparatorMiddleArt, middle, x, y, pixels, pitchPixels,
                               frameHeight);
        }
    }
    DrawGumpArtClipped(SpanCopyOpaque, kSeparatorRightArt, clip, rightX, y, pixels, pitchPixels, frameHeight);
}

// Liveness is tested before the virtual call, because the pointer may belong to a window that is
// already gone. Every callback here enters through this check.
CShopGump* AsShop(CGump* g) {
    return g && IsLiveGump(g) && g->IsShopGump() ? static_cast<CShopGump*>(g) : nullptr;
}

// The bill can be destroyed apart from the shop, so code here reaches it through this check
// instead of using pBill directly.
CBillGump* LiveBill(CShopGump* shop) {
    return shop && shop->pBill && IsLiveGump(shop->pBill) ? shop->pBill : nullptr;
}

} // namespace

ShopWindowHooks& GetShopWindowHooks() {
    return shopHooks;
}

void ResetShopWindowHooks() {
    shopHooks = ShopWindowHooks{};
}

// Makes a long repeat speed up. Counting calls from 1, nine calls ask for 9 pieces, nineteen for 9
// + 10 * 2 = 29 and forty-nine for 29 + 30 * 5 = 179; after that each call asks for 10.
int RepeatStep(int repeatCount) {
    if (repeatCount <= 9) {
        return 1;
    }
    if (repeatCount <= 19) {
        return 2;
    }
    if (repeatCount <= 49) {
        return 5;
    }
    return 10;
}

CShopGump::CShopGump(int px, int py, CMobile* vendor) : CGump(px, py, nullptr, vendor, 1, 0, 0) {
    Build(vendor);
}

// The sell flag and the records are set in the initialiser list because Build already depends on
// them for the art, the rows drawn and the kind of bill.
CShopGump::CShopGump(int px, int py, CMobile* vendor, std::vector<SellRecord> sellRecords)
    : CGump(px, py, nullptr, vendor, 1, 0, 0), sell(true), records(std::move(sellRecords)) {
    Build(vendor);
}

// Shared by both constructors. The order matters: the frame must exist before Redraw, the top row
// must be chosen before the rows are drawn, and the bill comes last because it is given this
// window and its position.
void CShopGump::Build(CMobile* vendor) {
    gumpName = "shop gump";
    gumpArt = sell ? kSellArt : kBuyArt;
    int artW = 0;
    int artH = 0;
    GetGumpArtSize(static_cast<uint32_t>(gumpArt), &artW, &artH);
    width = pitch = artW;
    height = artH;
    // Without art there is no frame; Redraw then returns early and the rest of the window is still
    // set up.
    if (width > 0 && height > 0) {
        CreateFrame(0, width, height);
    }
    if (vendor) {
        vendorSerial = vendor->serial;
        // The vendor has two places for windows and this one takes the first that is free. If both
        // are taken it is recorded in neither, which is why the destructor compares before
        // clearing.
        if (!vendor->pGump) {
            vendor->pGump = this;
        } else if (!vendor->pGump2) {
            vendor->pGump2 = this;
        }
    }
    pSlider = new CThumbGump(kSliderX, kSliderY, true, kSliderTrack, this, kSliderArt);
    // Position 0 of a range of 1 puts the slider at the start without dividing by an empty range.
    pSlider->SetPosition(0, 1);
    CGumpManager::AddGump(pSlider, this);
    CGumpManager::AddGump(new CButtonGump(kUpLeft, kUpTop, kUpRight, kUpBottom, this,
                                          static_cast<int>(ButtonMode::Repeat), 0, ShopScrollUpCallback, 0),
                          this);
    CGumpManager::AddGump(new CButtonGump(kDownLeft, kDownTop, kDownRight, kDownBottom, this,
                                          static_cast<int>(ButtonMode::Repeat), 0, ShopScrollDownCallback, 0),
                          this);
    if (!sell) {
        const std::vector<BuyRow> rows = BuyRows();
        // Only a first row from the buy layer is remembered as the top. Otherwise 0 is stored, and
        // TopIndex falls back to row 0 when no row has that serial.
        topRowSerial = !rows.empty() && rows.front().layer == kBuyLayer ? rows.front().item->serial : 0;
    }
    Redraw();
    pBill = new CBillGump(x + kBillOffsetX, y + kBillOffsetY, this, sell);
    // The bill is added with no parent, unlike the slider and buttons. That is why HandleMouseDrag
    // moves it and the destructor deletes it explicitly.
    CGumpManager::AddGump(pBill, nullptr);
}

// Closing the window also empties both of the vendor's sale containers, in either mode. Rows taken
// from BuyRows before this point must not be used afterwards.
CShopGump::~CShopGump() {
    // Set before anything is torn down: the container hook skips windows with this flag, so a
    // stock change meanwhile does not redraw a half-destroyed shop.
    shopSuspended = 1;
    records.clear();
    shoppingList.clear();
    if (CMobile* vendor = Vendor()) {
        for (uint8_t layer : {kBuyLayer, kResaleLayer}) {
            if (CContainerObj* box = SaleContainer(layer)) {
                box->DeleteContents();
            }
        }
        // Only a slot that still points here is cleared, so another window of the same vendor
        // keeps its own.
        if (vendor->pGump == this) {
            vendor->pGump = nullptr;
        }
        if (vendor->pGump2 == this) {
            vendor->pGump2 = nullptr;
        }
    }
    if (CBillGump* bill = LiveBill(this)) {
        // Both links are cut before the delete, so neither window can reach the other through them
        // while the bill is being destroyed.
        bill->pShop = nullptr;
        pBill = nullptr;
        delete bill;
    }
    pBill = nullptr;
}

// Gives null once the vendor has gone, so callers must be ready for an empty shop at any time.
CMobile* CShopGump::Vendor() const {
    return IsLiveObject(pOwner) && pOwner->IsMobile() ? static_cast<CMobile*>(pOwner) : nullptr;
}

// The layer is checked against the array size before it is used as an index. A missing, dead or
// non-container object gives null, which callers treat as no stock.
CContainerObj* CShopGump::SaleContainer(uint8_t layer) const {
    CMobile* vendor = Vendor();
    if (!vendor || layer >= kLayerCount) {
        return nullptr;
    }
    CObj* worn = vendor->layers[layer];
    return IsLiveObject(worn) && worn->IsContainer() ? static_cast<CContainerObj*>(worn) : nullptr;
}

// Lists the buy layer first and the resale layer after it, and row numbers count through both. The
// list is rebuilt on each call and holds plain pointers, so a row number or item is good only
// until the containers change.
std::vector<CShopGump::BuyRow> CShopGump::BuyRows() const {
    std::vector<BuyRow> rows;
    for (uint8_t layer : {kBuyLayer, kResaleLayer}) {
        CContainerObj* box = SaleContainer(layer);
        // A container's contents are bounded by what the server sent; the walk is bounded too.
        int guard = 0;
        for (CObj* o = box ? box->pContents : nullptr; o && guard < 10000; o = o->worldNext, ++guard) {
            if (o->IsDynamic()) {
                rows.push_back(BuyRow{static_cast<CDynamicObj*>(o), layer});
            }
        }
    }
    return rows;
}

int CShopGump::RowCount() const {
    return sell ? static_cast<int>(records.size()) : static_cast<int>(BuyRows().size());
}

// In buy mode the top row is found by serial, so the view stays on the same item when others
// arrive or leave above it. If that item has gone, the list shows from the start.
int CShopGump::TopIndex() const {
    if (sell) {
        return topRow;
    }
    const std::vector<BuyRow> rows = BuyRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].item->serial == topRowSerial) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

// The modes treat bad indexes differently: selling raises negatives to 0 but sets no upper limit,
// while buying ignores anything out of range. Callers therefore have to keep the index below
// RowCount themselves.
void CShopGump::SetTopIndex(int index) {
    if (sell) {
        topRow = std::max(0, index);
        return;
    }
    const std::vector<BuyRow> rows = BuyRows();
    if (index >= 0 && static_cast<size_t>(index) < rows.size()) {
        topRowSerial = rows[static_cast<size_t>(index)].item->serial;
    }
}

// Returns 0 for a row that does not exist; buy mode also uses 0 to mean that nothing is selected.
uint32_t CShopGump::RowSerial(int i) const {
    if (sell) {
        return i >= 0 && static_cast<size_t>(i) < records.size() ? records[static_cast<size_t>(i)].serial : 0;
    }
    const std::vector<BuyRow> rows = BuyRows();
    return i >= 0 && static_cast<size_t>(i) < rows.size() ? rows[static_cast<size_t>(i)].item->serial : 0;
}

uint32_t CShopGump::RowPrice(int i) const {
    if (sell) {
        return i >= 0 && static_cast<size_t>(i) < records.size() ? records[static_cast<size_t>(i)].price : 0;
    }
    const std::vector<BuyRow> rows = BuyRows();
    return i >= 0 && static_cast<size_t>(i) < rows.size() ? rows[static_cast<size_t>(i)].item->salePrice : 0;
}

std::string CShopGump::RowName(int i) const {
    if (sell) {
        return i >= 0 && static_cast<size_t>(i) < records.size() ? records[static_cast<size_t>(i)].name
                                                                 : std::string();
    }
    const std::vector<BuyRow> rows = BuyRows();
    return i >= 0 && static_cast<size_t>(i) < rows.size() ? rows[static_cast<size_t>(i)].item->saleName
                                                          : std::string();
}

ShoppingListEntry* CShopGump::FindEntry(uint32_t serial) {
    for (ShoppingListEntry& e : shoppingList) {
        if (e.serial == serial) {
            return &e;
        }
    }
    return nullptr;
}

// Gives what is left after the shopping list has taken its share: with 20 in stock and 5 listed,
// the row shows 15. A row from the resale layer counts as a single piece whatever its amount field
// says.
int CShopGump::Available(int i) const {
    int stock = 0;
    uint32_t serial = 0;
    if (sell) {
        if (i < 0 || static_cast<size_t>(i) >= records.size()) {
            return 0;
        }
        stock = records[static_cast<size_t>(i)].amount;
        serial = records[static_cast<size_t>(i)].serial;
    } else {
        const std::vector<BuyRow> rows = BuyRows();
        if (i < 0 || static_cast<size_t>(i) >= rows.size()) {
            return 0;
        }
        stock =
            rows[static_cast<size_t>(i)].layer == kBuyLayer ? rows[static_cast<size_t>(i)].item->amount : 1;
        serial = rows[static_cast<size_t>(i)].item->serial;
    }
    for (const ShoppingListEntry& e : shoppingList) {
        if (e.serial == serial) {
            return stock - e.quantity;
        }
    }
    return stock;
}

// Must agree with the height DrawRows computes, because RowAt uses it to find the pressed row. Art
// 30 high with text 20 high gives the minimum of 44; art 60 high gives 60.
int CShopGump::RowHeight(int i) const {
    ArtRecord art;
    if (sell) {
        if (i >= 0 && static_cast<size_t>(i) < records.size()) {
            art = ArtRecord(GetArtItem(kArtItemBase + records[static_cast<size_t>(i)].graphic));
        }
    } else {
        const std::vector<BuyRow> rows = BuyRows();
        if (i >= 0 && static_cast<size_t>(i) < rows.size()) {
            art = ArtRecord(rows[static_cast<size_t>(i)].item->GetArt());
        }
    }
    return std::max(ContentHeight(art, RowText(RowName(i), RowPrice(i))), kMinRowHeight);
}

// Walks down from the top row, subtracting each row's height plus the separator gap, so the gap
// below a row belongs to that row. With rows 44 high, y 64 to 125 is the first shown row and 126
// to 187 the second. Returns -1 outside the area or below the last row.
int CShopGump::RowAt(int px, int py) const {
    if (px < kListLeft || px > kListRight || py < kHitTop || py > kListBottom) {
        return -1;
    }
    int rest = py - kHitTop;
    const int count = RowCount();
    for (int i = TopIndex(); i < count; ++i) {
        const int span = RowHeight(i) + kSeparatorGap;
        if (rest < span) {
            return i;
        }
        rest -= span;
    }
    return -1;
}

// Repaints the whole picture from scratch: cleared, then the background art, then the rows. It
// must follow any change to the top row, the selection or the quantities, since Draw does not
// rebuild the picture.
void CShopGump::Redraw() {
    Bitmap16* frame = Frame(0);
    if (!frame) {
        return;
    }
    frame->Fill(0);
    DrawGumpArt(SpanCopy, static_cast<uint32_t>(gumpArt), 0, 0, frame->Pixels(), frame->width, frame->height);
    DrawRows(frame->Pixels(), frame->width, frame->height);
}

void CShopGump::DrawRows(uint16_t* pixels, int pitchPixels, int frameHeight) {
    // The text drawing keeps to its clip only: the clip stays inside the picture (smaller art).
    const Rect clip{kClipLeft, kClipTop, std::min(kClipRight, pitchPixels),
                    std::min(kClipBottom, frameHeight)};
    if (clip.IsEmpty()) {
        return;
    }
    int lineW = 0;
    int lineH = 0;
    int ascent = 0;
    FontManager::GetStringInfo(kTextFont, kMetricsLine, lineW, lineH, ascent);
    // Taken once for the loop's art, hue and serial. RowName, RowPrice and Available read the
    // containers again, so nothing in the loop may change the stock, or the indexes would no
    // longer match.
    const std::vector<BuyRow> rows = sell ? std::vector<BuyRow>{} : BuyRows();
    const int count = sell ? static_cast<int>(records.size()) : static_cast<int>(rows.size());
    int y = kFirstRowY;
    // The span hue is global drawing state; it is saved here and put back after the loop so that
    // the rows' hues do not leak into other drawing.
    const int savedHue = GetSpanHue();
    const int first = TopIndex();
    for (int i = first; i < count && y < kClipBottom; ++i) {
        if (i != first) {
            // A separator is drawn only if the next row would still start inside the clip, but y
            // moves on in either case so that the loop can end.
            if (y + kSeparatorGap < kClipBottom) {
                DrawSeparator(y, pixels, pitchPixels, frameHeight, clip);
            }
            y += kSeparatorGap;
        }
        ArtRecord art;
        uint16_t hue = 0;
        uint32_t serial = 0;
        if (sell) {
            const SellRecord& r = records[static_cast<size_t>(i)];
            art = ArtRecord(GetArtItem(kArtItemBase + r.graphic));
            hue = r.hue;
            serial = r.serial;
        } else {
            art = ArtRecord(rows[static_cast<size_t>(i)].item->GetArt());
            hue = rows[static_cast<size_t>(i)].item->hue;
            serial = rows[static_cast<size_t>(i)].item->serial;
        }
        // Selling compares indexes and buying compares serials. The test against 0 keeps an item
        // without a serial from looking selected when nothing is.
        const bool selected = sell ? i == selectedRow : serial == selectedSerial && serial != 0;
        const int textHue = selected ? kSelectedHue : kRowHue;
        const std::string text = RowText(RowName(i), RowPrice(i));
        const int contentHeight = ContentHeight(art, text);
        const int rowHeight = std::max(contentHeight, kMinRowHeight);
        FontManager::DrawstringBuf(kTextX, y + kTextDown, kTextFont, textHue, text.c_str(), kTextWrap, pixels,
                                   pitchPixels, clip, 0, 0, false);
        const std::string available = std::to_string(Available(i));
        const int availableW =
            FontManager::GetStringWidthN(kTextFont, static_cast<int>(available.size()), available.c_str());
        // The number's width is subtracted so that it ends at the same right edge however many
        // digits it has.
        FontManager::DrawString(kAvailableRight - availableW, y + rowHeight - kAvailableUp + ascent,
                                kTextFont, textHue, available.c_str(), pixels, pitchPixels, clip);
        if (art) {
            // Short rows are centred in the minimum height using the larger of picture and text:
            // content 30 high moves the picture down (44 - 30) / 2 = 7 pixels.
            const int pictureY = contentHeight < kMinRowHeight ? y + (kMinRowHeight - contentHeight) / 2 : y;
            ScopedSpanTarget target(pixels, pitchPixels,
                                    static_cast<size_t>(pitchPixels) * static_cast<size_t>(frameHeight));
            if (hue != 0) {
                // Hues count from 1 while the span index counts from 0, so hue 1 becomes index 0.
                // Hue 0 means uncoloured and takes the plain copy below; values above the limit
                // all share one fixed index.
                SetSpanHue(hue <= kHighestPlainHue ? hue - 1 : kHighHueIndex);
                BlitArtClipped(SpanHue, art, clip, kPictureX, pictureY);
            } else {
                BlitArtClipped(SpanCopy, art, clip, kPictureX, pictureY);
            }
        }
        y += rowHeight;
    }
    SetSpanHue(savedHue);
    // Closes the list with a line under the last row when there is still room, which also marks
    // the end of the goods.
    if (y >= kClipTop && y < kClipBottom && count > 0) {
        DrawSeparator(y, pixels, pitchPixels, frameHeight, clip);
    }
}

void CShopGump::Draw(const Rect& clip) {
    StackDraw(this, clip);
}

bool CShopGump::HitTest(int px, int py) {
    return HitTestWindowPixel(this, px, py) || HitChildren(px, py);
}

// Starts a click and, if a row was hit, selects it. rowPressed is cleared first because it later
// decides whether a drag may move the window: a press on a row never does.
void CShopGump::HandleLButtonDown(int px, int py) {
    BringToFront(false);
    rowPressed = 0;
    click.buttonHeld = 1;
    grabX = px;
    grabY = py;
    // State 1 means one press is waiting for a second. HandleMouseTick clears it once the
    // double-click time has passed, so finding it still set makes this press the second.
    if (click.clickState == 1) {
        click.clickState = 2;
    } else {
        click.clickState = 1;
        click.pressTick = NowTick();
    }
    const int row = RowAt(px, py);
    if (row < 0) {
        return;
    }
    if (sell) {
        selectedRow = row;
    } else {
        const std::vector<BuyRow> rows = BuyRows();
        // The row number from RowAt is still valid because nothing changes the stock in between.
        // The serial and layer are stored instead of the item, which may be gone by the time they
        // are used.
        selectedSerial = rows[static_cast<size_t>(row)].item->serial;
        saleLayer = rows[static_cast<size_t>(row)].layer;
    }
    rowPressed = 1;
    Redraw();
}

// A double click acts on the second release, and only on a row, where it adds one step to the
// shopping list. After a single click state 1 is left standing so that HandleMouseTick can decide
// what it was.
void CShopGump::HandleLButtonUp(int, int) {
    click.buttonHeld = 0;
    if (click.dragging) {
        click.dragging = 0;
        click.clickState = 0;
    } else if (click.clickState == 2) {
        click.clickState = 0;
        if (rowPressed) {
            ShopQuantityRepeatCallback(this);
        }
    }
    MouseManager::ReleaseCaptureOf(this);
}

void CShopGump::HandleRButtonUp(int, int) {
    delete this;
}

void CShopGump::HandleMouseDrag(int px, int py) {
    // Small movements within the slop still count as a click; beyond it the click is dropped and
    // the release will only end the drag.
    if (click.buttonHeld && click.clickState != 0 &&
        (std::abs(px - grabX) > kClickSlop || std::abs(py - grabY) > kClickSlop)) {
        click.dragging = 1;
        click.clickState = 0;
    }
    if (click.buttonHeld && !rowPressed) {
        Move(px - grabX, py - grabY, true);
        if (CBillGump* bill = LiveBill(this)) {
            // Move takes a distance, so the bill's present position is subtracted from where it
            // belongs beside the shop. A bill that had been moved elsewhere is brought back.
            bill->Move(x + kBillOffsetX - bill->x, y + kBillOffsetY - bill->y, false);
        }
    }
}

// Runs once the double-click time has passed without a second press. A button still held becomes a
// drag, while a released click on a buy row offers that item to the target cursor.
void CShopGump::HandleMouseTick() {
    if (click.clickState != 1 || NowTick() - click.pressTick <= DoubleClickTime()) {
        return;
    }
    click.clickState = 0;
    if (click.buttonHeld) {
        click.dragging = 1;
        return;
    }
    if (!sell && rowPressed) {
        CObj* item = nullptr;
        // The item is looked up again by serial, because the stock may have changed since the
        // press; it stays null if the item has left.
        for (const BuyRow& r : BuyRows()) {
            if (r.item->serial == selectedSerial) {
                item = r.item;
            }
        }
        TargetCursorTakes(item,
                          shopHooks.targetItem
                              ? [](CObj* o) { return shopHooks.targetItem(static_cast<CDynamicObj*>(o)); }
                              : std::function<bool(CObj*)>());
    }
}

// Scales the slider position to a row: position 94 of 188 with 10 rows gives row 5. Full travel
// would give 10, one past the end, and the clamp brings it to 9. The product is taken in 64 bits
// to avoid overflow.
void CShopGump::HandleScroll(int position, int range, CGump*) {
    if (range <= 0) {
        return;
    }
    const int count = RowCount();
    if (count <= 0) {
        return;
    }
    const int64_t n = static_cast<int64_t>(position) * count / range;
    SetTopIndex(static_cast<int>(std::clamp<int64_t>(n, 0, count - 1)));
    Redraw();
}

// Adds to or takes from one shopping list entry, creating it on the first addition and erasing it
// at zero. It refreshes the bill but not the shop's own picture, so the caller redraws that.
void CShopGump::AddBuyAmount(uint8_t layer, uint32_t serial, int delta) {
    CDynamicObj* item = nullptr;
    if (CContainerObj* box = SaleContainer(layer)) {
        int guard = 0;
        for (CObj* o = box->pContents; o && guard < 10000; o = o->worldNext, ++guard) {
            if (o->IsDynamic() && static_cast<CDynamicObj*>(o)->serial == serial) {
                item = static_cast<CDynamicObj*>(o);
                break;
            }
        }
    }
    // An item that is no longer in its container counts as stock 0. For the buy layer this brings
    // an existing entry down to zero and removes it.
    const int stock = item ? item->amount : 0;
    auto at = std::find_if(shoppingList.begin(), shoppingList.end(),
                           [serial](const ShoppingListEntry& e) { return e.serial == serial; });
    if (at != shoppingList.end()) {
        int64_t q = static_cast<int64_t>(at->quantity) + delta;
        if (layer == kBuyLayer) {
            // With 5 listed, 12 in stock and a delta of 10, the sum of 15 is cut to 12. A delta of
            // -5 gives 0, and the entry is erased below.
            q = std::min<int64_t>(q, stock);
        } else if (q > 1) {
            // Resale goods are single pieces, so further additions leave the quantity at 1, while
            // a negative delta can still remove the entry.
            at->quantity = 1;
            q = 1;
        }
        q = std::min<int64_t>(q, kMaxQuantity);
        if (q > 0) {
            at->quantity = static_cast<uint16_t>(q);
        } else {
            // Erasing invalidates the iterator, so it must not be used after this call.
            RemoveEntry(static_cast<size_t>(at - shoppingList.begin()));
        }
    } else if (delta > 0 && !(layer == kBuyLayer && stock == 0)) {
        int q = std::min(delta, kMaxQuantity);
        q = layer == kBuyLayer ? std::min(q, stock) : 1;
        ShoppingListEntry e;
        e.layer = layer;
        e.serial = serial;
        e.quantity = static_cast<uint16_t>(q);
        shoppingList.push_back(e);
        // The first entry of an empty list puts the bill back to its start, so an old scroll
        // position cannot hide it.
        if (shoppingList.size() == 1) {
            if (CBillGump* bill = LiveBill(this)) {
                bill->firstShown = 0;
            }
        }
    }
    if (CBillGump* bill = LiveBill(this)) {
        bill->ComputeTotal();
        bill->Redraw();
    }
}

// The selling counterpart of AddBuyAmount, limited by the amount in the record. With 28 of 30
// listed, a delta of 5 gives 30. The bill is refreshed here and the shop's picture is left to the
// caller.
void CShopGump::AddSellAmount(int recordIndex, int delta) {
    if (recordIndex < 0 || static_cast<size_t>(recordIndex) >= records.size()) {
        return;
    }
    const SellRecord& r = records[static_cast<size_t>(recordIndex)];
    auto at = std::find_if(shoppingList.begin(), shoppingList.end(),
                           [&r](const ShoppingListEntry& e) { return e.serial == r.serial; });
    if (at != shoppingList.end()) {
        int64_t q = static_cast<int64_t>(at->quantity) + delta;
        q = std::min<int64_t>({q, r.amount, kMaxQuantity});
        if (q > 0) {
            at->quantity = static_cast<uint16_t>(q);
        } else {
            RemoveEntry(static_cast<size_t>(at - shoppingList.begin()));
        }
    } else if (delta > 0 && r.amount > 0) {
        ShoppingListEntry e;
        e.serial = r.serial;
        // The entry keeps the record's index as well as its serial; the index stays right because
        // the records are not reordered or shortened while the window lives.
        e.recordIndex = static_cast<uint16_t>(recordIndex);
        e.quantity = static_cast<uint16_t>(std::min({delta, static_cast<int>(r.amount), kMaxQuantity}));
        shoppingList.push_back(e);
        if (shoppingList.size() == 1) {
            if (CBillGump* bill = LiveBill(this)) {
                bill->firstShown = 0;
            }
        }
    }
    if (CBillGump* bill = LiveBill(this)) {
        bill->ComputeTotal();
        bill->Redraw();
    }
}

// Erases the entry and keeps the bill's scroll position valid, but does not recompute the total or
// redraw; callers here do that afterwards.
void CShopGump::RemoveEntry(size_t index) {
    if (index >= shoppingList.size()) {
        return;
    }
    shoppingList.erase(shoppingList.begin() + static_cast<ptrdiff_t>(index));
    if (CBillGump* bill = LiveBill(this)) {
        // The first shown row becomes the next entry, or the previous one at the end.
        if (static_cast<size_t>(bill->firstShown) > index ||
            static_cast<size_t>(bill->firstShown) >= shoppingList.size()) {
            // With the bill showing from entry 3, removing entry 1 moves the start to 2, so the
            // same entry stays on top. Removing entry 3 as the last of four also gives 2, the new
            // last entry.
            bill->firstShown = std::max(0, bill->firstShown - 1);
        }
    }
}

// Fits one entry to the vendor's present stock. The quantity is only ever lowered, so new stock
// does not raise an order. An item found in neither container is taken off the list with a
// message.
void CShopGump::OnItemChanged(uint32_t serial) {
    if (sell) {
        return;
    }
    auto at = std::find_if(shoppingList.begin(), shoppingList.end(),
                           [serial](const ShoppingListEntry& e) { return e.serial == serial; });
    if (at == shoppingList.end()) {
        return;
    }
    for (const BuyRow& r : BuyRows()) {
        if (r.item->serial != serial) {
            continue;
        }
        // A resale entry has quantity 1, so it stays as it is for as long as the item is still
        // there.
        if (r.layer == kResaleLayer) {
            return;
        }
        if (r.item->amount < at->quantity) {
            // With 10 listed and 4 left, the entry drops to 4 and the player is told. At 0 the
            // message still appears first and the entry is then removed.
            at->quantity = r.item->amount;
            char line[256];
            std::snprintf(line, sizeof line, kDroppedMessage, r.item->GetName().c_str(), r.item->amount);
            TextManager::SystemMessage(0, 0, line);
            if (at->quantity == 0) {
                RemoveEntry(static_cast<size_t>(at - shoppingList.begin()));
            }
            if (CBillGump* bill = LiveBill(this)) {
                bill->ComputeTotal();
                bill->Redraw();
            }
        }
        return;
    }
    RemoveEntry(static_cast<size_t>(at - shoppingList.begin()));
    TextManager::SystemMessage(0, 0, kRemovedMessage);
    if (CBillGump* bill = LiveBill(this)) {
        bill->ComputeTotal();
        bill->Redraw();
    }
}

// Serves as a repeat callback and as the double-click action. It does nothing while the bill is
// being signed or with no row selected; otherwise it adds the next, growing step to the selected
// row.
void ShopQuantityRepeatCallback(CGump* window) {
    CShopGump* shop = AsShop(window);
    if (!shop) {
        return;
    }
    CBillGump* bill = LiveBill(shop);
    if (bill && bill->signing) {
        return;
    }
    if (shop->sell ? shop->records.empty() || shop->selectedRow < 0 : shop->selectedSerial == 0) {
        return;
    }
    // The count is raised before the step is chosen, so a count of 0 starts with step 1. The cap
    // only stops the count from growing; the step has already reached its largest value at 50.
    shop->repeatCount = std::min(shop->repeatCount + 1, kMaxRepeat);
    const int step = RepeatStep(shop->repeatCount);
    if (shop->sell) {
        shop->AddSellAmount(shop->selectedRow, step);
    } else {
        shop->AddBuyAmount(shop->saleLayer, shop->selectedSerial, step);
    }
    shop->Redraw();
}

namespace {

bool Signing(CShopGump* shop) {
    CBillGump* bill = LiveBill(shop);
    return bill && bill->signing;
}

// Brings the slider in line with a top row changed by the buttons. An empty list passes a range of
// 1, so the range is never 0.
void AfterScroll(CShopGump* shop) {
    shop->Redraw();
    if (shop->pSlider && IsLiveGump(shop->pSlider)) {
        shop->pSlider->SetPosition(shop->TopIndex(), std::max(1, shop->RowCount()));
    }
}

} // namespace

// Scrolling may go on until the last row is at the top, even if that leaves space below it. While
// the bill is being signed the list stays where it is.
void ShopScrollDownCallback(CGump* window) {
    CShopGump* shop = AsShop(window);
    if (!shop || Signing(shop)) {
        return;
    }
    const int top = shop->TopIndex();
    if (top < shop->RowCount() - 1) {
        shop->SetTopIndex(top + 1);
    }
    AfterScroll(shop);
}

void ShopScrollUpCallback(CGump* window) {
    CShopGump* shop = AsShop(window);
    if (!shop || Signing(shop)) {
        return;
    }
    const int top = shop->TopIndex();
    if (top > 0) {
        shop->SetTopIndex(top - 1);
    }
    AfterScroll(shop);
}

// Collects the windows before anything is done with them, so the caller does not walk the
// manager's list while acting on a shop. The walk stops at the first window that is no longer
// live.
std::vector<CShopGump*> ShopWindowsOf(uint32_t vendorSerial) {
    std::vector<CShopGump*> found;
    for (CGump* g = CGumpManager::pHead; g && IsLiveGump(g); g = g->pNext) {
        if (CShopGump* shop = AsShop(g); shop && shop->vendorSerial == vendorSerial) {
            found.push_back(shop);
        }
    }
    return found;
}

// Every open shop gets the amount, whichever vendor it belongs to, and only the bills are redrawn.
void SetShopPlayerGold(uint16_t gold) {
    for (CGump* g = CGumpManager::pHead; g && IsLiveGump(g); g = g->pNext) {
        if (CShopGump* shop = AsShop(g)) {
            shop->playerGold = gold;
            if (CBillGump* bill = LiveBill(shop)) {
                bill->Redraw();
            }
        }
    }
}

// Makes buy windows only, since a sell window needs records that the factory is not given. An
// owner that is dead or not a mobile yields null and a warning.
void RegisterShopWindowFactory() {
    CGumpManager::RegisterGumpFactory(CShopGump::kKind, [](CObj* owner, int, CGump*, int, int) -> CGump* {
        if (!IsLiveObject(owner) || !owner->IsMobile()) {
            KVReport::warning("CShopGump::CShopGump: the owner is no mobile; no shop window opened.\n");
            return nullptr;
        }
        // Made where the gump manager puts it, so that the bill beside it starts in its place.
        return new CShopGump(kBuyWindowX, kBuyWindowY, static_cast<CMobile*>(owner));
    });
}

void RegisterShopWindow() {
    RegisterShopWindowFactory();
    // An item entering a vendor's sale container: its open buy windows follow the stock.
    WorldHooks& world = GetWorldHooks();
    // The previous handler is captured before it is replaced and runs first, so other listeners
    // keep working. Registering twice would chain this handler to itself and handle each item
    // twice.
    world.ItemEnteredContainer = [others = world.ItemEnteredContainer](CContainerObj* box, CDynamicObj* item,
                                                                       ContainerKind kind) {
        if (others) {
            others(box, item, kind);
        }
        // Only an item entering a container that itself sits in a live object is followed up; the
        // mobile check below then makes sure that the holder can be a vendor.
        if (kind != ContainerKind::Vendor || !box || !item || !IsLiveObject(box->pContainer)) {
            return;
        }
        const CObj* vendor = box->pContainer;
        if (!vendor->IsMobile()) {
            return;
        }
        for (CShopGump* shop : ShopWindowsOf(static_cast<const CDynamicObj*>(vendor)->serial)) {
            if (!shop->sell && !shop->shopSuspended) {
                // The shopping list is adjusted before the redraw, because the rows show the stock
                // less the listed quantity.
                shop->OnItemChanged(item->serial);
                shop->Redraw();
            }
        }
    };
}

// Gives null once the bill is gone, even though pBill may still hold its old address.
CGump* CShopGump::BillWindow() const {
    return pBill && IsLiveGump(pBill) ? pBill : nullptr;
}
