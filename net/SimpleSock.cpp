/*
 * Runs one outgoing TCP connection over a non-blocking socket. The constructor opens the socket,
 * Connect is called repeatedly until it returns true, and until then Send and Receive return at
 * once without touching the socket. Send may wait for a slow peer; Receive returns at once with
 * what is there. A failed connect closes the socket, while a failed send or receive leaves that to
 * the owner.
 */
#include "net/SimpleSock.h"

#include "app/KVReport.h"
#include "net/ClientSock.h"

namespace {

// How many rounds a send may find the socket full before it gives up (the link's messages are
// small; a peer that takes nothing for this long is not reading).
constexpr int kSendRounds = 200;
constexpr int kSendWaitMs = 5;

} // namespace

CSimpleSock::CSimpleSock(uint32_t addr, uint16_t p) : address(addr), port(p) {
    int error = 0;
    m_sock = platform::SocketOpenTcp(&error);
    if (m_sock == platform::kInvalidSocket) {
        lastError = error;
        KVReport::warning("CSimpleSock::CSimpleSock: %s\n", GetWSAErrorText(error));
        return;
    }
    platform::SocketSetNonBlocking(m_sock, true);
}

CSimpleSock::~CSimpleSock() {
    Close();
}

void CSimpleSock::Close() {
    // Resetting the handle lets the destructor call this again after a failed connect without
    // closing twice.
    if (m_sock != platform::kInvalidSocket) {
        platform::SocketClose(m_sock);
        m_sock = platform::kInvalidSocket;
    }
    started = false;
    connected = false;
}

bool CSimpleSock::Connect() {
    if (m_sock == platform::kInvalidSocket) {
        return false;
    }
    if (connected) {
        lastError = kErrIsConnected;
        return true;
    }
    int error = 0;
    // The first call starts the attempt; later ones poll it with a zero wait.
    platform::ConnectState state = started ? platform::SocketConnectWait(m_sock, 0, &error)
                                           : platform::SocketConnectStart(m_sock, address, port, &error);
    started = true;
    switch (state) {
    case platform::ConnectState::Connected:
        connected = true;
        return true;
    case platform::ConnectState::InProgress:
        // False with kErrWouldBlock means still pending: call again.
        lastError = kErrWouldBlock;
        return false;
    case platform::ConnectState::Failed:
        break;
    }
    lastError = error;
    KVReport::warning("CSimpleSock::Connect: %s\n", GetWSAErrorText(error));
    Close();
    return false;
}

bool CSimpleSock::Send(const uint8_t* bytes, size_t count) {
    if (!connected) {
        return false;
    }
    size_t sent = 0;
    // Only rounds that find the socket full count, and progress does not reset them: 200 waits of
    // up to 5 ms bound the waiting to about one second.
    for (int round = 0; sent < count && round < kSendRounds;) {
        platform::SocketResult r = platform::SocketSend(m_sock, bytes + sent, count - sent);
        if (r.status == platform::SocketStatus::Ok) {
            sent += r.count;
            continue;
        }
        if (r.status == platform::SocketStatus::WouldBlock) {
            platform::SocketPoll(m_sock, true, kSendWaitMs);
            ++round;
            continue;
        }
        lastError = r.error;
        KVReport::warning("CSimpleSock::Send: %s\n", GetWSAErrorText(r.error));
        return false;
    }
    // Part of the message may already be sent, so resending it whole would repeat those bytes.
    if (sent < count) {
        KVReport::warning("CSimpleSock::Send: %zu of %zu bytes sent; the peer takes no more.\n", sent, count);
        return false;
    }
    return true;
}

// Zero also means no data yet; lost marks an ended connection. Each call writes from the start of
// receiveBuffer, so use the bytes before calling again.
size_t CSimpleSock::Receive() {
    if (!connected) {
        return 0;
    }
    platform::SocketResult r = platform::SocketRecv(m_sock, receiveBuffer, kReceiveSize);
    switch (r.status) {
    case platform::SocketStatus::Ok:
        return r.count;
    case platform::SocketStatus::WouldBlock:
        return 0;
    case platform::SocketStatus::Closed:
        lost = true;
        return 0;
    case platform::SocketStatus::Error:
        lost = true;
        lastError = r.error;
        KVReport::warning("CSimpleSock::Receive: %s\n", GetWSAErrorText(r.error));
        return 0;
    }
    return 0;
}
