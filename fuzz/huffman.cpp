// The game connection's receive decoder alone: any bytes, starting at any bit, decoded into an
// output of any room. Decoding in pieces (as the bytes arrive over several polls) must give the
// same bytes as decoding at once, never write past the room, and always move on while there is
// room and a whole code left.
#include "net/Huffman.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Decodes everything, draining the output whenever it fills.
std::vector<uint8_t> DecodeAll(const uint8_t* raw, size_t rawLen, int bitPos, size_t piece, size_t room) {
    std::vector<uint8_t> result;
    std::vector<uint8_t> out(room + 1, 0xA5);
    std::vector<uint8_t> pending; // raw bytes given to the decoder but not consumed yet
    size_t fed = 0;
    for (int rounds = 0; rounds < 100000; ++rounds) {
        const size_t more = rawLen - fed < piece ? rawLen - fed : piece;
        pending.insert(pending.end(), raw + fed, raw + fed + more);
        fed += more;
        size_t outLen = 0;
        const int before = bitPos;
        const size_t consumed =
            HuffmanDecode(pending.data(), pending.size(), bitPos, out.data(), outLen, room);
        if (consumed > pending.size() || outLen > room || bitPos < 0 || bitPos > 7 || out[room] != 0xA5) {
            __builtin_trap();
        }
        result.insert(result.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(outLen));
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(consumed));
        if (fed == rawLen && consumed == 0 && outLen == 0 && bitPos == before) {
            // Nothing more can be decoded: only an unfinished code (under 11 bits) remains.
            const long left = static_cast<long>(pending.size()) * 8 - bitPos;
            if (left > 10) {
                __builtin_trap();
            }
            return result;
        }
    }
    __builtin_trap(); // the decoder stopped making progress
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) {
        return 0;
    }
    const int bitPos = data[0] & 7;
    const size_t piece = 1 + data[1] % 31;
    const size_t room = 1 + data[2] % 64;
    data += 3;
    size -= 3;
    const std::vector<uint8_t> whole = DecodeAll(data, size, bitPos, size ? size : 1, 1 << 16);
    const std::vector<uint8_t> pieces = DecodeAll(data, size, bitPos, piece, room);
    if (whole != pieces) {
        __builtin_trap();
    }
    return 0;
}
