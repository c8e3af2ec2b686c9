/*
 * Loads bitmap fonts into a table of 25 slots and measures, wraps and draws text with the glyphs
 * found there. Measuring and drawing share the same helpers: Overflow finds where a line is too
 * wide, WrapLayout turns that into lines and passes each to a callback, and Measure gives a line's
 * height and baseline. The block drawing, the extent calculation and the caret functions are such
 * callbacks, so their line breaks agree. Pixels are written in DrawGlyphWith, whose zero result
 * ends a run. Fonts must be loaded before text is laid out, and replacing one destroys the old
 * font object.
 */
#include "render/FontManager.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "app/ByteReader.h"
#include "app/FileManager.h"
#include "app/KVReport.h"
#include "app/Settings.h"
#include "app/Verdata.h"
#include "platform/MessageBox.h"
#include "render/GraphicManager.h"
#include "render/HueManager.h"
#include "render/PixelFormat.h"
#include "render/SpanOperators.h"

namespace {

// Owns the fonts; an empty slot is an absent font. GetFont hands out the bare pointer, so a caller
// must not keep it across startup, a patch, a reload or shutdown, which destroy the object behind
// it.
std::unique_ptr<CFont> fonts[FontManager::kFontCount];

// Grey-only flags of fonts 0-8 (the others have 0).
constexpr uint32_t kGreyOnly[9] = {1, 1, 1, 1, 0, 0, 0, 1, 0};

const char* const kFontsFile = "fonts.mul";

const CFont* Font(int font) {
    return (font >= 0 && font < FontManager::kFontCount) ? fonts[font].get() : nullptr;
}

void MissingFont() {
    platform::ShowMessageBox("Error", "Missing Font!");
}

// The font a drawing call uses: an invalid number gives null quietly, an empty slot shows the
// "Missing Font!" box.
const CFont* DrawingFont(int font) {
    if (font < 0 || font >= FontManager::kFontCount) {
        return nullptr;
    }
    // The box does not end the call: the slot is still empty, so null is returned below and the
    // drawing function gives 0. Each further call with this font shows the box again.
    if (!fonts[font]) {
        MissingFont();
    }
    return fonts[font].get();
}

// Characters outside 32-255 have no glyph and count as width 0, so line feeds and other control
// characters never make a line wider.
int Width(const CFont& f, unsigned c) {
    const Bitmap16* glyph = f.Glyph(c);
    return glyph ? glyph->width : 0;
}

template <typename CharT> int Width(const CFont& f, const CharT* text, int length) {
    int width = 0;
    for (int i = 0; i < length; ++i) {
        // The step through the unsigned type matters where char is signed: byte 0xE9 would
        // otherwise become a huge code instead of 233 and lose its glyph.
        width += Width(f, static_cast<unsigned>(static_cast<std::make_unsigned_t<CharT>>(text[i])));
    }
    return width;
}

unsigned Code(char c) {
    return static_cast<unsigned char>(c);
}

struct LineMetrics {
    int width = 0;
    int height = 0;
    int baseline = -1;
};

// Height is the largest rise above the baseline plus the largest descent, not the tallest glyph.
// Glyphs of height 10, descent 0 and height 9, descent 3 give above 10, below 3, height 13 and
// baseline 9. A text without glyphs gives height 0 and baseline -1.
LineMetrics Measure(const CFont& f, const char* text, int length) {
    int above = 0;
    int below = 0;
    int width = 0;
    for (int i = 0; i < length; ++i) {
        const unsigned c = Code(text[i]);
        const Bitmap16* glyph = f.Glyph(c);
        if (!glyph) {
            continue; // control characters
        }
        width += glyph->width;
        above = std::max(above, glyph->height - f.Descent(c));
        below = std::max(below, f.Descent(c));
    }
    return LineMetrics{width, above + below, above - 1};
}

// Where a line of text[0, length) overflows width: the index at which the running width first
// exceeds it, or -1 when everything fits. candidate receives the last break candidate (-1 for
// none): a blank at index i >= 2 makes i - 1 one.
int Overflow(const CFont& f, const char* text, int length, int width, int& candidate, int& reached) {
    candidate = -1;
    reached = 0;
    for (int i = 0; i < length; ++i) {
        const unsigned c = Code(text[i]);
        // The test comes before the width is added, so a blank that itself overflows the line
        // still counts as a break. In "ab cd" the blank at index 2 makes candidate 1, the last
        // character of "ab".
        if (i >= 2 && c == ' ') {
            candidate = i - 1;
        }
        reached += Width(f, c);
        if (reached > width) {
            return i;
        }
    }
    return -1;
}

// Returns the advance, or 0 when the character has no usable glyph or does not fit sideways;
// DrawRun stops at that 0. A glyph wholly above or below the clip rect still returns its width, so
// the pen moves on although no row is drawn.
int DrawGlyphWith(const CFont& f, int x, int baselineY, int hue, unsigned c, uint16_t* destination, int pitch,
                  const Rect& clip) {
    if (c < CFont::kFirstChar || c > 255) {
        return 0;
    }
    const Bitmap16* glyph = f.Glyph(c);
    if (!glyph || glyph->width == 0) {
        return 0;
    }
    const int width = glyph->width;
    const int height = glyph->height;
    // Sideways a glyph is drawn whole or not at all; only rows are clipped. The right edge is
    // exclusive: with clip.right 100 a glyph 8 wide may start at 92 at the latest.
    if (x < clip.left || x + width - 1 >= clip.right) {
        return 0;
    }
    // Puts the glyph's last row descent rows below the baseline. With baseline 20, height 10 and
    // descent 2, top is 13 and the last row is 22. If clip.bottom is 20, lastRow becomes 6, which
    // is screen row 19.
    const int top = baselineY + f.Descent(c) - height + 1;
    const int firstRow = top < clip.top ? clip.top - top : 0;
    const int lastRow = (top + height > clip.bottom) ? clip.bottom - top - 1 : height - 1;

    const bool hued = hue != 0;
    const int record = HueManager::RecordIndex(hue - 1);
    const bool greyOnly = f.greyOnly != 0;
    const bool to565 = GraphicManager::Use565();
    // The span hue is state shared with other drawing, so it is saved here and put back after the
    // rows. Grey-only fonts leave it alone because SpanTextHue takes the record as an argument.
    const int savedHue = GetSpanHue();
    if (hued && !greyOnly) {
        SetSpanHue(record);
    }
    uint16_t shaded[256];
    for (int r = firstRow, n = 0; r <= lastRow; ++r, ++n) {
        const uint16_t* source = glyph->Row(r);
        uint16_t* target = destination + static_cast<ptrdiff_t>(top + r) * pitch + x;
        if (settings.ShadedFonts) {
            // The darkening grows by one step every two drawn rows: s is 0 for the first, 1 for
            // the next two, then 2 for two more. n counts from the first row inside the clip rect,
            // not from the glyph's top.
            const int s = (n + 1) / 2;
            for (int i = 0; i < width; ++i) {
                const uint16_t p = source[i];
                if (p == 0) {
                    shaded[i] = 0;
                    continue;
                }
                int channel[3] = {pixel::Red(p), pixel::Green(p), pixel::Blue(p)};
                for (int& ch : channel) {
                    // Channels stop at 1 rather than 0 so that a dark pixel does not become 0,
                    // which means transparent. With s = 3, a channel of 10 becomes 7 and one of 3
                    // becomes 1.
                    ch = ch > s ? ch - s : 1;
                }
                shaded[i] = pixel::Make(channel[0], channel[1], channel[2]);
            }
            source = shaded;
        }
        if (!hued) {
            SpanCopyOpaque(target, source, width);
        } else if (!greyOnly) {
            SpanHueOpaque(target, source, width);
        } else {
            SpanTextHue(target, source, width, record);
        }
        // Conversion comes last because shading and hueing work on the 5:5:5 values. Only pixels
        // where the source is not 0 are converted; the background seen through the glyph is left
        // as it was.
        if (to565) {
            for (int i = 0; i < width; ++i) {
                if (source[i]) {
                    target[i] = pixel::To565(target[i]);
                }
            }
        }
    }
    if (hued && !greyOnly) {
        SetSpanHue(savedHue);
    }
    return width;
}

// Draws characters from pen until one draws nothing; returns the pen after the last drawn one.
template <typename CharT>
int DrawRun(const CFont& f, int pen, int baseline, int hue, const CharT* text, int length,
            uint16_t* destination, int pitch, const Rect& clip) {
    for (int i = 0; i < length; ++i) {
        // Wide text passes its full code here, so a character above 255 draws nothing and ends the
        // run.
        const unsigned c = static_cast<std::make_unsigned_t<CharT>>(text[i]);
        const int advance = DrawGlyphWith(f, pen, baseline, hue, c, destination, pitch, clip);
        if (advance == 0) {
            break;
        }
        pen += advance;
    }
    return pen;
}

// Draws the text whole when it ends by clip.right, otherwise drops characters from the end until
// the rest and three dots fit. With x 10, clip.right 50, eight characters 6 wide and dots 2 wide,
// 58 is too far; five characters are kept, since 10 + 6 + 30 = 46.
template <typename CharT>
void DrawEllipsis(const CFont& f, int x, int baselineY, int hue, const CharT* text, int length,
                  uint16_t* destination, int pitch, const Rect& clip) {
    int width = Width(f, text, length);
    int keep = length;
    const bool shortened = x + width > clip.right;
    if (shortened) {
        const int dots = 3 * Width(f, '.');
        // If even the dots are too wide, keep reaches 0 and the run below draws as many dots as
        // fit.
        while (keep > 0 && x + dots + width > clip.right) {
            --keep;
            width -= Width(f, static_cast<unsigned>(static_cast<std::make_unsigned_t<CharT>>(text[keep])));
        }
    }
    const int pen = DrawRun(f, x, baselineY, hue, text, keep, destination, pitch, clip);
    // The dots start where the run really ended, which is earlier than the measured width if a
    // character in the text drew nothing.
    if (shortened) {
        static const char kDots[] = "...";
        DrawRun(f, pen, baselineY, hue, kDots, 3, destination, pitch, clip);
    }
}

// Copies a text into the work buffer as the layout functions do: at most kMaxTextBytes bytes
// (longer texts are logged under the caller's name), then a line feed.
int CopyToWork(char* work, const char* text, const char* caller) {
    int length = static_cast<int>(std::strlen(text));
    if (length > FontManager::kMaxTextBytes - 1) {
        KVReport::message("FontManager::%s - OVERFLOW: msg is %d bytes\n", caller, length + 1);
        length = std::min(length, FontManager::kMaxTextBytes);
    }
    std::memcpy(work, text, static_cast<size_t>(length));
    // The added line feed has no glyph, so it takes no width and ends the drawing of the last
    // line. It also gives the caret at the end of the text an index of its own. The returned
    // length counts it: a text of 300 bytes is cut to 255 and gives 256.
    work[length] = '\n';
    work[length + 1] = 0;
    return length + 1;
}

// One line of a wrapped layout. start and next are positions in the text given to the layout
// (meaningful without an indent): the line's first character and where the next line begins.
struct WrappedLine {
    // Points into the work buffer of WrapLayout, which is overwritten between lines when there is
    // an indent, so it is valid only during the callback. It is not terminated at length.
    const char* text;
    // Includes the indent blanks and, on the last line, the line feed.
    int length;
    int start;
    int next;
    bool last;
};

// The word wrap shared by DrawstringBuf, CalcInfoWrap and the caret functions. Calls fn for
// every line, the last one included.
template <typename Fn>
void WrapLayout(const CFont& f, const char* text, int wrapWidth, int indent, const char* caller, Fn fn) {
    // The first line gets no indent; the lines after it do. A line feed inside the text is not a
    // break, since it is only a character without width. At least one line is reported, even for
    // an empty text.
    char work[FontManager::kWorkBufferBytes];
    int remaining = CopyToWork(work, text, caller);
    // The text left (at most kMaxTextBytes plus the line feed) and an indent must fit the buffer.
    indent = std::clamp(indent, 0, FontManager::kWorkBufferBytes - 2 - (FontManager::kMaxTextBytes + 1));
    char* rest = work;
    int applied = 0;  // indent blanks in front of rest
    int consumed = 0; // characters of the text before rest (after its indent)
    for (;;) {
        int candidate;
        int reached;
        const int i = Overflow(f, rest, remaining, wrapWidth, candidate, reached);
        // -1 means that the rest fits. 0 means that its first character alone is wider than
        // wrapWidth; no cut could help, so the whole rest becomes the last line and the loop ends.
        if (i <= 0) {
            fn(WrappedLine{rest, remaining, consumed, consumed + remaining - applied, true});
            return;
        }
        // Breaks at the last blank found, or cuts the word before the character that overflowed.
        // end is the index of the last character kept on the line.
        int end = candidate >= 0 ? candidate : i - 1;
        if (end < applied) {
            // The only break lies inside the indent: cut the word instead, and take at least one
            // character of the text so that every line moves on.
            end = std::max(i - 1, applied);
        }
        if (end >= remaining - 1) {
            // Only possible through the indent rule above: the line would take the final line
            // feed, so what is left is the last line.
            fn(WrappedLine{rest, remaining, consumed, consumed + remaining - applied, true});
            return;
        }
        // One blank at the break is swallowed: "ab cd" broken after "ab" has end 1 and next 3, so
        // the next line starts with "c". Further blanks stay at the start of that line. The
        // closing line feed is never taken here, so there is always something left for the last
        // line.
        int next = end + 1;
        if (next < remaining && rest[next] == ' ') {
            ++next;
        }
        fn(WrappedLine{rest, end + 1, consumed, consumed + next - applied, false});
        // Counts characters of the text only, without the inserted blanks: with an indent of 4 and
        // next 9, five characters were used up.
        consumed += next - applied;
        rest += next;
        remaining -= next;
        applied = 0;
        if (indent > 0) {
            // The rest is moved within the same buffer and may overlap its new place, hence
            // memmove. The extra byte is the terminator. The move must come before the blanks are
            // written, as they can cover the old place of the rest.
            std::memmove(work + indent, rest, static_cast<size_t>(remaining) + 1);
            std::memset(work, ' ', static_cast<size_t>(indent));
            rest = work;
            remaining += indent;
            applied = indent;
        }
    }
}

// Calls fn(count, x, y) with the caret before every character index from 0 to the end of the
// (cut) text, in order.
template <typename Fn> int WrapCarets(const CFont& f, const char* text, int wrapWidth, Fn fn) {
    int height = 0;
    int end = 0;
    WrapLayout(f, text, wrapWidth, 0, "GetStringWrapEndXY", [&](const WrappedLine& line) {
        // For a broken line the range also takes in the swallowed blank. In "ab cd" broken after
        // "ab", index 2 has its caret at the end of the first line and index 3 starts the second,
        // so no index is skipped or given twice.
        const int lastIndex = line.last ? line.start + line.length - 1 : line.next - 1; // the line feed
        int x = 0;
        for (int index = line.start; index <= lastIndex; ++index) {
            fn(index, x, height);
            // The swallowed blank lies past the line's length and adds no width.
            if (index - line.start < line.length) {
                x += Width(f, Code(line.text[index - line.start]));
            }
        }
        end = lastIndex;
        height += Measure(f, line.text, line.length).height;
    });
    return end;
}

} // namespace

// The arrays have no initialisers of their own, so they are cleared here. The destructor relies on
// it: a font abandoned halfway through loading has null in the slots not yet read.
CFont::CFont() {
    KVReport::message("CFont::CFont(): begin.\n");
    std::fill(std::begin(glyphs), std::end(glyphs), nullptr);
    std::fill(std::begin(descents), std::end(descents), 0);
}

CFont::~CFont() {
    KVReport::message("CFont::~CFont()\n");
    for (Bitmap16*& glyph : glyphs) {
        delete glyph;
        glyph = nullptr;
    }
}

void FontManager::startup() {
    KVReport::print("FontManager::startup: starting...\n");
    for (auto& font : fonts) {
        font.reset();
    }
    LoadFonts();
    // Must follow LoadFonts, because each loaded font is a new object whose flag starts at 0.
    for (int font = 0; font < 9; ++font) {
        if (fonts[font]) {
            fonts[font]->greyOnly = kGreyOnly[font];
        }
    }
    KVReport::print("FontManager::startup: started.\n");
}

int FontManager::LoadFonts() {
    FILE* file = FileManager::open(kFontsFile, "rb");
    if (!file) {
        KVReport::fatal("FontManager::LoadFonts: cannot open '%s'.\n", kFontsFile);
        return 0;
    }
    const long long size = FileManager::getOpenFileSize(file);
    std::vector<uint8_t> bytes(size > 0 ? static_cast<size_t>(size) : 0);
    const size_t got = bytes.empty() ? 0 : FileManager::read(bytes.data(), 1, bytes.size(), file);
    FileManager::close(file);
    // Cuts the buffer to what was really read, so that a short read is seen as a truncated file
    // and not as a run of zero bytes.
    bytes.resize(got);
    // A file that is cut short still gives 1 here; the fonts complete before the cut stay loaded.
    LoadFontsFromBytes(bytes.data(), bytes.size());
    return 1;
}

namespace {

// Reads the 224 glyph records of one font; false (the font is incomplete) when they run past
// the end of the bytes.
static_assert(std::endian::native == std::endian::little, "glyph pixels are copied as they are stored");

bool ReadGlyphs(ByteReader& reader, CFont& font, int& failedGlyph) {
    for (int g = 0; g < CFont::kGlyphCount; ++g) {
        const uint8_t width = reader.U8();
        const uint8_t height = reader.U8();
        const int8_t descent = reader.I8();
        const size_t pixels = static_cast<size_t>(width) * height;
        // The size is checked before the bitmap is made and before the copy, so neither goes ahead
        // on a damaged record. Ok covers the three header bytes, Has the two bytes for each pixel.
        if (!reader.Ok() || !reader.Has(pixels * 2)) {
            failedGlyph = g;
            return false;
        }
        // The pixels are known to be there: little-endian 16-bit values, this machine's own
        // order, copied in one piece and then stepped over.
        auto* glyph = new Bitmap16(width, height);
        if (pixels > 0) {
            std::memcpy(glyph->pixels.data(), reader.Current(), pixels * 2);
        }
        reader.Skip(pixels * 2);
        // From here the font owns the glyph, so a later failure in the loop frees it together with
        // the font.
        font.glyphs[g] = glyph;
        font.descents[g] = descent;
    }
    return true;
}

} // namespace

bool FontManager::LoadFontsFromBytes(const uint8_t* data, size_t size) {
    ByteReader reader(data, size);
    for (int font = 0; font < kFontCount; ++font) {
        fonts[font].reset();
    }
    for (int font = 0; font < kFontCount; ++font) {
        const uint8_t header = reader.U8();
        if (!reader.Ok()) {
            KVReport::error("FontManager::LoadFonts: '%s' ends before font %d.\n", kFontsFile, font);
            return false;
        }
        // An absent font takes only this one byte; the next byte is already the header of the
        // following font.
        if (header == 0) {
            continue;
        }
        auto loaded = std::make_unique<CFont>();
        int failed = 0;
        // Records carry no total size, so after a cut there is no way to find the next font and
        // loading stops. The partly read font is destroyed and its slot stays empty.
        if (!ReadGlyphs(reader, *loaded, failed)) {
            KVReport::error("FontManager::LoadFonts: '%s' is cut short in font %d, glyph %d.\n", kFontsFile,
                            font, failed);
            return false;
        }
        fonts[font] = std::move(loaded);
    }
    return true;
}

bool FontManager::ReplaceFontFromBytes(int font, const uint8_t* data, size_t size) {
    if (font < 0 || font >= kFontCount) {
        return false;
    }
    ByteReader reader(data, size);
    auto replacement = std::make_unique<CFont>();
    int failed = 0;
    if (!ReadGlyphs(reader, *replacement, failed)) {
        KVReport::error("FontManager: the patch of font %d is cut short at glyph %d.\n", font, failed);
        return false;
    }
    // The old font is released only after all the records were read, so a bad patch leaves it in
    // use.
    fonts[font] = std::move(replacement);
    return true;
}

void FontManager::ApplyVerdataPatches() {
    Verdata::applyFontPatches([](int font, const std::vector<Verdata::FontGlyph>& glyphs) {
        // A patch must bring all 224 glyphs; one with another count is ignored and the font in the
        // slot stays.
        if (font < 0 || font >= kFontCount || glyphs.size() != CFont::kGlyphCount) {
            return;
        }
        auto replacement = std::make_unique<CFont>();
        for (int g = 0; g < CFont::kGlyphCount; ++g) {
            const Verdata::FontGlyph& from = glyphs[g];
            auto* glyph = new Bitmap16(from.width, from.height);
            // Copies no more than both sides hold, in case the patch has a different number of
            // pixels than its width and height call for.
            const size_t count = std::min(glyph->pixels.size(), from.pixels.size());
            std::copy(from.pixels.begin(), from.pixels.begin() + static_cast<ptrdiff_t>(count),
                      glyph->pixels.begin());
            replacement->glyphs[g] = glyph;
            replacement->descents[g] = static_cast<int8_t>(from.yOffset);
        }
        fonts[font] = std::move(replacement);
    });
}

void FontManager::shutdown() {
    KVReport::print("FontManager::shutdown: stopping...\n");
    for (auto& font : fonts) {
        font.reset();
    }
    KVReport::print("FontManager::shutdown: stopped.\n");
}

const CFont* FontManager::GetFont(int font) {
    return Font(font);
}

bool FontManager::IsFontLoaded(int font) {
    return Font(font) != nullptr;
}

bool FontManager::HasGlyph(int font, unsigned c) {
    const CFont* f = Font(font);
    // A glyph of width 0 counts as missing, in line with DrawGlyphWith, which draws nothing for
    // it.
    return f && Width(*f, c) != 0;
}

int FontManager::GetCharWidth(int font, unsigned c) {
    const CFont* f = Font(font);
    return f ? Width(*f, c) : 0;
}

int FontManager::GetStringWidthN(int font, int count, const char* text) {
    const CFont* f = Font(font);
    if (!f || !text || count <= 0) {
        return 0;
    }
    int width = 0;
    // Stops at the terminator, so count may be larger than the text.
    for (int i = 0; i < count && text[i]; ++i) {
        width += Width(*f, Code(text[i]));
    }
    return width;
}

int FontManager::GetStringInfo(int font, const char* text, int& width, int& height, int& baseline) {
    const CFont* f = Font(font);
    // For an absent font the three outputs are left untouched, so the caller must check the
    // result. A null text is measured as an empty one.
    if (!f) {
        return 0;
    }
    const LineMetrics m = Measure(*f, text ? text : "", text ? static_cast<int>(std::strlen(text)) : 0);
    width = m.width;
    height = m.height;
    baseline = m.baseline;
    return 1;
}

int FontManager::FindBreak(int font, const char* text, int width, int* widthReached) {
    const CFont* f = Font(font);
    int candidate = -1;
    int reached = 0;
    int result = -1;
    if (f && text) {
        const int i = Overflow(*f, text, static_cast<int>(std::strlen(text)), width, candidate, reached);
        if (i >= 0) {
            result = candidate >= 0 ? candidate : i - 1;
        }
    }
    // The width includes the character that overflowed, so it is above the limit when the text
    // does not fit. Without a font or a text it is 0.
    if (widthReached) {
        *widthReached = reached;
    }
    return result;
}

int FontManager::GetFitCount(int font, const char* text, int width) {
    const CFont* f = Font(font);
    if (!f || !text) {
        return 0;
    }
    int left = width;
    int count = 0;
    for (; text[count]; ++count) {
        const int w = Width(*f, Code(text[count]));
        // The kept characters must stay narrower than width, not merely fit: with width 20 and
        // characters 10 wide the count is 1, whereas Overflow would accept two.
        if (w >= left) {
            break;
        }
        left -= w;
    }
    return count;
}

int FontManager::CalcInfoWrap(int font, const char* text, int wrapWidth, int& largestWidth, int& totalHeight,
                              int& firstBaseline, int indent) {
    const CFont* f = Font(font);
    if (!f || !text) {
        return 0;
    }
    int largest = 0;
    int total = 0;
    bool first = true;
    WrapLayout(*f, text, wrapWidth, indent, "CalcInfoWrap", [&](const WrappedLine& line) {
        const LineMetrics m = Measure(*f, line.text, line.length);
        largest = std::max(largest, m.width);
        total += m.height;
        // WrapLayout reports at least one line, so firstBaseline is always set when 1 is returned.
        if (first) {
            firstBaseline = m.baseline;
            first = false;
        }
    });
    largestWidth = largest;
    totalHeight = total;
    return 1;
}

void FontManager::GetStringWrapEndXY(int font, int index, const char* text, int wrapWidth, int& x, int& y) {
    x = 0;
    y = 0;
    const CFont* f = Font(font);
    if (!f || !text) {
        return;
    }
    const int length = static_cast<int>(std::strlen(text));
    KVReport::message("FontManager::GetStringWrapEndXY - msg is %d bytes\n", length + 1);
    // Carets exist for every index up to the end of the kept text.
    const int wanted = std::clamp(index, 0, std::min(length, kMaxTextBytes));
    // Each index is reported once, so exactly one call matches. An index out of range was clamped
    // to the nearest caret.
    WrapCarets(*f, text, wrapWidth, [&](int count, int cx, int cy) {
        if (count == wanted) {
            x = cx;
            y = cy;
        }
    });
}

int FontManager::TrimToFit(int font, const char* text, int wrapWidth, int largestX, int largestY) {
    const CFont* f = Font(font);
    if (!f || !text) {
        return 0;
    }
    const int length = static_cast<int>(std::strlen(text));
    int best = 0;
    const int end = WrapCarets(*f, text, wrapWidth, [&](int count, int cx, int cy) {
        // Indices arrive in rising order, so the last match is the largest. The scan cannot stop
        // at the first failure: x returns to 0 on the next line, where a later caret may fit
        // again.
        if (count <= length && cx <= largestX && cy <= largestY) {
            best = count;
        }
    });
    // Characters past the kept part all have the caret of its end.
    if (best == end && length > end) {
        best = length;
    }
    return best;
}

int FontManager::DrawGlyph(int font, int x, int baselineY, int hue, unsigned c, uint16_t* destination,
                           int pitch, const Rect& clip) {
    const CFont* f = Font(font);
    if (!f || !destination) {
        return 0;
    }
    return DrawGlyphWith(*f, x, baselineY, hue, c, destination, pitch, clip);
}

int FontManager::DrawString(int x, int baselineY, int font, int hue, const char* text, uint16_t* destination,
                            int pitch, const Rect& clip) {
    const CFont* f = DrawingFont(font);
    if (!f) {
        return 0;
    }
    if (text && destination) {
        DrawRun(*f, x, baselineY, hue, text, static_cast<int>(std::strlen(text)), destination, pitch, clip);
    }
    // 1 means that the font was there, not that the whole text was drawn; the run may have ended
    // at the clip edge.
    return 1;
}

int FontManager::DrawStringBufEllips(int x, int baselineY, int font, int hue, const char* text,
                                     uint16_t* destination, int pitch, const Rect& clip) {
    const CFont* f = DrawingFont(font);
    if (!f) {
        return 0;
    }
    if (!text || !destination) {
        return 1;
    }
    char work[kWorkBufferBytes];
    const int length = CopyToWork(work, text, "DrawStringBufEllips") - 1; // without the line feed
    DrawEllipsis(*f, x, baselineY, hue, work, length, destination, pitch, clip);
    return 1;
}

int FontManager::DrawWideStringBufEllips(int x, int baselineY, int font, int hue, const char16_t* text,
                                         uint16_t* destination, int pitch, const Rect& clip) {
    const CFont* f = DrawingFont(font);
    if (!f) {
        return 0;
    }
    if (!text || !destination) {
        return 1;
    }
    int length = 0;
    // Reads at most 256 units, so a longer text is cut there without needing a terminator. The
    // text is used in place, as nothing has to be added to it.
    while (length < 256 && text[length]) {
        ++length;
    }
    DrawEllipsis(*f, x, baselineY, hue, text, length, destination, pitch, clip);
    return 1;
}

int FontManager::DrawstringBuf(int x, int y, int font, int hue, const char* text, int wrapWidth,
                               uint16_t* destination, int pitch, const Rect& clip, int indent, int lineHeight,
                               bool centre) {
    if (!text) {
        return 0;
    }
    const CFont* f = DrawingFont(font);
    if (!f) {
        return 0;
    }
    // Grows with each line, so y + height is the top of the current line. A null destination draws
    // nothing but still gives the total height.
    int height = 0;
    WrapLayout(*f, text, wrapWidth, indent, "DrawstringBuf", [&](const WrappedLine& line) {
        const LineMetrics m = Measure(*f, line.text, line.length);
        const int left = centre ? x + (wrapWidth - m.width) / 2 : x;
        if (destination) {
            DrawRun(*f, left, y + height + m.baseline, hue, line.text, line.length, destination, pitch, clip);
        }
        // A fixed lineHeight changes only the distance between lines; within a line the baseline
        // still comes from its own glyphs.
        height += lineHeight != 0 ? lineHeight : m.height;
    });
    return height;
}

void FontManager::ResetForTests() {
    for (auto& font : fonts) {
        font.reset();
    }
}
