// Received bytes from a hostile server: Huffman decoding (game connections), cutting into
// packets and dispatch, with the bytes arriving in pieces over several polls.
#include "fuzz/FuzzUserRoot.h"
#include "net/ClientSock.h"
#include "platform/UserFolders.h"

#include <cstring>
#include <filesystem>

namespace {

CClientSock& Sock() {
    static CClientSock* sock = [] {
        // Reports go to a folder of the fuzzer's own.
        fuzzsupport::UseTemporaryUserRoot("net");
        return new CClientSock();
    }();
    return *sock;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    CClientSock& s = Sock();
    s.DiscardReceived();
    s.gameMode = data[0] & 1;
    // Repeated input reaches the sizes of the receive buffer (held packets filling it).
    const int repeats = (data[0] & 2) ? 24 : 1;
    const size_t piece = data[0] & 2 ? 1000 + data[1] * 16u : 1 + data[1] % 97u;
    data += 2;
    size -= 2;
    const uint8_t* const start = data;
    const size_t total = size * static_cast<size_t>(repeats);
    for (size_t fed = 0; fed < total;) {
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
        for (size_t i = 0; i < n; ++i) {
            s.rawBuf[s.rawLen + static_cast<int>(i)] = start[(fed + i) % size];
        }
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
