#pragma once
// A growable 8-bit string. It owns one heap buffer that always ends in a zero byte, keeps the
// length beside it and grows by exactly what is needed plus 64 bytes. The default string has no
// buffer; an empty and a missing buffer both read as the empty string.
#include <cstdint>

class CAsciiString {
public:
    // The empty string without a buffer.
    CAsciiString() = default;
    // A copy of the text in a buffer of its length + 64 bytes; a null text gives the empty string.
    explicit CAsciiString(const char* text);
    CAsciiString(const CAsciiString& other);
    CAsciiString(CAsciiString&& other) noexcept;
    ~CAsciiString();

    CAsciiString& operator=(const CAsciiString& other);
    CAsciiString& operator=(CAsciiString&& other) noexcept;

    // A null text empties the string.
    CAsciiString& Assign(const char* text);
    // A null or empty text changes nothing. Returns the buffer.
    char* Append(const char* text);
    // Append, returning the string for chaining.
    CAsciiString& AppendSelf(const char* text);
    CAsciiString& AppendNumber(int32_t value);

    // The raw buffer; may be null.
    char* GetBuffer() { return buffer; }
    const char* GetBuffer() const { return buffer; }
    // Never null: the buffer, or an empty text when there is none.
    const char* CStr() const { return buffer ? buffer : ""; }
    int GetLength() const { return length; }
    bool IsEmpty() const { return length == 0; }

private:
    void Recount();

    char* buffer = nullptr;
    int32_t length = 0;
    int32_t growStep = 64;
    int32_t capacity = 0;
};
