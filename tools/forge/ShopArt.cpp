// The gump art of a vendor's shop: the buy and sell list panels (a parchment sheet with a sunken
// list area and a slider groove on the right), the two bills (the shopping list area, the
// totals line, the signature line with its quill spot and the clear mark), the slider thumb, the
// plus and minus buttons of a bill row and the three pieces of the separator between rows.
#include "Forge.h"
#include "Pictures.h"

namespace forge {
namespace {

const uint16_t kParchment = Rgb(27, 24, 18);
const uint16_t kPaper = Rgb(30, 28, 23);
const uint16_t kRim = Rgb(16, 11, 6);
const uint16_t kInk = Rgb(6, 4, 2);
const uint16_t kGold = Rgb(29, 24, 6);
const uint16_t kRed = Rgb(22, 4, 4);
const uint16_t kGreen = Rgb(4, 18, 6);

constexpr uint32_t kPlus = 55;
constexpr uint32_t kMinus = 56;
constexpr uint32_t kSeparatorLeft = 57;
constexpr uint32_t kSeparatorMiddle = 58;
constexpr uint32_t kSeparatorRight = 59;
constexpr uint32_t kThumb = 2088;
constexpr uint32_t kBuyPanel = 2160;
constexpr uint32_t kBuyBill = 2161;
constexpr uint32_t kSellPanel = 2162;
constexpr uint32_t kSellBill = 2163;

// The panel holds its list from (30, 58) to (228, 236) and the slider from (232, 48) to y 252;
// the bill its rows from (32, 66) to (228, 156), the slider beside them, the totals at y 171,
// the signature line at (72, 194) and the clear mark at (207, 200).
constexpr int kPanelWidth = 262;
constexpr int kPanelHeight = 262;
constexpr int kBillWidth = 262;
constexpr int kBillHeight = 228;

void Put(IndexedFile& gumps, uint32_t id, const Picture& p) {
    gumps.Put(id, EncodeGumpArt(p), GumpExtra(p));
}

void Sheet(Picture& p, int w, int h, uint32_t seed) {
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (Noise(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed) % 11 == 0) {
                p.Set(x, y, Shade(kParchment, 9, 10));
            }
        }
    }
    p.Frame(0, 0, w, h, 3, kRim);
    p.Bevel(0, 0, w, h, Shade(kRim, 3, 2), Shade(kRim, 1, 2));
}

Picture Panel(bool sell) {
    Picture p(kPanelWidth, kPanelHeight, kParchment);
    Sheet(p, kPanelWidth, kPanelHeight, sell ? kSellPanel : kBuyPanel);
    p.TextCentred(0, 10, kPanelWidth, 30, sell ? "SELL" : "BUY", kInk, 2);
    p.FillRect(30, 58, 199, 179, kPaper);
    p.Bevel(30, 58, 199, 179, kRim, Shade(kPaper, 9, 10));
    // The slider groove with its two arrows.
    p.FillRect(238, 64, 10, 126, Shade(kRim, 1, 2));
    p.Line(241, 50, 236, 59, kInk);
    p.Line(241, 50, 246, 59, kInk);
    p.Line(243, 204, 238, 195, kInk);
    p.Line(243, 204, 248, 195, kInk);
    return p;
}

Picture Bill(bool sell) {
    Picture p(kBillWidth, kBillHeight, kPaper);
    Sheet(p, kBillWidth, kBillHeight, sell ? kSellBill : kBuyBill);
    p.Text(36, 10, sell ? "Sale" : "Bill", kInk, 2);
    p.FillRect(32, 66, 197, 91, kParchment);
    p.Bevel(32, 66, 197, 91, kRim, Shade(kParchment, 9, 10));
    p.FillRect(238, 64, 10, 92, Shade(kRim, 1, 2));
    p.Line(241, 52, 236, 61, kInk);
    p.Line(241, 52, 246, 61, kInk);
    p.Line(241, 168, 236, 159, kInk);
    p.Line(241, 168, 246, 159, kInk);
    // The totals line, the signature line and its quill spot, the clear mark.
    p.Text(36, 171, "Total", kInk);
    if (!sell) {
        p.Text(150, 171, "Gold", kInk);
    }
    p.FillRect(70, 212, 128, 1, kInk);
    p.FillCircle(44, 207, 7, kGold);
    p.Line(207, 200, 223, 215, kRed);
    p.Line(223, 200, 207, 215, kRed);
    return p;
}

Picture Thumb() {
    Picture p(12, 14, kGold);
    p.Bevel(0, 0, 12, 14, Shade(kGold, 5, 4), Shade(kGold, 1, 2));
    p.FillRect(3, 6, 6, 2, kRim);
    return p;
}

Picture Sign(bool plus) {
    const uint16_t face = plus ? kGreen : kRed;
    Picture p(16, 16, face);
    p.Bevel(0, 0, 16, 16, Shade(face, 3, 2), Shade(face, 1, 2));
    p.FillRect(4, 7, 8, 2, kPaper);
    if (plus) {
        p.FillRect(7, 4, 2, 8, kPaper);
    }
    return p;
}

Picture Separator(int part) {
    // part 0 left, 1 middle, 2 right: a rule with a knot at each end.
    Picture p(part == 1 ? 16 : 8, 10, 0);
    p.FillRect(0, 4, p.Width(), 2, kRim);
    if (part != 1) {
        p.FillCircle(part == 0 ? 3 : 4, 4, 3, kRim);
    }
    return p;
}

} // namespace

FORGE_WRITER(ShopArtFile, 25) {
    IndexedFile& gumps = install.Indexed("gumpidx.mul", "gumpart.mul");
    Put(gumps, kBuyPanel, Panel(false));
    Put(gumps, kSellPanel, Panel(true));
    Put(gumps, kBuyBill, Bill(false));
    Put(gumps, kSellBill, Bill(true));
    Put(gumps, kThumb, Thumb());
    Put(gumps, kPlus, Sign(true));
    Put(gumps, kMinus, Sign(false));
    Put(gumps, kSeparatorLeft, Separator(0));
    Put(gumps, kSeparatorMiddle, Separator(1));
    Put(gumps, kSeparatorRight, Separator(2));
}

} // namespace forge
