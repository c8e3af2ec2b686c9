#pragma once
// HTMLDocument: a UTF-16 text with a small HTML subset turned into styled runs and drawn into a
// 16-bit picture with the Unicode fonts: word wrap, alignment, headings, bold, italic,
// underline, three sizes, colours, block quotes, margins, links with visited colours and
// clickable rectangles, a selection and a caret. Also the program-wide ring of followed links
// and two text routines of the messenger (a date parser and a delimited-text extractor).
#include "render/Rect.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Document limits.
constexpr int kHtmlMaxRuns = 2000;
constexpr int kHtmlMaxLinks = 500;
constexpr int kHtmlMaxLinkRects = 50;
constexpr int kHtmlMaxTitle = 255;
constexpr int kHtmlMaxAttribute = 256;
constexpr int kHtmlLineHeight = 18;
// Elements nested deeper than this are not opened: the rest of the text is shown as it is.
constexpr int kHtmlMaxDepth = 32;

// Default colours (15-bit).
constexpr int32_t kHtmlDefaultLinkColour = 0x001F;
constexpr int32_t kHtmlDefaultVisitedColour = 0x7C00;
constexpr int32_t kHtmlQuoteColour = 480;
constexpr int32_t kHtmlQuoteIndent = 20;

// Style word bits.
constexpr uint32_t kHtmlSmall = 0x0002;
constexpr uint32_t kHtmlBig = 0x0004;
constexpr uint32_t kHtmlItalic = 0x0008;
constexpr uint32_t kHtmlBold = 0x0010;
constexpr uint32_t kHtmlUnderline = 0x0020;
constexpr uint32_t kHtmlEm = 0x0040;
constexpr uint32_t kHtmlStrong = 0x0080;
constexpr uint32_t kHtmlH1 = 0x0100;
constexpr uint32_t kHtmlHeadings = 0x3F00; // H1 to H6
constexpr uint32_t kHtmlRight = 0x4000;
constexpr uint32_t kHtmlCentre = 0x8000;
constexpr uint32_t kHtmlLink = 0x10000;

// Document flags (the HTML box adds its own bits beside these).
constexpr uint32_t kHtmlSingleLine = 0x0001;
constexpr uint32_t kHtmlReadOnly = 0x0002;
constexpr uint32_t kHtmlNoWrap = 0x0008;
constexpr uint32_t kHtmlEllipsis = 0x0010;
constexpr uint32_t kHtmlPlainText = 0x0020;
constexpr uint32_t kHtmlLinksOff = 0x0040;
constexpr uint32_t kHtmlShrink = 0x0100;
constexpr uint32_t kHtmlFirstRunOnly = 0x0400;
constexpr uint32_t kHtmlAllBold = 0x0800;
constexpr uint32_t kHtmlAllItalic = 0x1000;

struct HTMLRun {
    std::u16string text;
    int32_t colour = -1; // -1: the document's text colour
    uint32_t style = 0;
    int32_t link = -1;
    int32_t indent = 0;
};

struct HTMLLink {
    std::u16string name;
    std::u16string target;
    bool internal = false;
    bool visited = false;
    int32_t firstY = -1; // content y of the link's first run at the last render
    std::vector<Rect> rects;
};

class HTMLDocument {
public:
    HTMLDocument(const char16_t* text, uint32_t flags, int32_t textColour);

    void Clear();
    // Appends [first, last) as a run; refused for a null pointer, last before first, or a full
    // run list.
    bool AddRun(const char16_t* first, const char16_t* last, uint32_t style, int32_t colour, int32_t link,
                int32_t indent);
    // Draws into pixels (width x height, pitch = width); returns the document height, 0 when
    // nothing can be drawn.
    int Render(uint16_t* pixels, int width, int height, const Rect* clip, int scrollY, int selectionStart,
               int selectionEnd, bool fillBackground);
    // -1 no link (or an empty target or an unknown anchor); 0 or 1 (internal) for a followed
    // link with its target copied out; the anchor's first y for a "#name" target.
    int GetLinkAt(int x, int y, std::u16string& target);
    int CharIndexAt(int x, int y, const Rect* clip, int scrollY);
    bool CharPosition(int index, int& x, int& y, const Rect* clip, int scrollY);

    int32_t topMargin = 0;
    int32_t rightMargin = 0;
    int32_t bottomMargin = 0;
    int32_t leftMargin = 0;
    int32_t textColour = 0;
    int32_t backgroundColour = 0;
    int32_t linkColour = kHtmlDefaultLinkColour;
    int32_t visitedColour = kHtmlDefaultVisitedColour;
    uint32_t flags = 0;
    std::u16string title = u"KORVANE";
    std::vector<HTMLRun> runs;
    std::vector<HTMLLink> links;

private:
    struct Cell {
        char16_t c;
        int run;
        int advance;
    };
    struct Line {
        int start; // first cell
        int end;   // one past the last drawn cell
        int next;  // first cell of the next line
        int width;
        bool feed; // ended by a line feed
    };
    struct Layout {
        std::vector<Cell> cells;
        std::vector<Line> lines;
        std::vector<uint32_t> styles; // per run, after shrinking
    };

    // The document's content range within text (after BODY's ">" up to "</BODY").
    std::u16string_view ParseBodyAttributes(std::u16string_view text);
    // Parses one element's content; returns the position after its closing tag.
    size_t Parse(std::u16string_view text, size_t pos, uint32_t style, int32_t colour, int32_t link,
                 int32_t indent, std::u16string_view closing, int depth, std::u16string pending);
    void FlushRun(std::u16string& pending, uint32_t style, int32_t colour, int32_t link, int32_t indent);
    size_t ParseLink(std::u16string_view text, size_t tagStart, size_t tagEnd);
    Layout BuildLayout(int runCount, int available) const;
    int LineOffset(const Layout& layout, const Line& line, int available) const;
    Rect ClipOf(const Rect* clip, int width, int height) const;
};

// The followed links of the whole program: target n lies in slot n mod 500.
class HTMLVisitedRing {
public:
    static constexpr int kSlots = 500;
    static void Add(std::u16string_view target);
    // Compared ignoring case with the slots below the count (at most all of them).
    static bool Contains(std::u16string_view target);
    static int Count();
    static int Position();
    static void SetPosition(int position);
    // Null for an empty slot or one outside the ring.
    static const std::u16string* Slot(int index);
    // Frees every slot; count 0, position -1 (shutdown, and tests).
    static void Shutdown();
};

// Reads "Www, Mmm dd hh:mm:ss yyyy [zone]": 0, or -2 for a text that does not match, -3 when
// the fields do not form a calendar time, -4 when it cannot be broken down as local time.
int ParseHTMLDate(std::tm& out, std::string_view text);
// The text after the first open character of the first line up to its closing partner, at most
// capacity - 1 characters.
std::u16string ExtractDelimitedText(std::u16string_view text, char16_t open, size_t capacity);

// ASCII-case-insensitive helpers shared by the HTML readers.
bool HtmlStartsWith(std::u16string_view text, size_t pos, std::string_view name);
bool HtmlEqualNoCase(std::u16string_view a, std::u16string_view b);
