/*
 * Turns colour text into 15-bit colours with five bits each for red, green and blue.
 * UnicodeColorByName matches a name at the start of the text, while ParseUnicodeColor reads a #
 * hex value or a decimal number. Neither calls the other, so a name given to ParseUnicodeColor
 * yields -1, as null does in both.
 */
#include "app/WideStr.h"
#include "render/UnicodeText.h"

namespace {

struct NamedColour {
    const char* name;
    int32_t colour;
};

// Tried in this order; the first name the text begins with wins.
constexpr NamedColour kColourNames[] = {
    {"BLACK", 0x0001},      {"RED", 0x7C00},       {"LIME", 0x03E0},        {"BLUE", 0x001F},
    {"YELLOW", 0x7FE0},     {"MAGENTA", 0x7C1F},   {"FUCHSIA", 0x7C1F},     {"CYAN", 0x03FF},
    {"AQUA", 0x03FF},       {"WHITE", 0x7BDE},     {"DARKRED", 0x3C00},     {"MAROON", 0x3C00},
    {"GREEN", 0x01E0},      {"DARKGREEN", 0x0168}, {"DARKBLUE", 0x000F},    {"NAVY", 0x000F},
    {"DARKYELLOW", 0x3DE0}, {"OLIVE", 0x3DE0},     {"DARKMAGENTA", 0x3C0F}, {"PURPLE", 0x3C0F},
    {"DARKCYAN", 0x01EF},   {"TEAL", 0x01EF},      {"GRAY", 0x3DEF},        {"GREY", 0x3DEF},
};

char16_t FoldUpper(char16_t c) {
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 0x20) : c;
}

// A prefix is enough: "Redwood" gives the colour of RED. Only the text is folded, so the names in
// the table must be upper case.
bool BeginsWith(const char16_t* text, const char* name) {
    for (; *name; ++name, ++text) {
        if (FoldUpper(*text) != static_cast<char16_t>(*name)) {
            return false; // also at the text's end, whose terminator matches no letter
        }
    }
    return true;
}

} // namespace

int32_t UnicodeColorByName(const char16_t* text) {
    if (!text) {
        return -1;
    }
    for (const NamedColour& entry : kColourNames) {
        if (BeginsWith(text, entry.name)) {
            return entry.colour;
        }
    }
    return -1;
}

int32_t ParseUnicodeColor(const char16_t* text) {
    if (!text) {
        return -1;
    }
    if (text[0] == u'#') {
        const uint32_t rgb = static_cast<uint32_t>(WideAtoiHex(text + 1));
        const uint32_t r = (rgb >> 16) & 0xFF;
        const uint32_t g = (rgb >> 8) & 0xFF;
        const uint32_t b = rgb & 0xFF;
        // Each channel loses its low three bits: #FF8000 gives 31, 16 and 0, packed as 0x7C00 |
        // 0x0200 = 0x7E00.
        return static_cast<int32_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
    }
    if (IsWideDigit(text[0])) {
        // A decimal value is passed on as parsed, without being cut to 15 bits.
        return WideAtoi(text);
    }
    return -1;
}
