/*
 * Supplies the arithmetic of the light pass. The shade tables are filled once by the constructor
 * of a file-level object, so other files must not read them from their own static initialisers,
 * whose order relative to this one is not fixed. The remaining functions keep no state: they map a
 * graphic to a colour class, a colour and light value to the amount taken from each channel, and
 * the light levels to a starting darkness.
 */
#include "render/LightShade.h"

#include <algorithm>

namespace {

constexpr int kGreenShift = 5;
constexpr int kRedShift = 10;
constexpr int kDarkNightsLevel = 12; // dark nights start above this global level
constexpr int kDarkNightsCap = 16;
constexpr int kDarkNightsBase = 24;

// The colour curves, indexed by the light value 0-31.
constexpr uint8_t kCurve3[32] = {0,  1,  2,  4,  6,  8,  11, 14, 17, 20, 23, 26, 29, 30, 31, 31,
                                 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31};
// Values below 8 give no light, and the full 31 gives 27.
constexpr uint8_t kCurve5[32] = {0, 0, 0, 0, 0, 0,  0,  0,  1,  1,  2,  2,  3,  3,  4,  4,
                                 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 17, 19, 21, 23, 25, 27};
// Starts at value 16, so the weak rim of a light map vanishes for colours that use this curve.
constexpr uint8_t kCurve6[32] = {0, 0, 0, 0, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
                                 1, 2, 3, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28};
// Starts at value 24 and reaches only 8.
constexpr uint8_t kCurve7[32] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};

// Both ends are inclusive; a single graphic has first equal to last.
struct GraphicRange {
    uint16_t first;
    uint16_t last;
    LightColour colour;
};

// In the order the classes are decided: a later range overrides an earlier one.
constexpr GraphicRange kColourRanges[] = {
    {0x0FAC, 0x0FAC, LightColour::Fire},         {0x0FB1, 0x0FB1, LightColour::DimYellow},
    {0x1647, 0x1647, LightColour::DimmerYellow}, {0x19BB, 0x19BB, LightColour::Red},
    {0x1F2B, 0x1F2B, LightColour::Red},          {0x09FB, 0x0A14, LightColour::Fire},
    {0x0A15, 0x0A29, LightColour::White},        {0x0B1A, 0x0B28, LightColour::White},
    {0x0DE1, 0x0DEA, LightColour::DimFire},      {0x1849, 0x1850, LightColour::DimmerYellow},
    {0x1853, 0x185A, LightColour::DimmerYellow}, {0x197A, 0x19A9, LightColour::DimYellow},
    {0x19AB, 0x19B6, LightColour::DimYellow},    {0x1ECD, 0x1ED2, LightColour::Green},
    {0x1FD4, 0x1FD4, LightColour::Blue},         {0x0F6C, 0x0F6C, LightColour::Blue},
    {0x0E2D, 0x0E30, LightColour::DimWhite},     {0x0E31, 0x0E33, LightColour::Red},
    {0x0E5C, 0x0E6A, LightColour::Purple},       {0x12EE, 0x134D, LightColour::DimFire},
    {0x306A, 0x329B, LightColour::DimFire},      {0x343B, 0x346C, LightColour::DimFire},
    {0x3547, 0x354C, LightColour::DimFire},      {0x3914, 0x3929, LightColour::Green},
    {0x3946, 0x3964, LightColour::Purple},       {0x3967, 0x397A, LightColour::Purple},
    {0x398C, 0x399F, LightColour::DimFire},      {0x3E02, 0x3E0B, LightColour::Green},
    {0x3E27, 0x3E3A, LightColour::DimFire},
};

constexpr GraphicRange kLightTwoRanges[] = {
    {0x3E02, 0x3E0B, LightColour::Green},
    {0x3914, 0x3929, LightColour::Green},
};

const LightShadeTables shadeTables;

} // namespace

LightShadeTables::LightShadeTables() {
    for (int d = 0; d < kLightLevels; ++d) {
        for (int c = 0; c < kLightLevels; ++c) {
            // The division rounds down: channel 20 at 16 levels is (640 - 320) / 32 = 10, and at
            // 31 levels even channel 31 becomes 0.
            const uint8_t v = static_cast<uint8_t>((32 * c - c * d) / 32);
            shade[d * kLightLevels + c] = v;
            // Here the channel picks the row and the darkness the column, the reverse of shade;
            // swapping the two indexes would read another shade without any error.
            blue[c * kLightLevels + d] = v;
            green[c * kLightLevels + d] = static_cast<uint32_t>(v) << kGreenShift;
            red[c * kLightLevels + d] = static_cast<uint32_t>(v) << kRedShift;
        }
    }
}

const LightShadeTables& GetLightShadeTables() {
    return shadeTables;
}

LightColour LightColourOf(uint16_t graphic) {
    LightColour colour = LightColour::White;
    // The scan must not stop at the first match, because a later range has to win. A graphic in no
    // range stays White.
    for (const GraphicRange& r : kColourRanges) {
        if (graphic >= r.first && graphic <= r.last) {
            colour = r.colour;
        }
    }
    return colour;
}

bool UsesColouredLightTwo(uint16_t graphic) {
    for (const GraphicRange& r : kLightTwoRanges) {
        if (graphic >= r.first && graphic <= r.last) {
            return true;
        }
    }
    return false;
}

// White, Blue and Red use the raw value, so a negative one adds darkness: Blue at -8 gives -4, -4,
// -8. The other colours go through a curve, where a negative value is clamped to index 0 and takes
// nothing. Fire at 10 reads 23 from its curve and gives 23, 11, 0.
ChannelLight ColouredLight(LightColour colour, int value) {
    const int L = value;
    const int i = std::clamp(value, 0, kMaxDarkness);
    switch (colour) {
    case LightColour::White:
        return {L, L, L};
    case LightColour::DimWhite:
        return {kCurve5[i], kCurve5[i], kCurve5[i]};
    case LightColour::Blue:
        return {L / 2, L / 2, L};
    case LightColour::Green:
        return {0, kCurve6[i], 0};
    case LightColour::Purple:
        return {kCurve7[i], 0, kCurve6[i]};
    case LightColour::Fire:
        return {kCurve3[i], kCurve3[i] / 2, 0};
    case LightColour::DimFire:
        return {kCurve6[i], kCurve6[i] / 2, 0};
    case LightColour::Red:
        return {L, 0, 0};
    case LightColour::DimYellow:
        return {kCurve6[i], kCurve6[i], 0};
    case LightColour::DimmerYellow:
        return {kCurve5[i], kCurve5[i], 0};
    }
    // Reached only by a value that is no enumerator, which is treated as White.
    return {L, L, L};
}

int BaseDarkness(int globalLevel, int personalLevel, bool darkNights, bool playerIsGhost) {
    if (playerIsGhost) {
        return 0;
    }
    // A personal light stronger than the night (a negative difference) only brightens: it is
    // taken as 0 before the dark-nights square, which would otherwise turn it into darkness.
    int e = std::max(globalLevel - personalLevel, 0);
    // The switch looks at the global level alone, while the square works on the difference left
    // after the personal light.
    if (darkNights && globalLevel > kDarkNightsLevel) {
        // A difference of 5 gives 5 * 2 = 10; 6 gives 6 * 3 = 18, which is above 16 and becomes
        // 24. A difference of 1 gives 1 * 0 = 0.
        e = e * (e >> 1);
        if (e > kDarkNightsCap) {
            return kDarkNightsBase;
        }
    }
    return std::clamp(e, 0, kMaxDarkness);
}
