// The gump art of the chat windows: the resize grip, the close, minimise and OK buttons (normal
// and pressed), and the minimised picture with its new-message mark. The edges and the menu
// buttons are the list controls' (ControlArt.cpp). Ids as the chat windows name them.
#include "Forge.h"
#include "Pictures.h"

namespace forge {
namespace {

const uint16_t kStone = Rgb(10, 10, 12);
const uint16_t kStoneLight = Rgb(20, 20, 24);
const uint16_t kStoneDark = Rgb(5, 5, 6);
const uint16_t kGold = Rgb(29, 24, 6);
const uint16_t kRed = Rgb(26, 6, 4);
const uint16_t kGreen = Rgb(6, 24, 8);
const uint16_t kInk = Rgb(2, 2, 3);

constexpr uint32_t kResizeGrip = 2703;
constexpr uint32_t kClose = 2708;    // 2709 pressed
constexpr uint32_t kMinimize = 2710; // 2711 pressed
constexpr uint32_t kOK = 2714;       // 2715 pressed
constexpr uint32_t kMinimized = 2642;
constexpr uint32_t kNewMessage = 2643;

void Put(IndexedFile& gumps, uint32_t id, const Picture& p) {
    gumps.Put(id, EncodeGumpArt(p), GumpExtra(p));
}

// A 16 x 16 stone button; pressed: darker and sunken.
Picture StoneButton(bool pressed) {
    Picture p(16, 16, pressed ? kStoneDark : kStone);
    p.Bevel(0, 0, 16, 16, pressed ? kStoneDark : kStoneLight, pressed ? kStoneLight : kInk);
    return p;
}

} // namespace

FORGE_WRITER(ChatArtFile, 28) {
    IndexedFile& gumps = install.Indexed("gumpidx.mul", "gumpart.mul");
    {
        Picture grip = StoneButton(false);
        for (int k = 0; k < 3; ++k) {
            grip.Line(4 + 3 * k, 12, 12, 4 + 3 * k, kGold);
        }
        Put(gumps, kResizeGrip, grip);
    }
    for (int pressed = 0; pressed < 2; ++pressed) {
        Picture close = StoneButton(pressed != 0);
        close.Line(4, 4, 11, 11, kRed);
        close.Line(4, 11, 11, 4, kRed);
        close.Line(5, 4, 11, 10, kRed);
        close.Line(4, 10, 10, 4, kRed);
        Put(gumps, kClose + static_cast<uint32_t>(pressed), close);
        Picture minimize = StoneButton(pressed != 0);
        minimize.FillRect(4, 10, 8, 2, kGold);
        Put(gumps, kMinimize + static_cast<uint32_t>(pressed), minimize);
        Picture ok = StoneButton(pressed != 0);
        ok.Line(3, 8, 6, 11, kGreen);
        ok.Line(6, 11, 12, 4, kGreen);
        ok.Line(3, 7, 6, 10, kGreen);
        ok.Line(6, 10, 12, 3, kGreen);
        Put(gumps, kOK + static_cast<uint32_t>(pressed), ok);
    }
    {
        // A small speech-bubble tile with "CHAT" on it.
        Picture tile(48, 24, kStone);
        tile.Frame(0, 0, 48, 24, 1, kGold);
        tile.TextCentred(0, 0, 48, 24, "CHAT", kGold);
        Put(gumps, kMinimized, tile);
        // The mark drawn over it: a red dot in its top right corner, transparent elsewhere.
        Picture mark(48, 24);
        mark.FillCircle(42, 5, 3, kRed);
        Put(gumps, kNewMessage, mark);
    }
}

} // namespace forge
