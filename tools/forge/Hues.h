#pragma once
// Hue ramps shared by the hue file and the hue patch of verdata.mul.
#include "Forge.h"

#include <cstdint>

namespace forge {

struct HueRamp {
    uint16_t colours[32] = {};
    uint16_t start = 0;
    uint16_t end = 0;
    char name[21] = {};
};

HueRamp MakeHue(int index);
// The 88-byte hue record.
void WriteHue(Bytes& b, const HueRamp& h);

} // namespace forge
