// The gump art of the server's menus and text requests: the object picker's scroll with its dark
// strip and arrow marks, the text picker's nine-part frame, its check boxes and its OK and Cancel
// buttons. (The text request uses the character password dialog's art of CharacterGumps.cpp.)
#include "Forge.h"
#include "Pictures.h"

#include <string>

namespace forge {
namespace {

const uint16_t kParchment = Rgb(27, 24, 18);
const uint16_t kRim = Rgb(16, 11, 6);
const uint16_t kInk = Rgb(6, 4, 2);
const uint16_t kGold = Rgb(29, 24, 6);
const uint16_t kStrip = Rgb(8, 8, 8);

constexpr uint32_t kObjectPicker = 2320;
constexpr int kPickerWidth = 296;
constexpr int kPickerHeight = 130;
constexpr uint32_t kBoxClear = 5002;     // and ticked at 5003
constexpr uint32_t kOkButton = 5042;     // normal, pressed
constexpr uint32_t kFrame = 5100;        // nine parts
constexpr uint32_t kCancelButton = 5200; // normal, pressed

void Put(IndexedFile& gumps, uint32_t id, const Picture& p) {
    gumps.Put(id, EncodeGumpArt(p), GumpExtra(p));
}

// A scroll: parchment with a rim, a sunken strip where the pictures go (the window fills it), a
// line for the name under it and a gold arrow on each side of the strip.
Picture ObjectPicker() {
    Picture p(kPickerWidth, kPickerHeight, kParchment);
    p.Frame(0, 0, kPickerWidth, kPickerHeight, 4, kRim);
    p.Bevel(0, 0, kPickerWidth, kPickerHeight, Rgb(24, 17, 9), Rgb(9, 6, 3));
    p.FillRect(38, 45, 221, 48, kInk);
    p.FillRect(40, 47, 217, 44, kStrip);
    p.FillRect(39, 119, 218, 1, kRim);
    for (int r = 0; r < 7; ++r) {
        p.FillRect(33 - r, 63 + r, 1, 14 - 2 * r, kGold);  // pointing left
        p.FillRect(263 + r, 63 + r, 1, 14 - 2 * r, kGold); // pointing right
    }
    return p;
}

// A part of the text picker's frame. The centre is smaller than the edges: the window's height
// follows its text, and the last row of centre pieces, which may reach past the top of the bottom
// edge, then never reaches its rim.
Picture FramePart(int part) {
    const int s = 16;
    const int col = part % 3;
    const int row = part / 3;
    if (part == 4) {
        return Picture(s / 2, s / 2, kParchment);
    }
    Picture p(s, s, kParchment);
    for (int y = 0; y < s; ++y) {
        for (int x = 0; x < s; ++x) {
            const bool edge = (row == 0 && y < 5) || (row == 2 && y >= s - 5) || (col == 0 && x < 5) ||
                              (col == 2 && x >= s - 5);
            if (edge) {
                p.Set(x, y, (x + y) % 5 == 0 ? kGold : kRim);
            }
        }
    }
    return p;
}

Picture CheckBox(bool ticked) {
    Picture box(16, 16, Rgb(30, 29, 25));
    box.Frame(0, 0, 16, 16, 2, kInk);
    if (ticked) {
        box.Line(3, 8, 6, 12, kInk);
        box.Line(6, 12, 12, 3, kInk);
        box.Line(4, 8, 7, 12, kInk);
    }
    return box;
}

Picture LabelButton(const std::string& label, bool pressed) {
    const uint16_t face = pressed ? Rgb(8, 6, 3) : Rgb(12, 9, 4);
    Picture p(64, 22, face);
    p.Frame(0, 0, 64, 22, 1, kInk);
    p.Bevel(1, 1, 62, 20, pressed ? Shade(face, 1, 2) : Shade(face, 3, 2),
            pressed ? Shade(face, 3, 2) : Shade(face, 1, 2));
    const int shift = pressed ? 1 : 0;
    p.TextCentred(shift, shift, 64, 22, label, kGold);
    return p;
}

} // namespace

FORGE_WRITER(PickerGumpsFile, 25) {
    IndexedFile& gumps = install.Indexed("gumpidx.mul", "gumpart.mul");
    Put(gumps, kObjectPicker, ObjectPicker());
    for (int part = 0; part < 9; ++part) {
        Put(gumps, kFrame + static_cast<uint32_t>(part), FramePart(part));
    }
    Put(gumps, kBoxClear, CheckBox(false));
    Put(gumps, kBoxClear + 1, CheckBox(true));
    Put(gumps, kOkButton, LabelButton("OK", false));
    Put(gumps, kOkButton + 1, LabelButton("OK", true));
    Put(gumps, kCancelButton, LabelButton("CANCEL", false));
    Put(gumps, kCancelButton + 1, LabelButton("CANCEL", true));
}

} // namespace forge
