/*
 * Shows and runs the bill that goes with a shop window: the chosen goods with quantity and price,
 * the total, and a signature that sends the deal. The shopping list belongs to the shop; the bill
 * looks the shop up again on each use and changes quantities through the shop's own methods. After
 * the list changes, ComputeTotal must run before Redraw, because Redraw paints the stored total
 * into the frame and refits the row buttons, while Draw only copies that frame and draws the
 * children. Signing sets a flag that Update animates until the whole name shows, and then the buy
 * or sell packet goes out. Deleting the bill deletes its shop too.
 */
#include "windows/CBillGump.h"

#include "app/Settings.h"
#include "gump/CButtonGump.h"
#include "gump/CGumpManager.h"
#include "gump/CThumbGump.h"
#include "gump/GumpScreen.h"
#include "gump/MouseManager.h"
#include "net/LoginBuilders.h"
#include "net/TradeBuilders.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "render/FontManager.h"
#include "render/GumpArt.h"
#include "render/SpanOperators.h"
#include "windows/CShopGump.h"
#include "world/CObj.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

namespace {

// The list area (window coordinates) and the rows' clip.
constexpr int kListLeft = 32;
constexpr int kListTop = 66;
constexpr int kListRight = 228;
constexpr int kListBottom = 156;
// The row clip lies 2 pixels inside the list area on each side: 32 + 2 = 34, 66 + 2 = 68, 228 - 2
// = 226 and 156 - 2 = 154.
constexpr int kRowClipLeft = 34;
constexpr int kRowClipTop = 68;
constexpr int kRowClipRight = 226;
constexpr int kRowClipBottom = 154;
constexpr int kRowStep = 28;
constexpr int kQuantityX = 34;
constexpr int kNameX = 64;
// Taken off the clip's right edge for names: 226 - 40 = 186, which is kPlusX, so a long name ends
// where the plus button starts.
constexpr int kNameClipCut = 40;
constexpr int kPriceDown = 13;
constexpr int kTextFont = 9;
constexpr int kRowHue = 543;
constexpr int kTotalHue = 902;
// The totals.
constexpr int kBuyTotalX = 70;
constexpr int kGoldX = 188;
constexpr int kTotalY = 171;
constexpr int kSellTotalX = 188;
constexpr int kSellTotalY = 172;
// The row buttons.
constexpr int kButtonTop = 76;
constexpr int kPlusX = 186;
constexpr int kMinusX = 206;
constexpr int kPlusArt = 55;
constexpr int kMinusArt = 56;
constexpr int kRowButtonMaxHeight = 17;
// The slider and the invisible buttons.
constexpr int kSliderX = 236;
constexpr int kSliderY = 66;
constexpr int kSliderTrack = 154;
constexpr int kSliderArt = 2088;
// The signature.
constexpr int kSignatureFont = 5;
constexpr int kSignatureHue = 902;
constexpr int kSignatureX = 72;
constexpr int kSignatureY = 194;
constexpr int kSignatureMargin = 2;
constexpr const char* kNoName = "NoName";
constexpr int kMaxRepeat = 100;
// Measured in place of real row text, so that every row gets the same ascent whatever letters its
// name has.
constexpr const char* kMetricsLine = "Aq";
// Room for the largest deal the 16-bit length allows.
constexpr size_t kDealBuffer = 0xFFFF;

// Answers null for a null bill as well as for a shop that is gone, so callers may pass the result
// of AsBill straight in; a non-null shop therefore also proves that the bill is not null.
CShopGump* LiveShop(const CBillGump* bill) {
    return bill && bill->pShop && IsLiveGump(bill->pShop) ? bill->pShop : nullptr;
}

// The liveness test comes before IsBillGump, since a virtual call on a deleted gump would read
// freed memory.
CBillGump* AsBill(CGump* g) {
    return g && IsLiveGump(g) && g->IsBillGump() ? static_cast<CBillGump*>(g) : nullptr;
}

// A hook, when set, replaces the platform's double click time.
uint32_t DoubleClickTime() {
    const SharedHandlerHooks& h = GetSharedHandlerHooks();
    return h.doubleClickTime ? h.doubleClickTime() : platform::DoubleClickTime();
}

} // namespace

CBillRowButton::CBillRowButton(int px, int py, CGump* parent, ButtonCallback cb, int art, uint32_t rowSerial,
                               bool isPlus)
    : CButtonGump(px, py, parent, static_cast<int>(ButtonMode::Repeat), 0, cb, art, art, 0),
      serial(rowSerial), plus(isPlus) {
    // The serial travels to the callback as an int and ChangeRow casts it back to uint32_t, so
    // serials above INT32_MAX survive the round trip.
    parameter = static_cast<int>(rowSerial);
    hasParameter = 1;
}

// pShop is set in the initializer list because ComputeTotal and Redraw in the body already read
// the shop's list through it.
CBillGump::CBillGump(int px, int py, CShopGump* shop, bool isSell)
    : CGump(px, py, nullptr, nullptr, 1, 0, 0), sell(isSell), pShop(shop) {
    gumpName = "bill gump";
    gumpArt = sell ? kSellArt : kBuyArt;
    int artW = 0;
    int artH = 0;
    GetGumpArtSize(static_cast<uint32_t>(gumpArt), &artW, &artH);
    width = pitch = artW;
    height = artH;
    // Without art there is no frame; Redraw, Draw and Update each test for that.
    if (width > 0 && height > 0) {
        CreateFrame(0, width, height);
    }
    // Must come before the Redraw at the end, which prints the stored total.
    ComputeTotal();
    pSlider = new CThumbGump(kSliderX, kSliderY, true, kSliderTrack, this, kSliderArt);
    pSlider->SetPosition(0, 1);
    CGumpManager::AddGump(pSlider, this);
    // These buttons have no art of their own: they are rectangles given by two corners in window
    // coordinates, laid over what the bill's picture shows there.
    const auto hotSpot = [this](int x1, int y1, int x2, int y2, ButtonMode mode, ButtonCallback cb) {
        CGumpManager::AddGump(new CButtonGump(x1, y1, x2, y2, this, static_cast<int>(mode), 0, cb, 0), this);
    };
    hotSpot(232, 50, 251, 62, ButtonMode::Repeat, BillScrollUpCallback);
    hotSpot(232, 156, 251, 171, ButtonMode::Repeat, BillScrollDownCallback);
    hotSpot(34, 196, 54, 218, ButtonMode::Push, BillSignCallback);
    hotSpot(207, 200, 223, 215, ButtonMode::Push, BillClearCallback);
    Redraw();
}

CBillGump::~CBillGump() {
    // The children go with the base; the list only forgets them.
    rowButtons.clear();
    if (CShopGump* shop = LiveShop(this)) {
        // Both links are cut before the delete, so the shop's destruction finds no pointer back to
        // this half-destroyed bill, and LiveShop answers null from here on.
        shop->pBill = nullptr;
        pShop = nullptr;
        delete shop;
    }
}

// Looks up each entry's current price, by record index when selling and by layer and serial when
// buying. An entry without a match counts with price 0. The result is stored in total as well as
// returned.
int CBillGump::ComputeTotal() {
    int64_t sum = 0;
    if (CShopGump* shop = LiveShop(this)) {
        for (const ShoppingListEntry& e : shop->shoppingList) {
            uint32_t price = 0;
            if (sell) {
                if (e.recordIndex < shop->records.size()) {
                    price = shop->records[e.recordIndex].price;
                }
            } else {
                for (const CShopGump::BuyRow& r : shop->BuyRows()) {
                    if (r.layer == e.layer && r.item->serial == e.serial) {
                        price = r.item->salePrice;
                        break;
                    }
                }
            }
            // The price is widened before the multiplication so the product cannot wrap at 32
            // bits: 1000 pieces at 3,000,000 make 3,000,000,000, which the limit below turns into
            // 2,147,483,647.
            sum += static_cast<int64_t>(price) * e.quantity;
        }
    }
    // Hostile prices could pass the int range; the total is held at its limit.
    total = static_cast<int>(std::min<int64_t>(sum, INT32_MAX));
    return total;
}

// Repaints the whole frame from the art up, so nothing of an earlier list or signature stays
// behind. The row buttons are refitted last, from the same firstShown. Without a frame it returns
// before either.
void CBillGump::Redraw() {
    Bitmap16* frame = Frame(0);
    if (!frame) {
        return;
    }
    uint16_t* pixels = frame->Pixels();
    frame->Fill(0);
    DrawGumpArt(SpanCopy, static_cast<uint32_t>(gumpArt), 0, 0, pixels, frame->width, frame->height);
    int lineW = 0;
    int lineH = 0;
    int ascent = 0;
    // Only the ascent is used below: it is added to a row's top to get the y for the text drawing.
    FontManager::GetStringInfo(kTextFont, kMetricsLine, lineW, lineH, ascent);
    CShopGump* shop = LiveShop(this);
    if (shop) {
        // The text drawing keeps to its clip only: the clips stay inside the picture.
        const int right = std::min<int>(kRowClipRight, frame->width);
        const int bottom = std::min<int>(kRowClipBottom, frame->height);
        const Rect rowClip{std::min(kRowClipLeft, right), std::min(kRowClipTop, bottom), right, bottom};
        const Rect nameClip{rowClip.left, rowClip.top,
                            std::max(rowClip.left, std::min(right, kRowClipRight - kNameClipCut)), bottom};
        // The buy rows are fetched once here and searched for each entry; a sell bill reads the
        // records by index and leaves this empty.
        const std::vector<CShopGump::BuyRow> rows = sell ? std::vector<CShopGump::BuyRow>{} : shop->BuyRows();
        // Rows start at y 68, 96, 124 and 152. The fourth still passes the test against 154, but
        // the clip leaves only its top 2 pixels; a fifth at 180 ends the loop.
        int y = kRowClipTop;
        for (size_t i = static_cast<size_t>(std::max(0, firstShown));
             i < shop->shoppingList.size() && y <= kRowClipBottom; ++i) {
            const ShoppingListEntry& e = shop->shoppingList[i];
            std::string name;
            uint32_t price = 0;
            if (sell) {
                // An index past the records leaves the name empty and the price 0, while the row
                // still takes its place.
                if (e.recordIndex < shop->records.size()) {
                    name = shop->records[e.recordIndex].name;
                    price = shop->records[e.recordIndex].price;
                }
            } else {
                for (const CShopGump::BuyRow& r : rows) {
                    if (r.item->serial == e.serial) {
                        name = r.item->saleName;
                        price = r.item->salePrice;
                        break;
                    }
                }
            }
            const std::string quantity = std::to_string(e.quantity);
            FontManager::DrawString(kQuantityX, y + ascent, kTextFont, kRowHue, quantity.c_str(), pixels,
                                    frame->width, rowClip);
            FontManager::DrawStringBufEllips(kNameX, y + ascent, kTextFont, kRowHue, name.c_str(), pixels,
                                             frame->width, nameClip);
            // The price goes on a second line, 13 pixels below the name, within the 28 pixels of
            // the row.
            const std::string at = "at " + std::to_string(price) + " g.p.";
            FontManager::DrawString(kNameX, y + ascent + kPriceDown, kTextFont, kRowHue, at.c_str(), pixels,
                                    frame->width, rowClip);
            y += kRowStep;
        }
    }
    const Rect whole{0, 0, frame->width, frame->height};
    const std::string totalText = std::to_string(total);
    // A buy bill shows the total and the player's gold side by side; a sell bill shows the total
    // alone, at the right.
    if (!sell) {
        FontManager::DrawString(kBuyTotalX, kTotalY + ascent, kTextFont, kTotalHue, totalText.c_str(), pixels,
                                frame->width, whole);
        const std::string gold = std::to_string(shop ? shop->playerGold : 0);
        FontManager::DrawString(kGoldX, kTotalY + ascent, kTextFont, kTotalHue, gold.c_str(), pixels,
                                frame->width, whole);
    } else {
        FontManager::DrawString(kSellTotalX, kSellTotalY + ascent, kTextFont, kTotalHue, totalText.c_str(),
                                pixels, frame->width, whole);
    }
    UpdateRowButtons();
}

// Matches the plus and minus buttons to the rows in view. Buttons are tied to an entry's serial
// and not to a position, so after a scroll they move with their row, and only missing ones are
// made.
void CBillGump::UpdateRowButtons() {
    CShopGump* shop = LiveShop(this);
    std::vector<uint32_t> shown;
    std::vector<int> rowY;
    if (shop) {
        int y = kButtonTop;
        // Lists all entries from firstShown on, even those below the window; the comparisons with
        // kRowClipBottom decide which get buttons. Tops run 76, 104, 132, 160, so three rows have
        // buttons and the fourth, at 160, is past 154.
        for (size_t i = static_cast<size_t>(std::max(0, firstShown)); i < shop->shoppingList.size(); ++i) {
            shown.push_back(shop->shoppingList[i].serial);
            rowY.push_back(y);
            y += kRowStep;
        }
    }
    // Existing buttons follow their row, or go when the row is below the list or gone.
    std::vector<CBillRowButton*> kept;
    std::vector<uint32_t> covered;
    for (CBillRowButton* b : rowButtons) {
        if (!IsLiveGump(b)) {
            continue;
        }
        auto at = std::find(shown.begin(), shown.end(), b->serial);
        // The 0 only stands in for a serial that was not found; the test that follows deletes such
        // a button before y is used.
        const int y = at == shown.end() ? 0 : rowY[static_cast<size_t>(at - shown.begin())];
        if (at == shown.end() || y >= kRowClipBottom) {
            delete b;
            continue;
        }
        // A row that stays in view keeps its button objects, so the state they hold survives a
        // redraw.
        b->y = y;
        // Cuts the button at the list's lower edge and at 17 pixels. For the third row 154 - 132 =
        // 22 are left, so the 17 decides.
        b->height = std::min({b->height, kRowButtonMaxHeight, kRowClipBottom - y});
        kept.push_back(b);
        covered.push_back(b->serial);
    }
    // Replaces the list in one step, which drops the pointers to the buttons deleted above.
    rowButtons = kept;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (rowY[i] >= kRowClipBottom) {
            break;
        }
        // Two kept buttons with this serial are its plus and its minus, so the row needs nothing
        // new.
        if (std::count(covered.begin(), covered.end(), shown[i]) >= 2) {
            continue;
        }
        bool hasPlus = false;
        bool hasMinus = false;
        for (CBillRowButton* b : rowButtons) {
            if (b->serial == shown[i]) {
                (b->plus ? hasPlus : hasMinus) = true;
            }
        }
        const auto add = [&](bool plus) {
            auto* b = new CBillRowButton(plus ? kPlusX : kMinusX, rowY[i], this,
                                         plus ? BillIncreaseCallback : BillDecreaseCallback,
                                         plus ? kPlusArt : kMinusArt, shown[i], plus);
            b->height = std::min({b->height, kRowButtonMaxHeight, kRowClipBottom - rowY[i]});
            CGumpManager::AddGump(b, this);
            rowButtons.push_back(b);
        };
        if (!hasPlus) {
            add(true);
        }
        if (!hasMinus) {
            add(false);
        }
    }
}

// Moves the thumb to firstShown after the list was scrolled by the buttons. The range is never
// below 1, even for an empty list.
void CBillGump::SyncSlider() {
    if (pSlider && IsLiveGump(pSlider)) {
        const CShopGump* shop = LiveShop(this);
        const int count = shop ? static_cast<int>(shop->shoppingList.size()) : 0;
        pSlider->SetPosition(firstShown, std::max(1, count));
    }
}

void CBillGump::Draw(const Rect& clip) {
    Bitmap16* frame = Frame(0);
    if (!frame) {
        return;
    }
    int sx = 0;
    int sy = 0;
    GumpToScreenCoords(this, sx, sy);
    const Rect screen{sx, sy, sx + frame->width, sy + frame->height};
    if (!RectsOverlap(screen, clip)) {
        return;
    }
    // The frame goes first, since the slider and the row buttons are drawn over it.
    BlitToGumpScreen(SpanCopyOpaque, *frame, sx, sy, clip);
    Rect windowClip;
    RectIntersect(clip, screen, &windowClip);
    // The slider is drawn apart from the other children: it stands at x 236, outside the list's
    // right edge at 228, and the list clip would cut it away.
    if (pSlider && IsLiveGump(pSlider)) {
        pSlider->Draw(windowClip);
    }
    const Rect list{sx + kListLeft, sy + kListTop, sx + kListRight, sy + kListBottom};
    if (!RectsOverlap(clip, list)) {
        return;
    }
    Rect listClip;
    RectIntersect(clip, list, &listClip);
    // Walks from the last child back through pPrev. A child that is no longer live ends the walk,
    // because its pPrev must not be read.
    for (CGump* child = pLastChild; child; child = child->pPrev) {
        if (!IsLiveGump(child)) {
            break;
        }
        if (child != pSlider && child->visible) {
            child->Draw(listClip);
        }
    }
}

// A point also hits the bill when only a child covers it, even where the window's own pixel test
// fails.
bool CBillGump::HitTest(int px, int py) {
    return HitTestWindowPixel(this, px, py) || HitChildren(px, py);
}

void CBillGump::HandleLButtonDown(int px, int py) {
    if (CShopGump* shop = LiveShop(this)) {
        // The shop is raised first and the bill second, so the pair comes forward with the bill on
        // top.
        shop->BringToFront(false);
    }
    BringToFront(false);
    grabX = px;
    grabY = py;
    click.buttonHeld = 1;
    // A press while a click is still pending makes it a double click; otherwise the time is noted
    // so HandleMouseTick can let the click lapse.
    if (click.clickState == 1) {
        click.clickState = 2;
    } else {
        click.clickState = 1;
        click.pressTick = platform::GetClock().TickCount();
    }
}

void CBillGump::HandleLButtonUp(int, int) {
    click.buttonHeld = 0;
    click.dragging = 0;
    click.clickState = 0;
    MouseManager::ReleaseCaptureOf(this);
}

void CBillGump::HandleRButtonUp(int, int) {
    // The destructor takes the shop along, so a right click closes both windows. No member may be
    // touched after this line.
    delete this;
}

// The slop only decides when a press stops being a click; the window follows the pointer on each
// call while the button is held.
void CBillGump::HandleMouseDrag(int px, int py) {
    if (click.buttonHeld && click.clickState != 0 &&
        (std::abs(px - grabX) > kClickSlop || std::abs(py - grabY) > kClickSlop)) {
        click.dragging = 1;
        click.clickState = 0;
    }
    if (click.buttonHeld) {
        Move(px - grabX, py - grabY, true);
        if (CShopGump* shop = LiveShop(this)) {
            // The shop's step is worked out from where the bill stands after its own move, not
            // from the mouse, so the two keep their fixed offset.
            shop->Move(x - CShopGump::kBillOffsetX - shop->x, y - CShopGump::kBillOffsetY - shop->y, false);
        }
    }
}

// Ends a pending click once the double click time has passed. If the button is still down, the
// press counts as a drag from then on, even without movement.
void CBillGump::HandleMouseTick() {
    if (click.clickState == 1 && platform::GetClock().TickCount() - click.pressTick > DoubleClickTime()) {
        click.clickState = 0;
        if (click.buttonHeld) {
            click.dragging = 1;
        }
    }
}

void CBillGump::HandleScroll(int position, int range, CGump*) {
    CShopGump* shop = LiveShop(this);
    if (!shop || range <= 0 || shop->shoppingList.empty()) {
        return;
    }
    const int count = static_cast<int>(shop->shoppingList.size());
    // Scales the slider's position to an entry, in 64 bits so the product cannot overflow:
    // position 50 of range 100 with 4 entries gives 2.
    const int64_t n = static_cast<int64_t>(position) * count / range;
    // At the end of the range the formula gives count itself, one past the last entry; the clamp
    // brings it back to count - 1.
    firstShown = static_cast<int>(std::clamp<int64_t>(n, 0, count - 1));
    Redraw();
}

// One step of the signature. Each call while signing uncovers kSignatureStep more pixels of the
// name, and the call that reaches the full width also sends the deal.
void CBillGump::Update() {
    if (!signing) {
        return;
    }
    if (settings.PlayerName.empty()) {
        // This writes to the settings themselves, so the substitute name stays there after the
        // signature is done.
        settings.PlayerName = kNoName;
    }
    const char* name = settings.PlayerName.c_str();
    int nameW = 0;
    int fontH = 0;
    int baseline = 0;
    FontManager::GetStringInfo(kSignatureFont, name, nameW, fontH, baseline);
    const int fullWidth = std::min(nameW + kSignatureMargin, kSignatureMaxWidth);
    const int grown = signatureWidth + kSignatureStep;
    signatureWidth = std::min(grown, fullWidth);
    Bitmap16* frame = Frame(0);
    if (frame && fullWidth > 0 && fontH > 0) {
        // The whole name is drawn into a scratch picture on each step, and the clip of the copy
        // ends at signatureWidth. The name is thus uncovered by pixel columns, not letter by
        // letter.
        Bitmap16 scratch;
        scratch.Resize(fullWidth, fontH, 0);
        FontManager::DrawString(0, baseline, kSignatureFont, kSignatureHue, name, scratch.Pixels(), fullWidth,
                                Rect{0, 0, fullWidth, fontH});
        BlitBitmap16Clipped(SpanCopyOpaque, scratch.Pixels(),
                            Rect{kSignatureX, kSignatureY, kSignatureX + signatureWidth, kSignatureY + fontH},
                            fullWidth, fontH, kSignatureX, kSignatureY, frame->Pixels(), frame->width,
                            frame->height);
    }
    if (grown >= fullWidth) {
        // Cleared before the deal is sent, so a later Update does not send it again. A shop that
        // has gone gives null, which BillAcceptCallback ignores.
        signing = 0;
        BillAcceptCallback(LiveShop(this));
    }
}

// Turns the shopping list into one packet and sends it. The shop is marked suspended first; the
// list itself is left as it is.
void BillAcceptCallback(CShopGump* shop) {
    if (!shop || !IsLiveGump(shop)) {
        return;
    }
    shop->shopSuspended = 1;
    std::vector<ShoppingRow> rows;
    for (const ShoppingListEntry& e : shop->shoppingList) {
        rows.push_back(ShoppingRow{e.layer, e.serial, e.quantity});
    }
    std::vector<uint8_t> buffer(kDealBuffer, 0);
    PacketSpan packet(buffer.data(), buffer.size());
    if (shop->sell) {
        BuildSellPacket(packet, shop->vendorSerial, rows);
    } else {
        BuildBuyPacket(packet, shop->vendorSerial, kShopBuyFlag, rows);
    }
    // The buffer has room for the largest deal, but only the length the builder wrote into the
    // packet is sent.
    const ConstPacketSpan built(buffer.data(), PacketGetLength(packet));
    // A send hook, when set, takes the packet in place of the client socket.
    if (const ShopWindowHooks& hooks = GetShopWindowHooks(); hooks.send) {
        hooks.send(built);
    } else {
        SendOnClientSock(PacketSpan(buffer.data(), built.size()));
    }
}

namespace {

// The repeat count's step for a plus (or, negative, a minus) of the pressed row.
void ChangeRow(CGump* window, int sign) {
    CBillGump* bill = AsBill(window);
    CShopGump* shop = LiveShop(bill);
    // While the signature is being written the quantities stay fixed, so the plus and minus
    // buttons do nothing.
    if (!bill || !shop || bill->signing) {
        return;
    }
    const uint32_t serial = static_cast<uint32_t>(bill->lastButtonParam);
    // The pressed row is found again by serial; if its entry has left the list, the press has no
    // effect.
    ShoppingListEntry* entry = shop->FindEntry(serial);
    if (!entry) {
        return;
    }
    // The count grows with each call and stops at 100; RepeatStep derives the size of the step
    // from it, and sign gives the direction.
    bill->repeatCount = std::min(bill->repeatCount + 1, kMaxRepeat);
    const int step = sign * RepeatStep(bill->repeatCount);
    if (shop->sell) {
        // The entry's fields are read as arguments before the call, and the pointer is not used
        // afterwards, because the change may drop the entry from the list.
        shop->AddSellAmount(entry->recordIndex, step);
    } else {
        shop->AddBuyAmount(entry->layer, entry->serial, step);
    }
    shop->Redraw();
}

} // namespace

void BillIncreaseCallback(CGump* window) {
    ChangeRow(window, 1);
}

void BillDecreaseCallback(CGump* window) {
    ChangeRow(window, -1);
}

// Takes each entry's full quantity back through the same shop methods the minus button uses, then
// resets the scroll position, total, pictures and slider to the empty list.
void BillClearCallback(CGump* window) {
    CBillGump* bill = AsBill(window);
    CShopGump* shop = LiveShop(bill);
    if (!shop) {
        return;
    }
    // Each removal shortens the list; the walk ends when it is empty (bounded by its size).
    for (size_t guard = shop->shoppingList.size() + 1; !shop->shoppingList.empty() && guard > 0; --guard) {
        // Copied by value: the call below can remove the front entry, and its serial is still
        // needed after that.
        const ShoppingListEntry e = shop->shoppingList.front();
        if (shop->sell) {
            shop->AddSellAmount(e.recordIndex, -static_cast<int>(e.quantity));
        } else {
            shop->AddBuyAmount(e.layer, e.serial, -static_cast<int>(e.quantity));
        }
        // If the entry is still in front after its quantity was taken back, it is removed
        // directly, so each round shortens the list.
        if (!shop->shoppingList.empty() && shop->shoppingList.front().serial == e.serial) {
            shop->RemoveEntry(0);
        }
    }
    // The scroll position and the total are reset before Redraw, which reads both.
    bill->firstShown = 0;
    bill->ComputeTotal();
    bill->Redraw();
    shop->Redraw();
    if (bill->pSlider && IsLiveGump(bill->pSlider)) {
        bill->pSlider->SetPosition(0, 1);
    }
}

void BillSignCallback(CGump* window) {
    CBillGump* bill = AsBill(window);
    // A second press while signing is ignored, so the signature does not start over.
    if (bill && !bill->signing) {
        bill->signing = 1;
        bill->signatureWidth = 0;
    }
}

void BillScrollDownCallback(CGump* window) {
    CBillGump* bill = AsBill(window);
    CShopGump* shop = LiveShop(bill);
    if (!shop || bill->signing) {
        return;
    }
    // Stops with the last entry as the top row: with 5 entries firstShown goes no higher than 4.
    // An empty list fails the test at 1 < 0.
    if (static_cast<size_t>(bill->firstShown) + 1 < shop->shoppingList.size()) {
        ++bill->firstShown;
    }
    bill->Redraw();
    bill->SyncSlider();
}

void BillScrollUpCallback(CGump* window) {
    CBillGump* bill = AsBill(window);
    CShopGump* shop = LiveShop(bill);
    if (!shop || bill->signing) {
        return;
    }
    // Keeps firstShown from going below 0, the first entry.
    if (bill->firstShown > 0) {
        --bill->firstShown;
    }
    bill->Redraw();
    bill->SyncSlider();
}
