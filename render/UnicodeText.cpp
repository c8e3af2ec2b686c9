/*
 * Measures UTF-16 text, finds line breaks and works out caret positions. Each public function that
 * measures takes one Metrics snapshot of the current font, size and style and uses it for the
 * whole call. The wrapped functions walk the lines through ForEachLine, and the caret functions go
 * through ForEachCaret on top of it. Line widths add up DrawAdvance, while breaks, fits and carets
 * add up MeasureAdvance.
 */
#include "render/UnicodeText.h"

#include <algorithm>

#include "app/KVReport.h"
#include "render/UnicodeLayout.h"

namespace unicode_layout {

Metrics Metrics::Current() {
    Metrics m;
    GetCurrentUnicodeFontFile(m.file, m.size);
    // Pixels added for style: bold text without anti-aliasing gets 1 + 0 + 1 = 2.
    m.extra = (UnicodeIsBold() ? 1 : 0) + (UnicodeIsItalic() ? 1 : 0) + (UnicodeGetAntiAlias() ? 0 : 1);
    m.space = UnicodeGetSpaceWidth();
    return m;
}

int Length(const char16_t* text) {
    int n = 0;
    if (text) {
        while (text[n]) {
            ++n;
        }
    }
    return n;
}

int FindBreak(const Metrics& metrics, const char16_t* text, int length, int width) {
    int candidate = -1;
    bool haveCandidate = false;
    int running = 0;
    for (int j = 0; j < length; ++j) {
        const char16_t c = text[j];
        // The break falls before character j, so the line would end at j - 1. This comes before
        // the width test so that a blank which overflows can itself be the break: with advances of
        // 10 and a width of 25, "ab cd" returns 1.
        if (j >= 2 && (c == u' ' || UnicodeCanBreak(text[j - 1], c))) {
            candidate = j - 1;
            haveCandidate = true;
        }
        // A line end counts before its width is added; at j == 0 it gives -1, an empty line.
        if (c == u'\n' || c == u'\r') {
            return j - 1;
        }
        running += metrics.MeasureAdvance(c);
        if (running > width) {
            if (haveCandidate) {
                return candidate;
            }
            // Without a break point the line is cut just before the character that overflowed. At
            // j == 0 there is nothing to cut before, so the result is -2.
            return j >= 1 ? j - 1 : -2;
        }
    }
    return -2;
}

int LineWidth(const Metrics& metrics, const char16_t* text, int length) {
    int width = 0;
    for (int i = 0; i < length; ++i) {
        width += metrics.DrawAdvance(text[i]);
    }
    return width;
}

} // namespace unicode_layout

using namespace unicode_layout;

int UnicodeGetCharWidth(char16_t c) {
    return Metrics::Current().MeasureAdvance(c);
}

int UnicodeGetStringWidth(const char16_t* text) {
    if (!text) {
        return 0;
    }
    const Metrics m = Metrics::Current();
    int width = 0;
    for (; *text; ++text) {
        width += m.MeasureAdvance(*text);
    }
    return width;
}

int UnicodeGetWidthN(int count, const char16_t* text) {
    if (!text || count <= 0) {
        return 0;
    }
    const Metrics m = Metrics::Current();
    int width = 0;
    for (int i = 0; i < count && text[i]; ++i) {
        width += m.MeasureAdvance(text[i]);
    }
    return width;
}

int UnicodeGetWordWidth(const char16_t* text) {
    if (!text) {
        return 0;
    }
    const Metrics m = Metrics::Current();
    int width = 0;
    for (int k = 0; text[k] && text[k] != u' '; ++k) {
        width += m.MeasureAdvance(text[k]);
        // The next character is tested first, so text[k + 2] is at the furthest the terminator.
        if (text[k + 1] && UnicodeCanBreak(text[k + 1], text[k + 2])) {
            break;
        }
    }
    return width;
}

void UnicodeCalcInfo(const char16_t* text, int& width, int& height, int& zero) {
    height = UNICODE_LINE_HEIGHT;
    zero = 0;
    if (!text) {
        KVReport::error("UnicodeCalcInfo: text == 0. code may have crashed. setting width to 0.\n");
        width = 0;
        return;
    }
    width = LineWidth(Metrics::Current(), text, Length(text));
}

int UnicodeGetFitCount(const char16_t* text, int width) {
    if (!text) {
        return 0;
    }
    const Metrics m = Metrics::Current();
    int left = width;
    int count = 0;
    for (; text[count]; ++count) {
        const int advance = m.MeasureAdvance(text[count]);
        // Equality stops the count as well: two characters of 10 in a width of 20 give 1.
        if (advance >= left) {
            break;
        }
        left -= advance;
    }
    return count;
}

int UnicodeFindBreak(const char16_t* text, int width) {
    if (!text) {
        return -2;
    }
    return FindBreak(Metrics::Current(), text, Length(text), width);
}

void UnicodeCalcInfoWrap(const char16_t* text, int wrapWidth, int& largestWidth, int& height, int& zero) {
    if (!text) {
        return;
    }
    const Metrics m = Metrics::Current();
    int largest = 0;
    const int lines = ForEachLine(m, text, Length(text), wrapWidth, [&](const Line& line, int) {
        largest = std::max(largest, LineWidth(m, text + line.start, line.length));
    });
    largestWidth = largest;
    height = UNICODE_LINE_HEIGHT * lines;
    zero = 0;
}

namespace {

// Calls fn(count, x, y) with the caret after every count from 0 to the text's length, in order.
template <typename Fn>
void ForEachCaret(const Metrics& m, const char16_t* text, int length, int wrap, Fn fn) {
    ForEachLine(m, text, length, wrap, [&](const Line& line, int index) {
        const int y = UNICODE_LINE_HEIGHT * index;
        // The caret at line.next belongs to the following line. A line with start 0, length 2 and
        // next 3 reports counts 0 to 2, and count 3 opens the next line. Only a line that reaches
        // the end of the text also reports the count equal to length.
        const int last = (line.next >= length && line.start + line.length >= length) ? length : line.next - 1;
        int x = 0;
        for (int count = line.start; count <= last; ++count) {
            fn(count, x, y);
            // Characters between the line's end and line.next are not part of the line, so they
            // leave x where it is.
            if (count < line.start + line.length) {
                x += m.MeasureAdvance(text[count]);
            }
        }
    });
}

} // namespace

void UnicodeGetWrapEndXY(int count, const char16_t* text, int wrapWidth, int& x, int& y) {
    x = 0;
    y = 0;
    if (!text) {
        return;
    }
    const Metrics m = Metrics::Current();
    const int length = Length(text);
    // A count outside the text is moved to its nearest end, so it still matches a caret.
    const int wanted = std::clamp(count, 0, length);
    ForEachCaret(m, text, length, wrapWidth, [&](int c, int cx, int cy) {
        if (c == wanted) {
            x = cx;
            y = cy;
        }
    });
}

int UnicodeTrimToFit(const char16_t* text, int wrapWidth, int largestX, int largestY) {
    if (!text) {
        return 0;
    }
    const Metrics m = Metrics::Current();
    int best = 0;
    ForEachCaret(m, text, Length(text), wrapWidth, [&](int c, int cx, int cy) {
        // The walk goes on after a caret that is too far right, because carets on the next line
        // start at x 0 again. Counts rise, so the last match is the largest; 0 stays when none
        // fits.
        if (cx <= largestX && cy <= largestY) {
            best = c;
        }
    });
    return best;
}
