#pragma once
// Feeds a fuzz input to the client socket as received bytes: in pieces that fit its receive
// buffer, each cut into packets and dispatched at once, with a step of the caller's after each
// piece (world ticks, window updates). Bytes that found no place are thrown away, as when the
// buffer overflows.
#include "net/ClientSock.h"

#include <cstddef>
#include <cstdint>

namespace fuzzsupport {

template <typename AfterPiece>
void FeedClientSock(CClientSock& s, const uint8_t* data, size_t size, AfterPiece&& afterPiece) {
    s.DiscardReceived();
    s.gameMode = 0;
    for (size_t fed = 0; fed < size;) {
        const size_t space = CClientSock::kBufferSize - static_cast<size_t>(s.rawLen);
        const size_t n = size - fed < space ? size - fed : space;
        if (n == 0) {
            s.DiscardReceived();
            continue;
        }
        for (size_t i = 0; i < n; ++i) {
            s.rawBuf[s.rawLen + static_cast<int>(i)] = data[fed + i];
        }
        s.rawLen += static_cast<int>(n);
        fed += n;
        s.ProcessInput();
        afterPiece();
    }
}

inline void FeedClientSock(CClientSock& s, const uint8_t* data, size_t size) {
    FeedClientSock(s, data, size, [] {});
}

} // namespace fuzzsupport
