/*
 * Turns a run-length coded one-bit picture into a small grid of counts, and a count into a colour.
 * CountDensity drives DecodeDensityRuns with a callback that scales each set pixel into the grid,
 * and the highest count it records is what DensityColour needs to spread the ramp. Nothing is kept
 * between calls.
 */
#include "windows/CourseChart.h"

#include "app/ByteReader.h"
#include "app/KVReport.h"

#include <algorithm>

namespace {

constexpr uint8_t kSetBit = 0x80;
constexpr uint8_t kRunMask = 0x7F;
constexpr int kWorldWidth = 5120;
constexpr int kWorldHeight = 4096;
constexpr int kFixedOne = 256;
constexpr int kFixedShift = 8;
constexpr uint8_t kMostCounted = 255;
constexpr int kRampLast = 31;
// A picture larger than this many pixels is refused (the world's own is 5120 x 4096).
constexpr uint64_t kLargestPicture = 1ull << 26;

} // namespace

bool DecodeDensityRuns(const uint8_t* data, size_t length, uint32_t& width, uint32_t& height,
                       const std::function<void(uint32_t x, uint32_t y)>& setPixel) {
    // Null data is read as length 0, so it fails the header check below.
    ByteReader r(data, data ? length : 0);
    width = r.U32LE();
    height = r.U32LE();
    if (!r.Ok()) {
        KVReport::warning("CCourseGump::RenderMap: mrizedop.rle is %zu bytes, too short for its size.\n",
                          length);
        width = height = 0;
        return false;
    }
    // Multiplied in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and slip under the limit.
    const uint64_t total = static_cast<uint64_t>(width) * height;
    if (total > kLargestPicture) {
        KVReport::warning("CCourseGump::RenderMap: mrizedop.rle claims %u x %u pixels; refused.\n", width,
                          height);
        width = height = 0;
        return false;
    }
    uint64_t at = 0;
    // With a width or height of 0 the total is 0 and the loop is skipped, so the divisions by
    // width never see 0.
    while (at < total && r.Remaining() > 0) {
        const uint8_t run = r.U8();
        uint64_t count = run & kRunMask;
        // In a 10 x 1 picture at pixel 8, the byte 0x85 asks for 5 pixels where 2 are left: pixels
        // 8 and 9 are set and the result is false.
        if (count > total - at) {
            KVReport::warning("CCourseGump::RenderMap: a run of mrizedop.rle passes the end of its %u x %u "
                              "picture; it is cut there.\n",
                              width, height);
            count = total - at;
            if (run & kSetBit) {
                for (uint64_t i = 0; i < count; ++i, ++at) {
                    setPixel(static_cast<uint32_t>(at % width), static_cast<uint32_t>(at / width));
                }
            }
            return false;
        }
        if (run & kSetBit) {
            for (uint64_t i = 0; i < count; ++i, ++at) {
                // The running index gives the place: with width 10, index 23 is (3, 2), so a run
                // flows into the next row by itself.
                setPixel(static_cast<uint32_t>(at % width), static_cast<uint32_t>(at / width));
            }
        } else {
            at += count;
        }
    }
    return true;
}

DensityCounts CountDensity(const uint8_t* data, size_t length, int x1, int y1, int x2, int y2, int mapWidth,
                           int mapHeight) {
    DensityCounts d;
    d.width = std::max(mapWidth, 0);
    d.height = std::max(mapHeight, 0);
    d.counts.assign(static_cast<size_t>(d.width) * d.height, 0);
    if (d.counts.empty()) {
        return d;
    }
    // The rectangle in file pixels is known only once the header is read; the runs are decoded
    // with the scale worked out from it on the first set pixel.
    bool scaled = false;
    int64_t fx1 = 0, fx2 = 0, fy1 = 0, fy2 = 0, sx = 0, sy = 0;
    uint32_t w = 0;
    uint32_t h = 0;
    auto scale = [&](uint32_t fileW, uint32_t fileH) {
        // World to file pixels: in a file 2560 wide, x1 = 1024 becomes 2560 * 1024 / 5120 = 512.
        fx1 = static_cast<int64_t>(fileW) * x1 / kWorldWidth;
        fx2 = static_cast<int64_t>(fileW) * x2 / kWorldWidth;
        fy1 = static_cast<int64_t>(fileH) * y1 / kWorldHeight;
        fy2 = static_cast<int64_t>(fileH) * y2 / kWorldHeight;
        // An empty span counts as 1 only to avoid dividing by zero; the range test in the callback
        // then lets no pixel through.
        const int64_t dx = fx2 - fx1 == 0 ? 1 : fx2 - fx1;
        const int64_t dy = fy2 - fy1 == 0 ? 1 : fy2 - fy1;
        // Scale in 1/256 steps: 200 chart pixels over 400 file pixels give 128, so the file pixel
        // 10 from the left edge lands in column 10 * 128 / 256 = 5.
        sx = static_cast<int64_t>(d.width) * kFixedOne / dx;
        sy = static_cast<int64_t>(d.height) * kFixedOne / dy;
        scaled = true;
    };
    // w and h are filled through references before the first callback, which scale() depends on.
    // The result is ignored, so a damaged file still yields the counts up to the damage.
    DecodeDensityRuns(data, length, w, h, [&](uint32_t fx, uint32_t fy) {
        if (!scaled) {
            scale(w, h);
        }
        if (fx < fx1 || fx >= fx2 || fy < fy1 || fy >= fy2) {
            return;
        }
        const int64_t col = ((fx - fx1) * sx) >> kFixedShift;
        const int64_t row = (fy * sy - fy1 * sy) >> kFixedShift;
        if (col < 0 || row < 0 || col >= d.width || row >= d.height) {
            return;
        }
        uint8_t& c = d.counts[static_cast<size_t>(row) * d.width + static_cast<size_t>(col)];
        // Counts stop at 255; one more would wrap the byte to 0.
        if (c == kMostCounted) {
            return;
        }
        // Compared before the increment: a pixel going from 1 to 2 while highest is 1 raises it to
        // 2, but a first hit leaves it at 1.
        if (c == d.highest) {
            ++d.highest;
        }
        ++c;
    });
    return d;
}

uint16_t DensityColour(const uint16_t ramp[32], int count, int highest) {
    const int m = std::max(highest, 1);
    const int k = std::clamp(count, 1, m);
    // With highest 4, count 4 takes entry 0 and count 1 takes 31 * 3 / 4 = 23. A count of 0 is
    // treated as 1.
    return ramp[kRampLast * (m - k) / m];
}
