// The gump art of the secure-trade window: a wooden panel with a sunken place for each offer (the
// container panes of art 82 stand in them), a label over each side and the accept boxes: off,
// off and disabled, on, on and disabled.
#include "Forge.h"
#include "Pictures.h"

namespace forge {
namespace {

const uint16_t kWood = Rgb(17, 11, 5);
const uint16_t kWoodLight = Rgb(24, 17, 9);
const uint16_t kWoodDark = Rgb(9, 5, 2);
const uint16_t kLabel = Rgb(29, 25, 14);

constexpr uint32_t kWindow = 2150;
constexpr int kWidth = 340;
constexpr int kHeight = 200;

Picture Window() {
    Picture p(kWidth, kHeight, kWood);
    p.Bevel(0, 0, kWidth, kHeight, kWoodLight, kWoodDark);
    p.Frame(3, 3, kWidth - 6, kHeight - 6, 1, kWoodDark);
    // Where the panes stand: the own offer at (46, 88), the partner's at (192, 71), 126 x 78 each.
    p.Bevel(42, 84, 134, 86, kWoodDark, kWoodLight);
    p.Bevel(188, 67, 134, 86, kWoodDark, kWoodLight);
    p.Text(12, 8, "TRADE", kLabel);
    p.Text(46, 172, "YOUR OFFER", kLabel);
    p.Text(192, 20, "THEIR OFFER", kLabel);
    p.Line(170, 30, 170, 60, kWoodDark);
    return p;
}

void Put(IndexedFile& gumps, uint32_t id, const Picture& p) {
    gumps.Put(id, EncodeGumpArt(p), GumpExtra(p));
}

} // namespace

FORGE_WRITER(TradeArtFile, 28) {
    IndexedFile& gumps = install.Indexed("gumpidx.mul", "gumpart.mul");
    Put(gumps, kWindow, Window());
    // The check boxes (2151-2154) are the options window's, which the trade window shares.
}

} // namespace forge
