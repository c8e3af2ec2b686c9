// gumpidx.mul and gumpart.mul: window pictures as run-length rows; the index extra word holds
// width << 16 | height. This writer fills gump ids below 0x1000: panels, two nine-part frames,
// labelled buttons in three states, check boxes, scroll-bar parts, an input-field strip, a title
// picture, and the ids the window framework names (the message box frame and buttons and the
// plain text-box frame). The decorated text-box frame at 3000 is the tooltip's (ControlArt), and
// so are the list highlight caps at 5109.
#include "Forge.h"
#include "Pictures.h"

#include <string>

namespace forge {
namespace {

const uint16_t kStone = Rgb(13, 13, 14);
const uint16_t kStoneLight = Rgb(21, 21, 22);
const uint16_t kStoneDark = Rgb(6, 6, 7);
const uint16_t kParchment = Rgb(27, 24, 18);
const uint16_t kInk = Rgb(6, 4, 2);
const uint16_t kGold = Rgb(29, 24, 6);

// Gump art ids the window framework uses.
constexpr uint32_t kWaitButtons = 1150;
constexpr uint32_t kPlainButtons = 1153;
constexpr uint32_t kMessageBoxFrame = 2600;
constexpr uint32_t kPlainTextBoxFrame = 3500;
// The stone frame (nine parts and its edge decorations at + 11 to + 18) for server layouts; it
// starts past the scroll-bar track at 255-257.
constexpr uint32_t kStoneFrame = 0x0180;

void Put(IndexedFile& gumps, uint32_t id, const Picture& p) {
    gumps.Put(id, EncodeGumpArt(p), GumpExtra(p));
}

Picture Panel(int w, int h, uint16_t face, uint16_t rim) {
    Picture p(w, h, face);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (Noise(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 3) % 11 == 0) {
                p.Set(x, y, Shade(face, 9, 10));
            }
        }
    }
    p.Frame(0, 0, w, h, 4, rim);
    p.Bevel(0, 0, w, h, Shade(rim, 3, 2), Shade(rim, 1, 2));
    p.Bevel(4, 4, w - 8, h - 8, Shade(rim, 1, 2), Shade(rim, 3, 2));
    return p;
}

// The nine parts of a frame (and, for `decorated`, the edge decorations at base + 11 to + 18).
void NinePart(IndexedFile& gumps, uint32_t base, uint16_t face, uint16_t rim, bool decorated) {
    const int s = 16;
    for (int part = 0; part < 9; ++part) {
        int col = part % 3;
        int row = part / 3;
        Picture p(s, s, face);
        if (part != 4) {
            for (int y = 0; y < s; ++y) {
                for (int x = 0; x < s; ++x) {
                    bool edge = (row == 0 && y < 6) || (row == 2 && y >= s - 6) || (col == 0 && x < 6) ||
                                (col == 2 && x >= s - 6);
                    if (edge) {
                        p.Set(x, y, ((x + y) % 4 == 0) ? Shade(rim, 3, 2) : rim);
                    }
                }
            }
        } else {
            for (int y = 0; y < s; ++y) {
                for (int x = 0; x < s; ++x) {
                    if (Noise(static_cast<uint32_t>(x), static_cast<uint32_t>(y), base) % 9 == 0) {
                        p.Set(x, y, Shade(face, 9, 10));
                    }
                }
            }
        }
        if (part == 0 || part == 2 || part == 6 || part == 8) {
            p.FillCircle(col == 0 ? 4 : s - 5, row == 0 ? 4 : s - 5, 3, kGold);
        }
        Put(gumps, base + static_cast<uint32_t>(part), p);
    }
    if (!decorated) {
        return;
    }
    for (int d = 0; d < 8; ++d) {
        bool horizontal = d < 2 || d >= 6;
        Picture p(horizontal ? 24 : 8, horizontal ? 8 : 24, rim);
        p.FillCircle(p.Width() / 2, p.Height() / 2, 3, d % 2 ? kGold : Rgb(20, 4, 4));
        Put(gumps, base + 11 + static_cast<uint32_t>(d), p);
    }
}

Picture Button(const std::string& label, int state) {
    // state 0 normal, 1 pressed, 2 under the mouse
    uint16_t face = state == 1 ? Rgb(9, 9, 16) : state == 2 ? Rgb(15, 15, 24) : Rgb(12, 12, 20);
    Picture p(Picture::TextWidth(label) + 20, 22, face);
    p.Frame(0, 0, p.Width(), p.Height(), 1, Rgb(2, 2, 4));
    if (state == 1) {
        p.Bevel(1, 1, p.Width() - 2, p.Height() - 2, Shade(face, 1, 2), Shade(face, 3, 2));
    } else {
        p.Bevel(1, 1, p.Width() - 2, p.Height() - 2, Shade(face, 3, 2), Shade(face, 1, 2));
    }
    int shift = state == 1 ? 1 : 0;
    p.TextCentred(shift, shift, p.Width(), p.Height(), label, state == 2 ? kGold : Rgb(30, 30, 30));
    return p;
}

Picture Arrow(bool up, bool pressed) {
    Picture p(16, 16, pressed ? kStoneDark : kStone);
    p.Bevel(0, 0, 16, 16, pressed ? kStoneDark : kStoneLight, pressed ? kStoneLight : kStoneDark);
    for (int r = 0; r < 5; ++r) {
        int y = up ? 5 + r : 10 - r;
        p.FillRect(8 - r - 1, y, 2 * r + 2, 1, Rgb(28, 28, 28));
    }
    return p;
}

Picture Title() {
    Picture p(640, 480);
    for (int y = 0; y < 480; ++y) {
        uint16_t c = y < 300 ? Rgb(2 + y / 40, 4 + y / 30, 10 + y / 25) : Rgb(4, 10 + (y - 300) / 30, 3);
        p.FillRect(0, y, 640, 1, c);
    }
    // Hills on the horizon and a moon.
    for (int x = 0; x < 640; ++x) {
        int top = 300 - static_cast<int>((Noise(static_cast<uint32_t>(x / 40), 0, 9) % 40)) / 2 -
                  (x % 160 < 80 ? x % 80 : 80 - x % 80) / 4;
        p.FillRect(x, top, 1, 300 - top, Rgb(3, 8, 4));
    }
    p.FillCircle(520, 90, 30, Rgb(28, 28, 24));
    p.TextCentred(0, 120, 640, 80, "KORVANE", kGold, 8);
    p.Frame(0, 0, 640, 480, 6, kStone);
    p.Bevel(0, 0, 640, 480, kStoneLight, kStoneDark);
    return p;
}

} // namespace

FORGE_WRITER(GumpsFile, 20) {
    IndexedFile& gumps = install.Indexed("gumpidx.mul", "gumpart.mul");
    // Ids below 0x10 stay empty.
    Put(gumps, 0x0010, Panel(320, 240, kStone, kStoneDark));
    Put(gumps, 0x0011, Panel(200, 120, kStone, kStoneDark));
    Put(gumps, 0x0012, Panel(260, 300, kParchment, Rgb(16, 11, 6)));
    {
        Picture note = Panel(240, 160, kParchment, Rgb(16, 11, 6));
        note.TextCentred(0, 10, 240, 20, "NOTICE", kInk, 2);
        Put(gumps, 0x0013, note);
    }
    NinePart(gumps, kStoneFrame, kStone, kStoneDark, true);
    NinePart(gumps, 0x0120, kParchment, Rgb(16, 11, 6), false);
    static const char* const labels[] = {"OK",   "CANCEL", "QUIT", "LOGIN",   "NEXT",    "BACK",
                                         "PLAY", "DELETE", "NEW",  "CREDITS", "OPTIONS", "HELP"};
    uint32_t id = 0x0200;
    for (const char* label : labels) {
        for (int state = 0; state < 3; ++state) {
            Put(gumps, id++, Button(label, state));
        }
    }
    // Check box and radio button, off and on.
    for (int on = 0; on < 2; ++on) {
        Picture box(14, 14, kParchment);
        box.Frame(0, 0, 14, 14, 2, kInk);
        if (on) {
            box.Line(3, 7, 6, 10, kInk);
            box.Line(6, 10, 11, 3, kInk);
        }
        Put(gumps, 0x0300 + static_cast<uint32_t>(on), box);
        Picture radio(14, 14);
        radio.FillCircle(7, 7, 6, kInk);
        radio.FillCircle(7, 7, 4, kParchment);
        if (on) {
            radio.FillCircle(7, 7, 2, kInk);
        }
        Put(gumps, 0x0302 + static_cast<uint32_t>(on), radio);
    }
    // Scroll bar: up and down arrows (normal, pressed), thumb, track.
    Put(gumps, 0x0310, Arrow(true, false));
    Put(gumps, 0x0311, Arrow(true, true));
    Put(gumps, 0x0312, Arrow(false, false));
    Put(gumps, 0x0313, Arrow(false, true));
    {
        Picture thumb(16, 16, kStoneLight);
        thumb.Bevel(0, 0, 16, 16, Rgb(28, 28, 28), kStoneDark);
        thumb.FillRect(4, 7, 8, 2, kStoneDark);
        Put(gumps, 0x0314, thumb);
        Picture track(16, 32, kStoneDark);
        track.FillRect(7, 0, 2, 32, kStone);
        Put(gumps, 0x0315, track);
    }
    // Input field strip: left end, middle (repeated), right end.
    for (int part = 0; part < 3; ++part) {
        Picture strip(part == 1 ? 16 : 6, 20, Rgb(30, 29, 25));
        strip.FillRect(0, 0, strip.Width(), 2, kInk);
        strip.FillRect(0, 18, strip.Width(), 2, kInk);
        if (part != 1) {
            strip.FillRect(part == 0 ? 0 : 4, 0, 2, 20, kInk);
        }
        Put(gumps, 0x0320 + static_cast<uint32_t>(part), strip);
    }
    // Highlight-bar caps (left and right shapes).
    for (int side = 0; side < 2; ++side) {
        Picture cap(8, 16);
        for (int y = 0; y < 16; ++y) {
            int inset = y < 8 ? 7 - y : y - 8;
            inset /= 2;
            if (side == 0) {
                cap.FillRect(inset, y, 8 - inset, 1, Rgb(31, 31, 31));
            } else {
                cap.FillRect(0, y, 8 - inset, 1, Rgb(31, 31, 31));
            }
        }
        Put(gumps, 0x0330 + static_cast<uint32_t>(side), cap);
    }
    Put(gumps, 0x0400, Title());

    // The art the window framework names by number: the message box frame (with its edge
    // decorations), its two button sets (normal, under the mouse, pressed) and the plain
    // text-box frame.
    NinePart(gumps, kMessageBoxFrame, kParchment, Rgb(16, 11, 6), true);
    NinePart(gumps, kPlainTextBoxFrame, kStone, kStoneDark, false);
    const struct {
        uint32_t first;
        const char* label;
    } buttonSets[] = {{kWaitButtons, "CANCEL"}, {kPlainButtons, "OK"}};
    for (const auto& set : buttonSets) {
        Put(gumps, set.first, Button(set.label, 0));
        Put(gumps, set.first + 1, Button(set.label, 2));
        Put(gumps, set.first + 2, Button(set.label, 1));
    }
    if (gumps.entryCount < 0x1000) {
        gumps.entryCount = 0x1000;
    }
}

} // namespace forge
