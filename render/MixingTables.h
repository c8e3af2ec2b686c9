#pragma once
// The per-channel mixing tables of the blend modes and the grey-level table of the rotated hued
// blitters, built once before start-up. The seven blend tables are registered in the span
// operators' mixing slots 1 to 7 from the start (slot 0 stays the all-zero table of the plain
// mode).
#include <cstdint>

constexpr int kMixingChannels = 32;
constexpr int kMixingEntries = kMixingChannels * kMixingChannels;
constexpr int kGreyLevelEntries = 65536;

// Builds the tables (once; later calls do nothing). Every look-up below builds them first.
void BuildMixingTables();

// The table of one blend mode 1-7, indexed [destination channel * 32 + source channel]; modes
// outside 1-7 give the multiply table of mode 1.
const uint16_t* MixingTable(int mode);

// The hue colour index (0-31) of a 16-bit pixel: the mean of its three channels.
uint8_t GreyLevel(uint16_t pixel);
