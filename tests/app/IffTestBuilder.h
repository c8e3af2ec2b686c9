#pragma once
// Builds IFF bytes for the reader and language tests: nested FORM and CHUNK blocks with
// big-endian sizes, and little-endian fields inside the chunks.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace ifftest {

using Bytes = std::vector<uint8_t>;

inline void PutBE32(Bytes& b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        b.push_back(static_cast<uint8_t>(v >> shift));
    }
}

inline void PutTag(Bytes& b, const char* tag) {
    for (int i = 0; i < 4; ++i) {
        b.push_back(static_cast<uint8_t>(tag[i]));
    }
}

inline Bytes Form(const char* type, const Bytes& contents) {
    Bytes b;
    PutTag(b, "FORM");
    PutBE32(b, static_cast<uint32_t>(contents.size() + 4));
    PutTag(b, type);
    b.insert(b.end(), contents.begin(), contents.end());
    return b;
}

inline Bytes Chunk(const char* tag, const Bytes& data, bool pad = true) {
    Bytes b;
    PutTag(b, tag);
    PutBE32(b, static_cast<uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    if (pad && (data.size() & 1)) {
        b.push_back(0);
    }
    return b;
}

inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

// Zero-terminated 8-bit text.
inline Bytes Text(const char* s) {
    return Bytes(s, s + std::strlen(s) + 1);
}

// Zero-terminated UTF-16 little-endian text.
inline Bytes Text16(const std::u16string& s) {
    Bytes b;
    for (char16_t c : s) {
        b.push_back(static_cast<uint8_t>(c));
        b.push_back(static_cast<uint8_t>(c >> 8));
    }
    b.push_back(0);
    b.push_back(0);
    return b;
}

inline Bytes LE32(int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    return Bytes{static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
                 static_cast<uint8_t>(u >> 24)};
}

// An INFO chunk's contents.
inline Bytes Info(const char* code, int32_t charSize, const char* name, int32_t count) {
    return Cat({Text(code), LE32(charSize), LE32(7), Text(name), LE32(9), LE32(count)});
}

// A whole section file: DATA > LANG > the given chunks.
inline Bytes SectionFile(std::initializer_list<Bytes> chunks) {
    return Form("DATA", Form("LANG", Cat(chunks)));
}

} // namespace ifftest
