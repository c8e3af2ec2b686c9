// hues.mul: 375 groups of a header word and 8 hues; each hue is a 32-step colour ramp, a start
// and an end colour and a 20-byte name.
#include "Hues.h"
#include "Forge.h"
#include "Pictures.h"

#include <algorithm>
#include <cstdio>

namespace forge {

// Ramp of hue record `index`: families of 8 related colours, dark to light.
HueRamp MakeHue(int index) {
    // Base colours of the families, the first ones plain and recognisable.
    static const int base[][3] = {
        {31, 31, 31}, {31, 4, 4},   {4, 31, 4},   {6, 10, 31},  {31, 31, 4}, {31, 4, 31},
        {4, 31, 31},  {31, 18, 4},  {18, 4, 31},  {20, 14, 8},  {14, 20, 8}, {8, 14, 20},
        {31, 20, 20}, {20, 31, 20}, {20, 20, 31}, {24, 24, 24},
    };
    const int families = static_cast<int>(sizeof(base) / sizeof(base[0]));
    int family = (index / 8) % families;
    int variant = index % 8;
    HueRamp h;
    for (int g = 0; g < 32; ++g) {
        int c[3];
        for (int k = 0; k < 3; ++k) {
            // Variants pull the colour toward grey by an eighth each.
            int v = base[family][k] * (8 - variant) / 8 + 16 * variant / 8;
            c[k] = std::clamp(v * g / 31, 0, 31);
        }
        h.colours[g] = std::max<uint16_t>(1, Rgb(c[0], c[1], c[2]));
    }
    h.start = h.colours[0];
    h.end = h.colours[31];
    std::snprintf(h.name, sizeof(h.name), "hue %d", index);
    return h;
}

void WriteHue(Bytes& b, const HueRamp& h) {
    for (uint16_t c : h.colours) {
        b.u16(c);
    }
    b.u16(h.start).u16(h.end).text(h.name, 20);
}

FORGE_WRITER(HuesFile, 10) {
    Bytes b;
    for (int group = 0; group < 375; ++group) {
        b.u32(0);
        for (int i = 0; i < 8; ++i) {
            WriteHue(b, MakeHue(group * 8 + i));
        }
    }
    install.File("hues.mul") = std::move(b.data);
}

} // namespace forge
