// The login screens' gump art: the main menu's tiled backdrop, background and top border, the
// account panel's emblem and nine-part frame, the OK arrow, the bottom-row buttons, the Save
// Password box and the yes/no question with its two buttons. Ids as the screens name them.
#include "Forge.h"
#include "Pictures.h"

#include <string>

namespace forge {
namespace {

const uint16_t kNight = Rgb(3, 4, 9);
const uint16_t kStone = Rgb(12, 12, 14);
const uint16_t kStoneDark = Rgb(5, 5, 7);
const uint16_t kStoneLight = Rgb(20, 20, 22);
const uint16_t kGold = Rgb(29, 24, 6);
const uint16_t kParchment = Rgb(27, 24, 18);
const uint16_t kInk = Rgb(6, 4, 2);

constexpr uint32_t kPanelArt = 1040;
constexpr uint32_t kBoxClear = 210;
constexpr uint32_t kBoxTicked = 211;
constexpr uint32_t kEmblem = 1418;
constexpr uint32_t kYesNoFrame = 2070;
constexpr uint32_t kNoButtons = 2071;  // normal, pressed, under the mouse
constexpr uint32_t kYesButtons = 2074; // normal, pressed; under the mouse is the amount window's OK
constexpr int kAnswerWidth = 40;       // the size of the amount window's OK button
constexpr int kAnswerHeight = 20;
constexpr uint32_t kBackdropTile = 3604;
constexpr uint32_t kPanelFrame = 5054; // nine parts
constexpr uint32_t kMenuBackground = 5500;
constexpr uint32_t kMenuBorder = 5536;
constexpr uint32_t kOkArrow = 5540; // normal, under the mouse, pressed

void Put(IndexedFile& gumps, uint32_t id, const Picture& p) {
    gumps.Put(id, EncodeGumpArt(p), GumpExtra(p));
}

// A button face with a label; state 0 normal, 1 pressed, 2 under the mouse.
Picture LabelButton(const std::string& label, int width, int state) {
    const uint16_t face = state == 1 ? Rgb(8, 6, 3) : state == 2 ? Rgb(16, 12, 5) : Rgb(12, 9, 4);
    Picture p(width, 20, face);
    p.Frame(0, 0, width, 20, 1, kInk);
    p.Bevel(1, 1, width - 2, 18, state == 1 ? Shade(face, 1, 2) : Shade(face, 3, 2),
            state == 1 ? Shade(face, 3, 2) : Shade(face, 1, 2));
    const int shift = state == 1 ? 1 : 0;
    p.TextCentred(shift, shift, width, 20, label, state == 2 ? Rgb(31, 31, 26) : kGold);
    return p;
}

Picture MenuBackground() {
    Picture p(640, 480);
    for (int y = 0; y < 480; ++y) {
        const uint16_t sky =
            y < 260 ? Rgb(2 + y / 45, 3 + y / 35, 9 + y / 30) : Rgb(3, 7 + (y - 260) / 40, 4);
        p.FillRect(0, y, 640, 1, sky);
    }
    for (int x = 0; x < 640; ++x) {
        const int top = 262 - static_cast<int>(Noise(static_cast<uint32_t>(x / 32), 1, 17) % 30) -
                        (x % 200 < 100 ? x % 100 : 100 - x % 100) / 5;
        p.FillRect(x, top, 1, 262 - top, Rgb(2, 6, 3));
    }
    for (int i = 0; i < 90; ++i) {
        const int sx = static_cast<int>(Noise(static_cast<uint32_t>(i), 7, 3) % 640);
        const int sy = static_cast<int>(Noise(static_cast<uint32_t>(i), 9, 5) % 200);
        p.Set(sx, sy, Rgb(28, 28, 30));
    }
    p.FillCircle(540, 70, 24, Rgb(29, 28, 22));
    p.TextCentred(0, 170, 640, 60, "KORVANE", kGold, 6);
    return p;
}

// The top border: a stone bar along the top edge, transparent below it.
Picture MenuBorder() {
    Picture p(640, 28);
    p.FillRect(0, 0, 640, 22, kStone);
    p.FillRect(0, 22, 640, 3, kStoneDark);
    p.Bevel(0, 0, 640, 22, kStoneLight, kStoneDark);
    for (int x = 40; x < 600; x += 80) {
        p.FillCircle(x, 11, 4, kGold);
    }
    return p;
}

Picture Emblem() {
    Picture p(68, 80);
    for (int y = 0; y < 80; ++y) {
        const int inset = y < 50 ? 0 : (y - 50) * 34 / 30;
        if (68 - 2 * inset > 0) {
            p.FillRect(inset, y, 68 - 2 * inset, 1, y < 4 || 68 - 2 * inset < 8 ? kGold : Rgb(14, 3, 3));
        }
    }
    p.FillRect(30, 12, 8, 50, kGold);
    p.FillRect(16, 26, 36, 8, kGold);
    return p;
}

void PanelFrame(IndexedFile& gumps) {
    constexpr int s = 16;
    for (int part = 0; part < 9; ++part) {
        const int col = part % 3;
        const int row = part / 3;
        Picture p(s, s, Rgb(6, 5, 4));
        for (int y = 0; y < s; ++y) {
            for (int x = 0; x < s; ++x) {
                const bool rim = (row == 0 && y < 5) || (row == 2 && y >= s - 5) || (col == 0 && x < 5) ||
                                 (col == 2 && x >= s - 5);
                if (rim) {
                    p.Set(x, y, (x + y) % 5 == 0 ? kStoneLight : kStone);
                } else if (Noise(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 31) % 13 == 0) {
                    p.Set(x, y, Rgb(9, 8, 6));
                }
            }
        }
        if (part == 0 || part == 2 || part == 6 || part == 8) {
            p.FillCircle(col == 0 ? 3 : s - 4, row == 0 ? 3 : s - 4, 2, kGold);
        }
        Put(gumps, kPanelFrame + static_cast<uint32_t>(part), p);
    }
}

Picture OkArrow(int state) {
    // state 0 normal, 1 under the mouse, 2 pressed
    const uint16_t c = state == 1 ? Rgb(31, 28, 12) : state == 2 ? Rgb(20, 15, 3) : kGold;
    Picture p(26, 26);
    p.FillCircle(13, 13, 12, state == 2 ? Rgb(4, 3, 2) : Rgb(8, 6, 3));
    for (int r = 0; r < 8; ++r) {
        p.FillRect(9 + r, 5 + r, 2, 16 - 2 * r, c);
    }
    return p;
}

Picture CheckBox(bool ticked) {
    Picture p(16, 16, kParchment);
    p.Frame(0, 0, 16, 16, 2, kInk);
    if (ticked) {
        p.Line(3, 8, 7, 12, kInk);
        p.Line(7, 12, 12, 3, kInk);
        p.Line(4, 8, 7, 11, kInk);
    }
    return p;
}

Picture YesNoFrame() {
    Picture p(180, 110, kParchment);
    p.Frame(0, 0, 180, 110, 4, Rgb(16, 11, 6));
    p.Bevel(0, 0, 180, 110, Rgb(24, 17, 9), Rgb(9, 6, 3));
    return p;
}

} // namespace

FORGE_WRITER(LoginGumpsFile, 22) {
    IndexedFile& gumps = install.Indexed("gumpidx.mul", "gumpart.mul");
    {
        Picture tile(32, 32, kNight);
        tile.Frame(0, 0, 32, 32, 1, Rgb(5, 6, 11));
        Put(gumps, kBackdropTile, tile);
    }
    Put(gumps, kMenuBackground, MenuBackground());
    Put(gumps, kMenuBorder, MenuBorder());
    Put(gumps, kEmblem, Emblem());
    PanelFrame(gumps);
    {
        Picture panel(16, 16, kStone); // the panel's own art id, used for its tooltip only
        Put(gumps, kPanelArt, panel);
    }
    for (int state = 0; state < 3; ++state) {
        Put(gumps, kOkArrow + static_cast<uint32_t>(state), OkArrow(state));
    }
    // The bottom row: first art of each button (normal, pressed, under the mouse follow).
    const struct {
        uint32_t first;
        const char* label;
    } row[] = {{5507, "CREDITS"},   {5510, "LOG OUT"},  {5513, "QUIT"},   {5516, "ACCOUNT"},
               {5519, "HOME PAGE"}, {5522, "REGISTER"}, {5525, "SUPPORT"}};
    for (const auto& b : row) {
        const int width = b.first == 5513 ? 70 : 96;
        Put(gumps, b.first, LabelButton(b.label, width, 0));
        Put(gumps, b.first + 1, LabelButton(b.label, width, 2));
        Put(gumps, b.first + 2, LabelButton(b.label, width, 1));
    }
    Put(gumps, kBoxClear, CheckBox(false));
    Put(gumps, kBoxTicked, CheckBox(true));
    Put(gumps, kYesNoFrame, YesNoFrame());
    for (int state = 0; state < 3; ++state) {
        Put(gumps, kNoButtons + static_cast<uint32_t>(state),
            SmallButton("NO", kAnswerWidth, kAnswerHeight, state));
    }
    for (int state = 0; state < 2; ++state) {
        Put(gumps, kYesButtons + static_cast<uint32_t>(state),
            SmallButton("OK", kAnswerWidth, kAnswerHeight, state));
    }
}

} // namespace forge
