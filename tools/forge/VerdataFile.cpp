// verdata.mul: a count, 20-byte entries (file number, item, data offset, length, extra) and the
// patch data. The patches here replace and hide art, replace a gump, a map block and a statics
// block, and patch the tile-data, animation-data, hue and font tables; two patch the same art
// so the later one must win.
#include "Art.h"
#include "Forge.h"
#include "Hues.h"
#include "Landscape.h"
#include "Pictures.h"
#include "Tiles.h"

#include <cstdio>

namespace forge {
namespace {

struct Patch {
    int32_t file;
    uint32_t item;
    std::vector<uint8_t> data;
    uint32_t extra;
};

std::vector<uint8_t> TileDataItemGroup() {
    Bytes b;
    b.u32(0);
    // Record 0 of item group 7 is the banner; the other 31 stay empty.
    b.u32(FlagArticleA).u8(255).u8(0).u32(0).u16(0).u16(0).u16(0).u8(12).text("banner", 20);
    b.zeros(31 * 37);
    return b.data;
}

std::vector<uint8_t> TileDataLandGroup() {
    Bytes b;
    b.u32(0);
    b.u32(0).u16(1).text("marsh", 20);
    b.zeros(31 * 26);
    return b.data;
}

std::vector<uint8_t> AnimDataGroup() {
    Bytes b;
    b.u32(0);
    for (int r = 0; r < 8; ++r) {
        // Record 0 (the fire) flickers through four frames (stands, flares, stands, burns
        // low); the rest are still.
        static const int kFlicker[4] = {0, ItemFireFlare - ItemFire, 0, ItemFireLow - ItemFire};
        for (int f = 0; f < 64; ++f) {
            b.u8(r == 0 && f < 4 ? static_cast<uint32_t>(static_cast<uint8_t>(kFlicker[f])) : 0);
        }
        b.u8(0).u8(r == 0 ? 4 : 0).u8(r == 0 ? 2 : 0).u8(0);
    }
    return b.data;
}

std::vector<uint8_t> HueGroup() {
    Bytes b;
    b.u32(0);
    for (int i = 0; i < 8; ++i) {
        HueRamp h = MakeHue(1000 + i * 8);
        std::snprintf(h.name, sizeof(h.name), "patched hue %d", 8 + i);
        WriteHue(b, h);
    }
    return b.data;
}

// A whole font of 224 glyphs (characters 32 to 255) from the block font.
std::vector<uint8_t> Font() {
    Bytes b;
    for (int ch = 32; ch < 256; ++ch) {
        const uint8_t* g = ch < 128 ? BlockGlyph(static_cast<char>(ch)) : nullptr;
        if (ch == ' ') {
            b.u8(4).u8(1).u8(0).zeros(8);
            continue;
        }
        if (!g) {
            b.u8(0).u8(0).u8(0);
            continue;
        }
        b.u8(6).u8(7).u8(0);
        for (int r = 0; r < 7; ++r) {
            for (int c = 0; c < 6; ++c) {
                b.u16(c < 5 && (g[r] & (0x10 >> c)) ? Rgb(31, 31, 31) : 0);
            }
        }
    }
    return b.data;
}

std::vector<uint8_t> MapBlock() {
    // The north-west corner block of the landscape, turned into a meadow of flowers at height 2.
    Bytes b;
    b.u32(0);
    for (int i = 0; i < 64; ++i) {
        b.u16(LandFlowers).u8(2);
    }
    return b.data;
}

uint32_t BlockOf(int x, int y) {
    return static_cast<uint32_t>((x >> 3) * kMapBlocksHigh + (y >> 3));
}

} // namespace

FORGE_WRITER(VerdataFile, 40) {
    std::vector<Patch> patches;
    // Art: the sign twice (the later picture wins), the crate hidden, the banner added.
    Picture oldSign = ItemPicture(ItemSign);
    oldSign.TextCentred(0, 0, 40, 20, "OLD", Rgb(31, 0, 0));
    patches.push_back({4, 0x4000u + ItemSign, EncodeItemArt(oldSign), 0});
    patches.push_back({4, 0x4000u + ItemCrate, {}, 0});
    patches.push_back({4, 0x4000u + ItemBanner, EncodeItemArt(ItemPicture(ItemBanner)), 0});
    patches.push_back({4, 0x4000u + ItemSign, EncodeItemArt(ItemPicture(ItemSignPatched)), 0});
    // Gump: the notice panel with a new heading.
    {
        Picture note(240, 160, Rgb(27, 24, 18));
        note.Frame(0, 0, 240, 160, 4, Rgb(16, 11, 6));
        note.TextCentred(0, 10, 240, 20, "PATCHED", Rgb(6, 4, 2), 2);
        patches.push_back({12, 0x0013, EncodeGumpArt(note), GumpExtra(note)});
    }
    // Map block and a statics block (a banner in the north-east corner block of the landscape).
    int west = kStartX - kLandscapeRadius;
    int north = kStartY - kLandscapeRadius;
    int east = kStartX + kLandscapeRadius - 1;
    patches.push_back({0, BlockOf(west, north), MapBlock(), 0});
    {
        Bytes s;
        s.u16(ItemBanner).u8(3).u8(4).u8(0).u16(0);
        patches.push_back({2, BlockOf(east, north), std::move(s.data), 0});
    }
    // Whole-table patches.
    patches.push_back({30, 512 + 7, TileDataItemGroup(), 0});
    patches.push_back({30, 1, TileDataLandGroup(), 0});
    patches.push_back({31, ItemFire / 8, AnimDataGroup(), 0});
    patches.push_back({32, 1, HueGroup(), 0});
    patches.push_back({33, 24, Font(), 0});
    // Entries the client files but never asks for, or ignores.
    patches.push_back({17, 3, {1, 2, 3, 4}, 0});
    patches.push_back({99, 0, {5, 6, 7, 8}, 0});

    Bytes b;
    b.u32(static_cast<uint32_t>(patches.size()));
    size_t dataAt = 4 + 20 * patches.size();
    for (const Patch& p : patches) {
        b.i32(p.file)
            .u32(p.item)
            .u32(static_cast<uint32_t>(dataAt))
            .u32(static_cast<uint32_t>(p.data.size()));
        b.u32(p.extra);
        dataAt += p.data.size();
    }
    for (const Patch& p : patches) {
        b.append(p.data);
    }
    install.File("verdata.mul") = std::move(b.data);
}

} // namespace forge
