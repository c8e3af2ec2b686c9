#pragma once
// Small pictures as text for golden comparisons: letters 'A'.. stand for the pixels 0x1000 +
// (letter - 'A'), '-' for the background 0x7FFF and '.' for 0.
#include <cstdint>
#include <string>
#include <vector>

#include "render/Bitmap16.h"

namespace rendertest {

constexpr uint16_t kBackground = 0x7FFF;

constexpr uint16_t Px(char letter) {
    return static_cast<uint16_t>(0x1000 + (letter - 'A'));
}

inline std::vector<std::string> Picture(const Bitmap16& b) {
    std::vector<std::string> rows;
    for (int y = 0; y < b.height; ++y) {
        std::string row;
        for (int x = 0; x < b.width; ++x) {
            const uint16_t p = b.At(x, y);
            if (p == kBackground) {
                row += '-';
            } else if (p == 0) {
                row += '.';
            } else if (p >= 0x1000 && p < 0x1000 + 26) {
                row += static_cast<char>('A' + (p - 0x1000));
            } else {
                row += '?';
            }
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace rendertest
