#pragma once
// The speech and emote hues of the five character slots, kept in "chardata.mul" (20 bytes,
// little-endian: five 16-bit speech hues, then five 16-bit emote hues) in the character's folder
// when one is in use, else in the player's config folder.
#include <cstdint>

struct CharacterHues {
    static constexpr int SLOTS = 5;
    static constexpr uint16_t DEFAULT_SPEECH_HUE = 690;
    static constexpr uint16_t DEFAULT_EMOTE_HUE = 549;
    static constexpr uint16_t STARTUP_HUE = 995; // the current hues before any file is read
    static constexpr int FILE_SIZE = 20;

    uint16_t speechHue = STARTUP_HUE; // current speech hue
    uint16_t emoteHue = STARTUP_HUE;  // current emote hue
    uint16_t speechHues[SLOTS] = {DEFAULT_SPEECH_HUE, DEFAULT_SPEECH_HUE, DEFAULT_SPEECH_HUE,
                                  DEFAULT_SPEECH_HUE, DEFAULT_SPEECH_HUE};
    uint16_t emoteHues[SLOTS] = {DEFAULT_EMOTE_HUE, DEFAULT_EMOTE_HUE, DEFAULT_EMOTE_HUE, DEFAULT_EMOTE_HUE,
                                 DEFAULT_EMOTE_HUE};
};

extern CharacterHues characterHues;

// Sets the slot arrays to their defaults, then reads the file; the current hues are taken from
// slot DefaultChar. A missing or short file leaves the current hues as they are.
void LoadCharData();
// Writes the slot arrays; false (after a warning) when no file could be written.
bool SaveCharData();
// The slot's speech and emote hues become the current ones (a slot outside 0-4 changes nothing).
void MakeSlotHuesCurrent(int slot);

// Tests: back to the start-up values.
void ResetCharDataForTests();
