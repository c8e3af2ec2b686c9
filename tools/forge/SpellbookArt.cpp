// The gump art of the spellbook window and the spell icons: the open book with its clasp, the
// bookmark ribbon (a top and a tail per page), the eight circle tabs, the closed book shown while
// minimised, the two page corners and one icon per spell (2240 + the spell's index), coloured by
// circle and numbered.
#include "Forge.h"
#include "Pictures.h"

#include <string>

namespace forge {
namespace {

const uint16_t kCover = Rgb(6, 6, 16);
const uint16_t kCoverLight = Rgb(10, 10, 22);
const uint16_t kPaper = Rgb(29, 27, 21);
const uint16_t kPaperShade = Rgb(25, 23, 17);
const uint16_t kSpine = Rgb(3, 3, 9);
const uint16_t kGold = Rgb(29, 24, 6);
const uint16_t kRibbon = Rgb(24, 4, 4);
const uint16_t kInk = Rgb(4, 3, 2);
const uint16_t kWhite = Rgb(30, 30, 30);

constexpr uint32_t kBackground = 2220;
constexpr uint32_t kBookmarkLeftTop = 2221;
constexpr uint32_t kBookmarkRightTop = 2222;
constexpr uint32_t kBookmarkLeftTail = 2223;
constexpr uint32_t kBookmarkRightTail = 2224;
constexpr uint32_t kFirstTab = 2225;
constexpr uint32_t kMinimized = 2234;
constexpr uint32_t kPrevCorner = 2235;
constexpr uint32_t kNextCorner = 2236;
constexpr uint32_t kFirstIcon = 2240;
constexpr int kSpells = 64;
constexpr int kWidth = 380;
constexpr int kHeight = 190;
constexpr int kCorner = 22;
constexpr int kIconSize = 40;

// One colour per circle, for its tab and its spells' icons.
const uint16_t kCircleColours[8] = {Rgb(6, 18, 6),  Rgb(4, 12, 24), Rgb(22, 16, 2), Rgb(20, 6, 6),
                                    Rgb(16, 6, 20), Rgb(4, 18, 18), Rgb(24, 10, 2), Rgb(10, 10, 10)};

void Put(IndexedFile& gumps, uint32_t id, const Picture& p) {
    gumps.Put(id, EncodeGumpArt(p), GumpExtra(p));
}

// The open book: the left page from x 44, the right page to x 364, the spine between, and the
// clasp on the left edge that minimises the window.
Picture OpenBook() {
    Picture p(kWidth, kHeight, kCover);
    p.Frame(0, 0, kWidth, kHeight, 3, kCoverLight);
    p.FillRect(44, 4, 156, 180, kPaper);
    p.FillRect(208, 4, 156, 180, kPaper);
    p.FillRect(44, 180, 156, 4, kPaperShade);
    p.FillRect(208, 180, 156, 4, kPaperShade);
    p.FillRect(196, 4, 4, 180, kPaperShade);
    p.FillRect(208, 4, 4, 180, kPaperShade);
    p.FillRect(200, 2, 8, 186, kSpine);
    // The clasp.
    p.FillRect(3, 100, 19, 19, kGold);
    p.Frame(3, 100, 19, 19, 1, Shade(kGold, 1, 2));
    p.FillRect(9, 106, 7, 7, Shade(kGold, 2, 3));
    return p;
}

Picture RibbonTop() {
    Picture p(12, 16, kRibbon);
    p.FillRect(0, 0, 12, 2, Shade(kRibbon, 1, 2));
    return p;
}

// The ribbon's end beside the marked spell: a forked tail.
Picture RibbonTail() {
    Picture p(12, 10, kRibbon);
    for (int y = 5; y < 10; ++y) {
        for (int x = 6 - (y - 5); x <= 6 + (y - 5) - 1; ++x) {
            p.Set(x, y, 0);
        }
    }
    return p;
}

Picture Tab(int circle) {
    const uint16_t colour = kCircleColours[circle - 1];
    Picture p(30, 16, colour);
    p.Bevel(0, 0, 30, 16, Shade(colour, 4, 3), Shade(colour, 1, 2));
    p.TextCentred(0, 0, 30, 16, std::to_string(circle), kWhite);
    return p;
}

Picture ClosedBook() {
    Picture p(44, 56, kCover);
    p.Frame(0, 0, 44, 56, 2, kCoverLight);
    p.FillRect(4, 20, 36, 14, kGold);
    p.TextCentred(4, 20, 36, 14, "MAGE", kInk);
    p.FillRect(38, 24, 6, 6, kGold);
    return p;
}

Picture Corner(bool leftSide) {
    Picture p(kCorner, kCorner);
    for (int y = 0; y < kCorner; ++y) {
        for (int x = 0; x < kCorner; ++x) {
            const bool inside = leftSide ? x + y < kCorner : x >= y;
            if (inside) {
                p.Set(x, y, kPaperShade);
            }
        }
    }
    const int tip = leftSide ? 3 : kCorner - 4;
    const int back = leftSide ? 11 : kCorner - 12;
    p.Line(tip, 4, back, 4, kInk);
    p.Line(tip, 4, tip + (leftSide ? 3 : -3), 1, kInk);
    p.Line(tip, 4, tip + (leftSide ? 3 : -3), 7, kInk);
    return p;
}

// A rune stone in the circle's colour with the spell's number on it.
Picture Icon(int index) {
    const uint16_t colour = kCircleColours[index / 8];
    Picture p(kIconSize, kIconSize, Shade(colour, 1, 2));
    p.Bevel(0, 0, kIconSize, kIconSize, Shade(colour, 4, 3), Shade(colour, 1, 3));
    p.FillCircle(kIconSize / 2, kIconSize / 2, 14, colour);
    p.FillCircle(kIconSize / 2, kIconSize / 2, 10, Shade(colour, 3, 2));
    p.TextCentred(0, 0, kIconSize, kIconSize, std::to_string(index + 1), kWhite);
    return p;
}

} // namespace

FORGE_WRITER(SpellbookArtFile, 28) {
    IndexedFile& gumps = install.Indexed("gumpidx.mul", "gumpart.mul");
    Put(gumps, kBackground, OpenBook());
    Put(gumps, kBookmarkLeftTop, RibbonTop());
    Put(gumps, kBookmarkRightTop, RibbonTop());
    Put(gumps, kBookmarkLeftTail, RibbonTail());
    Put(gumps, kBookmarkRightTail, RibbonTail());
    for (int circle = 1; circle <= 8; ++circle) {
        Put(gumps, kFirstTab + static_cast<uint32_t>(circle - 1), Tab(circle));
    }
    Put(gumps, kMinimized, ClosedBook());
    Put(gumps, kPrevCorner, Corner(true));
    Put(gumps, kNextCorner, Corner(false));
    for (int index = 0; index < kSpells; ++index) {
        Put(gumps, kFirstIcon + static_cast<uint32_t>(index), Icon(index));
    }
}

} // namespace forge
