#pragma once
// The land tiles and item graphics the forge knows: their numbers, tile data and colours. The
// tile data, art, texture, map, statics and multi writers all draw from this one table.
#include <cstdint>
#include <vector>

namespace forge {

// Land tile numbers.
enum Land : uint16_t {
    LandVoid = 0,
    LandGrass = 1,
    LandNoDraw = 2, // never drawn by the client
    LandDirt = 3,
    LandSand = 4,
    LandWater = 5,
    LandRock = 6,
    LandCobbles = 7,
    LandFlowers = 8,
    LandOffMap = 580, // what the client shows beyond the edge of the non-wrapping part
};

// Item graphic numbers (item art is art id 0x4000 + graphic). This writer uses ids below 0x1000.
enum Item : uint16_t {
    ItemMarker = 0x0001, // graphic 1: what a static of graphic 0x4000 and above becomes
    ItemWallWest = 0x0010,
    ItemWallNorth = 0x0011,
    ItemWallCorner = 0x0012,
    ItemWallPost = 0x0013,
    ItemDoor = 0x0014,
    ItemTreeTrunk = 0x0020,
    ItemTreeLeaves = 0x0021,
    ItemBush = 0x0022,
    ItemRock = 0x0030,
    ItemChest = 0x0040,
    ItemBarrel = 0x0041,
    ItemLampPost = 0x0050,
    ItemFloor = 0x0060,
    ItemStairs = 0x0061,
    ItemGold = 0x0070,
    ItemFire = 0x0080,
    ItemRoof = 0x0090,
    ItemSign = 0x00A0,
    ItemCrate = 0x00A1, // hidden by a length-0 patch in verdata.mul
    ItemSignPatched = 0x00A2,
    ItemBanner = 0x00E0,    // only in the tile-data patch of verdata.mul
    ItemFireFlare = 0x0081, // the fire's second and third frames (animdata.mul), art only
    ItemFireLow = 0x0082,
    ItemHat = 0x00B0,   // worn in layer 6, drawn from animation 410
    ItemCape = 0x00B1,  // worn in layer 20, animation 420, partly hued
    ItemHorse = 0x00B2, // ridden (the mount layer 25), animation 440
    ItemBook = 0x00C0,
    ItemBoard = 0x00C1, // a bulletin board
    ItemSpellbook = 0x00C2,
    ItemDyeTub = 0x00C3,   // partly hued: its dye shows the colour
    ItemBackpack = 0x00C4, // worn in layer 21, drawn from animation 430
};
// The spellbook graphic the client opens as a book of spells (its tile data is a rule item).
constexpr uint16_t kSpellbookContainer = 3834;

// Animation ids of the worn items, and the tall creature's body.
constexpr uint16_t kHatAnim = 410;
constexpr uint16_t kCapeAnim = 420;
constexpr uint16_t kHorseAnim = 440;
constexpr uint16_t kBackpackAnim = 430;
constexpr uint16_t kGiantBody = 20;

// Item tile-data flags.
enum TileFlag : uint32_t {
    FlagBackground = 0x1,
    FlagTranslucent = 0x8,
    FlagImpassable = 0x40,
    FlagSurface = 0x200,
    FlagBridge = 0x400,
    FlagStackable = 0x800,
    FlagArticleA = 0x4000,
    FlagArticleAn = 0x8000,
    FlagFoliage = 0x20000,
    FlagPartialHue = 0x40000,
    FlagContainer = 0x200000,
    FlagLight = 0x800000,
    FlagAnimated = 0x1000000,
    FlagRoof = 0x10000000,
};

struct LandInfo {
    uint16_t id;
    uint32_t flags;
    uint16_t texture; // 0 for none
    const char* name;
    uint16_t colour; // the diamond's base colour
};

struct ItemInfo {
    uint16_t id;
    uint32_t flags;
    uint8_t weight;
    uint8_t quality;
    uint32_t miscValue;
    uint16_t animId;
    uint16_t hueValue;
    uint16_t tileValue;
    uint8_t height;
    const char* name;
};

const std::vector<LandInfo>& KnownLand();
const std::vector<ItemInfo>& KnownItems();
const LandInfo* FindLand(uint16_t id);

} // namespace forge
