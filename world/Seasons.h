#pragma once
// The season's look of the land and of the statics: winter land, and the leaves of spring,
// autumn and the bare trees of winter and desolation.
#include <cstdint>

// 0-4 (1 at start); set by the season packet and reset to 1 with the world state.
extern int32_t season;

uint16_t SeasonRemapLand(uint16_t land);
uint16_t SeasonRemapStatic(uint16_t graphic);
