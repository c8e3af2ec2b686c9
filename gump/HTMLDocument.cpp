// HTMLDocument: reading the text (title and body attributes, then the runs), the followed-link
// ring and the messenger's text routines. Layout and drawing are in HTMLDocumentRender.cpp.
#include "gump/HTMLDocument.h"

#include "render/UnicodeText.h"

#include <algorithm>

namespace {

constexpr char16_t kQuote = u'"';
constexpr char16_t kEscape = u'\\';
// Highest colour that ReadColour accepts; anything above counts as unreadable.
constexpr int kColourMax = 0x7FFF;
constexpr int kBaseFontBig = 7;
constexpr int kBaseFontSmall = 1;
constexpr int kBaseFontDefault = 4;
// Longest attribute value text handed to the colour readers.
constexpr size_t kValueScan = 32;

// Raises only a to z, so matching ignores case for plain Latin letters and compares other
// characters as they are.
char16_t Upper(char16_t c) {
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
}

// The '>' that ends the tag starting at pos ('<'), skipping quoted values and escaped
// characters; the text's size when there is none.
size_t FindTagEnd(std::u16string_view text, size_t pos) {
    bool quoted = false;
    for (size_t i = pos + 1; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == kEscape) {
            // Steps over the escaped character, so an escaped quote does not switch quoting and an
            // escaped '>' does not end the tag.
            ++i;
        } else if (c == kQuote) {
            quoted = !quoted;
        } else if (c == u'>' && !quoted) {
            return i;
        }
    }
    return text.size();
}

// The first position in [from, to) holding name, or npos.
size_t FindName(std::u16string_view text, size_t from, size_t to, std::string_view name) {
    // The whole name must fit before to, so a name running past the tag's end is not found.
    for (size_t i = from; i + name.size() <= to; ++i) {
        if (HtmlStartsWith(text, i, name)) {
            return i;
        }
    }
    return std::u16string_view::npos;
}

// Skips the blanks, '=' and quotes between an attribute's name and its value.
size_t SkipToValue(std::u16string_view text, size_t pos, size_t to) {
    while (pos < to &&
           (text[pos] == u' ' || text[pos] == u'=' || text[pos] == kQuote || text[pos] == u'\t')) {
        ++pos;
    }
    return pos;
}

// Copies at most kValueScan characters, since the colour readers need terminated text and not a
// view. An empty range gives an empty string; pos must not lie past the text's end, where substr
// throws.
std::u16string ValueText(std::u16string_view text, size_t pos, size_t to) {
    return std::u16string(text.substr(pos, std::min(kValueScan, to > pos ? to - pos : 0)));
}

// A colour name or number at the value position; -1 when none reads or it is out of range.
int32_t ReadColour(std::u16string_view text, size_t pos, size_t to) {
    const std::u16string value = ValueText(text, SkipToValue(text, pos, to), to);
    int32_t colour = UnicodeColorByName(value.c_str());
    if (colour < 0) {
        colour = ParseUnicodeColor(value.c_str());
    }
    return colour <= kColourMax ? colour : -1;
}

// Reads sizes and margins with the number reader that colours use, but without the upper limit of
// ReadColour.
int32_t ReadNumber(std::u16string_view text, size_t pos, size_t to) {
    const std::u16string value = ValueText(text, SkipToValue(text, pos, to), to);
    return ParseUnicodeColor(value.c_str());
}

// The alignment bits of a DIV or P tag in [from, to), applied to style.
uint32_t ApplyAlign(std::u16string_view text, size_t from, size_t to, uint32_t style) {
    const size_t align = FindName(text, from, to, "ALIGN");
    if (align == std::u16string_view::npos) {
        return style;
    }
    // An ALIGN attribute replaces the inherited alignment: ALIGN=LEFT inside a centred element
    // clears both bits and sets neither. Without the attribute the outer alignment stays.
    style &= ~(kHtmlCentre | kHtmlRight);
    if (FindName(text, align + 5, to, "CENTER") != std::u16string_view::npos) {
        style |= kHtmlCentre;
    } else if (FindName(text, align + 5, to, "RIGHT") != std::u16string_view::npos) {
        style |= kHtmlRight;
    }
    return style;
}

// Tells whether the name after "</" belongs to an element that ends its line. Parse then adds a
// line break, the counterpart of the one its block elements begin with.
bool IsBlockClosing(std::u16string_view text, size_t name) {
    return HtmlStartsWith(text, name, "CENTER") || HtmlStartsWith(text, name, "DIV") ||
           HtmlStartsWith(text, name, "P") || HtmlStartsWith(text, name, "BQ");
}

} // namespace

// Only the text is raised to upper case, so name must be given in capitals. It is a prefix test:
// "BIG" also starts with "B", and callers must try longer names first. Testing pos before
// subtracting keeps the unsigned difference from wrapping.
bool HtmlStartsWith(std::u16string_view text, size_t pos, std::string_view name) {
    if (pos > text.size() || text.size() - pos < name.size()) {
        return false;
    }
    for (size_t i = 0; i < name.size(); ++i) {
        if (Upper(text[pos + i]) != static_cast<char16_t>(name[i])) {
            return false;
        }
    }
    return true;
}

bool HtmlEqualNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (Upper(a[i]) != Upper(b[i])) {
            return false;
        }
    }
    return true;
}

// Body attributes are read first, because they set colours and margins and decide which part is
// content. That content is a view into copy, which lives until the constructor returns; the runs
// own their text and do not depend on it. Plain text becomes a single run with its tags left in.
HTMLDocument::HTMLDocument(const char16_t* text, uint32_t documentFlags, int32_t colour)
    : textColour(colour), flags(documentFlags) {
    const std::u16string copy = text ? std::u16string(text) : std::u16string();
    const std::u16string_view content = ParseBodyAttributes(copy);
    if (flags & kHtmlPlainText) {
        AddRun(content.data(), content.data() + content.size(), 0, -1, -1, 0);
        return;
    }
    Parse(content, 0, 0, -1, -1, 0, std::u16string_view(), 0, std::u16string());
}

void HTMLDocument::Clear() {
    runs.clear();
    links.clear();
}

// Copies the characters from first up to last into a new run. Equal pointers make an empty run,
// which anchors and editable boxes need; null pointers, a reversed range or a full list are
// refused with false. When both document-wide styles are set, bold wins.
bool HTMLDocument::AddRun(const char16_t* first, const char16_t* last, uint32_t style, int32_t colour,
                          int32_t link, int32_t indent) {
    if (!first || !last || last < first || static_cast<int>(runs.size()) >= kHtmlMaxRuns) {
        return false;
    }
    if (flags & kHtmlAllBold) {
        style |= kHtmlBold;
    } else if (flags & kHtmlAllItalic) {
        style |= kHtmlItalic;
    }
    runs.push_back(HTMLRun{std::u16string(first, last), colour, style, link, indent});
    return true;
}

// Reads the title and the BODY attributes and returns the part of the text to lay out. For
// "<TITLE>Hi</TITLE><BODY TOPMARGIN=4>Text</BODY>" it sets the title to Hi and topMargin to 4 and
// returns "Text". Without a BODY tag the whole text comes back, as it does for plain text or with
// links off, where title and colours are not touched either. Tags inside quotes or after an escape
// are ignored.
std::u16string_view HTMLDocument::ParseBodyAttributes(std::u16string_view text) {
    if ((flags & (kHtmlPlainText | kHtmlLinksOff)) || text.empty()) {
        return text;
    }
    // Stays when the text has no complete title element.
    title = u"KORVANE";
    size_t titleStart = std::u16string_view::npos;
    size_t contentStart = 0;
    size_t contentEnd = text.size();
    bool body = false;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == kEscape) {
            ++i;
            continue;
        }
        if (c == kQuote) {
            quoted = !quoted;
            continue;
        }
        if (quoted || c != u'<') {
            continue;
        }
        if (HtmlStartsWith(text, i + 1, "TITLE")) {
            const size_t end = FindTagEnd(text, i);
            titleStart = std::min(end + 1, text.size());
            // Going on from the tag's end keeps quotes inside the tag from switching the quoted
            // state of this loop.
            i = end;
        } else if (HtmlStartsWith(text, i + 1, "/TITLE") && titleStart != std::u16string_view::npos) {
            title = std::u16string(text.substr(titleStart, std::min<size_t>(i - titleStart, kHtmlMaxTitle)));
            titleStart = std::u16string_view::npos;
        } else if (HtmlStartsWith(text, i + 1, "BODY")) {
            const size_t end = FindTagEnd(text, i);
            int32_t* field = nullptr;
            bool colourField = true;
            const struct {
                const char* name;
                int32_t* field;
                bool colour;
            } names[] = {
                {"TEXT", &textColour, true},        {"BGCOLOR", &backgroundColour, true},
                {"VLINK", &visitedColour, true},    {"LINK", &linkColour, true},
                {"TOPMARGIN", &topMargin, false},   {"BOTTOMMARGIN", &bottomMargin, false},
                {"LEFTMARGIN", &leftMargin, false}, {"RIGHTMARGIN", &rightMargin, false},
            };
            // Looks for a known name at each position of the tag, starting after "<BODY". A match
            // moves j past the name, so the LINK inside VLINK is not taken for an attribute of its
            // own.
            for (size_t j = i + 5; j < end; ++j) {
                for (const auto& n : names) {
                    if (HtmlStartsWith(text, j, n.name)) {
                        field = n.field;
                        colourField = n.colour;
                        j += std::string_view(n.name).size();
                        const int32_t value =
                            colourField ? ReadColour(text, j, end) : ReadNumber(text, j, end);
                        // An unreadable value gives -1 and leaves the field as it was.
                        if (value >= 0) {
                            *field = value;
                        }
                        break;
                    }
                }
            }
            contentStart = std::min(end + 1, text.size());
            body = true;
            i = end;
        } else if (HtmlStartsWith(text, i + 1, "/BODY")) {
            // A closing tag without an opening one ends the scan, and the whole text is returned.
            if (body) {
                contentEnd = i;
            }
            break;
        }
    }
    if (!body) {
        return text;
    }
    return text.substr(contentStart, contentEnd - contentStart);
}

// Turns the collected text into a run with the style in force up to now, so it must be called
// before a tag changes that style. The text is cleared even when AddRun refuses it; past the run
// limit it is dropped.
void HTMLDocument::FlushRun(std::u16string& pending, uint32_t style, int32_t colour, int32_t link,
                            int32_t indent) {
    if (!pending.empty()) {
        AddRun(pending.data(), pending.data() + pending.size(), style, colour, link, indent);
        pending.clear();
    }
}

// Reads the INT, NAME and HREF attributes of an anchor tag, appends the link and returns its
// index, which the anchor's runs carry. Parse checks the link limit before calling. If an
// attribute is repeated, the last one counts.
size_t HTMLDocument::ParseLink(std::u16string_view text, size_t tagStart, size_t tagEnd) {
    HTMLLink link;
    bool quoted = false;
    const auto readValue = [&](size_t pos, std::u16string& out) {
        while (pos < tagEnd && (text[pos] == u' ' || text[pos] == u'=')) {
            ++pos;
        }
        // Values must be quoted; an unquoted one leaves the name or target empty.
        if (pos >= tagEnd || text[pos] != kQuote) {
            return pos;
        }
        for (++pos; pos < tagEnd && text[pos] != kQuote; ++pos) {
            if (text[pos] == kEscape && pos + 1 < tagEnd) {
                ++pos;
            }
            // Characters past the limit are dropped, but the scan goes on to the closing quote so
            // that the rest of the value is not read as attributes.
            if (out.size() < static_cast<size_t>(kHtmlMaxAttribute)) {
                out += text[pos];
            }
        }
        return pos; // the closing quote (or the tag end)
    };
    for (size_t i = tagStart + 2; i < tagEnd; ++i) {
        const char16_t c = text[i];
        if (c == kEscape) {
            ++i;
        } else if (c == kQuote) {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (HtmlStartsWith(text, i, "INT")) {
            link.internal = true;
            i += 2;
        } else if (HtmlStartsWith(text, i, "NAME")) {
            link.name.clear();
            // The returned position is the closing quote, and the loop's step goes past it. That
            // quote therefore does not switch quoted here.
            i = readValue(i + 4, link.name);
        } else if (HtmlStartsWith(text, i, "HREF")) {
            link.target.clear();
            i = readValue(i + 4, link.target);
        }
    }
    links.push_back(std::move(link));
    return links.size() - 1;
}

// Reads the content of one element and returns the position after it, calling itself for elements
// inside. For "a<B>b</B>c" the outer call stores the run "a", the inner call stores a bold "b" and
// returns after "</B>", and the outer call goes on with "c" in its own style. pending is text that
// waits for its run, and closing is the name whose end tag finishes this call. At the end of the
// text the outer calls finish as well.
size_t HTMLDocument::Parse(std::u16string_view text, size_t pos, uint32_t style, int32_t colour, int32_t link,
                           int32_t indent, std::u16string_view closing, int depth, std::u16string pending) {
    bool quoted = false;
    bool baseFont = false;
    while (pos < text.size()) {
        const char16_t c = text[pos];
        if (c == kEscape) {
            // The escape stays in the run's text with its character; here it only keeps that
            // character from opening a tag or switching quotes.
            pending += c;
            if (pos + 1 < text.size()) {
                pending += text[pos + 1];
            }
            pos += 2;
            continue;
        }
        if (c == kQuote) {
            quoted = !quoted;
        }
        // Inside quotes a '<' is ordinary text. The quoted state belongs to this call, so an inner
        // element starts unquoted.
        if (quoted || c != u'<') {
            pending += c;
            ++pos;
            continue;
        }
        const size_t tagEnd = FindTagEnd(text, pos);
        const size_t after = std::min(tagEnd + 1, text.size());
        const size_t name = pos + 1;
        if (name < text.size() && text[name] == u'/') {
            if (IsBlockClosing(text, name + 1)) {
                // Added before the flush, so the line break ends the run that is being closed.
                pending += u'\n';
            }
            FlushRun(pending, style, colour, link, indent);
            bool ends = true;
            // Compares without case, as closing may come from the text itself for headings. Inside
            // an element, an end tag that does not match is dropped and reading goes on.
            for (size_t i = 0; i < closing.size(); ++i) {
                if (name + 1 + i >= text.size() || Upper(text[name + 1 + i]) != Upper(closing[i])) {
                    ends = false;
                    break;
                }
            }
            if (ends || (baseFont && HtmlStartsWith(text, name + 1, "BASEFONT"))) {
                return after;
            }
            pos = after;
            continue;
        }
        FlushRun(pending, style, colour, link, indent);
        if (depth >= kHtmlMaxDepth) {
            // Too deep to open another element: the rest is shown as it is.
            pending.assign(text.substr(pos));
            FlushRun(pending, style, colour, link, indent);
            // Reporting the text's end makes the outer calls stop too, so the rest is not read
            // twice.
            return text.size();
        }
        // The child gets copies, so its style, colour, link and indent are gone again when the
        // recursive call returns.
        uint32_t childStyle = style;
        int32_t childColour = colour;
        int32_t childLink = link;
        int32_t childIndent = indent;
        bool block = false;
        std::u16string_view childName;
        // BASEFONT opens no element. It changes this call's own style and colour, and text that
        // follows in the same call and the elements inside it take them over.
        if (HtmlStartsWith(text, name, "BASEFONT")) {
            const size_t size = FindName(text, name + 8, tagEnd, "SIZE");
            if (size != std::u16string_view::npos) {
                const size_t v = SkipToValue(text, size + 4, tagEnd);
                int value = kBaseFontDefault;
                if (HtmlStartsWith(text, v, "BIG")) {
                    value = kBaseFontBig;
                } else if (HtmlStartsWith(text, v, "SMALL")) {
                    value = kBaseFontSmall;
                } else {
                    const int32_t n = ReadNumber(text, v, tagEnd);
                    value = n >= 0 ? n : kBaseFontDefault;
                }
                style &= ~(kHtmlSmall | kHtmlBig);
                // Sizes up to 3 are small, 4 is normal and 5 or more is big, so the words SMALL
                // and BIG, read as 1 and 7, fall on either side. An unreadable size counts as
                // normal.
                if (value <= 3) {
                    style |= kHtmlSmall;
                } else if (value >= 5) {
                    style |= kHtmlBig;
                }
            }
            const size_t colourAt = FindName(text, name + 8, tagEnd, "COLOR");
            if (colourAt != std::u16string_view::npos) {
                const int32_t value = ReadColour(text, colourAt + 5, tagEnd);
                if (value >= 0) {
                    colour = value;
                }
            }
            baseFont = true;
            pos = after;
            continue;
        }
        // Names are compared by their beginning, so the order of these tests matters: BIG, BQ and
        // BR must come before B, or they would be read as bold, and STRONG and SMALL stand apart
        // from any one-letter test.
        if (HtmlStartsWith(text, name, "STRONG")) {
            childStyle = (style | kHtmlStrong) & ~kHtmlEm;
            childName = u"STRONG";
        } else if (HtmlStartsWith(text, name, "CENTER")) {
            childStyle = (style | kHtmlCentre) & ~kHtmlRight;
            childName = u"CENTER";
            block = true;
        } else if (HtmlStartsWith(text, name, "SMALL")) {
            childStyle = (style | kHtmlSmall) & ~kHtmlBig;
            childName = u"SMALL";
        } else if (HtmlStartsWith(text, name, "BIG")) {
            childStyle = (style | kHtmlBig) & ~kHtmlSmall;
            childName = u"BIG";
        } else if (HtmlStartsWith(text, name, "DIV")) {
            childStyle = ApplyAlign(text, name + 3, tagEnd, style);
            childName = u"DIV";
            block = true;
        } else if (HtmlStartsWith(text, name, "BQ")) {
            // Quotes take a fixed colour, while the indent adds up, so a quote inside a quote
            // moves in twice.
            childColour = kHtmlQuoteColour;
            childIndent = indent + kHtmlQuoteIndent;
            childName = u"BQ";
            block = true;
        } else if (HtmlStartsWith(text, name, "BR")) {
            // The flush above has emptied pending, so the line break starts the next run.
            pending = u"\n";
            pos = after;
            continue;
        } else if (HtmlStartsWith(text, name, "EM")) {
            childStyle = (style | kHtmlEm) & ~kHtmlStrong;
            childName = u"EM";
        } else if (name + 1 < text.size() && Upper(text[name]) == u'H' && text[name + 1] >= u'1' &&
                   text[name + 1] <= u'6') {
            // Headings use six neighbouring bits: H3 shifts the first by 2. The old heading bit is
            // cleared, so the inner heading replaces the outer one.
            childStyle = (style & ~kHtmlHeadings) | (kHtmlH1 << (text[name + 1] - u'1'));
            childName = text.substr(name, 2);
        } else if (HtmlStartsWith(text, name, "B")) {
            childStyle = style | kHtmlBold;
            childName = u"B";
        } else if (HtmlStartsWith(text, name, "I")) {
            childStyle = style | kHtmlItalic;
            childName = u"I";
        } else if (HtmlStartsWith(text, name, "U")) {
            childStyle = style | kHtmlUnderline;
            childName = u"U";
        } else if (HtmlStartsWith(text, name, "P")) {
            childStyle = ApplyAlign(text, name + 1, tagEnd, style);
            childName = u"P";
            // A block's text starts with a line break, and its end tag adds another: "<P>x</P>"
            // gives the single run "\nx\n".
            block = true;
        } else if (HtmlStartsWith(text, name, "A") && !(flags & kHtmlLinksOff) && link < 0 &&
                   static_cast<int>(links.size()) < kHtmlMaxLinks) {
            childLink = static_cast<int32_t>(ParseLink(text, pos, tagEnd));
            // An anchor with a name but no target marks a place and is not styled as a link.
            if (!links[childLink].target.empty()) {
                childStyle = style | kHtmlLink;
            }
            childName = u"A";
        } else {
            pos = after; // an unrecognised tag is skipped
            continue;
        }
        // Compared after the call to see whether the anchor added a run of its own.
        const size_t before = runs.size();
        pos = Parse(text, after, childStyle, childColour, childLink, childIndent, childName, depth + 1,
                    block ? std::u16string(u"\n") : std::u16string());
        if (childName == u"A" && runs.size() == before) {
            // An empty anchor still marks its place for "#name" links.
            static const char16_t kNone = 0;
            AddRun(&kNone, &kNone, childStyle, childColour, childLink, childIndent);
        }
    }
    // Stores the text of an element that was never closed.
    FlushRun(pending, style, colour, link, indent);
    return text.size();
}

// --- the followed-link ring ---

namespace {

// The visited targets shared by all documents. count goes on past the number of slots; count
// modulo kSlots is the next slot to write.
struct VisitedRing {
    std::array<std::optional<std::u16string>, HTMLVisitedRing::kSlots> slots;
    int count = 0;
    int position = -1;
};

VisitedRing& Ring() {
    static VisitedRing ring;
    return ring;
}

} // namespace

// Once the ring is full, the oldest target is replaced. The count stops at its maximum instead of
// overflowing.
void HTMLVisitedRing::Add(std::u16string_view target) {
    VisitedRing& ring = Ring();
    std::optional<std::u16string>& slot = ring.slots[static_cast<size_t>(ring.count % kSlots)];
    slot.reset();
    slot.emplace(target);
    if (ring.count < INT32_MAX) {
        ++ring.count;
    }
}

bool HTMLVisitedRing::Contains(std::u16string_view target) {
    const VisitedRing& ring = Ring();
    // Until the ring has filled up, only the first count slots hold targets.
    const int used = std::min(ring.count, kSlots);
    for (int i = 0; i < used; ++i) {
        if (ring.slots[static_cast<size_t>(i)] &&
            HtmlEqualNoCase(*ring.slots[static_cast<size_t>(i)], target)) {
            return true;
        }
    }
    return false;
}

int HTMLVisitedRing::Count() {
    return Ring().count;
}

int HTMLVisitedRing::Position() {
    return Ring().position;
}

void HTMLVisitedRing::SetPosition(int position) {
    Ring().position = position;
}

// The pointer holds until the slot is overwritten by Add or emptied by Shutdown.
const std::u16string* HTMLVisitedRing::Slot(int index) {
    if (index < 0 || index >= kSlots || !Ring().slots[static_cast<size_t>(index)]) {
        return nullptr;
    }
    return &*Ring().slots[static_cast<size_t>(index)];
}

void HTMLVisitedRing::Shutdown() {
    VisitedRing& ring = Ring();
    for (auto& slot : ring.slots) {
        slot.reset();
    }
    ring.count = 0;
    ring.position = -1;
}

// --- the messenger's text routines ---

namespace {

constexpr size_t kZoneWidth = 15;
// Nine digits are at most 999999999, which fits an int.
constexpr int kNumberWidth = 9;

// Reads a text from left to right, in the manner of scanf. Each reader moves pos past what it took
// and returns whether it got its item; a failed Number may still have passed blanks and a sign.
// pos never exceeds the text's size, which keeps the subtraction in Chars from wrapping.
struct DateScanner {
    std::string_view text;
    size_t pos = 0;

    void SkipBlanks() {
        while (pos < text.size() &&
               (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r')) {
            ++pos;
        }
    }
    bool Chars(size_t n, std::string& out) {
        if (text.size() - pos < n) {
            return false;
        }
        out.assign(text.substr(pos, n));
        pos += n;
        return true;
    }
    // A decimal number of at most kNumberWidth digits.
    bool Number(int& out) {
        SkipBlanks();
        bool negative = false;
        if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
            negative = text[pos] == '-';
            ++pos;
        }
        int digits = 0;
        long value = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < kNumberWidth) {
            value = value * 10 + (text[pos] - '0');
            ++pos;
            ++digits;
        }
        if (digits == 0) {
            return false;
        }
        out = static_cast<int>(negative ? -value : value);
        return true;
    }
    // Unlike Number and Word, this skips no blanks: the colon must follow the number directly.
    bool Literal(char c) {
        if (pos < text.size() && text[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    bool Word(std::string& out) {
        SkipBlanks();
        const size_t start = pos;
        while (pos < text.size() && text[pos] != ' ' && text[pos] != '\t' && pos - start < kZoneWidth) {
            ++pos;
        }
        out.assign(text.substr(start, pos - start));
        return !out.empty();
    }
};

char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// Tells months apart by as few letters as needed and returns 0 to 11, or -1 for an unknown first
// letter. "Jul" is not "JA" and does not end in N, so it gives 6. The string must have at least
// three characters; ParseHTMLDate calls this only after reading them.
int MonthFromLetters(const std::string& m) {
    const char a = UpperAscii(m[0]);
    const char b = UpperAscii(m[1]);
    const char c = UpperAscii(m[2]);
    switch (a) {
    case 'J':
        return b == 'A' ? 0 : (c == 'N' ? 5 : 6);
    case 'F':
        return 1;
    case 'M':
        return c == 'R' ? 2 : 4;
    case 'A':
        return b == 'P' ? 3 : 7;
    case 'S':
        return 8;
    case 'O':
        return 9;
    case 'N':
        return 10;
    case 'D':
        return 11;
    default:
        return -1;
    }
}

bool IsLetter(char c) {
    c = UpperAscii(c);
    return c >= 'A' && c <= 'Z';
}

// The zone's offset from universal time in minutes; false for an unknown zone.
bool ZoneOffset(const std::string& zone, int& minutes) {
    minutes = 0;
    // One-letter zones count as universal time, except J, which is unknown. Two-letter zones such
    // as UT also pass with an offset of 0.
    if (zone.size() == 1 && IsLetter(zone[0])) {
        return UpperAscii(zone[0]) != 'J';
    }
    if (zone.size() == 2 && IsLetter(zone[0]) && IsLetter(zone[1])) {
        return true;
    }
    if (zone.size() == 3) {
        static const struct {
            const char* name;
            int offset;
        } zones[] = {{"CST", -360}, {"CDT", -300}, {"EST", -300}, {"EDT", -240}, {"GMT", 0},
                     {"MST", -420}, {"MDT", -360}, {"PST", -480}, {"PDT", -420}};
        std::string upper = zone;
        for (char& c : upper) {
            c = UpperAscii(c);
        }
        for (const auto& z : zones) {
            if (upper == z.name) {
                minutes = z.offset;
                return true;
            }
        }
        return false;
    }
    // A signed number holds hours and minutes: "-0530" gives -(5 * 60 + 30) = -330.
    if (zone.size() == 5 && (zone[0] == '+' || zone[0] == '-')) {
        for (size_t i = 1; i < 5; ++i) {
            if (zone[i] < '0' || zone[i] > '9') {
                return false;
            }
        }
        const int hours = (zone[1] - '0') * 10 + (zone[2] - '0');
        const int mins = (zone[3] - '0') * 10 + (zone[4] - '0');
        minutes = (hours * 60 + mins) * (zone[0] == '-' ? -1 : 1);
        return true;
    }
    return false;
}

// Days from 1970-01-01 to a proleptic Gregorian date (month 1-12).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // Counts January and February to the year before, so that a leap day comes last in its year.
    // For 1970-01-01 the year becomes 1969: era 4, yoe 369, doy 306 and doe 135080, and 4 * 146097
    // + 135080 - 719468 is 0.
    y -= m <= 2;
    // Division rounds towards zero, so negative years are shifted first to round down.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

} // namespace

// Reads a date such as "Sun Nov  6 08:49:37 1994 GMT" and stores it as this computer's local time.
// Returns 0 on success, -2 when the text, month or zone cannot be read, -3 when a field is out of
// range and -4 when the conversion to local time fails; out is written only on success. 08:00 EST
// has an offset of -300 minutes, and taking that away gives 13:00 universal time.
int ParseHTMLDate(std::tm& out, std::string_view text) {
    DateScanner s{text};
    s.SkipBlanks();
    std::string weekday;
    std::string month;
    std::string zone;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int year = 0;
    int items = 0;
    // "%4c %3c %d %d:%d:%d %d %s", counting the items read like the C scanner does.
    if (s.Chars(4, weekday)) {
        ++items;
        s.SkipBlanks();
        if (s.Chars(3, month)) {
            ++items;
            if (s.Number(day)) {
                ++items;
                if (s.Number(hour)) {
                    ++items;
                    if (s.Literal(':') && s.Number(minute)) {
                        ++items;
                        if (s.Literal(':') && s.Number(second)) {
                            ++items;
                            if (s.Number(year)) {
                                ++items;
                                if (s.Word(zone)) {
                                    ++items;
                                }
                            }
                        }
                    }
                }
            }
        }
    }
    // Seven items reach up to the year. The zone is the eighth and may be absent, in which case
    // the time is taken as universal.
    if (items < 7) {
        return -2;
    }
    if (items == 7) {
        zone = "UT";
    }
    const int monthIndex = MonthFromLetters(month);
    int offset = 0;
    if (monthIndex < 0 || !ZoneOffset(zone, offset)) {
        return -2;
    }
    // Second 60 is allowed for leap seconds. The day is checked against 31 whatever the month.
    if (day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
        second > 60 || year < 1900 || year > 9999) {
        return -3;
    }
    // The fields are the zone's own time: universal time is the fields less the offset.
    const int64_t seconds = DaysFromCivil(year, monthIndex + 1, day) * 86400 + hour * 3600 + minute * 60 +
                            second - static_cast<int64_t>(offset) * 60;
    const std::time_t t = static_cast<std::time_t>(seconds);
    const std::tm* local = std::localtime(&t);
    if (!local) {
        return -4;
    }
    // localtime returns storage that later calls overwrite, so the value is copied out.
    out = *local;
    return 0;
}

// Returns the text between open and its partner on the first line, or nothing when open does not
// occur there. capacity counts a terminator as well, so at most capacity - 1 characters come back:
// '[' with capacity 4 on "Hello [world]" gives "wor".
std::u16string ExtractDelimitedText(std::u16string_view text, char16_t open, size_t capacity) {
    std::u16string out;
    size_t i = 0;
    while (i < text.size() && text[i] != open && text[i] != u'\n' && text[i] != u'\r' && text[i] != 0) {
        ++i;
    }
    if (i >= text.size() || text[i] != open || capacity == 0) {
        return out;
    }
    // A delimiter without a partner, such as a quote, closes itself.
    char16_t close = open;
    switch (open) {
    case u'(':
        close = u')';
        break;
    case u'<':
        close = u'>';
        break;
    case u'{':
        close = u'}';
        break;
    case u'[':
        close = u']';
        break;
    default:
        break;
    }
    for (++i; i < text.size() && out.size() + 1 < capacity; ++i) {
        const char16_t c = text[i];
        // A missing closing delimiter is no failure: the text up to the end of the line is
        // returned.
        if (c == close || c == u'\n' || c == u'\r' || c == 0) {
            break;
        }
        out += c;
    }
    return out;
}
