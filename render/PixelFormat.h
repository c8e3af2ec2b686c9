#pragma once
// 16-bit pixel layouts. Everything is drawn in 5:5:5 (red bits 10-14, green 5-9, blue 0-4);
// with use565 the last drawing steps write 5:6:5 (red 11-15, green 5-10, blue 0-4).
#include <cstdint>

enum class PixelLayout : uint8_t { RGB555, RGB565 };

namespace pixel {

constexpr uint16_t kHalfMask = 0x7BDE;    // each channel's lowest bit cleared
constexpr uint16_t kQuarterMask = 0x739C; // each channel's two lowest bits cleared
constexpr uint16_t kLowMask = 0x3DEF;     // each channel's highest bit cleared

// 5:5:5 to 5:6:5: red and green move up one bit, the new lowest green bit is 0.
constexpr uint16_t To565(uint16_t p) {
    return static_cast<uint16_t>(((p >> 5) << 6) | (p & 0x1F));
}
// The same for two pixels held in one 32-bit value.
constexpr uint32_t To565Pair(uint32_t pair) {
    return ((pair & 0x7FE07FE0u) << 1) | (pair & 0x001F001Fu);
}
// 5:6:5 back to 5:5:5 (the lowest green bit is dropped).
constexpr uint16_t To555(uint16_t p) {
    return static_cast<uint16_t>(((p >> 6) << 5) | (p & 0x1F));
}

constexpr int Red(uint16_t p) {
    return (p >> 10) & 31;
}
constexpr int Green(uint16_t p) {
    return (p >> 5) & 31;
}
constexpr int Blue(uint16_t p) {
    return p & 31;
}
constexpr uint16_t Make(int r, int g, int b) {
    return static_cast<uint16_t>((r << 10) | (g << 5) | b);
}

} // namespace pixel
