#include <algorithm>
#include <bit>
#include <cstddef>

#include "render/Rect.h"
#include "render/UnicodeLayout.h"
#include "render/UnicodeText.h"

using namespace unicode_layout;

namespace {

// Everything one draw call needs, taken from the style state once.
struct Painter {
    uint16_t* destination;
    int pitch;
    const Rect& clip;
    Metrics metrics;
    bool bold;
    bool italic;
    bool underline;
    bool antiAlias;

    // Sets pixel x of a row already known to lie inside the clip.
    void PlotInRow(uint16_t* row, int x, uint16_t colour) const {
        if (x >= clip.left && x < clip.right) {
            row[x] = colour;
        }
    }

    void Underline(int y, int from, int to, uint16_t colour) const {
        if (y < clip.top || y >= clip.bottom) {
            return;
        }
        uint16_t* row = destination + static_cast<ptrdiff_t>(y) * pitch;
        for (int x = from < clip.left ? clip.left : from; x < to && x < clip.right; ++x) {
            row[x] = colour;
        }
    }

    // Lit columns are visited bit by bit (a column past the glyph's width is never lit). The rows
    // are clipped as a range; a glyph whose every column, italic shift and bold pixel included,
    // lies inside the clip is drawn without a test per pixel.
    void Glyph(const UnicodeGlyph& glyph, int left, int top, uint16_t colour) const {
        const int rowFrom = std::max(0, clip.top - top);
        const int rowTo = std::min(glyph.height, clip.bottom - top);
        if (rowFrom >= rowTo || glyph.width == 0) {
            return;
        }
        const int rowBytes = glyph.RowBytes();
        const unsigned lastByteMask = (0xFFu << ((8 - glyph.width % 8) % 8)) & 0xFFu;
        const uint16_t half = static_cast<uint16_t>((colour >> 1) & 0x3DEF);
        const int widest = glyph.width + (italic ? (glyph.height - 1) / 2 : 0) + (bold ? 1 : 0);
        const bool inside = left >= clip.left && left + widest <= clip.right;
        for (int r = rowFrom; r < rowTo; ++r) {
            const int y = top + r;
            uint16_t* row = destination + static_cast<ptrdiff_t>(y) * pitch;
            const uint8_t* bits = glyph.rows + static_cast<ptrdiff_t>(r) * rowBytes;
            const int rowLeft = left + (italic ? (glyph.height - 1 - r) / 2 : 0);
            bool first = true;
            for (int b = 0; b < rowBytes; ++b) {
                unsigned byte = bits[b];
                if (b == rowBytes - 1) {
                    byte &= lastByteMask;
                }
                while (byte) {
                    const int bit = std::countl_zero(static_cast<uint8_t>(byte));
                    byte &= ~(0x80u >> bit);
                    const uint16_t c = (antiAlias && first) ? half : colour;
                    first = false;
                    const int x = rowLeft + b * 8 + bit;
                    if (inside) {
                        row[x] = c;
                        if (bold) {
                            row[x + 1] = c;
                        }
                    } else {
                        PlotInRow(row, x, c);
                        if (bold) {
                            PlotInRow(row, x + 1, c);
                        }
                    }
                }
            }
        }
    }

    // Draws text[0, length) with its top-left at (x, y); character i uses the selection colour
    // when first + i lies in [selectionStart, selectionEnd].
    void Line(const char16_t* text, int length, int x, int y, uint16_t colour, uint16_t selectionColour,
              int first, int selectionStart, int selectionEnd) const {
        int pen = x;
        for (int i = 0; i < length; ++i) {
            const char16_t ch = text[i];
            const int index = first + i;
            const uint16_t c = (index >= selectionStart && index <= selectionEnd) ? selectionColour : colour;
            if (ch == u' ') {
                if (underline) {
                    Underline(y + UNICODE_UNDERLINE_ROW, pen, pen + metrics.space, c);
                }
                pen += metrics.space;
                continue;
            }
            UnicodeGlyph glyph;
            if (!metrics.Glyph(ch, glyph)) {
                continue;
            }
            const int advance = glyph.offsetX + glyph.width + metrics.extra;
            Glyph(glyph, pen + glyph.offsetX, y + glyph.offsetY, c);
            if (underline) {
                Underline(y + UNICODE_UNDERLINE_ROW, pen, pen + advance, c);
            }
            pen += advance;
        }
    }
};

Painter MakePainter(uint16_t* destination, int pitch, const Rect& clip) {
    return Painter{destination,
                   pitch,
                   clip,
                   Metrics::Current(),
                   UnicodeIsBold(),
                   UnicodeIsItalic(),
                   UnicodeIsUnderlined(),
                   UnicodeGetAntiAlias()};
}

void DrawWrapped(uint16_t* destination, int wrapWidth, int pitch, const char16_t* text, int x, int y,
                 uint16_t colour, const Rect& clip, bool centre, uint16_t selectionColour, int selectionStart,
                 int selectionEnd) {
    if (!destination || !text) {
        return;
    }
    const Painter painter = MakePainter(destination, pitch, clip);
    ForEachLine(painter.metrics, text, Length(text), wrapWidth, [&](const Line& line, int index) {
        int left = x;
        if (centre) {
            left += (wrapWidth - LineWidth(painter.metrics, text + line.start, line.length)) / 2;
        }
        painter.Line(text + line.start, line.length, left, y + UNICODE_LINE_HEIGHT * index, colour,
                     selectionColour, line.start, selectionStart, selectionEnd);
    });
}

} // namespace

void UnicodeDrawString(uint16_t* destination, int pitch, const char16_t* text, int x, int y, uint16_t colour,
                       const Rect& clip) {
    UnicodeDrawStringSelected(destination, pitch, text, x, y, colour, clip, colour, 0, -1);
}

void UnicodeDrawStringSelected(uint16_t* destination, int pitch, const char16_t* text, int x, int y,
                               uint16_t colour, const Rect& clip, uint16_t selectionColour,
                               int selectionStart, int selectionEnd) {
    if (!destination || !text || !text[0]) {
        return;
    }
    const Painter painter = MakePainter(destination, pitch, clip);
    painter.Line(text, Length(text), x, y, colour, selectionColour, 0, selectionStart, selectionEnd);
}

void UnicodeDrawStringWrap(uint16_t* destination, int wrapWidth, int pitch, const char16_t* text, int x,
                           int y, uint16_t colour, const Rect& clip, bool centre) {
    DrawWrapped(destination, wrapWidth, pitch, text, x, y, colour, clip, centre, colour, 0, -1);
}

void UnicodeDrawStringWrapSelected(uint16_t* destination, int wrapWidth, int pitch, const char16_t* text,
                                   int x, int y, uint16_t colour, const Rect& clip, uint16_t selectionColour,
                                   int selectionStart, int selectionEnd) {
    DrawWrapped(destination, wrapWidth, pitch, text, x, y, colour, clip, false, selectionColour,
                selectionStart, selectionEnd);
}
