// map0.mul: the whole 6144 x 4096 world as 196-byte blocks (a header word, then 8 x 8 cells of
// land tile and height), empty except for the landscape around the start point.
#include "Forge.h"
#include "Landscape.h"
#include "Pictures.h"
#include "Tiles.h"

#include <cmath>
#include <cstdlib>

namespace forge {

LandCell LandscapeAt(int x, int y) {
    LandCell cell;
    if (!InLandscape(x, y)) {
        return cell;
    }
    int dx = x - kStartX;
    int dy = y - kStartY;
    cell.tile =
        (Noise(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 1) % 9 == 0) ? LandFlowers : LandGrass;
    // The pond, north-east, with its shore.
    int px = dx - 14;
    int py = dy + 12;
    int pond = px * px + py * py;
    if (pond <= 36) {
        cell.tile = LandWater;
        cell.z = -5;
        return cell;
    }
    if (pond <= 72) {
        cell.tile = LandSand;
        cell.z = -1;
        return cell;
    }
    // The hill, south-west: rises toward a rocky top.
    int hx = dx + 16;
    int hy = dy - 14;
    double d = std::sqrt(static_cast<double>(hx * hx + hy * hy));
    if (d < 10.0) {
        cell.z = static_cast<int8_t>(std::lround((10.0 - d) * 3.0));
        cell.tile = d < 3.5 ? LandRock : LandDirt;
        return cell;
    }
    // The crossroads.
    if (std::abs(dx) <= 1 || std::abs(dy) <= 1) {
        cell.tile = LandCobbles;
        return cell;
    }
    // Trodden dirt around the house.
    if (dx >= 3 && dx <= 11 && dy >= 3 && dy <= 11) {
        cell.tile = LandDirt;
    }
    return cell;
}

namespace {

void PutCell(std::vector<uint8_t>& map, int x, int y, LandCell c) {
    size_t block = static_cast<size_t>((x >> 3) * kMapBlocksHigh + (y >> 3));
    size_t at = block * 196 + 4 + static_cast<size_t>(((y & 7) * 8 + (x & 7)) * 3);
    map[at] = static_cast<uint8_t>(c.tile);
    map[at + 1] = static_cast<uint8_t>(c.tile >> 8);
    map[at + 2] = static_cast<uint8_t>(c.z);
}

} // namespace

FORGE_WRITER(MapFile, 20) {
    std::vector<uint8_t>& map = install.File("map0.mul");
    map.assign(static_cast<size_t>(kMapBlockCount) * 196, 0);
    for (int y = kStartY - kLandscapeRadius; y < kStartY + kLandscapeRadius; ++y) {
        for (int x = kStartX - kLandscapeRadius; x < kStartX + kLandscapeRadius; ++x) {
            PutCell(map, x, y, LandscapeAt(x, y));
        }
    }
    for (int y = kTestGroundY; y < kTestGroundY + kTestGroundSize; ++y) {
        for (int x = kTestGroundX; x < kTestGroundX + kTestGroundSize; ++x) {
            const bool bump = x == kTestGroundBumpX && y == kTestGroundBumpY;
            PutCell(map, x, y, LandCell{LandGrass, static_cast<int8_t>(bump ? kTestGroundBumpZ : 0)});
        }
    }
}

} // namespace forge
