#pragma once
// A 16-bit picture: width, height, then width x height pixels row by row (glyph caches, gump
// frames, cursor art, the primitives' targets).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class Bitmap16 {
public:
    Bitmap16() = default;
    Bitmap16(uint16_t w, uint16_t h, uint16_t fill = 0) { Resize(w, h, fill); }

    void Resize(uint16_t w, uint16_t h, uint16_t fill = 0) {
        width = w;
        height = h;
        const size_t n = static_cast<size_t>(w) * h;
        if (pixels.size() != n) {
            // Made again cleared: new elements are value-initialised, which compiles to one
            // memset; only another colour needs a second pass.
            pixels.clear();
            pixels.resize(n);
            if (fill == 0) {
                return;
            }
        }
        Fill(fill);
    }
    // Block fills: one memset when both bytes of the colour are the same (black, white); else the
    // first pixel is doubled up to a block that stays in the cache, and the block copied onwards.
    void Fill(uint16_t colour) {
        const size_t n = pixels.size();
        if (n == 0) {
            return;
        }
        uint16_t* p = pixels.data();
        if ((colour >> 8) == (colour & 0xFF)) {
            std::memset(p, colour & 0xFF, n * sizeof(uint16_t));
            return;
        }
        constexpr size_t kBlock = 2048;
        p[0] = colour;
        for (size_t done = 1; done < n;) {
            const size_t run = std::min({done, kBlock, n - done});
            std::memcpy(p + done, p, run * sizeof(uint16_t));
            done += run;
        }
    }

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
