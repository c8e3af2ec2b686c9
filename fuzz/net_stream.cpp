// Received bytes from a hostile server: Huffman decoding (game connections), cutting into
// packets and dispatch, with the bytes arriving in pieces over several polls.
//
// The first byte's bit 0 picks a game connection. A first byte of 0xFE asks for a filling stream
// on a login connection: the input is fed over and over in large pieces for as long as the stream
// keeps most of what it is given (packets held by a pause, a packet longer than the buffer), up to
// twice the receive buffer, so that the buffers' full states are reached. (On a game connection
// that would mean decoding 64 KiB per input; the decoder's full output is fuzzed by the huffman
// target.) Every other input is fed once, in pieces of 1 to 97 bytes picked by the second byte.
#include "net/ClientSock.h"

#include <cstring>
#include <vector>

namespace {

constexpr uint8_t kFillMarker = 0xFE;
constexpr size_t kFillLimit = 2 * CClientSock::kBufferSize;

CClientSock& Sock() {
    static CClientSock* sock = new CClientSock();
    return *sock;
}

int Pending(const CClientSock& s) {
    return s.inLen + s.rawLen;
}

// The input repeated up to the fill limit.
const uint8_t* Repeated(const uint8_t* data, size_t size) {
    static std::vector<uint8_t> stream(kFillLimit);
    size_t done = size < kFillLimit ? size : kFillLimit;
    std::memcpy(stream.data(), data, done);
    while (done < kFillLimit) {
        const size_t more = done < kFillLimit - done ? done : kFillLimit - done;
        std::memcpy(stream.data() + done, stream.data(), more);
        done += more;
    }
    return stream.data();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) {
        return 0;
    }
    CClientSock& s = Sock();
    s.DiscardReceived();
    s.gameMode = data[0] & 1;
    const bool fill = data[0] == kFillMarker;
    const size_t piece = fill ? 1000 + data[1] * 16u : 1 + data[1] % 97u;
    data += 2;
    size -= 2;
    const uint8_t* const source = fill ? Repeated(data, size) : data;
    const size_t total = fill ? kFillLimit : size;
    size_t checkedAt = 0;
    int pendingAt = 0;
    for (size_t fed = 0; fed < total;) {
        if (fill && fed >= checkedAt + size) {
            // Stop once the stream takes what it is given: more copies would only repeat it.
            if (2 * static_cast<size_t>(Pending(s) - pendingAt) < fed - checkedAt) {
                break;
            }
            checkedAt = fed;
            pendingAt = Pending(s);
        }
        const size_t space = CClientSock::kBufferSize - static_cast<size_t>(s.rawLen);
        size_t n = piece < total - fed ? piece : total - fed;
        n = n < space ? n : space;
        if (n == 0) {
            // No room: the next poll only works on what is there, and must get somewhere.
            const int raw = s.rawLen, in = s.inLen, bit = s.huffBitPos;
            s.ProcessInput();
            if (s.rawLen == raw && s.inLen == in && s.huffBitPos == bit) {
                __builtin_trap(); // the receive buffer stays full: the stream can never go on
            }
            continue;
        }
        std::memcpy(s.rawBuf + s.rawLen, source + fed, n);
        s.rawLen += static_cast<int>(n);
        fed += n;
        s.ProcessInput();
        if (s.huffBitPos < 0 || s.huffBitPos > 7 || s.rawLen < 0 || s.inLen < 0 ||
            s.rawLen > static_cast<int>(CClientSock::kBufferSize) ||
            s.inLen > static_cast<int>(CClientSock::kBufferSize) || s.heldBytes < 0) {
            __builtin_trap();
        }
    }
    return 0;
}
