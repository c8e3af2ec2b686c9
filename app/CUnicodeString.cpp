/*
 * Holds 16-bit text in a heap buffer it owns, where length counts the units before the terminating
 * zero and capacity counts the units allocated, terminator included. Constructors allocate an
 * exact fit; Assign and Append reuse the buffer while it is large enough and otherwise allocate a
 * new one with growStep units to spare, after which Recount sets length from the text itself. A
 * moved-from string has a null buffer and capacity 0. Pointers into the buffer go stale once a
 * change reallocates it.
 */
#include "app/CUnicodeString.h"

#include "app/WideStr.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// At returns the address of this zero for an index outside the text, so its result can be read
// without a null test.
const char16_t kSharedZero = 0;

} // namespace

CUnicodeString::CUnicodeString() : buffer(new char16_t[1]), capacity(1) {
    buffer[0] = 0;
}

CUnicodeString::CUnicodeString(const CUnicodeString& other) : CUnicodeString(other.buffer) {}

// The source gives up its buffer and capacity, so its destructor frees nothing and a later Assign
// allocates afresh.
CUnicodeString::CUnicodeString(CUnicodeString&& other) noexcept
    : buffer(std::exchange(other.buffer, nullptr)), length(std::exchange(other.length, 0)),
      growStep(other.growStep), capacity(std::exchange(other.capacity, 0)) {}

CUnicodeString::CUnicodeString(const char16_t* text) {
    if (!text) {
        return;
    }
    const int n = WideStrLen(text);
    buffer = new char16_t[static_cast<size_t>(n) + 1];
    capacity = n + 1;
    std::memcpy(buffer, text, (static_cast<size_t>(n) + 1) * sizeof(char16_t));
    length = n;
}

// Null text still gets a one-unit buffer here, whereas the wide-character constructor returns
// without allocating.
CUnicodeString::CUnicodeString(const char* text) {
    const int n = text ? static_cast<int>(std::strlen(text)) : 0;
    buffer = new char16_t[static_cast<size_t>(n) + 1];
    capacity = n + 1;
    AsciiToWide(buffer, text);
    length = n;
}

CUnicodeString::~CUnicodeString() {
    delete[] buffer;
}

CUnicodeString& CUnicodeString::operator=(CUnicodeString&& other) noexcept {
    if (this != &other) {
        delete[] buffer;
        buffer = std::exchange(other.buffer, nullptr);
        length = std::exchange(other.length, 0);
        capacity = std::exchange(other.capacity, 0);
    }
    return *this;
}

void CUnicodeString::Recount() {
    length = WideStrLen(buffer);
}

// The size must exceed length, because the terminator is written at index length.
void CUnicodeString::Regrow(int size) {
    char16_t* grown = new char16_t[static_cast<size_t>(size)];
    if (buffer && length > 0) {
        std::memcpy(grown, buffer, static_cast<size_t>(length) * sizeof(char16_t));
    }
    grown[length] = 0;
    delete[] buffer;
    buffer = grown;
    capacity = size;
}

CUnicodeString& CUnicodeString::Assign(const char16_t* text) {
    if (!text) {
        // Null empties the string but keeps the buffer and its capacity for reuse.
        if (buffer) {
            buffer[0] = 0;
        }
        length = 0;
        return *this;
    }
    const int n = WideStrLen(text);
    // growStep must be at least 1, as n + 1 units are copied into n + growStep. With n = 5 and
    // growStep = 8, 13 units are allocated, and a later text of up to 12 fits in place.
    if (capacity < n + 1) {
        // The text may lie inside the old buffer: copy before freeing it.
        char16_t* fresh = new char16_t[static_cast<size_t>(n) + growStep];
        std::memcpy(fresh, text, (static_cast<size_t>(n) + 1) * sizeof(char16_t));
        delete[] buffer;
        buffer = fresh;
        capacity = n + growStep;
    } else {
        std::memmove(buffer, text, (static_cast<size_t>(n) + 1) * sizeof(char16_t));
    }
    Recount();
    return *this;
}

CUnicodeString& CUnicodeString::Assign(const CUnicodeString& other) {
    if (this == &other) {
        return *this;
    }
    return Assign(other.buffer);
}

char16_t* CUnicodeString::Append(const char16_t* text) {
    const int added = WideStrLen(text);
    if (added == 0) {
        return buffer;
    }
    if (capacity < length + added + 1) {
        const int size = added + growStep + length;
        char16_t* grown = new char16_t[static_cast<size_t>(size)];
        if (buffer && length > 0) {
            std::memcpy(grown, buffer, static_cast<size_t>(length) * sizeof(char16_t));
        }
        // The text may lie inside the old buffer: copy it before freeing that.
        std::memcpy(grown + length, text, static_cast<size_t>(added) * sizeof(char16_t));
        grown[length + added] = 0;
        delete[] buffer;
        buffer = grown;
        capacity = size;
    } else {
        std::memmove(buffer + length, text, static_cast<size_t>(added) * sizeof(char16_t));
        buffer[length + added] = 0;
    }
    Recount();
    return buffer;
}

CUnicodeString& CUnicodeString::Append(const CUnicodeString& other) {
    if (this == &other) {
        const CUnicodeString copy(other);
        Append(copy.buffer);
    } else {
        Append(other.buffer);
    }
    return *this;
}

CUnicodeString& CUnicodeString::AppendNumber(int32_t value) {
    // The longest value, -2147483648, takes 11 characters and a terminator, so 16 is enough.
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%d", value);
    char16_t wide[16];
    AsciiToWide(wide, digits);
    Append(wide);
    return *this;
}

CUnicodeString& CUnicodeString::AppendChar(char16_t c) {
    // Two more units are needed, the character and the terminator: for "AB" with capacity 3,
    // Regrow(4) makes room for c at index 2 and the zero at index 3.
    if (capacity < length + 2) {
        Regrow(length + 2);
    }
    buffer[length] = c;
    buffer[length + 1] = 0;
    Recount();
    return *this;
}

bool CUnicodeString::EqualsNoCase(const CUnicodeString& other) const {
    return WideStrICmp(buffer, other.buffer) == 0;
}

bool CUnicodeString::IsPrefixOf(const char* text) const {
    if (!buffer) {
        return false;
    }
    if (!text) {
        text = ""; // a null text is the empty text, as everywhere else
    }
    for (int i = 0; i < length; ++i) {
        // The bytes compare as signed values, so 128 and above never equal a character.
        const int byte = static_cast<signed char>(text[i]);
        // A shorter text stops the loop at its own terminator, before anything past it is read:
        // "AB" against "A" compares 66 with 0 and fails.
        if (static_cast<int>(buffer[i]) != byte) {
            return false;
        }
    }
    return true;
}

bool CUnicodeString::StartsWith(const char* text) const {
    if (!buffer) {
        return false;
    }
    if (!text) {
        return true;
    }
    for (int i = 0; text[i]; ++i) {
        // Bytes compare as unsigned here, unlike in IsPrefixOf, so byte 233 matches character 233.
        if (i >= length || buffer[i] != static_cast<unsigned char>(text[i])) {
            return false;
        }
    }
    return true;
}

const char16_t* CUnicodeString::At(int index) const {
    // The unsigned cast turns a negative index into a huge one, so a single comparison rejects
    // both ends.
    if (!buffer || static_cast<unsigned>(index) >= static_cast<unsigned>(length)) {
        return &kSharedZero;
    }
    return buffer + index;
}

void CUnicodeString::GetAfter(CUnicodeString& out, char16_t separator) const {
    if (buffer) {
        for (int i = 0; i < length; ++i) {
            if (buffer[i] == separator) {
                // When the result goes back into this string, the tail is copied out first, so the
                // source is separate from the buffer being rewritten.
                if (&out == this) {
                    const CUnicodeString rest(buffer + i + 1);
                    out.Assign(rest);
                } else {
                    out.Assign(buffer + i + 1);
                }
                return;
            }
        }
    }
    out.Assign(u"");
}

// Reads two decimal numbers written as [first-second]: "x[12-34]" skips to the bracket, builds 1 *
// 10 + 2 = 12 up to the dash and then 34 up to the closing bracket. Without an opening bracket
// both stay 0; if the text ends before a dash, second stays 0.
void CUnicodeString::ParseRange(int& first, int& second) const {
    first = 0;
    second = 0;
    if (!buffer) {
        return;
    }
    int i = 0;
    while (i < length && buffer[i] != u'[') {
        ++i;
    }
    if (i >= length) {
        return;
    }
    // No validation of the digits, as the language files are trusted to hold them; unsigned
    // arithmetic keeps a long run of characters from overflowing.
    uint32_t value = 0;
    for (++i; i < length && buffer[i] != u'-'; ++i) {
        value = value * 10u + (static_cast<uint32_t>(buffer[i]) - 48u);
    }
    first = static_cast<int>(value);
    if (i >= length) {
        return;
    }
    value = 0;
    for (++i; i < length && buffer[i] != u']'; ++i) {
        value = value * 10u + (static_cast<uint32_t>(buffer[i]) - 48u);
    }
    second = static_cast<int>(value);
}

bool CUnicodeString::DropLastChar(char16_t c) {
    if (!buffer || length == 0 || buffer[length - 1] != c) {
        return false;
    }
    buffer[length - 1] = 0;
    Recount();
    return true;
}
