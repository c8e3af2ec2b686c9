// radarcol.mul and the radar's frame pictures. radarcol.mul holds 65,536 little-endian 5:5:5
// colours: land tile n at entry n, item graphic n at entry 0x4000 + n. Land takes the colour of
// its diamond; items take a colour of their own below. The frames (gump art 5010 and 5011) are
// squares whose inscribed diamond holds the key colour 0x0421, where the map shows through, ringed
// by a gold rim; the corners outside the rim are transparent.
#include "Forge.h"
#include "Pictures.h"
#include "Tiles.h"

#include <cstdlib>
#include <utility>

namespace forge {
namespace {

constexpr uint32_t kItemBase = 0x4000;
constexpr uint32_t kEntries = 0x10000;
constexpr uint16_t kKeyColour = 0x0421;
constexpr uint32_t kSmallFrame = 5010;
constexpr uint32_t kLargeFrame = 5011;
constexpr int kSmallSize = 160;
constexpr int kLargeSize = 256;
constexpr int kRim = 5;

struct ItemColour {
    uint16_t id;
    uint16_t colour;
};

// The overview colours of the items the landscape and its multis place. The sign is pure white:
// the radar shows it light grey, so that only the player's dot is white.
const ItemColour kItemColours[] = {
    {ItemMarker, Rgb(31, 0, 31)},
    {ItemWallWest, Rgb(18, 18, 20)},
    {ItemWallNorth, Rgb(18, 18, 20)},
    {ItemWallCorner, Rgb(16, 16, 18)},
    {ItemWallPost, Rgb(14, 14, 16)},
    {ItemDoor, Rgb(20, 12, 4)},
    {ItemTreeTrunk, Rgb(12, 8, 2)},
    {ItemTreeLeaves, Rgb(2, 14, 3)},
    {ItemBush, Rgb(4, 18, 4)},
    {ItemRock, Rgb(15, 15, 15)},
    {ItemChest, Rgb(22, 14, 4)},
    {ItemBarrel, Rgb(18, 10, 3)},
    {ItemLampPost, Rgb(26, 26, 8)},
    {ItemFloor, Rgb(20, 14, 8)},
    {ItemStairs, Rgb(19, 13, 7)},
    {ItemGold, Rgb(31, 26, 2)},
    {ItemFire, Rgb(31, 12, 0)},
    {ItemRoof, Rgb(22, 6, 4)},
    {ItemSign, 0x7FFF},
    {ItemCrate, Rgb(21, 15, 6)},
    {ItemSignPatched, Rgb(24, 24, 24)},
};

Picture RadarFrame(int size) {
    const uint16_t rim = Rgb(24, 19, 6);
    const uint16_t rimDark = Rgb(14, 10, 3);
    Picture p(size, size);
    const int half = size / 2;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Distance from the centre in the diamond's own measure.
            const int d = std::abs(2 * x + 1 - size) + std::abs(2 * y + 1 - size);
            if (d < size - 2 * kRim) {
                p.Set(x, y, kKeyColour);
            } else if (d < size - 2) {
                p.Set(x, y, d < size - kRim ? rimDark : rim);
            }
        }
    }
    // A north mark on the top corner.
    p.FillRect(half - 2, 0, 4, 4, Rgb(31, 31, 0));
    return p;
}

} // namespace

FORGE_WRITER(RadarColours, 30) {
    std::vector<uint16_t> colours(kEntries, 0);
    for (const LandInfo& land : KnownLand()) {
        colours[land.id] = land.colour;
    }
    for (const ItemColour& item : kItemColours) {
        colours[kItemBase + item.id] = item.colour;
    }
    Bytes out;
    for (uint16_t c : colours) {
        out.u16(c);
    }
    install.File("radarcol.mul") = out.data;

    IndexedFile& gumps = install.Indexed("gumpidx.mul", "gumpart.mul");
    for (auto [id, size] : {std::pair{kSmallFrame, kSmallSize}, std::pair{kLargeFrame, kLargeSize}}) {
        const Picture frame = RadarFrame(size);
        gumps.Put(id, EncodeGumpArt(frame), GumpExtra(frame));
    }
}

} // namespace forge
