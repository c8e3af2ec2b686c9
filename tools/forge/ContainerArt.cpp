// The gump art of the container windows: one panel per container art, with a sunken well that
// marks the area in which the window lays out its items, the backpack's minimised picture, and
// the two small frames the animated window alternates.
#include "Forge.h"
#include "Pictures.h"

#include <string>

namespace forge {
namespace {

const uint16_t kWood = Rgb(17, 11, 5);
const uint16_t kWoodLight = Rgb(24, 17, 9);
const uint16_t kWoodDark = Rgb(9, 5, 2);
const uint16_t kWell = Rgb(7, 5, 3);
const uint16_t kLeather = Rgb(19, 13, 7);
const uint16_t kLabel = Rgb(29, 25, 14);
const uint16_t kGlowA = Rgb(30, 26, 6);
const uint16_t kGlowB = Rgb(30, 12, 4);

// The container art ids, the well (left, top, right, bottom) each lays its items in, and the name
// written in its top-left corner (none where the well leaves no room).
struct ContainerPanel {
    uint32_t id;
    int left;
    int top;
    int right;
    int bottom;
    const char* name;
};
constexpr ContainerPanel kPanels[] = {
    {9, 20, 85, 124, 196, "BARREL"},    {61, 29, 34, 137, 128, "BAG"},
    {62, 33, 36, 142, 148, "BOX"},      {63, 19, 47, 182, 123, "POUCH"},
    {64, 16, 38, 152, 125, "BASKET"},   {65, 35, 38, 145, 116, "SACK"},
    {66, 18, 105, 162, 178, "CHEST"},   {67, 16, 51, 184, 124, "CRATE"},
    {68, 20, 10, 170, 100, "CABINET"},  {71, 16, 10, 148, 138, "DRAWER"},
    {72, 16, 10, 154, 94, "CASKET"},    {73, 18, 105, 162, 178, "CHEST"},
    {74, 18, 105, 162, 178, "CHEST"},   {75, 16, 51, 184, 124, "CRATE"},
    {76, 46, 74, 196, 184, "TRUNK"},    {77, 76, 12, 140, 68, "KEG"},
    {78, 24, 96, 196, 152, "CUPBOARD"}, {79, 24, 96, 196, 152, "CUPBOARD"},
    {81, 16, 10, 154, 94, "BOX"},       {82, 0, 0, 110, 62, ""},
};
// The panel reaches this far past its well on the right and at the bottom.
constexpr int kMargin = 16;

// The backpack: its well, its size (it must cover the minimise spot at 103..123, 161..180) and
// its minimised picture.
constexpr uint32_t kBackpack = 60;
constexpr int kBackpackWidth = 230;
constexpr int kBackpackHeight = 200;
constexpr int kBackpackWell[4] = {44, 65, 186, 159};
constexpr int kMinimizeSpot[4] = {103, 161, 123, 180};
constexpr uint32_t kBackpackMinimized = 80;
constexpr int kMinimizedWidth = 60;
constexpr int kMinimizedHeight = 30;

// The animated window's frames, drawn over art 9 at (45, 30).
constexpr uint32_t kAnimFrames = 69;
constexpr int kAnimWidth = 24;
constexpr int kAnimHeight = 12;

// The two full-size windows whose items are gump art: the well is the whole picture.
constexpr uint32_t kBoardArt = 2330;
constexpr int kBoardWidth = 282;
constexpr int kBoardHeight = 230;
constexpr uint32_t kBookArt = 2350;
constexpr int kBookHeight = 210;

void Put(IndexedFile& gumps, uint32_t id, const Picture& p) {
    gumps.Put(id, EncodeGumpArt(p), GumpExtra(p));
}

Picture Panel(const std::string& name, int width, int height, int left, int top, int right, int bottom) {
    Picture p(width, height, kWood);
    p.Bevel(0, 0, width, height, kWoodLight, kWoodDark);
    p.Frame(2, 2, width - 4, height - 4, 1, kWoodDark);
    p.FillRect(left, top, right - left, bottom - top, kWell);
    p.Bevel(left, top, right - left, bottom - top, kWoodDark, kWoodLight);
    if (top >= 10) {
        p.Text(4, 4, name, kLabel);
    }
    return p;
}

} // namespace

FORGE_WRITER(ContainerArtFile, 25) {
    IndexedFile& gumps = install.Indexed("gumpidx.mul", "gumpart.mul");
    for (const ContainerPanel& c : kPanels) {
        Put(gumps, c.id,
            Panel(c.name, c.right + kMargin, c.bottom + kMargin, c.left, c.top, c.right, c.bottom));
    }
    Picture pack = Panel("BACKPACK", kBackpackWidth, kBackpackHeight, kBackpackWell[0], kBackpackWell[1],
                         kBackpackWell[2], kBackpackWell[3]);
    pack.FillRect(kMinimizeSpot[0], kMinimizeSpot[1], kMinimizeSpot[2] - kMinimizeSpot[0] + 1,
                  kBackpackHeight - kMinimizeSpot[1], kLeather);
    Put(gumps, kBackpack, pack);
    Picture mini(kMinimizedWidth, kMinimizedHeight, kLeather);
    mini.Bevel(0, 0, kMinimizedWidth, kMinimizedHeight, kWoodLight, kWoodDark);
    mini.TextCentred(0, 0, kMinimizedWidth, kMinimizedHeight, "PACK", kLabel);
    Put(gumps, kBackpackMinimized, mini);
    for (int frame = 0; frame < 2; ++frame) {
        Picture glow(kAnimWidth, kAnimHeight, frame == 0 ? kGlowA : kGlowB);
        glow.FillCircle(kAnimWidth / 2, kAnimHeight / 2, kAnimHeight / 3, frame == 0 ? kGlowB : kGlowA);
        Put(gumps, kAnimFrames + static_cast<uint32_t>(frame), glow);
    }
    Put(gumps, kBoardArt, Panel("", kBoardWidth, kBoardHeight, 0, 0, kBoardWidth, kBoardHeight));
    Put(gumps, kBookArt, Panel("", kBoardWidth, kBookHeight, 0, 0, kBoardWidth, kBookHeight));
}

} // namespace forge
