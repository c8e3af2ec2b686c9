// The gump art of the party window, the party chat window's resize grip, the target bars, the
// fighting style window and the quest pointer. Ids as the windows name them; the party window's
// check box shares its ticked picture (4009) with the Add button's art under the mouse, as the
// window names both.
#include "Forge.h"
#include "Pictures.h"

#include <cmath>
#include <string>

namespace forge {
namespace {

const uint16_t kWood = Rgb(14, 9, 4);
const uint16_t kWoodLight = Rgb(20, 14, 7);
const uint16_t kWoodDark = Rgb(8, 5, 2);
const uint16_t kGold = Rgb(29, 24, 6);
const uint16_t kLight = Rgb(28, 27, 24);
const uint16_t kRed = Rgb(22, 4, 3);
const uint16_t kGreen = Rgb(4, 20, 5);
const uint16_t kGrey = Rgb(16, 16, 16);
const uint16_t kSteel = Rgb(10, 12, 16);
const uint16_t kSteelLight = Rgb(18, 20, 25);

// Party window buttons: normal, under the mouse, pressed in a row of three ids.
constexpr uint32_t kAdd = 4008;
constexpr uint32_t kLeave = 4014;
constexpr uint32_t kKick = 4017;
constexpr uint32_t kTell = 4029;
constexpr uint32_t kBoxClear = 4002;
constexpr uint32_t kTargetBar = 4200; // 4201 its fill
constexpr uint32_t kFighting = 2110;  // 2111-2130 its buttons and sliders, 2131 minimised
constexpr uint32_t kPointer = 4500;   // 4500-4507, one per direction

void Put(IndexedFile& gumps, uint32_t id, const Picture& p) {
    gumps.Put(id, EncodeGumpArt(p), GumpExtra(p));
}

// A round gem button, for Tell, Kick and the others: state 0 normal, 1 under the mouse,
// 2 pressed; the mark tells them apart.
Picture Gem(char mark, uint16_t face, int state) {
    Picture p(20, 20);
    p.FillCircle(9, 9, 9, state == 2 ? kWoodDark : kWood);
    p.FillCircle(9, 9, 7, state == 1 ? kGold : face);
    p.Text(7, 6, std::string(1, mark), kLight);
    return p;
}

Picture Plate(const std::string& label, int width, int state) {
    Picture p(width, 24, state == 2 ? kWoodDark : kWood);
    p.Bevel(0, 0, width, 24, state == 2 ? kWoodDark : kWoodLight, state == 2 ? kWoodLight : kWoodDark);
    p.TextCentred(0, 0, width, 24, label, state == 1 ? kGold : kLight);
    return p;
}

Picture Box(bool ticked) {
    Picture p(16, 16, kLight);
    p.Frame(0, 0, 16, 16, 2, kWoodDark);
    if (ticked) {
        p.Line(3, 8, 6, 12, kGreen);
        p.Line(6, 12, 12, 3, kGreen);
    }
    return p;
}

// The target bar: a dark frame (hued by notoriety) with a light groove; the fill is the
// groove's width in full.
Picture TargetBar(bool fill) {
    Picture p(36, 8, fill ? 0 : kGrey);
    if (fill) {
        p.FillRect(1, 2, 34, 4, kLight);
    } else {
        p.Frame(0, 0, 36, 8, 1, kLight);
        p.FillRect(1, 2, 34, 4, kWoodDark);
    }
    return p;
}

// The quest pointer: an arrow in one of eight screen directions, 0 pointing up and each next
// one an eighth of a turn clockwise (1 up-right, where the tiles north of the player lie).
Picture Arrow(int direction) {
    Picture p(24, 24);
    const double angle = direction * 45.0 * 3.14159265358979 / 180.0;
    const double dx = std::sin(angle);
    const double dy = -std::cos(angle);
    const int tipX = 12 + static_cast<int>(std::lround(dx * 10));
    const int tipY = 12 + static_cast<int>(std::lround(dy * 10));
    const int tailX = 12 - static_cast<int>(std::lround(dx * 9));
    const int tailY = 12 - static_cast<int>(std::lround(dy * 9));
    for (int o = -1; o <= 1; ++o) {
        p.Line(tailX + o, tailY, tipX + o, tipY, kGold);
        p.Line(tailX, tailY + o, tipX, tipY + o, kGold);
    }
    // The head: two strokes back from the tip.
    for (int side : {-1, 1}) {
        const double back = angle + side * 2.5;
        const int hx = tipX + static_cast<int>(std::lround(std::sin(back) * 7));
        const int hy = tipY - static_cast<int>(std::lround(std::cos(back) * 7));
        p.Line(tipX, tipY, hx, hy, kRed);
        p.Line(tipX + 1, tipY, hx + 1, hy, kRed);
    }
    return p;
}

// The fighting style window: a steel panel with two slider tracks and a close corner.
Picture FightingPanel() {
    Picture p(280, 210, kSteel);
    p.Bevel(0, 0, 280, 210, kSteelLight, kWoodDark);
    p.Text(16, 16, "FIGHTING STYLE", kLight);
    p.FillRect(254, 20, 24, 24, kWoodDark);
    p.Text(262, 28, "-", kLight);
    p.FillRect(92, 112, 114, 4, kWoodDark);
    p.FillRect(92, 155, 114, 4, kWoodDark);
    p.Text(80, 110, "<", kLight);
    p.Text(200, 110, ">", kLight);
    p.Text(80, 153, "<", kLight);
    p.Text(200, 153, ">", kLight);
    return p;
}

} // namespace

FORGE_WRITER(PartyArtFile, 28) {
    IndexedFile& gumps = install.Indexed("gumpidx.mul", "gumpart.mul");
    // The party window.
    const struct {
        uint32_t first;
        char mark;
        uint16_t face;
    } gems[] = {{kTell, 'T', kGreen}, {kKick, 'X', kRed}, {kLeave, 'L', kSteelLight}, {kAdd, '+', kGreen}};
    for (const auto& g : gems) {
        Put(gumps, g.first, Gem(g.mark, g.face, 0));
        // The Add button's hover art is the check box's ticked picture.
        Put(gumps, g.first + 1, g.first == kAdd ? Box(true) : Gem(g.mark, g.face, 1));
        Put(gumps, g.first + 2, Gem(g.mark, g.face, 2));
    }
    Put(gumps, kBoxClear, Box(false));
    // OK (249, 248, 247) and Cancel (243, 241) are the options window's buttons, written there.
    // The party chat window's resize grip.
    // The resize grip (2703) is the chat windows', written with them.
    // Target bars.
    Put(gumps, kTargetBar, TargetBar(false));
    Put(gumps, kTargetBar + 1, TargetBar(true));
    // The fighting style window: the panel, the two mode buttons, the slider thumb, the four
    // push buttons and the minimised picture.
    Put(gumps, kFighting, FightingPanel());
    const char* modes[2] = {"STYLE", "NONE"};
    for (int m = 0; m < 2; ++m) {
        for (int s = 0; s < 3; ++s) {
            Put(gumps, kFighting + 1 + static_cast<uint32_t>(3 * m + s),
                Plate(modes[m], 60, s == 0 ? 0 : 3 - s));
        }
    }
    // 2117 and 2118 are the slider thumb, which the amount window's writer already puts.
    const char* pushes[4] = {"CLOSE", "APPLY", "RESET", "OK"};
    for (int b = 0; b < 4; ++b) {
        for (int s = 0; s < 3; ++s) {
            Put(gumps, kFighting + 9 + static_cast<uint32_t>(3 * b + s),
                Plate(pushes[b], 56, s == 0 ? 0 : 3 - s));
        }
    }
    {
        Picture small(60, 30, kSteel);
        small.Bevel(0, 0, 60, 30, kSteelLight, kWoodDark);
        small.TextCentred(0, 0, 60, 30, "FIGHT", kLight);
        Put(gumps, kFighting + 21, small);
    }
    // The quest pointer.
    for (int d = 0; d < 8; ++d) {
        Put(gumps, kPointer + static_cast<uint32_t>(d), Arrow(d));
    }
}

} // namespace forge
