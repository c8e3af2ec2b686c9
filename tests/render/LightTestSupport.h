#pragma once
// Light maps and frames for the light-pass suites: an index of light maps built in memory, the
// forge's light files, and frames written as text (one base-32 digit per channel value).
#include <cstdint>
#include <string>
#include <vector>

#include "render/Bitmap16.h"
#include "render/PixelFormat.h"
#include "tests/support/TestSupport.h"

namespace lighttest {

struct LightMapShape {
    int id;
    int width;
    int height;
    std::vector<int8_t> values; // width x height, or empty for "every value `fill`"
    int fill = 0;
};

// lightidx.mul and light.mul bytes holding the given maps (every other id without a map).
inline void BuildLightFiles(const std::vector<LightMapShape>& maps, std::vector<uint8_t>& index,
                            std::vector<uint8_t>& data) {
    index.clear();
    data.clear();
    auto put16 = [&](uint32_t v) {
        index.push_back(static_cast<uint8_t>(v));
        index.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto put32 = [&](uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    for (int id = 0; id < 100; ++id) {
        const LightMapShape* shape = nullptr;
        for (const LightMapShape& m : maps) {
            if (m.id == id) {
                shape = &m;
            }
        }
        if (!shape) {
            put32(0xFFFFFFFF);
            put32(0xFFFFFFFF);
            put16(0);
            put16(0);
            continue;
        }
        const size_t n = static_cast<size_t>(shape->width) * shape->height;
        put32(static_cast<uint32_t>(data.size()));
        put32(static_cast<uint32_t>(n));
        put16(static_cast<uint32_t>(shape->width));
        put16(static_cast<uint32_t>(shape->height));
        for (size_t i = 0; i < n; ++i) {
            const int8_t v = shape->values.empty() ? static_cast<int8_t>(shape->fill) : shape->values[i];
            data.push_back(static_cast<uint8_t>(v));
        }
    }
}

inline char Digit(int v) {
    return "0123456789abcdefghijklmnopqrstuv"[v & 31];
}

// One channel of every `step`-th pixel of every `step`-th row as base-32 digits; channel 'r',
// 'g', 'b' of 5:5:5 pixels, or 'y' for the mean of the three.
inline std::vector<std::string> ChannelPicture(const Bitmap16& frame, char channel, int step) {
    std::vector<std::string> rows;
    for (int y = 0; y < frame.height; y += step) {
        std::string row;
        for (int x = 0; x < frame.width; x += step) {
            const uint16_t p = frame.At(x, y);
            int v = 0;
            switch (channel) {
            case 'r':
                v = pixel::Red(p);
                break;
            case 'g':
                v = pixel::Green(p);
                break;
            case 'b':
                v = pixel::Blue(p);
                break;
            default:
                v = (pixel::Red(p) + pixel::Green(p) + pixel::Blue(p)) / 3;
            }
            row += Digit(v);
        }
        rows.push_back(row);
    }
    return rows;
}

// Pictures of several channels one after another, each under a line naming it.
inline std::vector<std::string> ChannelPictures(const Bitmap16& frame, const std::string& channels,
                                                int step) {
    std::vector<std::string> rows;
    for (char c : channels) {
        rows.push_back(std::string("channel ") + c);
        for (auto& row : ChannelPicture(frame, c, step)) {
            rows.push_back(row);
        }
    }
    return rows;
}

} // namespace lighttest
