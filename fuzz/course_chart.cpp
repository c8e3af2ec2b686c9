// mrizedop.rle from bytes of any length: the first 12 bytes pick the world rectangle and the chart
// size (each kept small), the rest is the file. Every reported pixel must lie inside the picture
// the header names, and every count inside the chart, with the highest count in 1..255.
#include "app/KVReport.h"
#include "windows/CourseChart.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = [] {
        KVReport::SetObserver([](const std::string&, const std::string&) {});
        return true;
    }();
    (void)once;
    if (size < 12) {
        return 0;
    }
    auto field = [&](int i) { return static_cast<int>(data[2 * i] | (data[2 * i + 1] << 8)) - 8000; };
    const int x1 = field(0);
    const int y1 = field(1);
    const int x2 = field(2);
    const int y2 = field(3);
    const int w = data[8] % 64;
    const int h = data[9] % 64;
    const uint8_t* file = data + 12;
    const size_t length = size - 12;
    uint32_t fw = 0;
    uint32_t fh = 0;
    DecodeDensityRuns(file, length, fw, fh, [&](uint32_t x, uint32_t y) {
        if (x >= fw || y >= fh) {
            __builtin_trap();
        }
    });
    const DensityCounts d = CountDensity(file, length, x1, y1, x2, y2, w, h);
    if (d.counts.size() != static_cast<size_t>(w) * h || d.highest < 1 || d.highest > 255) {
        __builtin_trap();
    }
    for (uint8_t c : d.counts) {
        if (c > d.highest) {
            __builtin_trap();
        }
    }
    return 0;
}
