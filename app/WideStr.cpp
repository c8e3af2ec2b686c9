/*
 * Compares, copies, widens and narrows zero-terminated 16-bit text and converts numbers both ways.
 * Comparisons read a null pointer as an empty string, and writers given a null destination return
 * it at once. The writers don't know the destination's size, so the caller must supply room for
 * the text and its terminator. Only WideStrDup allocates.
 */
#include "app/WideStr.h"

namespace {

char16_t FoldAscii(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 0x20) : c;
}

int Sign(int difference) {
    return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

const char16_t kEmpty[1] = {0};

const char16_t* OrEmpty(const char16_t* text) {
    return text ? text : kEmpty;
}

// Shared by the decimal and hexadecimal readers. Unsigned arithmetic keeps overflow defined.
int32_t ReadNumber(const char16_t* text, bool hex) {
    if (!text) {
        return 0;
    }
    uint32_t value = 0;
    bool negative = false;
    for (; *text; ++text) {
        const char16_t c = *text;
        uint32_t digit;
        // Signs are taken anywhere and each minus flips the result, so "--5" is 5 and "1-2" is
        // -12.
        if (c == u'+') {
            continue;
        }
        if (c == u'-') {
            negative = !negative;
            continue;
        }
        if (c >= u'0' && c <= u'9') {
            digit = c - u'0';
        } else if (hex && c >= u'a' && c <= u'f') {
            digit = c - u'a' + 10;
        } else if (hex && c >= u'A' && c <= u'F') {
            digit = c - u'A' + 10;
        } else {
            // The first other character ends the number, so "0x1F" read as hexadecimal gives 0: x
            // is no digit.
            break;
        }
        // Values wrap modulo 2^32, so the text FFFFFFFF read as hexadecimal comes out as -1.
        value = value * (hex ? 16u : 10u) + digit;
    }
    if (negative) {
        value = 0u - value;
    }
    return static_cast<int32_t>(value);
}

// The low byte of each character, leaving out those of 128 and above when dropHigh is set.
char* Narrow(char* destination, const char16_t* source, bool dropHigh) {
    if (!destination) {
        return destination;
    }
    char* d = destination;
    for (source = OrEmpty(source); *source; ++source) {
        // Without dropHigh, 0x0141 is cut to its low byte 0x41, the letter A; with it the
        // character is left out.
        if (!dropHigh || *source < 128) {
            *d++ = static_cast<char>(*source & 0xFF);
        }
    }
    *d = 0;
    return destination;
}

} // namespace

int WideStrLen(const char16_t* text) {
    if (!text) {
        return 0;
    }
    int n = 0;
    while (text[n]) {
        ++n;
    }
    return n;
}

int WideStrCmp(const char16_t* a, const char16_t* b) {
    a = OrEmpty(a);
    b = OrEmpty(b);
    // Checking a alone is enough: if b ends first, the characters differ and the loop stops.
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return Sign(static_cast<int>(*a) - static_cast<int>(*b));
}

int WideStrICmp(const char16_t* a, const char16_t* b) {
    a = OrEmpty(a);
    b = OrEmpty(b);
    while (*a && FoldAscii(*a) == FoldAscii(*b)) {
        ++a;
        ++b;
    }
    return Sign(static_cast<int>(FoldAscii(*a)) - static_cast<int>(FoldAscii(*b)));
}

int WideStrNICmp(const char16_t* a, const char16_t* b, int n) {
    a = OrEmpty(a);
    b = OrEmpty(b);
    for (int i = 0; i < n; ++i) {
        const int ca = FoldAscii(a[i]);
        const int cb = FoldAscii(b[i]);
        if (ca != cb) {
            return Sign(ca - cb);
        }
        if (ca == 0) {
            return 0;
        }
    }
    return 0;
}

char16_t* WideStrCpy(char16_t* destination, const char16_t* source) {
    if (!destination) {
        return destination;
    }
    source = OrEmpty(source);
    char16_t* d = destination;
    while ((*d++ = *source++) != 0) {
    }
    return destination;
}

// Copies at most n characters and then adds a terminator, so the destination needs n + 1 places:
// "hello" with n = 3 writes "hel" and a 0. A null source leaves the destination unchanged, where
// WideStrCpy would empty it.
char16_t* WideStrNCpy(char16_t* destination, const char16_t* source, int n) {
    if (!destination || !source) {
        return destination;
    }
    int i = 0;
    for (; i < n && source[i]; ++i) {
        destination[i] = source[i];
    }
    destination[i] = 0;
    return destination;
}

// The caller owns the copy and frees it with delete[].
char16_t* WideStrDup(const char16_t* text) {
    if (!text) {
        return nullptr;
    }
    const int n = WideStrLen(text);
    char16_t* copy = new char16_t[static_cast<size_t>(n) + 1];
    WideStrCpy(copy, text);
    return copy;
}

char16_t* WideStrCat(char16_t* destination, const char16_t* source) {
    if (!destination) {
        return destination;
    }
    WideStrCpy(destination + WideStrLen(destination), source);
    return destination;
}

char16_t* WideStrCatAscii(char16_t* destination, const char* source) {
    if (!destination) {
        return destination;
    }
    AsciiToWide(destination + WideStrLen(destination), source);
    return destination;
}

char16_t* AsciiToWide(char16_t* destination, const char* source) {
    if (!destination) {
        return destination;
    }
    char16_t* d = destination;
    if (source) {
        // Going through unsigned char keeps bytes of 128 and above positive: 0xE9 becomes 0x00E9,
        // not 0xFFE9.
        for (; *source; ++source) {
            *d++ = static_cast<unsigned char>(*source);
        }
    }
    *d = 0;
    return destination;
}

char16_t* WidenAscii(char16_t* destination, const char* source) {
    return AsciiToWide(destination, source);
}

char* WideToAscii(char* destination, const char16_t* source) {
    return Narrow(destination, source, false);
}

char* WideToAsciiDropHigh(char* destination, const char16_t* source) {
    return Narrow(destination, source, true);
}

bool IsWideSpace(char16_t c) {
    return c == 32;
}

bool IsWideDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

int32_t WideAtoi(const char16_t* text) {
    return ReadNumber(text, false);
}

int32_t WideAtoiHex(const char16_t* text) {
    return ReadNumber(text, true);
}

char16_t* WideItoa(int32_t value, char16_t* destination, int radix) {
    if (!destination) {
        return destination;
    }
    // Ten digits hold any 32-bit magnitude from radix 10 up; a smaller radix could need more than
    // reversed has, so it is replaced by 10.
    if (radix < 10 || radix > 36) {
        radix = 10;
    }
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    char16_t* d = destination;
    uint32_t magnitude = static_cast<uint32_t>(value);
    if (value < 0) {
        *d++ = u'-';
        // Negating as unsigned also works for the lowest value: -2147483648 gives the magnitude
        // 2147483648.
        magnitude = 0u - magnitude;
    }
    char16_t reversed[10];
    int count = 0;
    // Digits come out lowest first and are copied back in reverse; the do loop runs once for 0,
    // which gives "0".
    do {
        reversed[count++] = static_cast<char16_t>(digits[magnitude % static_cast<uint32_t>(radix)]);
        magnitude /= static_cast<uint32_t>(radix);
    } while (magnitude != 0 && count < 10);
    while (count > 0) {
        *d++ = reversed[--count];
    }
    *d = 0;
    return destination;
}

// A table first remaps some codes from 0x80 to 0x9A, then the ranges below are lowered: 0x80
// becomes 0xC7 and then 0xE7.
char16_t WideToLower(char16_t c) {
    static const char16_t table[20][2] = {
        {0x80, 0xC7}, {0x81, 0xFC}, {0x82, 0xE9}, {0x83, 0xE3}, {0x84, 0xE4}, {0x85, 0xE0}, {0x87, 0xE7},
        {0x88, 0xEA}, {0x89, 0xEB}, {0x8A, 0xE8}, {0x8B, 0xEF}, {0x8C, 0xEE}, {0x8E, 0xC4}, {0x90, 0xEB},
        {0x93, 0xF4}, {0x94, 0xF6}, {0x96, 0xFB}, {0x97, 0xF9}, {0x99, 0xD6}, {0x9A, 0xDC},
    };
    for (const auto& pair : table) {
        if (pair[0] == c) {
            c = pair[1];
            break;
        }
    }
    if ((c >= 0x41 && c <= 0x5A) || (c >= 0xC0 && c <= 0xDD)) {
        return static_cast<char16_t>(c + 0x20);
    }
    // Even codes move to the odd one above and odd ones stay: 0x100 gives 0x101.
    if (c >= 0x100 && c <= 0x176) {
        return static_cast<char16_t>(c | 1);
    }
    // Here odd codes move up to the even one: 0x179 gives 0x17A, which itself stays.
    if (c >= 0x179 && c <= 0x17D) {
        return static_cast<char16_t>((c + 1) & ~1);
    }
    return c;
}
