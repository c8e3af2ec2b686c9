#pragma once
// The values of the character-creation screens as they are gathered step by step: the profession
// window copies stats and skills, the appearance window's name goes into the settings, and the
// starting-city map adds the looks, the place and the slot before the request goes out.
#include <cstdint>

struct CharCreationValuesState {
    bool female = false;
    uint8_t strength = 0;
    uint8_t dexterity = 0;
    uint8_t intelligence = 0;
    uint8_t skills[3] = {};
    uint8_t skillValues[3] = {};
    uint16_t skinHue = 0; // hues as the screens hold them; the request adds 1
    uint16_t hairStyle = 0;
    uint16_t hairHue = 0;
    uint16_t facialHairStyle = 0;
    uint16_t facialHairHue = 0;
    uint16_t shirtHue = 0;
    uint16_t pantsHue = 0;
    uint8_t startingPlace = 0xFF;
    uint32_t slot = 0;
};

extern CharCreationValuesState CharCreationInfo;
// Set while the custom profession is open; the city map offers every place then.
extern bool customProfession;

// Tests and the full reset: every value as at start.
void ResetCharCreationInfo();
