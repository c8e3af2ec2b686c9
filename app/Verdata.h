#pragma once
// verdata.mul: a patch file that replaces single items of the data files without rewriting them.
// `LoadVersionFile` maps it and files every entry: entries for the cached data files (numbers 0
// to 17) go into a bucket table that the data-file cache searches before the files themselves;
// entries for the four tables loaded whole at start (tile data 30, animation data 31, hues 32,
// fonts 33) are kept in file order and handed to those tables' owners through the Apply
// functions below, which decode and bounds-check them.
//
// An entry whose data runs past the end of the file, or whose group or font lies outside its
// table, is ignored with a log line.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// Reads verdata.mul (nothing when `UseVerData` is off or the file is missing).
void LoadVersionFile();

class Verdata {
public:
    static constexpr int NUM_PATCH_FILES = 18; // file numbers 0 to 17
    static constexpr int NUM_BUCKETS = 1024;
    static constexpr int TILEDATA = 30;
    static constexpr int ANIMDATA = 31;
    static constexpr int HUES = 32;
    static constexpr int FONTS = 33;

    struct Patch {
        int32_t item = 0;
        const uint8_t* data = nullptr; // inside the mapping of verdata.mul; null when length is 0
        int32_t length = 0;            // 0: the item is hidden
        uint32_t extra = 0;
    };
    // The patch of item `item` of data file `file` (the latest entry for it), or null.
    static const Patch* find(int file, int item);

    // A patch of one of the whole tables, in file order (apply them in order: later ones win).
    struct TablePatch {
        int32_t fileNumber = 0;
        int32_t block = 0;
        std::span<const uint8_t> data;
        uint32_t extra = 0;
    };
    static const std::vector<TablePatch>& tablePatches();

    // Tile data: land records (flags, texture, name) and item records in the file layout.
    struct LandTileFields {
        uint32_t flags = 0;
        uint16_t texture = 0;
        char name[21] = {}; // at most 20 characters, terminated
    };
    struct ItemTileFields {
        uint32_t flags = 0;
        uint8_t weight = 0;
        uint8_t quality = 0;
        uint32_t miscValue = 0;
        uint16_t animId = 0;
        uint16_t hueValue = 0;
        uint16_t tileValue = 0;
        uint8_t height = 0;
        char name[21] = {};
    };
    // Calls land (land number, fields) and item (item graphic, fields) for every patched record.
    static void applyTileDataPatches(const std::function<void(int, const LandTileFields&)>& land,
                                     const std::function<void(int, const ItemTileFields&)>& item);

    struct AnimDataFields {
        int8_t frames[64] = {};
        uint8_t startFrame = 0;
        uint8_t frameCount = 0; // at most 64
        uint8_t interval = 0;
        uint8_t startDelay = 0;
    };
    static constexpr int NUM_ANIMDATA_RECORDS = 16384;
    static void applyAnimDataPatches(const std::function<void(int, const AnimDataFields&)>& record);

    // Hues: a table of 3,000 records of 44 16-bit words (32 colours, start, end, 20 name bytes in
    // file order) is patched in place; the last name byte of each patched hue is set to 0.
    static constexpr int NUM_HUES = 3000;
    static constexpr int HUE_WORDS = 44;
    static void applyHuePatches(std::span<uint16_t> hueTable);

    // Fonts: each patched font (number below 25) as its 224 glyphs, characters 32 to 255.
    static constexpr int NUM_FONTS = 25;
    struct FontGlyph {
        uint8_t width = 0;
        uint8_t height = 0;
        uint8_t yOffset = 0;
        std::vector<uint16_t> pixels; // width * height, row by row
    };
    static void applyFontPatches(const std::function<void(int, const std::vector<FontGlyph>&)>& font);

    // How many entries were filed for the cached data files (tests and reports).
    static int getNumFiledPatches();
    static bool isLoaded();

    // Parses an image of verdata.mul that stays valid until release, replacing any patches filed
    // before (the fuzz target and tests use it; LoadVersionFile calls it on the mapping).
    static void loadFromMemory(const uint8_t* data, size_t size);
    // Frees every patch and unmaps the file.
    static void release();
};
