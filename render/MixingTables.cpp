#include "render/MixingTables.h"

#include <algorithm>
#include <array>

namespace {

constexpr int kModes = 7; // modes 1 to 7; mode 0 mixes with the zero table

struct Tables {
    bool built = false;
    std::array<std::array<uint16_t, kMixingEntries>, kModes> modes{};
    std::array<uint8_t, kGreyLevelEntries> grey{};
};

Tables& Get() {
    static Tables tables;
    return tables;
}

int Mix(int mode, int d, int s) {
    const int product = (d * s) >> 5;
    switch (mode) {
    case 2:
        return std::min(d + s, 31);
    case 3:
        return std::min(d + s + product, 31);
    case 4:
        return std::min(((d + s) >> 1) + product, 31);
    case 5:
        return std::min(((d + s) >> 2) + product, 31);
    case 6:
        return std::max(d - s, 0);
    case 7:
        return std::max(s - d, 0);
    default: // 1, and every mode with bit 3 set
        return product;
    }
}

} // namespace

void BuildMixingTables() {
    Tables& t = Get();
    if (t.built) {
        return;
    }
    for (int mode = 1; mode <= kModes; ++mode) {
        auto& table = t.modes[mode - 1];
        for (int d = 0; d < kMixingChannels; ++d) {
            for (int s = 0; s < kMixingChannels; ++s) {
                table[d * kMixingChannels + s] = static_cast<uint16_t>(Mix(mode, d, s));
            }
        }
    }
    // The mean of the three 5-bit channels, so that a grey pixel of level c gives hue colour c
    // and white the ramp's top colour, as every other hued drawing reads the ramp.
    for (int p = 0; p < kGreyLevelEntries; ++p) {
        t.grey[p] = static_cast<uint8_t>((((p >> 5) & 31) + ((p >> 10) & 31) + (p & 31)) / 3);
    }
    t.built = true;
}

const uint16_t* MixingTable(int mode) {
    BuildMixingTables();
    if (mode < 1 || mode > kModes) {
        mode = 1;
    }
    return Get().modes[mode - 1].data();
}

uint8_t GreyLevel(uint16_t pixel) {
    BuildMixingTables();
    return Get().grey[pixel];
}
