/*
 * Draws art turned by an angle by walking the destination pixels and asking, for each, which
 * source pixel lands there, so the result has no holes. The public functions only choose a Form
 * and pass on to DrawUnclipped or DrawClipped. Both clip first, decode the art into a flat
 * picture, step the rotation in 16.16 fixed point, and let Compose make the colour written to the
 * span target. The span target, the blend table and the angle tables are shared state; the first
 * two must be set before a draw that needs them, while the angle tables build themselves on first
 * use.
 */
#include "render/RotatedBlit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "render/HueManager.h"
#include "render/MixingTables.h"
#include "render/PixelFormat.h"
#include "render/SpanOperators.h"

namespace {

struct AngleTables {
    bool built = false;
    std::array<int32_t, kAngleSteps> cosTable{};
    std::array<int32_t, kAngleSteps> sinTable{};
};

AngleTables& Angles() {
    static AngleTables tables;
    return tables;
}

// Hue and Blend are separate steps in Compose. HueBlend does both, hue first, so it is the
// recoloured pixel that mixes with the target.
enum class Form { Plain, Hue, Blend, HueBlend };

// The art decoded once per draw into a plain picture, so that each rotated pixel is one look-up
// instead of a walk along its row's runs. An entry holds the pixel with bit 16 set where a run
// covers the place, and 0 in the gaps.
class DecodedArt {
public:
    explicit DecodedArt(const ArtRecord& art) : w(art.Width()), h(art.Height()) {
        // One buffer per thread is reused to spare an allocation per draw. A DecodedArt is
        // therefore good only until the next one is made on the same thread; two alive together
        // would both refer to the later art's pixels.
        static thread_local std::vector<uint32_t> buffer;
        // The zero fill also wipes the previous art, whose pixels would otherwise show in this
        // one's gaps.
        buffer.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
        for (int v = 0; v < h; ++v) {
            uint32_t* row = buffer.data() + static_cast<size_t>(v) * static_cast<size_t>(w);
            art.ForEachRun(v, [&](int column, const uint16_t* pixels, int count) {
                for (int i = 0; i < count; ++i) {
                    // The extra bit tells a covered black pixel (0x10000) from a gap (0).
                    row[column + i] = kCovered | pixels[i];
                }
            });
        }
        data = buffer.data();
    }
    // The pixel at (u, v); false outside the art or in a gap between runs.
    bool Pixel(int64_t u, int64_t v, uint16_t& out) const {
        if (u < 0 || v < 0 || u >= w || v >= h) {
            return false;
        }
        const uint32_t e = data[static_cast<size_t>(v) * static_cast<size_t>(w) + static_cast<size_t>(u)];
        out = static_cast<uint16_t>(e);
        return (e & kCovered) != 0;
    }

    // The entries, row by row (W per row).
    const uint32_t* Data() const { return data; }

private:
    static constexpr uint32_t kCovered = 0x10000;
    int w;
    int h;
    const uint32_t* data = nullptr;
};

// The target pixel at screen (sx, sy), or null when it lies outside the target.
uint16_t* TargetPixel(const SpanTarget& t, int sx, int sy) {
    if (!t.pixels) {
        return nullptr;
    }
    // The pitch counts pixels, not bytes. Only the whole buffer's range is tested below, so a
    // column beyond the row's end would land in the next row; the caller's rect has to keep sx
    // within the row.
    const ptrdiff_t index = t.offset + static_cast<ptrdiff_t>(sy) * t.pitch + sx;
    if (index < 0 || static_cast<size_t>(index) >= t.limit) {
        return nullptr;
    }
    return t.pixels + index;
}

// Plain returns the source unchanged and reads neither hue nor table. The hue step swaps the pixel
// for one of 32 shades picked by its grey level, keeping brightness and losing its own colour.
uint16_t Compose(Form form, uint16_t source, uint16_t destination, const uint16_t* hue,
                 const uint16_t* table) {
    uint16_t s = source;
    if (form == Form::Hue || form == Form::HueBlend) {
        s = hue[GreyLevel(source) & 31];
    }
    if (form == Form::Blend || form == Form::HueBlend) {
        // The table has 32 entries per destination level, indexed by source level: destination red
        // 10 and source red 3 read entry 10 * 32 + 3 = 323. The mask keeps the result within a
        // 5-bit channel.
        const int r = table[pixel::Red(destination) * 32 + pixel::Red(s)] & 31;
        const int g = table[pixel::Green(destination) * 32 + pixel::Green(s)] & 31;
        const int b = table[pixel::Blue(destination) * 32 + pixel::Blue(s)] & 31;
        s = pixel::Make(r, g, b);
    }
    return s;
}

void DrawUnclipped(Form form, const ArtRecord& art, const Rect& rect, int x, int y, int angle, int hue) {
    if (!art) {
        return;
    }
    const SpanTarget& t = GetSpanTarget();
    const int w = art.Width();
    const int h = art.Height();
    // X and Y count from (x, y), and these limits cut the W by H box down to rect. With x = -20
    // and rect.left = 0, drawing starts at X = 20. The 64-bit casts keep far-off positions from
    // overflowing.
    const int64_t firstX = std::max<int64_t>(0, static_cast<int64_t>(rect.left) - x);
    const int64_t endX = std::min<int64_t>(w, static_cast<int64_t>(rect.right) - x);
    const int64_t firstY = std::max<int64_t>(0, static_cast<int64_t>(rect.top) - y);
    const int64_t endY = std::min<int64_t>(h, static_cast<int64_t>(rect.bottom) - y);
    if (firstX >= endX || firstY >= endY) {
        return;
    }
    const int64_t c = CosAngle(angle);
    const int64_t s = SinAngle(angle);
    const uint16_t* colours = HueManager::Record(hue).colors;
    const uint16_t* table = GetSelectedBlendTable();
    // Decoding waits until something is known to be visible, as it costs a pass over the whole
    // art.
    const DecodedArt decoded(art);
    // u = W / 2 + ((X c - Y s) >> 16), v = H / 2 - ((X s + Y c) >> 16), stepped by c and s.
    int64_t rowU = firstX * c - firstY * s;
    int64_t rowV = firstX * s + firstY * c;
    // Moving down one row adds -s to the u term and +c to the v term, so the products are worked
    // out only once, for the first row.
    for (int64_t Y = firstY; Y < endY; ++Y, rowU -= s, rowV += c) {
        int64_t accU = rowU;
        int64_t accV = rowV;
        for (int64_t X = firstX; X < endX; ++X, accU += c, accV += s) {
            // The shift rounds down for negative values too, so pixels on both sides of the centre
            // are spaced evenly. Example with a 44 by 44 art at angle 64 (c = 0, s = 65536): X =
            // 3, Y = 0 gives u = 22 and v = 22 - 3 = 19.
            const int64_t u = w / 2 + (accU >> 16);
            const int64_t v = h / 2 - (accV >> 16);
            uint16_t source = 0;
            // Only gaps and places outside the art are skipped here; a covered pixel of value 0 is
            // drawn, unlike in the clipped form.
            if (!decoded.Pixel(u, v, source)) {
                continue;
            }
            uint16_t* dst = TargetPixel(t, static_cast<int>(x + X), static_cast<int>(y + Y));
            if (dst) {
                *dst = Compose(form, source, *dst, colours, table);
            }
        }
    }
}

// The clipped form's rows for one composition, the rotation stepped along each row.
template <Form F>
void DrawClippedRows(const DecodedArt& decoded, int w, int h, const Rect& rect, int x, int y, int64_t c,
                     int64_t s, int64_t firstB, int64_t endB, int64_t firstR, int64_t endR,
                     const uint16_t* colours, const uint16_t* table) {
    // The form is a template argument, so within each instance Compose's tests are on a constant
    // and need not be repeated per pixel.
    const SpanTarget& t = GetSpanTarget();
    if (!t.pixels) {
        return;
    }
    const uint32_t* pixels = decoded.Data();
    for (int64_t R = firstR; R < endR; ++R) {
        // dy is measured upwards from the art's centre to match the minus sign in v. At angle 0
        // the two cancel: u comes out as B and v as R, an upright copy.
        const int64_t dy = h / 2 - R;
        const int64_t dx0 = firstB - w / 2;
        // u = W / 2 + ((dx c - dy s) >> 16), v = H / 2 - ((dy c + dx s) >> 16), dx stepping by 1.
        int64_t accU = dx0 * c - dy * s;
        int64_t accV = dy * c + dx0 * s;
        const ptrdiff_t rowIndex =
            t.offset + static_cast<ptrdiff_t>(y + R - rect.top) * t.pitch + (x - rect.left);
        for (int64_t B = firstB; B < endB; ++B, accU += c, accV += s) {
            const int64_t u = w / 2 + (accU >> 16);
            const int64_t v = h / 2 - (accV >> 16);
            // As unsigned, a negative coordinate becomes a huge number, so a single comparison
            // covers both ends. The test is needed because rect may reach beyond the art, and
            // turned corners fall outside it.
            if (static_cast<uint64_t>(u) >= static_cast<uint64_t>(w) ||
                static_cast<uint64_t>(v) >= static_cast<uint64_t>(h)) {
                continue;
            }
            // The cast drops the coverage bit, so gaps and covered black pixels both read as 0 and
            // are left undrawn.
            const uint16_t source = static_cast<uint16_t>(pixels[v * w + u]);
            if (source == 0) {
                continue;
            }
            // Column B of the rect lands at screen x + B - rect.left, the constant part being in
            // rowIndex already: with x = 100 and rect.left = 5, column 7 goes to 102.
            const ptrdiff_t index = rowIndex + static_cast<ptrdiff_t>(B);
            if (index < 0 || static_cast<size_t>(index) >= t.limit) {
                continue;
            }
            uint16_t* dst = t.pixels + index;
            *dst = Compose(F, source, *dst, colours, table);
        }
    }
}

// Turns the screen clip into ranges of rect columns B and rows R, then runs the row loop for the
// chosen form. rect may start at negative art coordinates, which leaves room for corners that
// swing out of the art's own box.
void DrawClipped(Form form, const ArtRecord& art, const Rect& rect, int x, int y, int angle, const Rect& clip,
                 int hue) {
    if (!art || rect.IsEmpty()) {
        return;
    }
    const int w = art.Width();
    const int h = art.Height();
    const int64_t c = CosAngle(angle);
    const int64_t s = SinAngle(angle);
    const uint16_t* colours = HueManager::Record(hue).colors;
    const uint16_t* table = GetSelectedBlendTable();
    // Rect columns and rows whose screen places lie inside the clip.
    const int64_t e = std::max<int64_t>(0, static_cast<int64_t>(clip.left) - x);
    // Example: x = 90, clip.left = 100 and rect.left = 5 give e = 10 and firstB = 15, which is
    // drawn at 90 + 15 - 5 = 100. With clip.right = 120, endB is at most 35, so the last column
    // falls on 119.
    const int64_t firstB = rect.left + e;
    const int64_t endB = std::min<int64_t>(rect.right, rect.left + (static_cast<int64_t>(clip.right) - x));
    const int64_t firstR = rect.top + std::max<int64_t>(0, static_cast<int64_t>(clip.top) - y);
    const int64_t endR = std::min<int64_t>(rect.bottom, rect.top + (static_cast<int64_t>(clip.bottom) - y));
    if (firstB >= endB || firstR >= endR) {
        return;
    }
    const DecodedArt decoded(art);
    // The form is picked once per draw, outside the pixel loops.
    switch (form) {
    case Form::Plain:
        DrawClippedRows<Form::Plain>(decoded, w, h, rect, x, y, c, s, firstB, endB, firstR, endR, colours,
                                     table);
        break;
    case Form::Hue:
        DrawClippedRows<Form::Hue>(decoded, w, h, rect, x, y, c, s, firstB, endB, firstR, endR, colours,
                                   table);
        break;
    case Form::Blend:
        DrawClippedRows<Form::Blend>(decoded, w, h, rect, x, y, c, s, firstB, endB, firstR, endR, colours,
                                     table);
        break;
    case Form::HueBlend:
        DrawClippedRows<Form::HueBlend>(decoded, w, h, rect, x, y, c, s, firstB, endB, firstR, endR, colours,
                                        table);
        break;
    }
}

} // namespace

void BuildAngleTables() {
    AngleTables& t = Angles();
    if (t.built) {
        return;
    }
    const double step = 2.0 * 3.14159265358979323846 / kAngleSteps;
    for (int i = 0; i < kAngleSteps; ++i) {
        // The cast truncates: angle 32 gives 46340 from 46340.95, and angle 96 gives -46340.
        t.cosTable[i] = static_cast<int32_t>(std::cos(i * step) * kAngleOne);
        t.sinTable[i] = static_cast<int32_t>(std::sin(i * step) * kAngleOne);
    }
    t.built = true;
}

int32_t CosAngle(int angle) {
    BuildAngleTables();
    // The mask wraps any angle into one turn, which works because kAngleSteps is a power of two:
    // 300 becomes 44 and -1 becomes 255.
    return Angles().cosTable[angle & (kAngleSteps - 1)];
}

int32_t SinAngle(int angle) {
    BuildAngleTables();
    return Angles().sinTable[angle & (kAngleSteps - 1)];
}

// Hue 0 only fills the parameter: its colours are looked up, but Compose does not read them for
// the plain and blended forms.
void DrawArtRotated(const ArtRecord& art, const Rect& rect, int x, int y, int angle) {
    DrawUnclipped(Form::Plain, art, rect, x, y, angle, 0);
}

void DrawArtRotatedHue(const ArtRecord& art, const Rect& rect, int x, int y, int angle, int hue) {
    DrawUnclipped(Form::Hue, art, rect, x, y, angle, hue);
}

void DrawArtRotatedBlend(const ArtRecord& art, const Rect& rect, int x, int y, int angle) {
    DrawUnclipped(Form::Blend, art, rect, x, y, angle, 0);
}

void DrawArtRotatedHueBlend(const ArtRecord& art, const Rect& rect, int x, int y, int angle, int hue) {
    DrawUnclipped(Form::HueBlend, art, rect, x, y, angle, hue);
}

void DrawArtRotatedClipped(const ArtRecord& art, const Rect& rect, int x, int y, int angle,
                           const Rect& clip) {
    DrawClipped(Form::Plain, art, rect, x, y, angle, clip, 0);
}

void DrawArtRotatedHueClipped(const ArtRecord& art, const Rect& rect, int x, int y, int angle,
                              const Rect& clip, int hue) {
    DrawClipped(Form::Hue, art, rect, x, y, angle, clip, hue);
}

void DrawArtRotatedBlendClipped(const ArtRecord& art, const Rect& rect, int x, int y, int angle,
                                const Rect& clip) {
    DrawClipped(Form::Blend, art, rect, x, y, angle, clip, 0);
}

void DrawArtRotatedHueBlendClipped(const ArtRecord& art, const Rect& rect, int x, int y, int angle,
                                   const Rect& clip, int hue) {
    DrawClipped(Form::HueBlend, art, rect, x, y, angle, clip, hue);
}

// Turns the corners of rect about its centre and overwrites rect with the box around them.
// Example: {0, 0, 10, 20} at angle 64 has centre (5, 10) and becomes {-5, 5, 15, 15}, width and
// height swapped.
void GetRotatedBounds(int angle, Rect* rect) {
    if (!rect) {
        return;
    }
    const int64_t c = CosAngle(angle);
    const int64_t s = SinAngle(angle);
    // Plain division would round -3 / 2 to -1; this gives -((1 + 3) / 2) = -2, so an inverted rect
    // is halved by the same rule.
    const auto half = [](int64_t v) { return v >= 0 ? v / 2 : -((1 - v) / 2); }; // rounded down
    const int64_t cx = rect->left + half(static_cast<int64_t>(rect->right) - rect->left);
    const int64_t cy = rect->top + half(static_cast<int64_t>(rect->bottom) - rect->top);
    const int64_t xs[2] = {rect->left, rect->right};
    const int64_t ys[2] = {rect->top, rect->bottom};
    // Starting from the opposite extremes lets the first corner set every bound.
    int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
    // Which corner is outermost on a side changes with the angle, so all combinations are tried.
    for (int64_t px : xs) {
        for (int64_t py : ys) {
            const int64_t dx = px - cx;
            const int64_t dy = py - cy;
            const int64_t nx = cx + ((dx * c - dy * s) >> 16);
            const int64_t ny = cy - ((dy * c + dx * s) >> 16);
            minX = std::min(minX, nx);
            maxX = std::max(maxX, nx);
            minY = std::min(minY, ny);
            maxY = std::max(maxY, ny);
        }
    }
    rect->left = static_cast<int32_t>(minX);
    rect->top = static_cast<int32_t>(minY);
    rect->right = static_cast<int32_t>(maxX);
    rect->bottom = static_cast<int32_t>(maxY);
}
