/*
 * Keeps a zero-terminated 8-bit text in one owned heap block, with the length and the block's size
 * tracked beside it. Assign and Append reuse the block when the text and its zero fit, and
 * otherwise fill a new block before freeing the old one. Both then recount the length from the
 * buffer. Moves hand the block over and leave the source without one.
 */
#include "app/CAsciiString.h"

#include <cstdio>
#include <cstring>
#include <utility>

CAsciiString::CAsciiString(const char* text) {
    if (text) {
        const int n = static_cast<int>(std::strlen(text));
        buffer = new char[static_cast<size_t>(n) + growStep];
        capacity = n + growStep;
        // The extra byte carries the terminating zero along: "abc" has n = 3, so 4 bytes go into a
        // block of 67.
        std::memcpy(buffer, text, static_cast<size_t>(n) + 1);
        length = n;
    }
}

CAsciiString::CAsciiString(const CAsciiString& other) : CAsciiString(other.buffer) {}

CAsciiString::CAsciiString(CAsciiString&& other) noexcept
    : buffer(std::exchange(other.buffer, nullptr)), length(std::exchange(other.length, 0)),
      growStep(other.growStep), capacity(std::exchange(other.capacity, 0)) {}

CAsciiString::~CAsciiString() {
    delete[] buffer;
}

CAsciiString& CAsciiString::operator=(const CAsciiString& other) {
    if (this != &other) {
        Assign(other.buffer);
    }
    return *this;
}

CAsciiString& CAsciiString::operator=(CAsciiString&& other) noexcept {
    if (this != &other) {
        delete[] buffer;
        buffer = std::exchange(other.buffer, nullptr);
        length = std::exchange(other.length, 0);
        capacity = std::exchange(other.capacity, 0);
    }
    return *this;
}

void CAsciiString::Recount() {
    length = buffer ? static_cast<int>(std::strlen(buffer)) : 0;
}

CAsciiString& CAsciiString::Assign(const char* text) {
    if (!text) {
        if (buffer) {
            buffer[0] = 0;
        }
        length = 0;
        return *this;
    }
    const int n = static_cast<int>(std::strlen(text));
    if (capacity < n + 1) {
        // The text may lie inside the old buffer: copy before freeing it.
        char* fresh = new char[static_cast<size_t>(n) + growStep];
        std::memcpy(fresh, text, static_cast<size_t>(n) + 1);
        delete[] buffer;
        buffer = fresh;
        capacity = n + growStep;
    } else {
        // memmove, because the text may point into this same buffer, as when a string is assigned
        // its own tail.
        std::memmove(buffer, text, static_cast<size_t>(n) + 1);
    }
    Recount();
    return *this;
}

char* CAsciiString::Append(const char* text) {
    const int added = text ? static_cast<int>(std::strlen(text)) : 0;
    if (added == 0) {
        return buffer;
    }
    // The 1 is for the zero: length 60 with 7 added needs 68 bytes, so a capacity of 67 grows to 7
    // + 64 + 60 = 131.
    if (capacity < length + added + 1) {
        const int size = added + growStep + length;
        char* grown = new char[static_cast<size_t>(size)];
        if (buffer && length > 0) {
            std::memcpy(grown, buffer, static_cast<size_t>(length));
        }
        std::memcpy(grown + length, text, static_cast<size_t>(added));
        grown[length + added] = 0;
        // Freed only now, since text may point into the old buffer.
        delete[] buffer;
        buffer = grown;
        capacity = size;
    } else {
        std::memmove(buffer + length, text, static_cast<size_t>(added));
        buffer[length + added] = 0;
    }
    Recount();
    return buffer;
}

CAsciiString& CAsciiString::AppendSelf(const char* text) {
    Append(text);
    return *this;
}

CAsciiString& CAsciiString::AppendNumber(int32_t value) {
    // The longest value, -2147483648, takes 11 characters and a zero.
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%d", value);
    Append(digits);
    return *this;
}
