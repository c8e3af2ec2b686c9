// The gump art of the tips and notices window: its own headings, small forms, paging arrows and
// "Don't show again" box, and the parts the scroll windows share (the parchment scroll: top roll,
// two alternating middle strips, bottom roll, the ruled divider; the scroll thumb, the line
// arrows, the minimise bar and the resize grip). The shared parts are put only where no other
// writer has put them already, so another scroll window's writer stays their author. Ids as the
// window names them.
#include "Forge.h"
#include "Pictures.h"

#include <string>

namespace forge {
namespace {

const uint16_t kParchment = Rgb(27, 24, 18);
const uint16_t kParchmentDark = Rgb(22, 19, 13);
const uint16_t kRoll = Rgb(17, 11, 5);
const uint16_t kRollLight = Rgb(24, 17, 8);
const uint16_t kInk = Rgb(6, 4, 2);
const uint16_t kRed = Rgb(20, 4, 3);
const uint16_t kGold = Rgb(29, 24, 6);

// The scroll background: top piece, middle pieces, bottom piece.
constexpr uint32_t kScrollTop = 2080;
constexpr uint32_t kScrollMiddle = 2081; // 2081 and 2082
constexpr uint32_t kScrollBottom = 2083;
constexpr uint32_t kLineUp = 2084;
constexpr uint32_t kLineDown = 2085;
constexpr uint32_t kDivider = 2091;
constexpr uint32_t kMinimiseBar = 2093;
constexpr uint32_t kResizeGrip = 2094; // 2095 under the mouse
constexpr uint32_t kThumb = 31;
// The tips window's own.
constexpr uint32_t kTipHeading = 2506;
constexpr uint32_t kTipSmallForm = 2507;
constexpr uint32_t kPreviousTip = 2508;
constexpr uint32_t kNextTip = 2509;
constexpr uint32_t kBoxClear = 2510;
constexpr uint32_t kBoxTicked = 2511;
constexpr uint32_t kNoticeHeading = 2514;
constexpr uint32_t kNoticeSmallForm = 2515;

constexpr int kScrollWidth = 304; // a multiple of 8: the window is exactly as wide
constexpr int kRollHeight = 28;
constexpr int kMiddleWidth = 264;
constexpr int kMiddleHeight = 60;

void Put(IndexedFile& gumps, uint32_t id, const Picture& p) {
    gumps.Put(id, EncodeGumpArt(p), GumpExtra(p));
}

// A shared part, unless another writer put that id already.
void PutShared(IndexedFile& gumps, uint32_t id, const Picture& p) {
    if (gumps.records.count(id) == 0) {
        Put(gumps, id, p);
    }
}

// A rolled end of the scroll: the wooden roll across the full width with a strip of parchment
// towards the middle (below the roll for the top, above it for the bottom).
Picture Roll(bool top) {
    Picture p(kScrollWidth, kRollHeight);
    const int rollTop = top ? 0 : kRollHeight - 14;
    const int paperTop = top ? 14 : 0;
    p.FillRect(20, paperTop, kMiddleWidth, kRollHeight - 14, kParchment);
    p.FillRect(20, paperTop, 3, kRollHeight - 14, kParchmentDark);
    p.FillRect(20 + kMiddleWidth - 3, paperTop, 3, kRollHeight - 14, kParchmentDark);
    p.FillRect(4, rollTop, kScrollWidth - 8, 14, kRoll);
    p.FillRect(4, rollTop + 3, kScrollWidth - 8, 3, kRollLight);
    p.FillCircle(6, rollTop + 7, 6, kRollLight);
    p.FillCircle(kScrollWidth - 7, rollTop + 7, 6, kRollLight);
    p.FillCircle(6, rollTop + 7, 2, kGold);
    p.FillCircle(kScrollWidth - 7, rollTop + 7, 2, kGold);
    return p;
}

// A middle strip of parchment with darker edges; the two strips differ in their speckle.
Picture Middle(uint32_t seed) {
    Picture p(kMiddleWidth, kMiddleHeight, kParchment);
    for (int y = 0; y < kMiddleHeight; ++y) {
        for (int x = 0; x < kMiddleWidth; ++x) {
            if (Noise(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed) % 23 == 0) {
                p.Set(x, y, kParchmentDark);
            }
        }
    }
    p.FillRect(0, 0, 3, kMiddleHeight, kParchmentDark);
    p.FillRect(kMiddleWidth - 3, 0, 3, kMiddleHeight, kParchmentDark);
    return p;
}

Picture SmallArrow(bool up) {
    Picture p(14, 14);
    for (int r = 0; r < 6; ++r) {
        const int y = up ? 3 + r : 10 - r;
        p.FillRect(6 - r, y, 2 * r + 2, 1, kInk);
    }
    return p;
}

// A paging arrow pointing left or right.
Picture PageArrow(bool right) {
    Picture p(20, 16);
    for (int c = 0; c < 8; ++c) {
        const int x = right ? 4 + c : 15 - c;
        p.FillRect(x, c, 1, 16 - 2 * c, kRed);
    }
    p.FillRect(right ? 0 : 12, 6, 8, 4, kRed);
    return p;
}

Picture Label(const std::string& text, uint16_t colour) {
    Picture p(Picture::TextWidth(text) + 4, 12);
    p.Text(2, 2, text, colour);
    return p;
}

Picture SmallForm(const std::string& text) {
    Picture p(64, 40, kParchment);
    p.FillRect(0, 0, 64, 8, kRoll);
    p.FillRect(0, 32, 64, 8, kRoll);
    p.TextCentred(0, 8, 64, 24, text, kInk);
    return p;
}

Picture CheckBox(bool ticked) {
    Picture p(14, 14, kParchment);
    p.Frame(0, 0, 14, 14, 2, kInk);
    if (ticked) {
        p.Line(3, 7, 6, 10, kRed);
        p.Line(6, 10, 11, 3, kRed);
    }
    return p;
}

} // namespace

FORGE_WRITER(TipsArtFile, 27) {
    IndexedFile& gumps = install.Indexed("gumpidx.mul", "gumpart.mul");
    // The scroll shared by the scroll windows (after their own writers).
    PutShared(gumps, kScrollTop, Roll(true));
    PutShared(gumps, kScrollMiddle, Middle(kScrollMiddle));
    PutShared(gumps, kScrollMiddle + 1, Middle(kScrollMiddle + 1));
    PutShared(gumps, kScrollBottom, Roll(false));
    PutShared(gumps, kLineUp, SmallArrow(true));
    PutShared(gumps, kLineDown, SmallArrow(false));
    {
        Picture divider(232, 3, kRoll);
        divider.FillRect(0, 1, 232, 1, kGold);
        PutShared(gumps, kDivider, divider);
    }
    {
        Picture bar(30, 12, kRoll);
        bar.FillRect(8, 5, 14, 2, kGold);
        PutShared(gumps, kMinimiseBar, bar);
    }
    for (int lit = 0; lit < 2; ++lit) {
        Picture grip(30, 12, kRoll);
        for (int k = 0; k < 3; ++k) {
            grip.FillRect(9 + 4 * k, 3, 2, 6, lit ? kGold : kRollLight);
        }
        PutShared(gumps, kResizeGrip + static_cast<uint32_t>(lit), grip);
    }
    {
        Picture thumb(16, 16, kRoll);
        thumb.FillCircle(8, 8, 5, kGold);
        thumb.FillCircle(8, 8, 2, kRoll);
        PutShared(gumps, kThumb, thumb);
    }
    // The tips window's own.
    Put(gumps, kTipHeading, Label("TIPS", kRed));
    Put(gumps, kNoticeHeading, Label("NOTICE", kRed));
    Put(gumps, kTipSmallForm, SmallForm("TIP"));
    Put(gumps, kNoticeSmallForm, SmallForm("NEWS"));
    Put(gumps, kPreviousTip, PageArrow(false));
    Put(gumps, kNextTip, PageArrow(true));
    Put(gumps, kBoxClear, CheckBox(false));
    Put(gumps, kBoxTicked, CheckBox(true));
}

} // namespace forge
