#pragma once
// A 16-bit picture: width, height, then width x height pixels row by row (glyph caches, gump
// frames, cursor art, the primitives' targets).
#include <cstddef>
#include <cstdint>
#include <vector>

class Bitmap16 {
public:
    Bitmap16() = default;
    Bitmap16(uint16_t w, uint16_t h, uint16_t fill = 0) { Resize(w, h, fill); }

    void Resize(uint16_t w, uint16_t h, uint16_t fill = 0) {
        width = w;
        height = h;
        pixels.assign(static_cast<size_t>(w) * h, fill);
    }
    void Fill(uint16_t colour) { pixels.assign(pixels.size(), colour); }

    uint16_t* Pixels() { return pixels.data(); }
    const uint16_t* Pixels() const { return pixels.data(); }
    uint16_t* Row(int y) { return pixels.data() + static_cast<size_t>(y) * width; }
    const uint16_t* Row(int y) const { return pixels.data() + static_cast<size_t>(y) * width; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    uint16_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    uint16_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }

    uint16_t width = 0;
    uint16_t height = 0;
    std::vector<uint16_t> pixels;
};
