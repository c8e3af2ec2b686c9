// tiledata.mul: 512 land groups then 512 item groups, every group a header word and 32 records.
#include "Forge.h"
#include "Pictures.h"
#include "Tiles.h"

namespace forge {

// Builds tiledata.mul from hand-written tables of land tiles and item graphics. KnownLand and
// KnownItems are the tables shared with other writers through Tiles.h, while RuleItems adds
// entries that stay private here. The writer at the end spreads the tables over two arrays of
// pointers indexed by id, then walks every id in order and lets LandRecord or ItemRecord append
// one fixed-size record. An id without an entry stays null and still gets a full record of zeros,
// because a record is found by its position alone.
const std::vector<LandInfo>& KnownLand() {
    // Order matters where entries share a texture: the texture writer draws a number once, from
    // the first entry that names it. Grass and flowers both use texture 1, so it takes the grass
    // colour.
    static const std::vector<LandInfo> land = {
        {LandVoid, 0, 0, "void", Rgb(0, 0, 0)},
        {LandGrass, 0, 1, "grass", Rgb(6, 18, 5)},
        {LandNoDraw, 0, 0, "nodraw", Rgb(0, 0, 0)},
        {LandDirt, 0, 2, "dirt", Rgb(16, 11, 6)},
        {LandSand, 0, 3, "sand", Rgb(27, 24, 15)},
        {LandWater, FlagImpassable, 4, "water", Rgb(4, 9, 24)},
        {LandRock, FlagImpassable, 5, "rock", Rgb(14, 14, 15)},
        {LandCobbles, 0, 6, "cobblestones", Rgb(19, 18, 17)},
        {LandFlowers, 0, 1, "flowers", Rgb(8, 19, 6)},
        {LandOffMap, FlagImpassable, 0, "edge of the world", Rgb(1, 1, 2)},
    };
    return land;
}

// Linear search by id. Returns null for an id without an entry, so callers must test the result;
// the pointer otherwise stays valid, as the table is static.
const LandInfo* FindLand(uint16_t id) {
    for (const LandInfo& l : KnownLand()) {
        if (l.id == id) {
            return &l;
        }
    }
    return nullptr;
}

const std::vector<ItemInfo>& KnownItems() {
    // Values are positional, in ItemInfo's field order. For worn things the quality field carries
    // the layer: 6 for the hat, 20 for the cape, 21 for the backpack, 25 for the horse.
    static const std::vector<ItemInfo> items = {
        {ItemMarker, FlagArticleA, 255, 0, 0, 0, 0, 0, 1, "marker"},
        {ItemWallWest, FlagImpassable | FlagArticleA, 255, 0, 0, 0, 0, 0, 20, "stone wall"},
        {ItemWallNorth, FlagImpassable | FlagArticleA, 255, 0, 0, 0, 0, 0, 20, "stone wall"},
        {ItemWallCorner, FlagImpassable | FlagArticleA, 255, 0, 0, 0, 0, 0, 20, "stone wall"},
        {ItemWallPost, FlagImpassable | FlagArticleA, 255, 0, 0, 0, 0, 0, 20, "stone post"},
        {ItemDoor, FlagImpassable | FlagArticleA, 255, 0, 0, 0, 0, 0, 20, "wooden door"},
        {ItemTreeTrunk, FlagImpassable | FlagArticleA, 255, 0, 0, 0, 0, 0, 20, "tree"},
        {ItemTreeLeaves, FlagFoliage | FlagArticleA, 255, 0, 0, 0, 0, 0, 20, "tree"},
        {ItemBush, FlagArticleA, 255, 0, 0, 0, 0, 0, 5, "bush"},
        {ItemRock, FlagImpassable | FlagArticleA, 255, 0, 0, 0, 0, 0, 8, "rock"},
        {ItemChest, FlagContainer | FlagArticleA, 25, 0, 0, 0, 0, 0, 6, "wooden chest"},
        {ItemBarrel, FlagContainer | FlagArticleA, 50, 0, 0, 0, 0, 0, 8, "barrel"},
        {ItemLampPost, FlagImpassable | FlagLight | FlagArticleA, 255, 2, 0, 0, 0, 0, 20, "lamp post"},
        {ItemFloor, FlagSurface | FlagBackground, 255, 0, 0, 0, 0, 0, 0, "wooden floor"},
        {ItemStairs, FlagSurface | FlagBridge | FlagBackground, 255, 0, 0, 0, 0, 0, 5, "stairs"},
        {ItemGold, FlagStackable, 0, 0, 0, 0, 0, 0, 1, "gold coin%s"},
        {ItemFire, FlagAnimated | FlagLight | FlagArticleA, 255, 1, 0, 0, 0, 0, 6, "fire"},
        {ItemRoof, FlagRoof | FlagArticleA, 255, 0, 0, 0, 0, 0, 3, "roof"},
        {ItemSign, FlagArticleA, 255, 0, 0, 0, 0, 0, 12, "sign"},
        {ItemCrate, FlagContainer | FlagArticleA, 30, 0, 0, 0, 0, 0, 6, "crate"},
        {ItemSignPatched, FlagArticleA, 255, 0, 0, 0, 0, 0, 12, "sign"},
        {ItemHat, FlagArticleA, 1, 6, 0, kHatAnim, 0, 0, 1, "hat"},
        {ItemCape, FlagPartialHue | FlagArticleA, 4, 20, 0, kCapeAnim, 0, 0, 1, "cape"},
        {ItemHorse, FlagArticleA, 255, 25, 0, kHorseAnim, 0, 0, 1, "horse"},
        {ItemBook, FlagArticleA, 1, 0, 0, 0, 0, 0, 2, "book"},
        {ItemBoard, FlagImpassable | FlagContainer | FlagArticleA, 255, 0, 0, 0, 0, 0, 14, "bulletin board"},
        {ItemSpellbook, FlagArticleA, 3, 1, 0, 0, 0, 0, 2, "spellbook"},
        {ItemDyeTub, FlagPartialHue | FlagArticleA, 10, 0, 0, 0, 0, 0, 6, "dye tub"},
        {ItemBackpack, FlagContainer | FlagArticleA, 3, 21, 0, kBackpackAnim, 0, 0, 4, "backpack"},
    };
    return items;
}

namespace {

// Tile data without art: the graphics the world model's rules single out (charts, containers,
// amount art, spellbooks, the vendor and board containers, canopies, named piles, weights at
// the movable limit, a hue past the hue table).
const std::vector<ItemInfo>& RuleItems() {
    // Rows need not be sorted, since the writer places them by id. The two odd hues, 3000 and
    // 0x8000, sit in the hueValue column.
    static const std::vector<ItemInfo> items = {
        {0x0100, 0x100000 | FlagArticleA, 255, 0, 0, 0, 0, 0, 1, "map"},
        {0x0101, 0x100000 | FlagContainer | FlagArticleA, 255, 0, 0, 0, 0, 0, 1, "sea chart"},
        {0x0102, FlagArticleA, 90, 0, 0, 0, 0, 0, 1, "pebble"},
        {0x0103, FlagArticleA, 91, 0, 0, 0, 0, 0, 1, "boulder"},
        {0x0104, FlagStackable | FlagArticleAn, 1, 0, 0, 0, 0, 0, 1, "loa%ves/f%"},
        {0x0105, FlagArticleA, 255, 0, 7, 0, 3000, 0, 1, "odd hue"},
        {0x0106, FlagArticleA | FlagArticleAn, 255, 0, 0, 0, 0x8000, 0, 1, "moon"},
        {0x0107, FlagStackable, 1, 0, 0, 0, 0, 0, 1, "arrow%s%"},
        {654, FlagStackable, 1, 0, 0, 0, 0, 0, 1, "gold%s%"},
        {3821, FlagStackable, 1, 0, 0, 0, 0, 0, 1, "coin%s%"},
        {3834, FlagContainer | FlagArticleA, 3, 0, 0, 0, 0, 0, 2, "spellbook"},
        {4006, FlagContainer | FlagArticleA, 255, 0, 0, 0, 0, 0, 10, "bulletin board"},
        {11000, FlagContainer | FlagArticleA, 255, 0, 0, 0, 0, 0, 1, "vendor box"},
        {15935, FlagFoliage | FlagArticleA, 255, 0, 0, 0, 0, 0, 20, "canopy"},
        {15874, FlagArticleA, 255, 0, 0, 0, 0, 0, 5, "lit torch"},
    };
    return items;
}

// Writes 26 bytes: flags 4, texture 2, name 20. A null entry gives the same length.
void LandRecord(Bytes& b, const LandInfo* l) {
    b.u32(l ? l->flags : 0).u16(l ? l->texture : 0).text(l ? l->name : "", 20);
}

void ItemRecord(Bytes& b, const ItemInfo* i) {
    if (!i) {
        // 37 is the length of the record written below: 4 + 1 + 1 + 4 + 2 + 2 + 2 + 1 + 20. Change
        // both together, or every later record shifts.
        b.zeros(37);
        return;
    }
    b.u32(i->flags).u8(i->weight).u8(i->quality).u32(i->miscValue).u16(i->animId).u16(i->hueValue);
    b.u16(i->tileValue).u8(i->height).text(i->name, 20);
}

} // namespace

FORGE_WRITER(TileDataFile, 10) {
    // 16384 is 512 groups of 32. Ids index the array unchecked, so each must be below that.
    std::vector<const LandInfo*> land(16384, nullptr);
    for (const LandInfo& l : KnownLand()) {
        land[l.id] = &l;
    }
    std::vector<const ItemInfo*> items(16384, nullptr);
    for (const ItemInfo& i : KnownItems()) {
        items[i.id] = &i;
    }
    // Placed after the known items, so a rule item would win if both tables held the same id.
    for (const ItemInfo& i : RuleItems()) {
        items[i.id] = &i;
    }
    Bytes b;
    for (int group = 0; group < 512; ++group) {
        b.u32(0);
        for (int r = 0; r < 32; ++r) {
            // Group and slot give back the id: land 580 is group 18, slot 4, as 18 * 32 + 4 = 580.
            LandRecord(b, land[static_cast<size_t>(group * 32 + r)]);
        }
    }
    // Items start after the whole land part, at byte 512 * (4 + 32 * 26) = 428032.
    for (int group = 0; group < 512; ++group) {
        b.u32(0);
        for (int r = 0; r < 32; ++r) {
            ItemRecord(b, items[static_cast<size_t>(group * 32 + r)]);
        }
    }
    install.File("tiledata.mul") = std::move(b.data);
}

} // namespace forge
