#pragma once
// Small movie files built in memory for the player and decoder tests: chunks, sound headers,
// key frames with literal-only packing.
#include <cstdint>
#include <string>
#include <vector>

namespace movietest {

struct Bytes {
    std::vector<uint8_t> data;
    Bytes& u8(uint32_t v) {
        data.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    Bytes& u16(uint32_t v) { return u8(v).u8(v >> 8); }
    Bytes& u32(uint32_t v) { return u16(v).u16(v >> 16); }
    Bytes& raw(const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        data.insert(data.end(), b, b + n);
        return *this;
    }
    Bytes& append(const std::vector<uint8_t>& v) { return raw(v.data(), v.size()); }
};

inline void Chunk(Bytes& file, const char* tag, const std::vector<uint8_t>& payload) {
    file.raw(tag, 4).u32(static_cast<uint32_t>(payload.size() + 8)).append(payload);
}

// A sound header: 16-bit PCM (codec 0) or another codec, at the given rate and channels.
inline std::vector<uint8_t> SoundHeader(int codec, int channels, int rate) {
    Bytes b;
    b.u32(0).u8(0xFD);
    b.u8(0x82).u8(1).u8(static_cast<uint32_t>(channels));
    b.u8(0x83).u8(1).u8(static_cast<uint32_t>(codec));
    b.u8(0x84)
        .u8(3)
        .u8(static_cast<uint32_t>(rate >> 16))
        .u8(static_cast<uint32_t>(rate >> 8))
        .u8(static_cast<uint32_t>(rate));
    b.u8(0x8A);
    return b.data;
}

// A mono PCM chunk of n samples of one value.
inline std::vector<uint8_t> PcmChunk(int n, int16_t value) {
    Bytes b;
    b.u32(static_cast<uint32_t>(n));
    for (int i = 0; i < n; ++i) {
        b.u16(static_cast<uint16_t>(value));
    }
    return b.data;
}

// Literal-only packing of an 8-bit frame.
inline std::vector<uint8_t> PackLiterals(const std::vector<uint8_t>& px) {
    Bytes b;
    b.u16(0)
        .u8(static_cast<uint32_t>(px.size() >> 16))
        .u8(static_cast<uint32_t>(px.size() >> 8))
        .u8(static_cast<uint32_t>(px.size()));
    size_t pos = 0;
    while (px.size() - pos >= 4) {
        const size_t n = std::min<size_t>(112, (px.size() - pos) & ~size_t{3});
        b.u8(0xE0 + static_cast<uint32_t>(n / 4 - 1)).raw(px.data() + pos, n);
        pos += n;
    }
    b.u8(0xFC + static_cast<uint32_t>(px.size() - pos)).raw(px.data() + pos, px.size() - pos);
    return b.data;
}

// A key frame of one colour index with a palette of {index: rgb}.
inline std::vector<uint8_t> KeyFrame(int width, int height, uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
    Bytes f;
    f.u16(static_cast<uint32_t>(width))
        .u16(static_cast<uint32_t>(height))
        .u16(0)
        .u16(static_cast<uint32_t>(index) + 1)
        .u32(0);
    for (int i = 0; i <= index; ++i) {
        f.u8(i == index ? r : 0).u8(i == index ? g : 0).u8(i == index ? b : 0);
    }
    f.append(PackLiterals(std::vector<uint8_t>(static_cast<size_t>(width) * height, index)));
    return f.data;
}

inline std::string Str(const Bytes& b) {
    return std::string(b.data.begin(), b.data.end());
}

} // namespace movietest
