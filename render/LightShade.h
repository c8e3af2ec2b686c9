#pragma once
// The tables of the light pass: the shade table (a 5-bit channel darkened by 0-31 levels), its
// three 32-bit forms for the radar, the colour curves of the coloured lights, the colour class
// of a light source's graphic, and the base darkness of the light levels.
#include <cstdint>

constexpr int kLightLevels = 32;
constexpr int kMaxDarkness = 31;

class LightShadeTables {
public:
    LightShadeTables();

    // Channel value c darkened by d levels: c * (32 - d) / 32.
    uint8_t Shade(int d, int c) const { return shade[d * kLightLevels + c]; }
    const uint8_t* ShadeTable() const { return shade; }
    // The same values indexed [c * 32 + d], plain and moved to the green and red positions.
    const uint32_t* Blue() const { return blue; }
    const uint32_t* Green() const { return green; }
    const uint32_t* Red() const { return red; }

private:
    uint8_t shade[kLightLevels * kLightLevels];
    uint32_t blue[kLightLevels * kLightLevels];
    uint32_t green[kLightLevels * kLightLevels];
    uint32_t red[kLightLevels * kLightLevels];
};

// The tables, built before start-up.
const LightShadeTables& GetLightShadeTables();

// The colour a coloured light casts, chosen by its source's graphic.
enum class LightColour : uint8_t {
    White,
    DimWhite,
    Blue,
    Green,
    Purple,
    Fire,
    DimFire,
    Red,
    DimYellow,
    DimmerYellow,
};
LightColour LightColourOf(uint16_t graphic);

// The darkness each channel (red, green, blue) loses under a light value L of the colour. L
// outside 0-31 is clamped before it indexes a curve.
struct ChannelLight {
    int red = 0;
    int green = 0;
    int blue = 0;
};
ChannelLight ColouredLight(LightColour colour, int value);

// Sources with these graphics use light 2 in the coloured pass.
bool UsesColouredLightTwo(uint16_t graphic);

// The darkness before any light: global minus personal level; with dark nights and a global
// level above 12, e * (e >> 1), 24 when that is above 16; a ghost player sees none.
int BaseDarkness(int globalLevel, int personalLevel, bool darkNights, bool playerIsGhost);
