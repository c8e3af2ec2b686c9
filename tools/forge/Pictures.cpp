/*
 * Draws small 5:5:5 pictures in memory and packs them into the byte layouts of land, item, gump
 * and animation art. The drawing calls all end in Set, which clips to the canvas, while text takes
 * its dots from a glyph table built once from the string patterns below. A finished picture then
 * goes to one of the encoders, which read it back through At. EncodeAnimation is the exception: it
 * takes palette indices and anchors instead of a picture. In item art and animation frames zero
 * means transparent and is skipped, whereas land and gump art store it like any other value.
 */
#include "Pictures.h"

#include "Forge.h"

#include <algorithm>
#include <cstdlib>

namespace forge {
namespace {

// 5 x 7 block font, one row per string, '#' a dot.
struct GlyphRows {
    char c;
    const char* rows[7];
};

const GlyphRows kGlyphs[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
    {',', {".....", ".....", ".....", ".....", ".##..", "..#..", ".#..."}},
    {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
    {'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}},
    {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
    {'+', {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."}},
    {':', {".....", ".##..", ".##..", ".....", ".##..", ".##..", "....."}},
    {'\'', {"..#..", "..#..", ".#...", ".....", ".....", ".....", "....."}},
    {'/', {".....", "....#", "...#.", "..#..", ".#...", "#....", "....."}},
    {'<', {"...#.", "..#..", ".#...", "#....", ".#...", "..#..", "...#."}},
    {'>', {".#...", "..#..", "...#.", "....#", "...#.", "..#..", ".#..."}},
    {' ', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
};

// Holds the patterns as bit rows indexed by character code, so a lookup needs no search. The
// leftmost column ends up in bit 4: ".###." becomes 01110, or 0x0E. Characters in kGlyphs must be
// below 128, and a repeated one would overwrite the earlier entry.
struct GlyphTable {
    uint8_t bits[128][7] = {};
    bool present[128] = {};
    GlyphTable() {
        for (const GlyphRows& g : kGlyphs) {
            unsigned char c = static_cast<unsigned char>(g.c);
            // A separate flag is needed because the space has a glyph whose rows are all zero, so
            // the bits alone can't tell it from a missing character.
            present[c] = true;
            for (int r = 0; r < 7; ++r) {
                uint8_t v = 0;
                for (int col = 0; col < 5; ++col) {
                    v = static_cast<uint8_t>((v << 1) | (g.rows[r][col] == '#' ? 1 : 0));
                }
                bits[c][r] = v;
            }
        }
    }
};

// The table is built on the first call and lives until the program ends, so pointers into it from
// BlockGlyph stay valid.
const GlyphTable& Glyphs() {
    static const GlyphTable table;
    return table;
}

} // namespace

// Multiplies before dividing, so fractions are lost only once, and caps at 31 so a bright channel
// can't spill into its neighbour: at 3/2, 20 gives 30 and 24 gives 31 rather than 36. den must not
// be zero. A very dark colour can shade down to 0, which item art treats as transparent.
uint16_t Shade(uint16_t colour, int num, int den) {
    auto ch = [&](int v) { return std::clamp(v * num / den, 0, 31); };
    return Rgb(ch((colour >> 10) & 31), ch((colour >> 5) & 31), ch(colour & 31));
}

const uint8_t* BlockGlyph(char c) {
    // Going through unsigned char keeps bytes above 127 from becoming negative indices; the range
    // test below must likewise come before the table access.
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z') {
        u = static_cast<unsigned char>(u - 'a' + 'A');
    }
    if (u >= 128 || !Glyphs().present[u]) {
        return nullptr;
    }
    return Glyphs().bits[u];
}

// Both sizes must be non-negative, since a negative one would turn into a huge element count here.
Picture::Picture(int width, int height, uint16_t fill)
    : w(width), h(height), px(static_cast<size_t>(width) * height, fill) {}

// Outside the canvas everything reads as transparent, so an encoder may ask for more than a small
// picture holds.
uint16_t Picture::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h) {
        return 0;
    }
    return px[static_cast<size_t>(y) * w + x];
}

// Pixels off the canvas are dropped silently, which lets shapes and labels hang over an edge.
// Setting 0 makes a pixel transparent again.
void Picture::Set(int x, int y, uint16_t c) {
    if (x >= 0 && y >= 0 && x < w && y < h) {
        px[static_cast<size_t>(y) * w + x] = c;
    }
}

void Picture::FillRect(int x, int y, int width, int height, uint16_t c) {
    for (int yy = y; yy < y + height; ++yy) {
        for (int xx = x; xx < x + width; ++xx) {
            Set(xx, yy, c);
        }
    }
}

// The four strips overlap at the corners, which is harmless in one colour. A thickness above the
// width or height would spill outside the rectangle.
void Picture::Frame(int x, int y, int width, int height, int thickness, uint16_t c) {
    FillRect(x, y, width, thickness, c);
    FillRect(x, y + height - thickness, width, thickness, c);
    FillRect(x, y, thickness, height, c);
    FillRect(x + width - thickness, y, thickness, height, c);
}

// The dark edges are drawn last and so own the top-right and bottom-left corners. Swapping the two
// colours gives the sunken look.
void Picture::Bevel(int x, int y, int width, int height, uint16_t light, uint16_t dark) {
    FillRect(x, y, width, 1, light);
    FillRect(x, y, 1, height, light);
    FillRect(x, y + height - 1, width, 1, dark);
    FillRect(x + width - 1, y, 1, height, dark);
}

// Bresenham's integer line, with both end points drawn. dy is kept negative so that one error term
// serves both axes. From (3, 8) to (6, 12) it sets (3, 8), (4, 9), (5, 10), (5, 11) and (6, 12).
void Picture::Line(int x0, int y0, int x1, int y1, uint16_t c) {
    int dx = std::abs(x1 - x0);
    int dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1;
    int sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    while (true) {
        Set(x0, y0, c);
        if (x0 == x1 && y0 == y1) {
            break;
        }
        // Taken once before either step, so both tests judge the same error and a diagonal move
        // can happen in one pass.
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// The centre pixel counts too, so the circle is 2 * radius + 1 pixels across: radius 9 around
// column 9 covers columns 0 to 18.
void Picture::FillCircle(int cx, int cy, int radius, uint16_t c) {
    for (int y = -radius; y <= radius; ++y) {
        for (int x = -radius; x <= radius; ++x) {
            if (x * x + y * y <= radius * radius) {
                Set(cx + x, cy + y, c);
            }
        }
    }
}

// Each character takes five dots and a gap, and the gap after the last is removed: "OK" at scale 1
// is 11 pixels wide. Empty text is handled apart because the formula would give a negative width.
int Picture::TextWidth(const std::string& text, int scale) {
    return text.empty() ? 0 : static_cast<int>(text.size()) * 6 * scale - scale;
}

void Picture::Text(int x, int y, const std::string& text, uint16_t c, int scale) {
    for (char ch : text) {
        if (const uint8_t* g = BlockGlyph(ch)) {
            for (int r = 0; r < 7; ++r) {
                for (int col = 0; col < 5; ++col) {
                    if (g[r] & (0x10 >> col)) {
                        FillRect(x + col * scale, y + r * scale, scale, scale, c);
                    }
                }
            }
        }
        // A character without a glyph still advances, which keeps the drawn text in step with
        // TextWidth.
        x += 6 * scale;
    }
}

// "OK" in a 64 x 22 rectangle starts at (26, 7). Text wider than the rectangle sticks out on both
// sides, as only the canvas edge clips it.
void Picture::TextCentred(int x, int y, int width, int height, const std::string& text, uint16_t c,
                          int scale) {
    Text(x + (width - TextWidth(text, scale)) / 2, y + (height - 7 * scale) / 2, text, c, scale);
}

// Any state other than 1 and 2 gets the normal face. Pressing swaps the bevel shades and moves the
// label one pixel down and right.
Picture SmallButton(const std::string& label, int width, int height, int state) {
    const uint16_t face = state == 1 ? Rgb(9, 9, 16) : state == 2 ? Rgb(15, 15, 24) : Rgb(12, 12, 20);
    Picture p(width, height, face);
    p.Frame(0, 0, width, height, 1, Rgb(2, 2, 4));
    if (state == 1) {
        p.Bevel(1, 1, width - 2, height - 2, Shade(face, 1, 2), Shade(face, 3, 2));
    } else {
        p.Bevel(1, 1, width - 2, height - 2, Shade(face, 3, 2), Shade(face, 1, 2));
    }
    const int shift = state == 1 ? 1 : 0;
    p.TextCentred(shift, shift, width, height, label, state == 2 ? Rgb(29, 24, 6) : Rgb(30, 30, 30));
    return p;
}

// Rows grow from 2 pixels to 44 and shrink back, with no offsets or lengths stored: row 0 starts
// at column 21, rows 21 and 22 at column 0. That makes 1,012 pixels or 2,024 bytes, leaving 24
// bytes of padding.
std::vector<uint8_t> EncodeLandArt(const Picture& d) {
    Bytes out;
    for (int r = 0; r < 44; ++r) {
        int first = r < 22 ? 21 - r : r - 22;
        int length = r < 22 ? 2 * r + 2 : 88 - 2 * r;
        for (int i = 0; i < length; ++i) {
            out.u16(d.At(first + i, r));
        }
    }
    out.zeros(2048 - out.size());
    return out.data;
}

std::vector<uint8_t> EncodeItemArt(const Picture& p) {
    Bytes runs; // run data, counted in 16-bit words
    std::vector<uint16_t> rowStart;
    for (int y = 0; y < p.Height(); ++y) {
        // Row offsets count 16-bit words from the start of the run data, not of the record, so the
        // run data before the last row must stay below 65,536 words.
        rowStart.push_back(static_cast<uint16_t>(runs.size() / 2));
        int x = 0;
        int lastEnd = 0;
        while (x < p.Width()) {
            while (x < p.Width() && p.At(x, y) == 0) {
                ++x;
            }
            if (x >= p.Width()) {
                break;
            }
            int start = x;
            while (x < p.Width() && p.At(x, y) != 0) {
                ++x;
            }
            // The skip is measured from the end of the previous run. A row 0, A, A, 0, B is stored
            // as 1, 2, A, A, then 1, 1, B.
            runs.u16(static_cast<uint32_t>(start - lastEnd)).u16(static_cast<uint32_t>(x - start));
            for (int i = start; i < x; ++i) {
                runs.u16(p.At(i, y));
            }
            lastEnd = x;
        }
        // A zero pair ends the row. It can't be mistaken for a run, which has at least one pixel,
        // and an empty row consists of this pair alone.
        runs.u16(0).u16(0);
    }
    Bytes out;
    out.u32(static_cast<uint32_t>(runs.size()));
    out.u16(static_cast<uint32_t>(p.Width())).u16(static_cast<uint32_t>(p.Height()));
    for (uint16_t s : rowStart) {
        out.u16(s);
    }
    out.append(runs.data);
    return out.data;
}

std::vector<uint8_t> EncodeGumpArt(const Picture& p) {
    std::vector<uint32_t> words(static_cast<size_t>(p.Height()), 0);
    for (int y = 0; y < p.Height(); ++y) {
        // The offset table sits at the front of the same vector, so offsets count 32-bit words
        // from the start of the record: with two rows, the first row's runs begin at word 2.
        words[static_cast<size_t>(y)] = static_cast<uint32_t>(words.size());
        int x = 0;
        while (x < p.Width()) {
            uint16_t c = p.At(x, y);
            int start = x;
            // The length has only the upper 16 bits of the word, so a longer run is split.
            while (x < p.Width() && p.At(x, y) == c && x - start < 0xFFFF) {
                ++x;
            }
            words.push_back(static_cast<uint32_t>(c) | (static_cast<uint32_t>(x - start) << 16));
        }
    }
    Bytes out;
    for (uint32_t v : words) {
        out.u32(v);
    }
    return out.data;
}

std::vector<uint8_t> EncodeAnimation(const std::vector<uint16_t>& palette,
                                     const std::vector<AnimFrame>& frames) {
    Bytes out;
    // The palette always fills 512 bytes: missing entries become 0 and those past 256 are ignored.
    for (int i = 0; i < 256; ++i) {
        out.u16(i < static_cast<int>(palette.size()) ? palette[static_cast<size_t>(i)] : 0);
    }
    out.u32(static_cast<uint32_t>(frames.size()));
    size_t offsetsAt = out.size();
    out.zeros(4 * frames.size());
    for (size_t f = 0; f < frames.size(); ++f) {
        const AnimFrame& fr = frames[f];
        // Fills in the slot reserved above, now that the frame's position is known. Offsets count
        // from the end of the palette, so with two frames the first is 4 + 8 = 12.
        out.put32(offsetsAt + 4 * f, static_cast<uint32_t>(out.size() - 512));
        out.i16(fr.anchorX)
            .i16(fr.anchorY)
            .u16(static_cast<uint32_t>(fr.width))
            .u16(static_cast<uint32_t>(fr.height));
        // Row y of the frame lies dy = y - (height + anchorY) rows from the anchor.
        for (int y = 0; y < fr.height; ++y) {
            int x = 0;
            while (x < fr.width) {
                while (x < fr.width && fr.index[static_cast<size_t>(y * fr.width + x)] == 0) {
                    ++x;
                }
                if (x >= fr.width) {
                    break;
                }
                int start = x;
                while (x < fr.width && fr.index[static_cast<size_t>(y * fr.width + x)] != 0) {
                    ++x;
                }
                // Offsets from the anchor may be negative and are kept as ten-bit two's
                // complement: a run starting at column 5 with the anchor at 20 gives -15, stored
                // as 0x3F1.
                uint32_t dx = static_cast<uint32_t>(start - fr.anchorX) & 0x3FF;
                uint32_t dy = static_cast<uint32_t>(y - (fr.height + fr.anchorY)) & 0x3FF;
                // The length has the low 12 bits, so a run must stay below 4,096 pixels or it
                // would corrupt dy.
                out.u32((dx << 22) | (dy << 12) | static_cast<uint32_t>(x - start));
                for (int i = start; i < x; ++i) {
                    out.u8(fr.index[static_cast<size_t>(y * fr.width + i)]);
                }
            }
        }
        // Ends the frame's run list, and is written even when the frame has no visible pixels.
        out.u32(0x7FFF7FFF);
    }
    return out.data;
}

} // namespace forge
