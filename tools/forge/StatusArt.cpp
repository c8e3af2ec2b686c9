// The gump art of the status windows: the player's full status window (a parchment sheet with
// the labels of its values and the minimize corner), the small bars of the player (in peace and
// in war) and of other mobiles, and the bar pictures: the groove, the blue, green (poisoned) and
// yellow (paralysed) fills, and the grey groove and fill of party bars, which are hued when drawn.
#include "Forge.h"
#include "Pictures.h"

namespace forge {
namespace {

const uint16_t kParchment = Rgb(27, 24, 18);
const uint16_t kRim = Rgb(16, 11, 6);
const uint16_t kInk = Rgb(6, 4, 2);
const uint16_t kStone = Rgb(14, 14, 15);
const uint16_t kStoneDark = Rgb(6, 6, 7);
const uint16_t kWarRed = Rgb(18, 5, 4);
const uint16_t kGroove = Rgb(3, 1, 1);

constexpr uint32_t kPartyGroove = 40;
constexpr uint32_t kPartyFill = 41;
constexpr uint32_t kFullWindow = 2050;
constexpr uint32_t kPlayerBar = 2051;
constexpr uint32_t kOtherBar = 2052;
constexpr uint32_t kBarGroove = 2053;
constexpr uint32_t kBarFill = 2054;
constexpr uint32_t kWarBar = 2055;
constexpr uint32_t kPoisonedFill = 2056;
constexpr uint32_t kParalysedFill = 2057;

// The full window: its width is not a multiple of 8, as the window rounds it up; the values
// stand at x 86 and 173 on the rows 62 to 110, the name at (86, 43), the minimize corner from
// (240, 112) to (263, 136).
constexpr int kFullWidth = 266;
constexpr int kFullHeight = 142;
constexpr int kLeftLabel = 44;
constexpr int kRightLabel = 131;
constexpr int kFirstRow = 64;
constexpr int kRowStep = 12;
constexpr int kMinimizeX = 242;
constexpr int kMinimizeY = 116;
constexpr int kMinimizeSize = 18;
// The small bars: the bars lie at x 34, 109 wide and 11 high, on the rows 12 to 46.
constexpr int kBarWidth = 150;
constexpr int kBarHeight = 60;
constexpr int kBarX = 34;
constexpr int kBarLength = 109;
constexpr int kBarThickness = 11;

void Put(IndexedFile& gumps, uint32_t id, const Picture& p) {
    gumps.Put(id, EncodeGumpArt(p), GumpExtra(p));
}

Picture FullWindow() {
    Picture p(kFullWidth, kFullHeight, kParchment);
    for (int y = 0; y < kFullHeight; ++y) {
        for (int x = 0; x < kFullWidth; ++x) {
            if (Noise(static_cast<uint32_t>(x), static_cast<uint32_t>(y), kFullWindow) % 11 == 0) {
                p.Set(x, y, Shade(kParchment, 9, 10));
            }
        }
    }
    p.Frame(0, 0, kFullWidth, kFullHeight, 3, kRim);
    p.Bevel(0, 0, kFullWidth, kFullHeight, Shade(kRim, 3, 2), Shade(kRim, 1, 2));
    p.Text(12, 12, "STATUS", kInk, 2);
    p.Text(kLeftLabel - 32, 44, "NAME", kInk);
    p.Line(84, 54, 250, 54, kRim);
    const char* left[] = {"STR", "DEX", "INT", "SEX", "AR"};
    const char* right[] = {"HITS", "MANA", "STAM", "GOLD", "WT"};
    for (int row = 0; row < 5; ++row) {
        p.Text(kLeftLabel, kFirstRow + row * kRowStep, left[row], kInk);
        p.Text(kRightLabel, kFirstRow + row * kRowStep, right[row], kInk);
    }
    // The minimize corner: a raised square with a bar.
    p.FillRect(kMinimizeX, kMinimizeY, kMinimizeSize, kMinimizeSize, Shade(kRim, 5, 4));
    p.Bevel(kMinimizeX, kMinimizeY, kMinimizeSize, kMinimizeSize, Shade(kParchment, 5, 4), kInk);
    p.FillRect(kMinimizeX + 4, kMinimizeY + 12, kMinimizeSize - 8, 2, kParchment);
    return p;
}

// A small bar's stone plate, with the grooves the player's bars lie in.
Picture SmallBar(uint16_t face, bool grooves) {
    Picture p(kBarWidth, kBarHeight, face);
    p.Frame(0, 0, kBarWidth, kBarHeight, 1, kStoneDark);
    p.Bevel(1, 1, kBarWidth - 2, kBarHeight - 2, Shade(face, 3, 2), Shade(face, 1, 2));
    if (grooves) {
        const char* labels[] = {"H", "M", "S"};
        for (int row = 0; row < 3; ++row) {
            const int y = 12 + row * 13;
            p.Text(kBarX - 10, y + 2, labels[row], Shade(face, 2, 1));
            p.FillRect(kBarX - 1, y - 1, kBarLength + 2, kBarThickness + 2, kStoneDark);
        }
    } else {
        p.FillRect(kBarX - 1, 37, kBarLength + 2, kBarThickness + 2, kStoneDark);
    }
    return p;
}

// A bar picture: a solid fill with a lighter top line and a darker bottom line.
Picture Bar(uint16_t colour) {
    Picture p(kBarLength, kBarThickness, colour);
    p.FillRect(0, 0, kBarLength, 2, Shade(colour, 5, 4));
    p.FillRect(0, kBarThickness - 2, kBarLength, 2, Shade(colour, 2, 3));
    for (int x = 9; x < kBarLength; x += 10) {
        p.FillRect(x, 2, 1, kBarThickness - 4, Shade(colour, 3, 4));
    }
    return p;
}

} // namespace

FORGE_WRITER(StatusArtFile, 28) {
    IndexedFile& gumps = install.Indexed("gumpidx.mul", "gumpart.mul");
    Put(gumps, kFullWindow, FullWindow());
    Put(gumps, kPlayerBar, SmallBar(kStone, true));
    Put(gumps, kOtherBar, SmallBar(Rgb(24, 24, 24), false));
    Put(gumps, kWarBar, SmallBar(kWarRed, true));
    Put(gumps, kBarGroove, Bar(kGroove));
    Put(gumps, kBarFill, Bar(Rgb(6, 10, 28)));
    Put(gumps, kPoisonedFill, Bar(Rgb(4, 24, 6)));
    Put(gumps, kParalysedFill, Bar(Rgb(26, 24, 6)));
    Put(gumps, kPartyGroove, Bar(Rgb(4, 4, 4)));
    Put(gumps, kPartyFill, Bar(Rgb(24, 24, 24)));
}

} // namespace forge
