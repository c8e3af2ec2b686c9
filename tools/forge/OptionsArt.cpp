// The gump art of the options window: its two kind pictures, the side pieces that give its
// width, radio and colour swatch arts, the slider, the ten tabs (current and other), the four
// bottom buttons, the toggle boxes, the text entries and the macro and filter page buttons.
#include "Forge.h"
#include "Pictures.h"

#include <string>

namespace forge {
namespace {

const uint16_t kPanel = Rgb(24, 22, 17);
const uint16_t kPanelDark = Rgb(14, 12, 8);
const uint16_t kInk = Rgb(4, 3, 2);
const uint16_t kGold = Rgb(29, 24, 6);
const uint16_t kWhite = Rgb(30, 30, 30);

void Put(IndexedFile& gumps, uint32_t id, const Picture& p) {
    gumps.Put(id, EncodeGumpArt(p), GumpExtra(p));
}

// state 0 normal, 1 pressed, 2 under the mouse
Picture Button(const std::string& label, int w, int state) {
    const uint16_t face = state == 1 ? Rgb(10, 8, 4) : state == 2 ? Rgb(20, 16, 8) : Rgb(16, 12, 6);
    Picture p(w, 22, face);
    p.Bevel(0, 0, w, 22, Shade(face, 3, 2), Shade(face, 1, 2));
    p.TextCentred(0, state == 1 ? 1 : 0, w, 22, label, state == 2 ? kGold : kWhite);
    return p;
}

Picture Tab(const std::string& label, bool current) {
    const uint16_t face = current ? kPanel : kPanelDark;
    Picture p(47, 60, face);
    p.Bevel(0, 0, 47, 60, Shade(face, 3, 2), Shade(face, 1, 2));
    p.TextCentred(0, 0, 47, 60, label, current ? kInk : kWhite);
    return p;
}

Picture Box(bool on, bool hover) {
    Picture p(16, 16, hover ? Rgb(28, 26, 20) : kWhite);
    p.Frame(0, 0, 16, 16, 1, kInk);
    if (on) {
        p.Line(3, 8, 6, 12, kInk);
        p.Line(6, 12, 12, 3, kInk);
    }
    return p;
}

Picture Radio(bool on) {
    Picture p(16, 16);
    p.FillCircle(8, 8, 7, kInk);
    p.FillCircle(8, 8, 6, kWhite);
    if (on) {
        p.FillCircle(8, 8, 3, kInk);
    }
    return p;
}

Picture Entry(int w, int h) {
    Picture p(w, h, kWhite);
    p.Frame(0, 0, w, h, 1, kInk);
    return p;
}

} // namespace

FORGE_WRITER(OptionsArtFile, 21) {
    IndexedFile& gumps = install.Indexed("gumpidx.mul", "gumpart.mul");
    // The kind pictures the window needs to exist.
    Put(gumps, 5000, Picture(8, 8, kPanel));
    Put(gumps, 5001, Picture(8, 8, kPanel));
    // The side pieces (their widths add to the window's).
    Put(gumps, 202, Picture(21, 4, kPanelDark));
    Put(gumps, 203, Picture(21, 4, kPanelDark));
    // Radio rows.
    Put(gumps, 208, Radio(false));
    Put(gumps, 209, Radio(true));
    // The colour swatch: a frame whose inside is left transparent for the colour.
    {
        Picture swatch(20, 16);
        swatch.Frame(0, 0, 20, 16, 2, kInk);
        Put(gumps, 212, swatch);
    }
    // The slider's track ends, middle and knob (213-216) are the character-creation screens'
    // art, which these rows share.
    // The ten tabs: current and other art ids, with the caption of the forged layout.
    const struct {
        uint32_t current;
        const char* label;
    } tabs[10] = {{217, "Gen"},  {219, "Snd"},   {221, "Chat"}, {223, "View"}, {236, "Keys"},
                  {225, "Help"}, {227, "Fonts"}, {229, "Hues"}, {231, "Misc"}, {234, "Filt"}};
    for (const auto& t : tabs) {
        Put(gumps, t.current, Tab(t.label, true));
        Put(gumps, t.current + 1, Tab(t.label, false));
    }
    // Bottom buttons: Cancel 243/241/242, Apply 239/240/238, Defaults 246/244/245, OK 249/248/247.
    const struct {
        uint32_t normal, pressed, hover;
        const char* label;
    } buttons[4] = {{243, 241, 242, "Cancel"},
                    {239, 240, 238, "Apply"},
                    {246, 244, 245, "Defaults"},
                    {249, 248, 247, "OK"}};
    for (const auto& b : buttons) {
        Put(gumps, b.normal, Button(b.label, 80, 0));
        Put(gumps, b.pressed, Button(b.label, 80, 1));
        Put(gumps, b.hover, Button(b.label, 80, 2));
    }
    // Toggle boxes: off, off under the mouse, on, on under the mouse.
    Put(gumps, 2151, Box(false, false));
    Put(gumps, 2152, Box(false, true));
    Put(gumps, 2153, Box(true, false));
    Put(gumps, 2154, Box(true, true));
    // Entries and list backgrounds.
    Put(gumps, 2440, Entry(120, 24));
    Put(gumps, 2431, Entry(88, 70));
    Put(gumps, 2433, Entry(150, 100));
    // The ruled rows over the ignore list (2434, one above its background) and over the word
    // list (2430, one below its background, as the wide-text list draws them).
    {
        Picture ruled(150, 100);
        const int rowTops[6] = {3, 20, 38, 55, 73, 88};
        for (int top : rowTops) {
            ruled.FillRect(3, top + 16, 134, 1, Rgb(22, 22, 24));
        }
        Put(gumps, 2434, ruled);
        Picture words(88, 70);
        for (int y = 7 + 28; y < 70; y += 29) {
            words.FillRect(4, y, 80, 1, Rgb(22, 22, 24));
        }
        Put(gumps, 2430, words);
    }
    // The drop-down list of the macro steps' fields: top, three middle pieces, bottom.
    {
        Picture top(170, 8, kInk);
        top.FillRect(1, 1, 168, 7, kWhite);
        Put(gumps, 2485, top);
        for (int k = 0; k < 3; ++k) {
            Picture middle(170, 10, kWhite);
            middle.FillRect(0, 0, 1, 10, kInk);
            middle.FillRect(169, 0, 1, 10, kInk);
            Put(gumps, 2486 + static_cast<uint32_t>(k), middle);
        }
        Picture bottom(170, 8, kInk);
        bottom.FillRect(1, 0, 168, 7, kWhite);
        Put(gumps, 2489, bottom);
    }
    // Macro page buttons: New, Delete, Previous, Next (normal, pressed, hover).
    const char* macroLabels[4] = {"New", "Del", "Prev", "Next"};
    for (int i = 0; i < 4; ++i) {
        const uint32_t id = 2460 + 3 * static_cast<uint32_t>(i);
        const int w = i == 3 ? 50 : 48;
        Put(gumps, id, Button(macroLabels[i], w, 0));
        Put(gumps, id + 1, Button(macroLabels[i], w, 1));
        Put(gumps, id + 2, Button(macroLabels[i], w, 2));
    }
    // Filter page: OK (2450-2452), cancel (2455 normal, 2454 pressed, 2453 hover), change
    // password (2472-2474).
    Put(gumps, 2450, Button("OK", 50, 0));
    Put(gumps, 2451, Button("OK", 50, 1));
    Put(gumps, 2452, Button("OK", 50, 2));
    Put(gumps, 2455, Button("Cancel", 60, 0));
    Put(gumps, 2454, Button("Cancel", 60, 1));
    Put(gumps, 2453, Button("Cancel", 60, 2));
    Put(gumps, 2472, Button("Change", 70, 0));
    Put(gumps, 2473, Button("Change", 70, 1));
    Put(gumps, 2474, Button("Change", 70, 2));
}

} // namespace forge

namespace forge {

// The hue window: its frame (the swatches go at (34, 34)-(193, 113), the brightness slider's
// track below them, the preview right of them) and its OK button.
FORGE_WRITER(HueWindowArtFile, 21) {
    IndexedFile& gumps = install.Indexed("gumpidx.mul", "gumpart.mul");
    const uint16_t panel = Rgb(24, 22, 17);
    const uint16_t ink = Rgb(4, 3, 2);
    Picture frame(270, 170, panel);
    frame.Bevel(0, 0, 270, 170, Rgb(30, 28, 22), Rgb(12, 10, 7));
    frame.Frame(32, 32, 164, 84, 2, ink);
    frame.FillRect(38, 148, 186 - 38 + 38, 4, Rgb(14, 12, 8));
    frame.Text(28, 145, "-", ink);
    frame.Text(186, 145, "+", ink);
    gumps.Put(2310, EncodeGumpArt(frame), GumpExtra(frame));
    const char* label = "OK";
    for (int state = 0; state < 3; ++state) {
        const uint16_t face = state == 1 ? Rgb(10, 8, 4) : state == 2 ? Rgb(20, 16, 8) : Rgb(16, 12, 6);
        Picture b(50, 22, face);
        b.Bevel(0, 0, 50, 22, Shade(face, 3, 2), Shade(face, 1, 2));
        b.TextCentred(0, 0, 50, 22, label, Rgb(30, 30, 30));
        gumps.Put(2311 + static_cast<uint32_t>(state), EncodeGumpArt(b), GumpExtra(b));
    }
}

} // namespace forge
