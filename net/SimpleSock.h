#pragma once
// A small non-blocking TCP client (the translation-server link): connect without waiting,
// send, and receive what has arrived.
#include "platform/Socket.h"

#include <cstddef>
#include <cstdint>

class CSimpleSock {
public:
    static constexpr size_t kReceiveSize = 1024;
    // The Windows Sockets answers Connect keeps the socket open for.
    static constexpr int kErrInvalid = 10022;    // a repeated connect while one is under way
    static constexpr int kErrWouldBlock = 10035; // under way
    static constexpr int kErrInProgress = 10036; // under way
    static constexpr int kErrIsConnected = 10056;

    // An IPv4 address and port in host order.
    CSimpleSock(uint32_t address, uint16_t port);
    virtual ~CSimpleSock();
    CSimpleSock(const CSimpleSock&) = delete;
    CSimpleSock& operator=(const CSimpleSock&) = delete;

    // True once connected (also for a repeated call on a connection already made or under
    // way in the old numbering's sense: 10022 and 10056); false while it is still under way or
    // after a failure (the socket is then closed).
    bool Connect();
    // Sends all bytes, retrying a partial send while the socket takes more; false on an error
    // or when the socket stops taking bytes before all were sent.
    bool Send(const uint8_t* bytes, size_t count);
    // One receive into the receive buffer; the count (0 when nothing came or on an error).
    size_t Receive();
    // True when the peer ended the stream or the connection failed at the last Receive.
    bool Lost() const { return lost; }
    bool IsOpen() const { return m_sock != platform::kInvalidSocket; }
    void Close();

    platform::SocketHandle m_sock = platform::kInvalidSocket;
    uint32_t address = 0;
    uint16_t port = 0;
    uint8_t receiveBuffer[kReceiveSize] = {};
    int lastError = 0;

private:
    bool started = false;
    bool connected = false;
    bool lost = false;
};
