#pragma once
// The messenger and GM chat link: a second TCP connection carrying zero-terminated
// little-endian UTF-16 messages in both directions (no length field, no cipher). It connects,
// without blocking, to the game server's host on the messenger port while the messenger is
// enabled; a closed link is reopened by the reconnect rule at most once a minute.
#include "net/ClientSock.h"

#include <cstddef>
#include <cstdint>
#include <functional>

struct GMSHooks {
    // One received message: the bytes of its units up to (not including) the 0x0000 unit.
    std::function<void(const uint8_t* message, size_t length)> handleLine = [](const uint8_t*, size_t) {};
    // The messenger's message-store state is set to 0.
    std::function<void()> resetMessageStore = [] {};
    // The messenger session value (negative: no reconnects).
    std::function<int()> messengerSession = [] { return -1; };
};
GMSHooks& GetGMSHooks();

class CGMSSock : public CSocket {
public:
    static constexpr size_t kBufferSize = 65536;
    static constexpr uint16_t kMessengerPort = 5300;
    static constexpr int64_t kReconnectSeconds = 60;

    CGMSSock();
    ~CGMSSock() override = default;

    // Starts a non-blocking connection to the game server's host on the port (while the
    // messenger is enabled and the game connection has a peer); the poll finishes it. False when
    // no attempt could be started (one log line says why).
    bool Connect(uint16_t port);
    // True while a started connection has not finished.
    bool Connecting() const { return connecting; }
    void SelectPoll();
    // Sends what is queued, retrying partial sends while the socket takes bytes; true while
    // bytes remain.
    bool Flush();
    void ProcessInput();
    // Appends the text and its 0x0000 unit when both fit; the bytes queued, 0 when nothing was.
    size_t QueueMessage(const char16_t* text);
    static void ConnectionLost(const char* reason);

    uint8_t recvBuf[kBufferSize] = {};
    uint8_t sendBuf[kBufferSize] = {};
    int recvLen = 0;
    int sendLen = 0;
    uint32_t localAddress = 0;

private:
    // Finishes a started connection; false while it is still under way or when it failed.
    bool FinishConnect();
    bool connecting = false;
};

extern CGMSSock* pGMSSock;
// The calendar time (seconds) of the last reconnect attempt.
extern int64_t lastGMSReconnect;
