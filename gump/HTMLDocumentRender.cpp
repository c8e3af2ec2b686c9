// HTMLDocument: line layout, drawing, link rectangles and hit tests, caret placement.
#include "gump/HTMLDocument.h"

#include "render/GraphicManager.h"
#include "render/PixelFormat.h"
#include "render/UnicodeFont.h"
#include "render/UnicodeText.h"

#include <algorithm>

namespace {

// A line feed has an advance of 0, so without a width of its own a selected line end would leave
// no mark on screen.
constexpr int kFeedSelectionWidth = 8;
constexpr uint16_t kPixelBits555 = 0x7FFF;
constexpr uint16_t kPixelBits565 = 0xFFFF;

// Pictures hold the display's pixel format: 15-bit colours become 5:6:5 when it uses that.
uint16_t DisplayColour(int32_t colour) {
    // The mask drops everything above bit 14, so To565 is given a clean 15-bit value.
    const uint16_t c = static_cast<uint16_t>(colour & kPixelBits555);
    return GraphicManager::Use565() ? pixel::To565(c) : c;
}

uint16_t PixelBits() {
    return GraphicManager::Use565() ? kPixelBits565 : kPixelBits555;
}
constexpr char16_t kDots[] = u"...";

// Whether a Unicode font is there to draw with. The fonts are mapped on the first glyph request,
// so the document asks for the current font as any text does: an HTML area drawn before any
// other Unicode text still shows its words.
bool HasUnicodeFont() {
    const uint8_t* data = nullptr;
    size_t size = 0;
    GetCurrentUnicodeFontFile(data, size);
    return data != nullptr;
}

bool IsFeed(char16_t c) {
    return c == u'\n';
}

// Works on the overlap of area and clip. When they do not meet, a loop bound is already passed and
// no pixel is touched.
void InvertPixels(uint16_t* pixels, int pitch, const Rect& area, const Rect& clip) {
    const uint16_t bits = PixelBits();
    const int left = std::max(area.left, clip.left);
    const int right = std::min(area.right, clip.right);
    const int top = std::max(area.top, clip.top);
    const int bottom = std::min(area.bottom, clip.bottom);
    for (int y = top; y < bottom; ++y) {
        uint16_t* row = pixels + static_cast<ptrdiff_t>(y) * pitch;
        for (int x = left; x < right; ++x) {
            // Black becomes 1 here, not the full bit mask, while a pixel with all its bits set
            // becomes 0. Inverting twice therefore does not bring black back: 0 turns to 1, then
            // to 0x7FFE in the 15-bit format.
            row[x] = row[x] == 0 ? 1 : static_cast<uint16_t>(~row[x] & bits);
        }
    }
}

} // namespace

// Right and bottom are clamped against the already clamped left and top, so the result is never
// inverted. With width 100, a clip from 120 to 150 gives left 100 and right 100, an empty area.
Rect HTMLDocument::ClipOf(const Rect* clip, int width, int height) const {
    Rect c{0, 0, width, height};
    if (clip) {
        c.left = std::clamp(clip->left, 0, width);
        c.top = std::clamp(clip->top, 0, height);
        c.right = std::clamp(clip->right, c.left, width);
        c.bottom = std::clamp(clip->bottom, c.top, height);
    }
    return c;
}

// Flattens the first runCount runs into cells, one per UTF-16 unit, then cuts the cells into
// lines. Cell numbers are the indices used for selection, caret and hit tests, so characters that
// are not drawn keep their cell too. The result holds at least one line even for empty text, which
// lets CharPosition index the lines without a check.
HTMLDocument::Layout HTMLDocument::BuildLayout(int runCount, int available) const {
    Layout layout;
    runCount = std::min<int>(runCount, static_cast<int>(runs.size()));
    for (int r = 0; r < runCount; ++r) {
        const HTMLRun& run = runs[static_cast<size_t>(r)];
        uint32_t style = run.style;
        const auto widthIn = [&](uint32_t s) {
            PushUnicodeStyle(s);
            const int w = UnicodeGetStringWidth(run.text.c_str());
            PopUnicodeStyle();
            return w;
        };
        // Shrinking judges each run alone, by its whole text on one line. With 100 available and
        // indent 20, a big run 90 wide needs 110; if it measures 75 without the big bit it needs
        // 95 and stops there. Otherwise the small bit is added, and that outcome is not measured
        // again.
        if ((flags & kHtmlShrink) && widthIn(style) + run.indent > available) {
            bool fits = false;
            if (style & kHtmlBig) {
                style &= ~kHtmlBig;
                fits = widthIn(style) + run.indent <= available;
            }
            if (!fits) {
                style |= kHtmlSmall;
            }
        }
        layout.styles.push_back(style);
        PushUnicodeStyle(style);
        for (char16_t c : run.text) {
            const int advance = (IsFeed(c) || c == u'\r') ? 0 : UnicodeGetCharWidth(c);
            layout.cells.push_back(Cell{c, r, advance});
        }
        PopUnicodeStyle();
    }
    const std::vector<Cell>& cells = layout.cells;
    const int n = static_cast<int>(cells.size());
    const bool singleLine = flags & kHtmlSingleLine;
    // Ellipsis mode also turns wrapping off: a line must be able to run past the right edge for
    // Render to cut it with dots.
    const bool wrap = !(flags & (kHtmlSingleLine | kHtmlNoWrap | kHtmlEllipsis));
    // The width of the word that starts at cell k.
    const auto wordWidth = [&](int k) {
        int w = 0;
        for (int j = k; j < n; ++j) {
            const char16_t c = cells[static_cast<size_t>(j)].c;
            if (c == u' ' || IsFeed(c) ||
                (j > k && UnicodeCanBreak(cells[static_cast<size_t>(j) - 1].c, c))) {
                break;
            }
            w += cells[static_cast<size_t>(j)].advance;
        }
        return w;
    };
    int i = 0;
    // A line feed that is the document's first character starts no line of its own.
    if (n > 0 && !singleLine && IsFeed(cells[0].c)) {
        i = 1;
    }
    // Starts true when the loop below has nothing to do, so empty text or a lone feed still gets
    // one empty line at the end.
    bool lastFeed = n == 0 || i == n;
    while (i < n) {
        // By default the line takes all remaining cells; a break found below shortens it. Each
        // break sets next beyond i, which is what ends the outer loop.
        Line line{i, n, n, 0, false};
        int pen = runs[static_cast<size_t>(cells[static_cast<size_t>(i)].run)].indent;
        for (int j = i; j < n; ++j) {
            const Cell& cell = cells[static_cast<size_t>(j)];
            if (IsFeed(cell.c) && !singleLine) {
                line.end = j;
                line.next = j + 1;
                line.feed = true;
                break;
            }
            // Requiring j > i keeps at least one cell on the line. A word wider than the whole
            // area therefore overflows instead of producing empty lines forever.
            if (wrap && j > i) {
                // Breaking at a blank drops it: it lies at end, and the next line starts after it.
                // With 100 available, pen 60, a blank of 4 and a word of 40, the sum 104 breaks
                // the line; a word of 36 would stay.
                if (cell.c == u' ' && pen + cell.advance + wordWidth(j + 1) > available) {
                    line.end = j;
                    line.next = j + 1;
                    break;
                }
                // Between two characters that allow a break nothing is dropped, so next equals
                // end. Render relies on that difference when it places the caret.
                if (cell.c != u' ' && UnicodeCanBreak(cells[static_cast<size_t>(j) - 1].c, cell.c) &&
                    pen + wordWidth(j) > available) {
                    line.end = j;
                    line.next = j;
                    break;
                }
            }
            pen += cell.advance;
        }
        for (int j = line.start; j < line.end; ++j) {
            line.width += cells[static_cast<size_t>(j)].advance;
        }
        layout.lines.push_back(line);
        lastFeed = line.feed;
        i = line.next;
    }
    // Text ending in a feed needs an empty line after it for the caret: "ab" plus a feed gives
    // cells 0 to 1 on the first line and a second line starting at 3.
    if (lastFeed) {
        layout.lines.push_back(Line{n, n, n, 0, false});
    }
    return layout;
}

// Offset of a line from the left content edge. The run of the first cell decides indent and
// alignment for the whole line, and right wins over centre. With 200 available, indent 20 and
// width 99, the spare room is 80: right gives 100, centre 60. A line with no room to spare starts
// at its indent.
int HTMLDocument::LineOffset(const Layout& layout, const Line& line, int available) const {
    if (line.start >= static_cast<int>(layout.cells.size())) {
        return 0;
    }
    const int run = layout.cells[static_cast<size_t>(line.start)].run;
    const int indent = runs[static_cast<size_t>(run)].indent;
    const uint32_t style = layout.styles[static_cast<size_t>(run)];
    const int addition = available - indent - line.width - 1;
    if (addition < 0) {
        return indent;
    }
    if (style & kHtmlRight) {
        return indent + addition;
    }
    if (style & kHtmlCentre) {
        return indent + addition / 2;
    }
    return indent;
}

int HTMLDocument::Render(uint16_t* pixels, int width, int height, const Rect* clip, int scrollY,
                         int selectionStart, int selectionEnd, bool fillBackground) {
    // Cleared before the early return, so a render that draws nothing leaves no clickable
    // rectangles from the previous one.
    for (HTMLLink& link : links) {
        link.rects.clear();
        link.firstY = -1;
    }
    if (!pixels || width <= 0 || height <= 0 || runs.empty() || !HasUnicodeFont()) {
        return 0;
    }
    const Rect c = ClipOf(clip, width, height);
    scrollY = std::max(scrollY, 0);
    if (fillBackground) {
        for (int y = c.top; y < c.bottom; ++y) {
            std::fill(pixels + static_cast<ptrdiff_t>(y) * width + c.left,
                      pixels + static_cast<ptrdiff_t>(y) * width + c.right, DisplayColour(backgroundColour));
        }
    }
    // Margins count from the clipped area, not from the picture, so the clip also decides the wrap
    // width.
    const int left = leftMargin + c.left;
    const int rightLimit = c.right - rightMargin;
    const int available = rightLimit - left;
    const int runCount = (flags & kHtmlFirstRunOnly) ? 1 : static_cast<int>(runs.size());
    const Layout layout = BuildLayout(runCount, available);
    const int n = static_cast<int>(layout.cells.size());
    const bool selecting = !(flags & kHtmlReadOnly) && selectionStart >= 0;
    // A negative end means there is no selection, only a caret at the start. The ends may come in
    // either order: 5 and 2 select cells 2, 3 and 4.
    const int lo = std::min(selectionStart, selectionEnd < 0 ? selectionStart : selectionEnd);
    const int hi = std::max(selectionStart, selectionEnd < 0 ? selectionStart : selectionEnd);
    const bool caretOnly = selecting && lo == hi;
    const int firstTop = topMargin - scrollY + c.top;

    // Where each link run begins: its link's first y (an empty anchor run takes the line of the
    // character that follows it).
    {
        int cell = 0;
        size_t line = 0;
        for (int r = 0; r < runCount; ++r) {
            const HTMLRun& run = runs[static_cast<size_t>(r)];
            while (line + 1 < layout.lines.size() && cell >= layout.lines[line].next) {
                ++line;
            }
            if (run.link >= 0 && run.link < static_cast<int>(links.size()) &&
                links[static_cast<size_t>(run.link)].firstY < 0) {
                links[static_cast<size_t>(run.link)].firstY =
                    firstTop + kHtmlLineHeight * static_cast<int>(line) + scrollY;
            }
            cell += static_cast<int>(run.text.size());
        }
    }

    const auto invert = [&](int x0, int top, int x1) {
        if (x1 > x0) {
            InvertPixels(pixels, width, Rect{x0, top, x1, top + kHtmlLineHeight}, c);
        }
    };
    // Stores one rectangle for each stretch of a link's run on a line, so a wrapped link has
    // several. Empty stretches are dropped, as are those beyond the limit.
    const auto record = [&](int run, int x0, int top, int x1) {
        const HTMLRun& r = runs[static_cast<size_t>(run)];
        if (r.link < 0 || r.link >= static_cast<int>(links.size())) {
            return;
        }
        std::vector<Rect>& rects = links[static_cast<size_t>(r.link)].rects;
        if (x1 > x0 && static_cast<int>(rects.size()) < kHtmlMaxLinkRects) {
            rects.push_back(Rect{x0, top, x1, top + kHtmlLineHeight});
        }
    };
    char16_t glyph[2] = {0, 0};
    for (size_t k = 0; k < layout.lines.size(); ++k) {
        const Line& line = layout.lines[k];
        const int top = firstTop + kHtmlLineHeight * static_cast<int>(k);
        int x = left + LineOffset(layout, line, available);
        const bool visible = top < c.bottom && top + kHtmlLineHeight > c.top;
        const bool ellipsis = (flags & kHtmlEllipsis) && x + line.width > rightLimit;
        int dotsWidth = 0;
        int currentRun = -1;
        int partStart = x;
        uint16_t colour = 0;
        for (int j = line.start; j < line.end; ++j) {
            const Cell& cell = layout.cells[static_cast<size_t>(j)];
            // One style is pushed at a time: a change of run records and pops the old one before
            // pushing the next. The block after the loop does the same for the last run, also when
            // the dots ended the line early.
            if (cell.run != currentRun) {
                if (currentRun >= 0) {
                    record(currentRun, partStart, top, x);
                    PopUnicodeStyle();
                }
                currentRun = cell.run;
                partStart = x;
                const HTMLRun& run = runs[static_cast<size_t>(cell.run)];
                int32_t value = run.colour < 0 ? textColour : run.colour;
                // Following a link marks it in this document and in the program-wide ring, so a
                // target opened from another document shows as visited too. A run without the link
                // bit keeps its own colour even if it carries a link number.
                if ((run.style & kHtmlLink) && run.link >= 0 && run.link < static_cast<int>(links.size())) {
                    const HTMLLink& link = links[static_cast<size_t>(run.link)];
                    value =
                        (link.visited || HTMLVisitedRing::Contains(link.target)) ? visitedColour : linkColour;
                }
                colour = DisplayColour(value);
                // The style after shrinking must be used here, since the cell advances were
                // measured with it.
                PushUnicodeStyle(layout.styles[static_cast<size_t>(cell.run)]);
                dotsWidth = UnicodeGetStringWidth(kDots);
            }
            // Checks that the dots would still fit after this cell. With a limit of 100 and dots 9
            // wide, a cell of 8 at x 80 is drawn (97), but at 88 the dots take its place and end
            // at 97.
            if (ellipsis && x + cell.advance + dotsWidth > rightLimit) {
                if (visible) {
                    UnicodeDrawString(pixels, width, kDots, x, top, colour, c);
                }
                x += dotsWidth;
                break;
            }
            if (visible) {
                glyph[0] = cell.c;
                UnicodeDrawString(pixels, width, glyph, x, top, colour, c);
                // Inversion comes after the glyph is drawn, so the character changes along with
                // its background.
                if (selecting && !caretOnly && j >= lo && j < hi) {
                    invert(x, top, x + cell.advance);
                }
                if (caretOnly && j == lo) {
                    invert(x, top, x + 1);
                }
            }
            x += cell.advance;
        }
        if (currentRun >= 0) {
            record(currentRun, partStart, top, x);
            PopUnicodeStyle();
        }
        // The cell at end is outside the loop above, so its mark is made here. If next equals end
        // the line broke between characters, and that cell is drawn at the start of the next line
        // instead.
        if (visible && selecting && line.end < n && line.next > line.end) {
            // The line feed (or the wrapped blank) that ends the line.
            if (!caretOnly && IsFeed(layout.cells[static_cast<size_t>(line.end)].c) && line.end >= lo &&
                line.end < hi) {
                invert(x, top, x + kFeedSelectionWidth);
            }
            if (caretOnly && line.end == lo) {
                invert(x, top, x + 1);
            }
        }
        // A caret behind the last character has index n, which no cell carries, so it goes at the
        // end of the last line.
        if (visible && caretOnly && lo == n && k + 1 == layout.lines.size()) {
            invert(x, top, x + 1);
        }
    }
    return topMargin + kHtmlLineHeight * static_cast<int>(layout.lines.size()) + bottomMargin;
}

// Tests against the rectangles of the last Render, so it finds nothing before one. For an anchor
// the target stays empty, which tells a y of 0 or 1 from the result for a followed link.
int HTMLDocument::GetLinkAt(int x, int y, std::u16string& target) {
    target.clear();
    for (HTMLLink& link : links) {
        for (const Rect& r : link.rects) {
            if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) {
                continue;
            }
            if (link.target.empty()) {
                return -1;
            }
            link.visited = true;
            if (link.target[0] != u'#') {
                target = link.target;
                // The count is read before Add, so the position ends one below the old count: 2
                // after three earlier links, -1 for the first.
                const int before = HTMLVisitedRing::Count();
                HTMLVisitedRing::Add(link.target);
                HTMLVisitedRing::SetPosition(before - 1);
                return link.internal ? 1 : 0;
            }
            const std::u16string_view name = std::u16string_view(link.target).substr(1);
            for (const HTMLLink& anchor : links) {
                if (HtmlEqualNoCase(anchor.name, name)) {
                    return anchor.firstY;
                }
            }
            return -1;
        }
    }
    return -1;
}

int HTMLDocument::CharIndexAt(int x, int y, const Rect* clip, int scrollY) {
    if (runs.empty() || (flags & kHtmlReadOnly) || !clip) {
        return -1;
    }
    const int top = clip->top + topMargin - scrollY;
    if (y < top) {
        return -1;
    }
    const int available = clip->right - rightMargin - (clip->left + leftMargin);
    // Only the first run is laid out, so the returned index counts within that run's text.
    const Layout layout = BuildLayout(1, available);
    const size_t lineIndex = static_cast<size_t>((y - top) / kHtmlLineHeight);
    if (lineIndex >= layout.lines.size()) {
        return static_cast<int>(layout.cells.size());
    }
    const Line& line = layout.lines[lineIndex];
    int pen = clip->left + leftMargin + runs[0].indent;
    for (int j = line.start; j < line.end; ++j) {
        const int advance = layout.cells[static_cast<size_t>(j)].advance;
        // The whole width of a character belongs to its own index, and a point left of the line
        // gives its first cell.
        if (x < pen + advance) {
            return j;
        }
        pen += advance;
    }
    return line.end;
}

bool HTMLDocument::CharPosition(int index, int& x, int& y, const Rect* clip, int scrollY) {
    if (runs.empty() || (flags & kHtmlReadOnly) || !clip || index < 0) {
        return false;
    }
    const int available = clip->right - rightMargin - (clip->left + leftMargin);
    const Layout layout = BuildLayout(1, available);
    size_t k = 0;
    // Stops at the last line, so an index beyond the text lands at its end.
    while (k + 1 < layout.lines.size() && index >= layout.lines[k].next) {
        ++k;
    }
    const Line& line = layout.lines[k];
    int pen = clip->left + leftMargin + runs[0].indent;
    // Capping at line.end puts the index of a feed or a dropped blank right behind the line's last
    // drawn character.
    for (int j = line.start; j < std::min(index, line.end); ++j) {
        pen += layout.cells[static_cast<size_t>(j)].advance;
    }
    x = pen;
    y = clip->top + topMargin - scrollY + kHtmlLineHeight * static_cast<int>(k);
    return true;
}
