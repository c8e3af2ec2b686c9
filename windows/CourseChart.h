#pragma once
// The course map's density picture from mrizedop.rle: a one-bit picture of the land of the
// 5120 x 4096 wrapping world (u32 width W, u32 height H, little-endian, then run bytes row by row:
// bit 7 clear skips bits 0-6 pixels, bit 7 set sets them; a run may continue into the next row).
// A world rectangle is scaled into the file and its set pixels are counted per chart pixel; the
// counts pick colours of a ramp, densest darkest.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

struct DensityCounts {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> counts; // width x height, row by row
    int highest = 1;             // the highest count reached (at least 1)
};

// Calls setPixel for every set pixel of the file, in order. False (with a log line) when the
// header is missing or a run passes the end of the picture (the part inside is still reported);
// true when the runs cover the picture exactly or stop short of it.
bool DecodeDensityRuns(const uint8_t* data, size_t length, uint32_t& width, uint32_t& height,
                       const std::function<void(uint32_t x, uint32_t y)>& setPixel);

// The counts of a chart of mapWidth x mapHeight pixels over the world rectangle (x1, y1)-(x2, y2).
DensityCounts CountDensity(const uint8_t* data, size_t length, int x1, int y1, int x2, int y2, int mapWidth,
                           int mapHeight);

// The ramp colour of count k (1..highest) out of the 32 colours of the ramp.
uint16_t DensityColour(const uint16_t ramp[32], int count, int highest);
