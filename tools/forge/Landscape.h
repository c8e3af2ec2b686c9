#pragma once
// The small landscape the forge lays out around the start point: a crossroads of cobblestones on
// grass, a pond with a sandy shore, a rocky hill and a house. The rest of the world is empty.
#include <cstdint>

namespace forge {

// The tile where a new character stands: the centre of the landscape.
constexpr int kStartX = 1496;
constexpr int kStartY = 1624;
constexpr int kStartZ = 0;
// The landscape covers kStart +- kLandscapeRadius tiles (8 x 8 map blocks).
constexpr int kLandscapeRadius = 32;

constexpr int kMapWidth = 6144;
constexpr int kMapHeight = 4096;
constexpr int kMapBlocksHigh = kMapHeight / 8;
constexpr int kMapBlockCount = (kMapWidth / 8) * kMapBlocksHigh;

inline bool InLandscape(int x, int y) {
    return x >= kStartX - kLandscapeRadius && x < kStartX + kLandscapeRadius &&
           y >= kStartY - kLandscapeRadius && y < kStartY + kLandscapeRadius;
}

// A flat test ground of grass far from the landscape, with one raised cell, for the rules of
// flat and stretched land cells; and the statics block inside it whose records carry odd
// positions and hues.
constexpr int kTestGroundX = 200;
constexpr int kTestGroundY = 200;
constexpr int kTestGroundSize = 16;
constexpr int kTestGroundBumpX = 206;
constexpr int kTestGroundBumpY = 200;
constexpr int kTestGroundBumpZ = 10;

struct LandCell {
    uint16_t tile = 0;
    int8_t z = 0;
};

// The land of a world tile (land 0 at height 0 outside the landscape).
LandCell LandscapeAt(int x, int y);

} // namespace forge
