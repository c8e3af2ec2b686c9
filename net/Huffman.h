#pragma once
// The receive decoder of a game connection. Every byte the game server sends is replaced by a
// variable-length code of 2 to 11 bits; each packet ends with the end-of-packet code, after
// which the sender pads to a byte boundary.
#include <cstddef>
#include <cstdint>

struct HuffmanCode {
    uint32_t bits; // 2-11
    uint32_t code; // the code in the low `bits` bits, first bit highest
};

inline constexpr int kHuffmanSymbols = 257; // bytes 0-255 and the end-of-packet symbol
inline constexpr int kHuffmanEndOfPacket = 256;
extern const HuffmanCode kHuffmanCodes[kHuffmanSymbols];

// Builds the decoding tables once per process (the decoder is table-driven: codes are looked up
// by the next 11 bits instead of walking a tree bit by bit).
void BuildHuffmanTree();
// Tests: whether the tables exist.
bool HuffmanTreeBuilt();

// Decodes raw[0..rawLen) starting at bit bitPos (0-7, from the highest) of raw[0], appending to
// out[outLen..outCapacity). Stops when the raw bytes run out (a code begun but not complete is
// left for the next call) or when out is full. Returns the number of whole raw bytes consumed;
// bitPos becomes the first unconsumed bit of the byte that follows them. Bytes of out past the
// final outLen (below outCapacity) may be overwritten: the decoder stores several bytes at once.
size_t HuffmanDecode(const uint8_t* raw, size_t rawLen, int& bitPos, uint8_t* out, size_t& outLen,
                     size_t outCapacity);
