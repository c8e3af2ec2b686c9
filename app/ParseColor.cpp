/*
 * Turns settings text into numbers; the first character picks the colour form, and both decimal
 * forms go through ConfigAtoi.
 */
#include "app/ParseColor.h"

#include <climits>

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return 0; // an invalid digit counts as 0
}

} // namespace

int ConfigAtoi(const char* text) {
    if (!text) {
        return 0;
    }
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') {
        ++p;
    }
    bool negative = false;
    if (*p == '-' || *p == '+') {
        negative = *p == '-';
        ++p;
    }
    long long value = 0;
    while (*p >= '0' && *p <= '9') {
        // Stops growing once past INT_MAX + 1, so long digit runs cannot overflow and still clamp
        // below. The extra 1 lets -2147483648 be read exactly.
        if (value <= static_cast<long long>(INT_MAX) + 1) {
            value = value * 10 + (*p - '0');
        }
        ++p;
    }
    if (negative) {
        value = -value;
    }
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

int ParseColor(const char* text) {
    if (!text) {
        return 0;
    }
    unsigned red = 0;
    unsigned green = 0;
    unsigned blue = 0;
    if (text[0] == '#') {
        // Missing digits stay 0, so "#FF" is full red.
        int digits[6] = {};
        const char* p = text + 1;
        for (int i = 0; i < 6 && *p; ++i, ++p) {
            digits[i] = HexDigit(*p);
        }
        red = static_cast<unsigned>(digits[0] * 16 + digits[1]);
        green = static_cast<unsigned>(digits[2] * 16 + digits[3]);
        blue = static_cast<unsigned>(digits[4] * 16 + digits[5]);
    } else if (text[0] == '-') {
        return ConfigAtoi(text);
    } else {
        unsigned n = static_cast<unsigned>(ConfigAtoi(text));
        red = (n >> 16) & 0xFF;
        green = (n >> 8) & 0xFF;
        blue = n & 0xFF;
    }
    // Keeps the top five bits of each channel: "#FF8040" gives 31, 16 and 8, so 31744 + 512 + 8 =
    // 32264. Packed colours never exceed 32767 and are never negative, which keeps them apart from
    // hue numbers.
    return static_cast<int>(((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3));
}
