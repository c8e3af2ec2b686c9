// artidx.mul and art.mul: land diamonds at art ids below 0x4000, item art at 0x4000 + graphic.
#include "Art.h"

#include "Forge.h"
#include "Tiles.h"

#include <cstdlib>

namespace forge {
namespace {

// A stretch of wall rising `rise` pixels above the edge from (x0, y0) to (x1, y1).
void WallFace(Picture& p, int x0, int y0, int x1, int y1, int rise, uint16_t colour) {
    // The wall is painted column by column, so its length comes from x alone. An edge with x0
    // equal to x1 gives a single column, and the divisor below falls back to 1.
    int steps = std::abs(x1 - x0);
    for (int i = 0; i <= steps; ++i) {
        int x = x0 + (x1 > x0 ? i : -i);
        // Integer steps along the slope: from (0, 101) to (22, 80), column 11 has its base at 101
        // - 231 / 22 = 91.
        int base = y0 + (y1 - y0) * i / (steps ? steps : 1);
        // Both ends are included, so a rise of 80 paints 81 pixels per column.
        for (int y = base - rise; y <= base; ++y) {
            int row = base - y;
            // Rows count upward from the base, so the courses follow the slope. Each is 10 rows
            // high, and the upright joints alternate: columns 0, 11, 22 in even courses, 6 and 17
            // in odd ones.
            bool mortar = row % 10 == 0 || ((row / 10) % 2 == 0 ? i % 11 == 0 : (i + 5) % 11 == 0);
            uint16_t c = mortar ? Shade(colour, 2, 3) : colour;
            // Speckles about one pixel in eight, mortar included, since it shades the colour
            // already chosen.
            if ((Noise(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 7) & 7) == 0) {
                c = Shade(c, 9, 10);
            }
            p.Set(x, y, c);
        }
    }
}

void Box(Picture& p, int x, int y, int w, int h, uint16_t colour) {
    p.FillRect(x, y, w, h, colour);
    p.Frame(x, y, w, h, 1, Shade(colour, 1, 2));
    p.Bevel(x + 1, y + 1, w - 2, h - 2, Shade(colour, 4, 3), Shade(colour, 2, 3));
}

} // namespace

Picture LandPicture(uint16_t land) {
    Picture p(44, 44);
    const LandInfo* info = FindLand(land);
    // A land id without an entry is drawn in glaring magenta instead of failing.
    uint16_t base = info ? info->colour : Rgb(31, 0, 31);
    for (int r = 0; r < 44; ++r) {
        // The diamond's rows: row 0 starts at column 21 and is 2 pixels long, rows 21 and 22 span
        // all 44, and row 43 is back to 2 at column 21. The floor and the roof below use the same
        // formula.
        int first = r < 22 ? 21 - r : r - 22;
        int length = r < 22 ? 2 * r + 2 : 88 - 2 * r;
        for (int i = 0; i < length; ++i) {
            int x = first + i;
            uint32_t n = Noise(static_cast<uint32_t>(x), static_cast<uint32_t>(r), land);
            // The grain runs from 12/14 to 16/14 of the base colour, so it both darkens and
            // lightens.
            uint16_t c = Shade(base, 12 + static_cast<int>(n % 5), 14);
            // One noise value decides twice: its remainder by 23 whether a flower is here, its bit
            // 32 which of the two colours it gets.
            if (land == LandFlowers && n % 23 == 0) {
                c = (n & 32) ? Rgb(31, 31, 8) : Rgb(31, 10, 20);
            }
            if (land == LandCobbles && (x % 7 == 0 || r % 6 == 0)) {
                c = Shade(base, 2, 3);
            }
            // The streaks slant: each row down moves them two columns to the left.
            if (land == LandWater && (x + 2 * r) % 13 == 0) {
                c = Rgb(12, 18, 30);
            }
            // A darker rim so each diamond stands out.
            if (i == 0 || i == length - 1) {
                // Applied last, so the rim wins over flowers, cobble joints and water streaks.
                c = Shade(base, 3, 4);
            }
            p.Set(x, r, c);
        }
    }
    return p;
}

static Picture DrawItem(uint16_t item) {
    const uint16_t stone = Rgb(17, 16, 15);
    const uint16_t wood = Rgb(15, 9, 4);
    const uint16_t black = Rgb(2, 2, 2);
    switch (item) {
    case ItemWallWest: {
        Picture p(44, 124);
        // The tile's diamond fills the bottom 44 rows of the picture, 80 to 123, with its left
        // corner at row 101 and its top corner at row 80. The base follows that upper left edge,
        // and a rise of 80 from row 80 just reaches row 0. A taller wall needs a taller picture.
        WallFace(p, 0, 101, 22, 80, 80, stone);
        // A second face, slightly shifted, is painted over the first and leaves a thin strip of it
        // showing.
        WallFace(p, 2, 101, 23, 81, 80, stone);
        return p;
    }
    case ItemWallNorth: {
        Picture p(44, 124);
        // The mirror image: the base runs along the upper right edge, from the top corner to the
        // right one.
        WallFace(p, 22, 80, 43, 101, 80, stone);
        WallFace(p, 21, 81, 41, 101, 80, stone);
        return p;
    }
    case ItemWallCorner: {
        Picture p(44, 124);
        // Both edges in one picture, meeting at column 22.
        WallFace(p, 0, 101, 22, 80, 80, stone);
        WallFace(p, 22, 80, 43, 101, 80, stone);
        return p;
    }
    case ItemWallPost: {
        Picture p(12, 90);
        p.FillRect(2, 4, 8, 86, stone);
        p.FillRect(0, 0, 12, 6, Shade(stone, 4, 3));
        return p;
    }
    case ItemDoor: {
        Picture p(44, 124);
        // Uses the west wall's base line and height, so the door lines up with walls on that edge.
        WallFace(p, 0, 101, 22, 80, 80, wood);
        p.FillCircle(16, 50, 2, Rgb(28, 24, 6));
        return p;
    }
    case ItemTreeTrunk: {
        Picture p(20, 70);
        p.FillRect(6, 0, 8, 70, wood);
        p.FillRect(6, 0, 2, 70, Shade(wood, 4, 3));
        p.FillRect(2, 64, 16, 6, wood);
        return p;
    }
    case ItemTreeLeaves: {
        Picture p(64, 72);
        p.FillCircle(32, 32, 30, Rgb(3, 13, 3));
        for (int i = 0; i < 40; ++i) {
            // One noise value places each clump: the low bits give x, the bits from 8 up give y.
            // Both fall in 8 to 55, so a radius of 3 stays inside the picture.
            uint32_t n = Noise(static_cast<uint32_t>(i), 3, 21);
            int x = 8 + static_cast<int>(n % 48);
            int y = 8 + static_cast<int>((n >> 8) % 48);
            p.FillCircle(x, y, 3, Rgb(6, 20, 5));
        }
        p.FillRect(28, 60, 8, 12, wood);
        return p;
    }
    case ItemBush: {
        Picture p(32, 22);
        p.FillCircle(10, 12, 9, Rgb(4, 16, 4));
        p.FillCircle(21, 11, 10, Rgb(5, 18, 4));
        return p;
    }
    case ItemRock: {
        Picture p(30, 22);
        p.FillCircle(15, 13, 10, Rgb(13, 13, 13));
        p.FillCircle(12, 10, 5, Rgb(18, 18, 18));
        return p;
    }
    case ItemChest: {
        Picture p(30, 24);
        Box(p, 0, 4, 30, 20, wood);
        p.FillRect(0, 10, 30, 2, Rgb(26, 22, 6));
        p.FillRect(13, 12, 4, 4, Rgb(26, 22, 6));
        return p;
    }
    case ItemBarrel: {
        Picture p(22, 30);
        p.FillRect(2, 2, 18, 26, wood);
        p.FillRect(0, 6, 22, 18, wood);
        p.FillRect(0, 8, 22, 2, black);
        p.FillRect(0, 20, 22, 2, black);
        return p;
    }
    case ItemLampPost: {
        Picture p(14, 84);
        p.FillRect(5, 10, 4, 74, black);
        p.FillRect(1, 0, 12, 12, black);
        p.FillRect(3, 2, 8, 8, Rgb(31, 28, 10));
        return p;
    }
    case ItemFloor: {
        Picture p(44, 44);
        for (int r = 0; r < 44; ++r) {
            int first = r < 22 ? 21 - r : r - 22;
            int length = r < 22 ? 2 * r + 2 : 88 - 2 * r;
            for (int i = 0; i < length; ++i) {
                int x = first + i;
                // Dark seams every 8 pixels along the diagonals make the boards.
                p.Set(x, r, ((x + r) % 8 == 0) ? Shade(wood, 2, 3) : Shade(wood, 5, 4));
            }
        }
        return p;
    }
    case ItemStairs: {
        Picture p(44, 64);
        for (int s = 0; s < 4; ++s) {
            // Each step is 10 rows higher, 8 narrower and a little lighter than the last: the
            // first box is at (4, 44) and 36 wide, the fourth at (16, 14) and 12 wide. They
            // overlap by half, so they must be painted from the bottom up.
            Box(p, 4 + s * 4, 44 - s * 10, 36 - s * 8, 20, Shade(stone, 10 + s, 12));
        }
        return p;
    }
    case ItemGold: {
        Picture p(16, 10);
        p.FillCircle(5, 5, 4, Rgb(28, 23, 4));
        p.FillCircle(10, 4, 4, Rgb(31, 27, 6));
        return p;
    }
    case ItemFire:
    case ItemFireFlare:
    case ItemFireLow: {
        // Three frames of one flame: as it stands, flaring up, burning low.
        const int lift = item == ItemFireFlare ? 4 : item == ItemFireLow ? -3 : 0;
        // Size, base circle and logs are the same in all three frames, so only the flame moves
        // when the client steps through them.
        Picture p(20, 28);
        p.FillCircle(10, 20, 8, Rgb(31, 10, 2));
        // The middle moves half as far as the tip: the tip's centre is at row 9 standing, 5
        // flaring and 12 burning low, the middle's at 14, 12 and 15.
        p.FillCircle(10, 14 - lift / 2, 6, Rgb(31, 18, 3));
        p.FillCircle(10, 9 - lift, 3, Rgb(31, 28, 8));
        p.FillRect(2, 25, 16, 3, wood);
        return p;
    }
    case ItemRoof: {
        Picture p(44, 56);
        for (int r = 0; r < 44; ++r) {
            int first = r < 22 ? 21 - r : r - 22;
            int length = r < 22 ? 2 * r + 2 : 88 - 2 * r;
            for (int i = 0; i < length; ++i) {
                p.Set(first + i, r, (r % 4 == 0) ? Rgb(16, 4, 3) : Rgb(22, 6, 4));
            }
        }
        // A solid strip below the diamond, rows 44 to 55, gives the roof an eave.
        p.FillRect(10, 44, 24, 12, Rgb(16, 4, 3));
        return p;
    }
    case ItemSign:
    case ItemSignPatched: {
        Picture p(40, 44);
        p.FillRect(18, 20, 4, 24, wood);
        Box(p, 0, 0, 40, 20, Rgb(24, 18, 10));
        // The two signs differ only in their word, so a client that applies the verdata patch can
        // be told at a glance from one that does not.
        p.TextCentred(0, 0, 40, 20, item == ItemSign ? "INN" : "SHOP", black);
        return p;
    }
    case ItemBook:
    case ItemSpellbook: {
        Picture p(20, 14);
        Box(p, 0, 0, 20, 14, item == ItemBook ? Rgb(20, 6, 4) : Rgb(6, 6, 20));
        p.FillRect(2, 2, 16, 2, Rgb(29, 24, 6));
        return p;
    }
    case ItemDyeTub: {
        // A wooden tub whose dye (grey, so that the item's hue colours it) fills the top.
        Picture p(30, 22);
        Box(p, 0, 6, 30, 16, wood);
        p.FillRect(3, 2, 24, 6, Rgb(18, 18, 18));
        p.FillRect(5, 3, 20, 3, Rgb(24, 24, 24));
        return p;
    }
    case ItemBackpack: {
        Picture p(22, 24);
        Box(p, 0, 6, 22, 18, Rgb(16, 10, 5));
        p.FillRect(6, 0, 10, 7, Rgb(12, 7, 3));
        p.FillRect(4, 10, 14, 3, Rgb(20, 14, 8));
        return p;
    }
    case ItemBoard: {
        Picture p(40, 48);
        p.FillRect(8, 30, 4, 18, wood);
        p.FillRect(28, 30, 4, 18, wood);
        Box(p, 0, 0, 40, 32, Rgb(20, 14, 7));
        p.FillRect(5, 5, 12, 9, Rgb(29, 28, 24));
        p.FillRect(21, 8, 13, 10, Rgb(29, 28, 24));
        p.FillRect(8, 17, 11, 9, Rgb(29, 28, 24));
        return p;
    }
    case ItemCrate: {
        Picture p(28, 26);
        Box(p, 0, 0, 28, 26, Rgb(22, 16, 8));
        p.Line(1, 1, 26, 24, Rgb(14, 9, 4));
        p.Line(26, 1, 1, 24, Rgb(14, 9, 4));
        return p;
    }
    case ItemBanner: {
        Picture p(24, 50);
        p.FillRect(2, 0, 3, 50, wood);
        p.FillRect(5, 2, 18, 26, Rgb(6, 8, 26));
        p.Text(9, 11, "K", Rgb(31, 31, 8));
        return p;
    }
    default: {
        // The marker and anything unnamed: a magenta square with a question mark.
        Picture p(12, 12, Rgb(31, 0, 31));
        p.Text(4, 3, "?", Rgb(31, 31, 31));
        return p;
    }
    }
}

// Item art stands with its bottom row on the tile's bottom corner; loose objects get empty rows
// beneath them so that they stand in the middle of their tile.
Picture ItemPicture(uint16_t item) {
    Picture p = DrawItem(item);
    // These are drawn to fit the tile's own edges, so extra rows beneath would lift them off the
    // floor or the neighbouring walls.
    switch (item) {
    case ItemWallWest:
    case ItemWallNorth:
    case ItemWallCorner:
    case ItemWallPost:
    case ItemDoor:
    case ItemFloor:
    case ItemRoof:
    case ItemStairs:
        return p;
    default:
        break;
    }
    // The 18 rows go underneath: the chest grows from 30 by 24 to 30 by 42, with its pixels still
    // in rows 0 to 23.
    Picture raised(p.Width(), p.Height() + 18);
    for (int y = 0; y < p.Height(); ++y) {
        for (int x = 0; x < p.Width(); ++x) {
            raised.Set(x, y, p.At(x, y));
        }
    }
    return raised;
}

FORGE_WRITER(ArtFile, 20) {
    IndexedFile& art = install.Indexed("artidx.mul", "art.mul");
    for (const LandInfo& l : KnownLand()) {
        art.Put(l.id, EncodeLandArt(LandPicture(l.id)));
    }
    for (const ItemInfo& i : KnownItems()) {
        if (i.id == ItemSignPatched) {
            continue; // only reached through verdata.mul
        }
        // Item graphics share the index with land, which owns the ids below 0x4000, so graphic 0
        // is entry 0x4000.
        art.Put(0x4000u + i.id, EncodeItemArt(ItemPicture(i.id)));
    }
    // The spellbook the client opens as a book of spells looks like the plain one.
    art.Put(0x4000u + kSpellbookContainer, EncodeItemArt(ItemPicture(ItemSpellbook)));
    // The fire's record in animdata.mul reaches these two graphics as offsets from ItemFire, so
    // each needs art under its own number.
    art.Put(0x4000u + ItemFireFlare, EncodeItemArt(ItemPicture(ItemFireFlare)));
    art.Put(0x4000u + ItemFireLow, EncodeItemArt(ItemPicture(ItemFireLow)));
    // Most land and item numbers stay empty (offset -1); the index covers every item graphic.
    if (art.entryCount < 0x8000) {
        // Only ever raised: 0x4000 land ids and 0x4000 item graphics make 0x8000 entries.
        art.entryCount = 0x8000;
    }
}

} // namespace forge
