#pragma once
// Shared inner workings of the Unicode text functions: the metrics of the current font and
// style taken once per call, and the line breaking over a counted text.
#include <cstddef>
#include <cstdint>

#include "render/UnicodeFont.h"

namespace unicode_layout {

struct Metrics {
    const uint8_t* file = nullptr;
    size_t size = 0;
    int extra = 0; // bold + italic + the pixel left when anti-aliasing is off
    int space = 0;

    // The current font and style.
    static Metrics Current();

    bool Glyph(char16_t c, UnicodeGlyph& glyph) const {
        return c != u' ' && FindUnicodeGlyph(file, size, c, glyph);
    }
    // A character without a glyph counts as x offset and width 0.
    int MeasureAdvance(char16_t c) const {
        if (c == u' ') {
            return space;
        }
        UnicodeGlyph glyph;
        FindUnicodeGlyph(file, size, c, glyph);
        return glyph.offsetX + glyph.width + extra;
    }
    // A character without a glyph does not advance.
    int DrawAdvance(char16_t c) const {
        if (c == u' ') {
            return space;
        }
        UnicodeGlyph glyph;
        if (!FindUnicodeGlyph(file, size, c, glyph)) {
            return 0;
        }
        return glyph.offsetX + glyph.width + extra;
    }
};

int Length(const char16_t* text);

// The break of the first line of text[0, length): the index of its last character, -1 for an
// empty first line, -2 when everything fits.
int FindBreak(const Metrics& metrics, const char16_t* text, int length, int width);

// Width of text[0, length) counting blanks and characters with glyphs only.
int LineWidth(const Metrics& metrics, const char16_t* text, int length);

struct Line {
    int start = 0;  // index of the first character
    int length = 0; // characters on the line
    int next = 0;   // index where the next line starts (after a dropped blank or line end)
};

inline bool IsDroppedAfterLine(char16_t c) {
    return c == u' ' || c == u'\n' || c == u'\r';
}

// Calls fn(line, lineIndex) for every line of the wrapped text, the last one included; returns
// the number of lines. Every line but the last consumes at least one character.
template <typename Fn>
int ForEachLine(const Metrics& metrics, const char16_t* text, int length, int wrap, Fn fn) {
    int start = 0;
    int index = 0;
    for (;;) {
        const int end = FindBreak(metrics, text + start, length - start, wrap);
        if (end == -2) {
            fn(Line{start, length - start, length}, index);
            return index + 1;
        }
        Line line{start, end + 1, start + end + 1};
        if (line.next < length && IsDroppedAfterLine(text[line.next])) {
            ++line.next;
        }
        if (line.next == start) {
            // Cannot happen (an empty line is always followed by the line end it drops), but a
            // layout must end whatever the font holds.
            fn(Line{start, length - start, length}, index);
            return index + 1;
        }
        fn(line, index);
        ++index;
        start = line.next;
    }
}

} // namespace unicode_layout
