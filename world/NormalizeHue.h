#pragma once
// The one rule for every hue the world stores (from the server, the map statics and the tile
// data): no colour keeps bit 15 only; a colour past the hue table shows hue 1; the two top bits
// (partial hue 0x8000 and 0x4000) are kept.
#include <cstdint>

constexpr uint16_t kHueColorMask = 0x3FFF;
constexpr uint16_t kFirstHueOutsideTable = 3000;

constexpr uint16_t NormalizeHue(uint16_t hue) {
    if ((hue & kHueColorMask) == 0) {
        return static_cast<uint16_t>(hue & 0x8000);
    }
    if ((hue & kHueColorMask) >= kFirstHueOutsideTable) {
        return static_cast<uint16_t>((hue & 0xC000) | 1);
    }
    return hue;
}
