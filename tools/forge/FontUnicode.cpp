// The three Unicode fonts "unifont.mul", "unifont1.mul" and "unifont2.mul": 65536 little-endian
// 32-bit glyph offsets (0 for none), then the glyphs, each four signed bytes (x offset, y offset,
// width, height) and height rows of (width + 7) / 8 bytes, leftmost pixel in bit 7.
//
// Each font has the printable ASCII letters from the 5 x 7 alphabet (font 2 doubled in size),
// a few Latin-1 letters, and simple box-shaped ideographs, kana punctuation and Hangul so that
// wide-script line breaking has something to measure.
#include <cstdio>
#include <functional>
#include <vector>

#include "FontGlyphs.h"
#include "Forge.h"

namespace {

struct Glyph {
    int offsetX = 0;
    int offsetY = 0;
    int width = 0;
    int height = 0;
    std::function<bool(int, int)> lit;
};

class UnicodeFontWriter {
public:
    UnicodeFontWriter() { out.zeros(65536 * 4); }

    void Put(char16_t c, const Glyph& g) {
        out.put32(static_cast<size_t>(c) * 4, static_cast<uint32_t>(out.size()));
        out.u8(static_cast<uint8_t>(g.offsetX)).u8(static_cast<uint8_t>(g.offsetY));
        out.u8(static_cast<uint8_t>(g.width)).u8(static_cast<uint8_t>(g.height));
        const int rowBytes = (g.width + 7) / 8;
        for (int y = 0; y < g.height; ++y) {
            std::vector<uint8_t> row(rowBytes, 0);
            for (int x = 0; x < g.width; ++x) {
                if (g.lit(x, y)) {
                    row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
                }
            }
            out.raw(row.data(), row.size());
        }
    }

    forge::Bytes out;
};

// An ASCII letter scaled by `scale`, placed so that its baseline lies on row baseline.
Glyph Letter(unsigned c, int scale, int offsetX, int baseline) {
    int first, last;
    forge::GlyphSpan(c, first, last);
    Glyph g;
    g.offsetX = offsetX;
    g.offsetY = baseline - forge::kGlyphRows * scale + 1;
    g.width = (last - first + 1) * scale;
    g.height = forge::kGlyphRows * scale;
    g.lit = [c, first, scale](int x, int y) { return forge::GlyphPixel(c, first + x / scale, y / scale); };
    return g;
}

// A square ideograph: a frame with a pattern inside taken from the code's low bits, so that
// neighbouring characters look different.
Glyph Ideograph(char16_t c, int size, int baseline) {
    Glyph g;
    g.width = size;
    g.height = size;
    g.offsetY = baseline - size + 1;
    const unsigned bits = c & 0xF;
    g.lit = [size, bits](int x, int y) {
        const int m = size / 2;
        if (x == 0 || y == 0 || x == size - 1 || y == size - 1) {
            return true;
        }
        return ((bits & 1) && y == m) || ((bits & 2) && x == m) || ((bits & 4) && x == y) ||
               ((bits & 8) && x + y == size - 1);
    };
    return g;
}

// A small mark near the baseline (ideographic comma and full stop).
Glyph Mark(int size, int baseline, bool ring) {
    Glyph g;
    g.width = size;
    g.height = size;
    g.offsetY = baseline - size + 1;
    g.lit = [size, ring](int x, int y) {
        return !ring || x == 0 || y == 0 || x == size - 1 || y == size - 1 || (x == y);
    };
    return g;
}

// An opening or closing corner bracket.
Glyph Bracket(int size, int baseline, bool opening) {
    Glyph g;
    g.width = size / 2;
    g.height = size;
    g.offsetY = baseline - size + 1;
    const int w = g.width;
    g.lit = [size, w, opening](int x, int y) {
        return opening ? (x == 0 || y == 0) && y < size : (x == w - 1 || y == size - 1);
    };
    return g;
}

std::vector<uint8_t> BuildFont(int scale, int offsetX, int baseline) {
    UnicodeFontWriter writer;
    for (unsigned c = 33; c <= 126; ++c) {
        writer.Put(static_cast<char16_t>(c), Letter(c, scale, offsetX, baseline));
    }
    // A few Latin-1 letters drawn as their base letters.
    const char16_t latin[][2] = {{0xC0, u'A'}, {0xC9, u'E'}, {0xD6, u'O'}, {0xDC, u'U'},
                                 {0xE0, u'a'}, {0xE9, u'e'}, {0xF6, u'o'}, {0xFC, u'u'}};
    for (const auto& pair : latin) {
        writer.Put(pair[0], Letter(pair[1], scale, offsetX, baseline));
    }
    const int ideograph = scale == 1 ? 9 : 13;
    for (char16_t c = 0x4E00; c < 0x4E40; ++c) {
        writer.Put(c, Ideograph(c, ideograph, baseline));
    }
    for (char16_t c = 0xAC00; c < 0xAC10; ++c) {
        writer.Put(c, Ideograph(c, ideograph - scale, baseline));
    }
    writer.Put(0x3001, Mark(2 * scale, baseline, false));
    writer.Put(0x3002, Mark(3 * scale, baseline, true));
    writer.Put(0x300C, Bracket(ideograph, baseline, true));
    writer.Put(0x300D, Bracket(ideograph, baseline, false));
    return writer.out.data;
}

} // namespace

FORGE_WRITER(FontUnicode, 10) {
    // Font 0: small letters; font 1 the same with one more pixel between letters; font 2 large.
    install.File("unifont.mul") = BuildFont(1, 0, 12);
    install.File("unifont1.mul") = BuildFont(1, 1, 12);
    install.File("unifont2.mul") = BuildFont(2, 0, 13);
}
