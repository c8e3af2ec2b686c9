// Bytes a hostile messenger server could send: any bytes, arriving in pieces. Every message
// handed on must end before the received bytes and have an even length, and the buffer must
// only keep the unfinished rest.
#include "fuzz/FuzzUserRoot.h"
#include "net/GMSSock.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CGMSSock* sock = [] {
        fuzzsupport::UseTemporaryUserRoot("gms");
        GetGMSHooks().handleLine = [](const uint8_t* m, size_t n) {
            if (m != sock->recvBuf || n % 2 != 0 || n + 2 > static_cast<size_t>(sock->recvLen)) {
                std::abort();
            }
        };
        return new CGMSSock();
    }();
    if (size < 1) {
        return 0;
    }
    sock->recvLen = 0;
    const size_t piece = 1 + data[0] % 31u;
    ++data;
    --size;
    for (size_t at = 0; at < size; at += piece) {
        size_t n = piece < size - at ? piece : size - at;
        n = n < CGMSSock::kBufferSize - static_cast<size_t>(sock->recvLen)
                ? n
                : CGMSSock::kBufferSize - static_cast<size_t>(sock->recvLen);
        std::memcpy(sock->recvBuf + sock->recvLen, data + at, n);
        sock->recvLen += static_cast<int>(n);
        sock->ProcessInput();
        for (int i = 0; i + 1 < sock->recvLen; i += 2) {
            if (sock->recvBuf[i] == 0 && sock->recvBuf[i + 1] == 0) {
                std::abort(); // a finished message was left behind
            }
        }
    }
    return 0;
}
