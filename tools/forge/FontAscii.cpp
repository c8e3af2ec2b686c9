// fonts.mul: 25 fonts in a row, each a header byte (0 absent) and, when present, 224 glyph records
// for the characters 32-255: width, height and descent bytes, then width x height little-endian
// 5:5:5 pixels row by row (0 transparent). Fonts 0-9 are written, drawn from the 5 x 7 alphabet in
// a few sizes and colours; the characters above 126 are left empty. Every glyph box ends in a
// blank column and a blank row below the baseline (counted in its descent), so that letters and
// lines laid out by the glyphs' own sizes never touch.
#include "FontGlyphs.h"
#include "Forge.h"

namespace {

struct AsciiFontStyle {
    int scaleX;
    int rows; // rows of ink: the alphabet's 7 rows stretched to this many
    bool bold;
    bool shadow;
    uint16_t body;
    uint16_t shade;
};

uint16_t Rgb(int r, int g, int b) {
    return static_cast<uint16_t>((r << 10) | (g << 5) | b);
}

// Grey bodies for the fonts a hue recolours by grey level, colours for the others.
const AsciiFontStyle kStyles[10] = {
    {2, 14, false, true, Rgb(26, 26, 26), Rgb(6, 6, 6)}, // 0: large
    {1, 7, false, true, Rgb(26, 26, 26), Rgb(6, 6, 6)},  // 1: small with shadow
    {1, 7, true, false, Rgb(24, 24, 24), 0},             // 2: bold
    {1, 7, false, false, Rgb(28, 28, 28), 0},            // 3: plain
    {1, 7, false, false, Rgb(31, 24, 0), 0},             // 4: gold
    {1, 7, true, false, Rgb(12, 20, 31), 0},             // 5: light blue, bold
    // 6: large dark ink, read on parchment; 12 rows, so that its lines 14 rows apart (the tips
    // window's step) keep blank rows between them.
    {2, 12, false, false, Rgb(9, 5, 2), 0},
    {1, 14, false, true, Rgb(22, 22, 22), Rgb(4, 4, 4)}, // 7: tall grey
    {1, 7, false, false, Rgb(24, 8, 4), 0},              // 8: brick red
    {1, 7, false, true, Rgb(8, 28, 8), Rgb(2, 6, 2)},    // 9: green with shadow
};

void WriteGlyph(forge::Bytes& out, unsigned c, const AsciiFontStyle& style) {
    if (c > 126) {
        out.u8(0).u8(0).u8(0);
        return;
    }
    int first, last;
    forge::GlyphSpan(c, first, last);
    const int extra = (style.bold ? 1 : 0) + (style.shadow ? 1 : 0);
    if (last < first) {
        // The blank: an empty box as wide as a narrow letter.
        const int width = 3 * style.scaleX + 1;
        const int height = style.rows + 1;
        out.u8(width).u8(height).u8(1);
        out.zeros(static_cast<size_t>(width) * height * 2);
        return;
    }
    const int inkWidth = (last - first + 1) * style.scaleX + extra;
    const int width = inkWidth + 1; // one blank column between letters
    const int shadowRows = style.shadow ? 1 : 0;
    // The shadow's row and then one blank row lie below the baseline.
    const int height = style.rows + shadowRows + 1;
    out.u8(width).u8(height).u8(shadowRows + 1);
    auto lit = [&](int x, int y) {
        if (x < 0 || y < 0 || y >= style.rows) {
            return false;
        }
        const int row = y * forge::kGlyphRows / style.rows;
        const bool at =
            forge::GlyphPixel(c, first + x / style.scaleX, row) && x < (last - first + 1) * style.scaleX;
        const bool left = style.bold && x >= 1 && forge::GlyphPixel(c, first + (x - 1) / style.scaleX, row) &&
                          x - 1 < (last - first + 1) * style.scaleX;
        return at || left;
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint16_t p = 0;
            if (lit(x, y)) {
                p = style.body;
            } else if (style.shadow && lit(x - 1, y - 1)) {
                p = style.shade;
            }
            out.u16(p);
        }
    }
}

} // namespace

FORGE_WRITER(FontAscii, 10) {
    forge::Bytes out;
    for (int font = 0; font < 25; ++font) {
        if (font >= 10) {
            out.u8(0);
            continue;
        }
        out.u8(1);
        for (unsigned c = 32; c < 256; ++c) {
            WriteGlyph(out, c, kStyles[font]);
        }
    }
    install.File("fonts.mul") = out.data;
}
