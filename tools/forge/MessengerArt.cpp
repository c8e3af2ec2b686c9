// The gump art of the messenger's toolbar buttons that no other window shares: OK, Cancel,
// Forward, Edit and New as labelled plates (normal, under the mouse, pressed in a row of three
// ids), and the greeting-card button's mouse-over and pressed pictures beside the clear box it
// shares with the party window. Ids as the messenger windows name them.
#include "Forge.h"
#include "Pictures.h"

#include <string>

namespace forge {
namespace {

const uint16_t kParchment = Rgb(27, 24, 18);
const uint16_t kParchmentDark = Rgb(20, 17, 12);
const uint16_t kInk = Rgb(6, 4, 2);
const uint16_t kGold = Rgb(29, 24, 6);
const uint16_t kRed = Rgb(22, 4, 3);
const uint16_t kLight = Rgb(28, 27, 24);
const uint16_t kWoodDark = Rgb(8, 5, 2);

constexpr uint32_t kForward = 4005;
constexpr uint32_t kCardOver = 4003; // 4004 pressed; 4002, the clear box, is the party window's
constexpr uint32_t kNew = 4011;
constexpr uint32_t kCancel = 4020;
constexpr uint32_t kOK = 4023;
constexpr uint32_t kEdit = 4026;

void Put(IndexedFile& gumps, uint32_t id, const Picture& p) {
    gumps.Put(id, EncodeGumpArt(p), GumpExtra(p));
}

// A 56 x 20 plate; state 0 normal, 1 under the mouse (gold letters), 2 pressed (sunken).
Picture Plate(const std::string& label, int state) {
    const int w = 56;
    const int h = 20;
    Picture p(w, h, state == 2 ? kParchmentDark : kParchment);
    p.Frame(0, 0, w, h, 1, kInk);
    p.Bevel(1, 1, w - 2, h - 2, state == 2 ? kParchmentDark : kLight, state == 2 ? kLight : kParchmentDark);
    p.TextCentred(0, 0, w, h, label, state == 1 ? kGold : kInk);
    return p;
}

// The greeting-card box with a red cross: under the mouse and pressed.
Picture CardBox(bool pressed) {
    Picture p(16, 16, pressed ? kParchmentDark : kLight);
    p.Frame(0, 0, 16, 16, 2, kWoodDark);
    p.Line(4, 4, 11, 11, kRed);
    p.Line(4, 11, 11, 4, kRed);
    return p;
}

} // namespace

FORGE_WRITER(MessengerArtFile, 29) {
    IndexedFile& gumps = install.Indexed("gumpidx.mul", "gumpart.mul");
    const struct {
        uint32_t first;
        const char* label;
    } plates[] = {{kOK, "OK"}, {kCancel, "Cancel"}, {kForward, "Forward"}, {kEdit, "Edit"}, {kNew, "New"}};
    for (const auto& plate : plates) {
        for (int state = 0; state < 3; ++state) {
            Put(gumps, plate.first + static_cast<uint32_t>(state), Plate(plate.label, state));
        }
    }
    Put(gumps, kCardOver, CardBox(false));
    Put(gumps, kCardOver + 1, CardBox(true));
}

} // namespace forge
