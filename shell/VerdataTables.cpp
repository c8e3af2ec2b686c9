/*
 * Brings tables already in memory up to date with the loaded patches. The hue records are copied
 * into one flat word array, patched there and copied back, while the fonts, tile data and
 * animation data are patched by their own classes. Without loaded patches the tables are left as
 * they are.
 */
#include "shell/VerdataTables.h"

#include "app/Verdata.h"
#include "render/FontManager.h"
#include "render/HueManager.h"
#include "world/AnimData.h"
#include "world/TileData.h"

#include <algorithm>
#include <vector>

namespace {

// The hue table in the patch layout: per record 32 colours, the start and end colours and the
// 20 name bytes as 10 little-endian words.
constexpr int kNameWord = 34;

void ApplyHuePatches() {
    // HUE_WORDS must be at least 44, as the last name word has index 34 + 9 = 43.
    std::vector<uint16_t> words(static_cast<size_t>(Verdata::NUM_HUES) * Verdata::HUE_WORDS);
    for (int i = 0; i < Verdata::NUM_HUES; ++i) {
        const HueRecord& r = HueManager::Record(i);
        uint16_t* w = &words[static_cast<size_t>(i) * Verdata::HUE_WORDS];
        std::copy(std::begin(r.colors), std::end(r.colors), w);
        w[32] = r.startColor;
        w[33] = r.endColor;
        for (int b = 0; b < 10; ++b) {
            // The first byte goes low: 0x41 and 0x42 give 0x4241. The uint8_t casts keep a
            // negative char from spreading its sign into the high byte.
            w[kNameWord + b] = static_cast<uint16_t>(static_cast<uint8_t>(r.name[2 * b]) |
                                                     static_cast<uint8_t>(r.name[2 * b + 1]) << 8);
        }
    }
    Verdata::applyHuePatches(words);
    // Every record is written back, patched or not, so both loops must use the same word layout.
    for (int i = 0; i < Verdata::NUM_HUES; ++i) {
        HueRecord& r = HueManager::MutableRecord(i);
        const uint16_t* w = &words[static_cast<size_t>(i) * Verdata::HUE_WORDS];
        std::copy(w, w + 32, std::begin(r.colors));
        r.startColor = w[32];
        r.endColor = w[33];
        for (int b = 0; b < 10; ++b) {
            r.name[2 * b] = static_cast<char>(w[kNameWord + b] & 0xFF);
            r.name[2 * b + 1] = static_cast<char>(w[kNameWord + b] >> 8);
        }
    }
    // A patched colour must not be transparent or carry bit 15 either.
    HueManager::Sanitise();
}

} // namespace

void ApplyVerdataTablePatches() {
    if (!Verdata::isLoaded()) {
        return;
    }
    ApplyHuePatches();
    FontManager::ApplyVerdataPatches();
    TileData::ApplyVerdataPatches();
    AnimData::ApplyVerdataPatches();
}
