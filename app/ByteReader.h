#pragma once
// Bounded reading of outside bytes (data files and packets). A read past the end never touches
// memory outside the span: it yields zero and marks the reader failed, so a parser reads a whole
// record and then checks Ok() once.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

class ByteReader {
public:
    ByteReader() = default;
    ByteReader(const void* data, size_t size) : p(static_cast<const uint8_t*>(data)), n(data ? size : 0) {}
    explicit ByteReader(std::span<const uint8_t> bytes) : p(bytes.data()), n(bytes.size()) {}

    bool Ok() const { return ok; }
    size_t Size() const { return n; }
    size_t Offset() const { return pos; }
    size_t Remaining() const { return n - pos; }
    const uint8_t* Data() const { return p; }
    const uint8_t* Current() const { return p + pos; }
    bool Has(size_t count) const { return ok && count <= n - pos; }

    void Seek(size_t offset) {
        if (offset > n) {
            ok = false;
            pos = n;
        } else {
            pos = offset;
        }
    }
    void Skip(size_t count) {
        if (!Has(count)) {
            ok = false;
            pos = n;
        } else {
            pos += count;
        }
    }

    uint8_t U8() { return Has(1) ? p[pos++] : Fail<uint8_t>(); }
    int8_t I8() { return static_cast<int8_t>(U8()); }

    uint16_t U16LE() {
        if (!Has(2)) {
            return Fail<uint16_t>();
        }
        uint16_t v = static_cast<uint16_t>(p[pos] | (p[pos + 1] << 8));
        pos += 2;
        return v;
    }
    uint32_t U32LE() {
        if (!Has(4)) {
            return Fail<uint32_t>();
        }
        uint32_t v = static_cast<uint32_t>(p[pos]) | (static_cast<uint32_t>(p[pos + 1]) << 8) |
                     (static_cast<uint32_t>(p[pos + 2]) << 16) | (static_cast<uint32_t>(p[pos + 3]) << 24);
        pos += 4;
        return v;
    }
    uint16_t U16BE() {
        if (!Has(2)) {
            return Fail<uint16_t>();
        }
        uint16_t v = static_cast<uint16_t>((p[pos] << 8) | p[pos + 1]);
        pos += 2;
        return v;
    }
    uint32_t U32BE() {
        if (!Has(4)) {
            return Fail<uint32_t>();
        }
        uint32_t v = (static_cast<uint32_t>(p[pos]) << 24) | (static_cast<uint32_t>(p[pos + 1]) << 16) |
                     (static_cast<uint32_t>(p[pos + 2]) << 8) | static_cast<uint32_t>(p[pos + 3]);
        pos += 4;
        return v;
    }
    int16_t I16LE() { return static_cast<int16_t>(U16LE()); }
    int32_t I32LE() { return static_cast<int32_t>(U32LE()); }
    int16_t I16BE() { return static_cast<int16_t>(U16BE()); }
    int32_t I32BE() { return static_cast<int32_t>(U32BE()); }

    // Copies count bytes; on a short read the destination is zero-filled and the reader fails.
    bool Bytes(void* out, size_t count) {
        if (!Has(count)) {
            std::memset(out, 0, count);
            Fail<int>();
            return false;
        }
        std::memcpy(out, p + pos, count);
        pos += count;
        return true;
    }
    // A fixed-width 8-bit text field: at most `width` bytes, up to the first zero.
    std::string FixedString(size_t width) {
        if (!Has(width)) {
            Fail<int>();
            return {};
        }
        const char* s = reinterpret_cast<const char*>(p + pos);
        size_t len = strnlen(s, width);
        pos += width;
        return std::string(s, len);
    }
    // A sub-reader over the next count bytes (failed and empty when they are not there).
    ByteReader Sub(size_t count) {
        if (!Has(count)) {
            Fail<int>();
            ByteReader r;
            r.ok = false;
            return r;
        }
        ByteReader r(p + pos, count);
        pos += count;
        return r;
    }

private:
    template <typename T> T Fail() {
        ok = false;
        pos = n;
        return T{};
    }

    const uint8_t* p = nullptr;
    size_t n = 0;
    size_t pos = 0;
    bool ok = true;
};
