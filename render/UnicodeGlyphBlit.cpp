#include "render/UnicodeGlyphBlit.h"

#include <algorithm>
#include <bit>
#include <cstddef>

namespace {

// Sets pixel x of a row already known to lie inside the clip.
void PlotInRow(uint16_t* row, const Rect& clip, int x, uint16_t colour) {
    if (x >= clip.left && x < clip.right) {
        row[x] = colour;
    }
}

} // namespace

// Lit columns are visited bit by bit. The rows are clipped as a range; a glyph whose every column,
// italic shift and bold pixel included, lies inside the clip is drawn without a test per pixel.
void BlitUnicodeGlyph(uint16_t* destination, int pitch, const Rect& clip, const UnicodeGlyph& glyph, int left,
                      int top, uint16_t colour, UnicodeGlyphStyle style) {
    const int rowFrom = std::max(0, clip.top - top);
    const int rowTo = std::min(glyph.height, clip.bottom - top);
    if (rowFrom >= rowTo || glyph.width == 0) {
        return;
    }
    const int rowBytes = glyph.RowBytes();
    const unsigned lastByteMask = (0xFFu << ((8 - glyph.width % 8) % 8)) & 0xFFu;
    const uint16_t half = static_cast<uint16_t>((colour >> 1) & 0x3DEF);
    const int widest = glyph.width + (style.italic ? (glyph.height - 1) / 2 : 0) + (style.bold ? 1 : 0);
    const bool inside = left >= clip.left && left + widest <= clip.right;
    for (int r = rowFrom; r < rowTo; ++r) {
        uint16_t* row = destination + static_cast<ptrdiff_t>(top + r) * pitch;
        const uint8_t* bits = glyph.rows + static_cast<ptrdiff_t>(r) * rowBytes;
        const int rowLeft = left + (style.italic ? (glyph.height - 1 - r) / 2 : 0);
        bool first = true;
        for (int b = 0; b < rowBytes; ++b) {
            unsigned byte = bits[b];
            if (b == rowBytes - 1) {
                byte &= lastByteMask;
            }
            while (byte) {
                const int bit = std::countl_zero(static_cast<uint8_t>(byte));
                byte &= ~(0x80u >> bit);
                const uint16_t c = (style.antiAlias && first) ? half : colour;
                first = false;
                const int x = rowLeft + b * 8 + bit;
                if (inside) {
                    row[x] = c;
                    if (style.bold) {
                        row[x + 1] = c;
                    }
                } else {
                    PlotInRow(row, clip, x, c);
                    if (style.bold) {
                        PlotInRow(row, clip, x + 1, c);
                    }
                }
            }
        }
    }
}
