#pragma once
// A growable UTF-16 string. It owns one heap buffer that always ends in a zero character, keeps
// the length beside it and grows by exactly what is needed plus a grow step of one character.
// A string made from a null text has a null buffer; an empty and a missing buffer both read as
// the empty string everywhere.
#include <cstdint>

class CUnicodeString {
public:
    // The empty string with a one-character buffer.
    CUnicodeString();
    CUnicodeString(const CUnicodeString& other);
    CUnicodeString(CUnicodeString&& other) noexcept;
    // A copy of the text; a null text gives a null buffer.
    explicit CUnicodeString(const char16_t* text);
    // Each byte widened to one character (0-255); a null text gives the empty string.
    explicit CUnicodeString(const char* text);
    ~CUnicodeString();

    CUnicodeString& operator=(const CUnicodeString& other) { return Assign(other); }
    CUnicodeString& operator=(CUnicodeString&& other) noexcept;

    // A null text (or a source without a buffer) empties the string.
    CUnicodeString& Assign(const char16_t* text);
    CUnicodeString& Assign(const CUnicodeString& other);

    // A null or empty text changes nothing. The UTF-16 form returns the buffer.
    char16_t* Append(const char16_t* text);
    CUnicodeString& Append(const CUnicodeString& other);
    CUnicodeString& AppendNumber(int32_t value);
    // Appending the zero character changes nothing visible.
    CUnicodeString& AppendChar(char16_t c);

    bool EqualsNoCase(const CUnicodeString& other) const;
    bool NotEqualsNoCase(const CUnicodeString& other) const { return !EqualsNoCase(other); }
    // True when the string is a prefix of (or equal to) the 8-bit text; bytes of 128 and above
    // never match. False for a null buffer.
    bool IsPrefixOf(const char* text) const;
    // True when the 8-bit text is a prefix of the string; false for a null buffer.
    bool StartsWith(const char* text) const;

    // The character at an index, or a shared read-only zero character for an index outside the
    // string (negative indexes too).
    const char16_t* At(int index) const;
    // The raw buffer; may be null.
    char16_t* GetBuffer() { return buffer; }
    const char16_t* GetBuffer() const { return buffer; }
    int GetLength() const { return length; }
    bool IsEmpty() const { return length == 0; }

    // out receives the text after the first separator; empty when there is none.
    void GetAfter(CUnicodeString& out, char16_t separator) const;
    // Reads "[first-second]" as two decimal numbers; both 0 when there is no "[".
    void ParseRange(int& first, int& second) const;
    // Drops the last character when it equals c.
    bool DropLastChar(char16_t c);

private:
    // Replaces the buffer by one of exactly `size` characters holding the current text.
    void Regrow(int size);
    void Recount();

    char16_t* buffer = nullptr;
    int32_t length = 0;
    int32_t growStep = 1;
    int32_t capacity = 0;
};
