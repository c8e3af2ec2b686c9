// The gump art of the amount picker, the small window that asks how many items of a pile to
// pick up: its parchment panel with the slider groove and the sunken amount field, the slider
// thumb (normal and under the mouse) and the OK button (normal, pressed, under the mouse). The OK
// button under the mouse is the yes/no question's yes button under the mouse too, so that button
// reads OK in every state (LoginGumps).
#include "Forge.h"
#include "Pictures.h"

namespace forge {
namespace {

const uint16_t kParchment = Rgb(27, 24, 18);
const uint16_t kRim = Rgb(16, 11, 6);
const uint16_t kInk = Rgb(6, 4, 2);
const uint16_t kGold = Rgb(29, 24, 6);
const uint16_t kField = Rgb(30, 29, 25);

constexpr uint32_t kOkHover = 2076;
constexpr uint32_t kThumb = 2117;
constexpr uint32_t kThumbHover = 2118;
constexpr uint32_t kPanel = 2140;
constexpr uint32_t kOk = 2141;
constexpr uint32_t kOkPressed = 2142;

// The panel's size (its width is not a multiple of 8, as the window rounds it up) and where the
// window puts its parts: the slider from x 28 to 136 at y 16, the amount text at (29, 42), the
// OK button at (102, 37).
constexpr int kPanelWidth = 166;
constexpr int kPanelHeight = 66;
constexpr int kGrooveLeft = 26;
constexpr int kGrooveRight = 138;
constexpr int kGrooveY = 22;
constexpr int kFieldX = 24;
constexpr int kFieldY = 38;
constexpr int kFieldWidth = 72;
constexpr int kFieldHeight = 18;
constexpr int kThumbWidth = 12;
constexpr int kThumbHeight = 14;
constexpr int kOkWidth = 40;
constexpr int kOkHeight = 20;

void Put(IndexedFile& gumps, uint32_t id, const Picture& p) {
    gumps.Put(id, EncodeGumpArt(p), GumpExtra(p));
}

Picture AmountPanel() {
    Picture p(kPanelWidth, kPanelHeight, kParchment);
    for (int y = 0; y < kPanelHeight; ++y) {
        for (int x = 0; x < kPanelWidth; ++x) {
            if (Noise(static_cast<uint32_t>(x), static_cast<uint32_t>(y), kPanel) % 13 == 0) {
                p.Set(x, y, Shade(kParchment, 9, 10));
            }
        }
    }
    p.Frame(0, 0, kPanelWidth, kPanelHeight, 3, kRim);
    p.Bevel(0, 0, kPanelWidth, kPanelHeight, Shade(kRim, 3, 2), Shade(kRim, 1, 2));
    // The slider groove with a tick at each end.
    p.FillRect(kGrooveLeft, kGrooveY - 1, kGrooveRight - kGrooveLeft, 3, Shade(kRim, 1, 2));
    p.FillRect(kGrooveLeft, kGrooveY, kGrooveRight - kGrooveLeft, 1, kInk);
    p.FillRect(kGrooveLeft - 1, kGrooveY - 4, 1, 9, kRim);
    p.FillRect(kGrooveRight, kGrooveY - 4, 1, 9, kRim);
    // The sunken field the amount is typed into.
    p.FillRect(kFieldX, kFieldY, kFieldWidth, kFieldHeight, kField);
    p.Bevel(kFieldX, kFieldY, kFieldWidth, kFieldHeight, kRim, Shade(kField, 9, 10));
    return p;
}

Picture Thumb(bool hovered) {
    const uint16_t face = hovered ? kGold : Shade(kGold, 3, 4);
    Picture p(kThumbWidth, kThumbHeight, face);
    p.Bevel(0, 0, kThumbWidth, kThumbHeight, Shade(face, 5, 4), Shade(face, 1, 2));
    p.FillRect(kThumbWidth / 2 - 1, 3, 2, kThumbHeight - 6, kRim);
    return p;
}

Picture OkButton(int state) {
    return SmallButton("OK", kOkWidth, kOkHeight, state);
}

} // namespace

FORGE_WRITER(AmountArtFile, 25) {
    IndexedFile& gumps = install.Indexed("gumpidx.mul", "gumpart.mul");
    Put(gumps, kPanel, AmountPanel());
    Put(gumps, kThumb, Thumb(false));
    Put(gumps, kThumbHover, Thumb(true));
    Put(gumps, kOk, OkButton(0));
    Put(gumps, kOkPressed, OkButton(1));
    Put(gumps, kOkHover, OkButton(2));
}

} // namespace forge
