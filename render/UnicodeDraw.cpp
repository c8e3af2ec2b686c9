/*
 * Draws UTF-16 text into a 16-bit picture, on one line or wrapped, with an optional selection
 * colour. The public functions all end in Painter::Line: the single-line ones reach it directly,
 * the wrapped ones through DrawWrapped, which calls it for each line that ForEachLine finds.
 * MakePainter reads the global font and style at the start of a call, so these must be set before
 * drawing. Text outside the clip still moves the pen, since clipping happens only where pixels are
 * written.
 */
#include <cstddef>

#include "render/Rect.h"
#include "render/UnicodeGlyphBlit.h"
#include "render/UnicodeLayout.h"
#include "render/UnicodeText.h"

using namespace unicode_layout;

namespace {

// Everything one draw call needs, taken from the style state once.
struct Painter {
    uint16_t* destination;
    int pitch;
    // Held by reference, so a Painter must not outlive the Rect its caller passed in.
    const Rect& clip;
    Metrics metrics;
    bool bold;
    bool italic;
    bool underline;
    bool antiAlias;

    void Underline(int y, int from, int to, uint16_t colour) const {
        if (y < clip.top || y >= clip.bottom) {
            return;
        }
        // The pitch counts 16-bit pixels, not bytes, because it is added to a uint16_t pointer.
        // The row test above comes first so that no pointer is formed for a clipped row.
        uint16_t* row = destination + static_cast<ptrdiff_t>(y) * pitch;
        for (int x = from < clip.left ? clip.left : from; x < to && x < clip.right; ++x) {
            row[x] = colour;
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
            // Both ends are inclusive, so an end below the start, such as the 0 and -1 passed for
            // plain text, selects nothing.
            const uint16_t c = (index >= selectionStart && index <= selectionEnd) ? selectionColour : colour;
            // Blanks are handled before the look-up because Metrics::Glyph refuses them; they
            // would otherwise take no room and leave gaps in the underline.
            if (ch == u' ') {
                if (underline) {
                    Underline(y + UNICODE_UNDERLINE_ROW, pen, pen + metrics.space, c);
                }
                pen += metrics.space;
                continue;
            }
            UnicodeGlyph glyph;
            if (!metrics.Glyph(ch, glyph)) {
                // The pen stays where it is, in step with Metrics::DrawAdvance.
                continue;
            }
            // With x offset 1, width 7 and extra 1 the pen moves 9 pixels and the bitmap starts at
            // pen + 1. The underline spans the full advance, so it joins up with the next
            // character's.
            const int advance = glyph.offsetX + glyph.width + metrics.extra;
            BlitUnicodeGlyph(destination, pitch, clip, glyph, pen + glyph.offsetX, y + glyph.offsetY, c,
                             UnicodeGlyphStyle{bold, italic, antiAlias});
            if (underline) {
                Underline(y + UNICODE_UNDERLINE_ROW, pen, pen + advance, c);
            }
            pen += advance;
        }
    }
};

Painter MakePainter(uint16_t* destination, int pitch, const Rect& clip) {
    // The values are matched to the fields by position, and the four bools would swap without a
    // compile error if either order changed.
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
            // Each line is centred by its own width: a 60-pixel line in a wrap width of 100 starts
            // 20 pixels right of x.
            left += (wrapWidth - LineWidth(painter.metrics, text + line.start, line.length)) / 2;
        }
        // Passing line.start keeps the selection in indexes of the whole text: on a line starting
        // at 10, a selection of 12 to 14 colours its characters 2 to 4.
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
    // Selected wrapped text is always drawn from the left edge, as centring is switched off here.
    DrawWrapped(destination, wrapWidth, pitch, text, x, y, colour, clip, false, selectionColour,
                selectionStart, selectionEnd);
}
