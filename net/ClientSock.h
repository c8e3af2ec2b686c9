#pragma once
// The client's one TCP connection: first to a login server, then (after the relay) to a game
// server. Every packet goes out through SendPacket, which only queues it; bytes leave at the next
// poll that finds the socket writable, scrambled on a login connection and enciphered on a game
// connection. Received bytes are Huffman-decoded on a game connection, cut into packets and
// dispatched to their handlers.
#include "net/Packet.h"
#include "platform/Socket.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CBlowfishCrypt;

class CSocket {
public:
    CSocket();
    virtual ~CSocket();
    CSocket(const CSocket&) = delete;
    CSocket& operator=(const CSocket&) = delete;

    // Closes an open socket.
    void Close();
    void SetNonBlocking();
    void SetBlocking();
    bool IsOpen() const { return m_sock != platform::kInvalidSocket; }

    platform::SocketHandle m_sock = platform::kInvalidSocket;
};

// Packets held back while dispatch is paused, as positions in the packet buffer relative to the
// start of the held region (the region moves when the buffer is compacted). The list grows by
// doubling, so holding stays linear in the number of held packets.
struct GroupedPackets {
    static constexpr int kFirstCapacity = 16;
    // Both fit in 16 bits: a held packet lies inside the 64 KiB buffer and is at most 65535
    // bytes long (its length field's largest value).
    struct Entry {
        uint16_t offset;
        uint16_t length;
    };
    int count = 0;
    int capacity = 0;
    std::vector<Entry> entries;
};

class CClientSock : public CSocket {
public:
    static constexpr size_t kBufferSize = 65536;
    // How long a connection attempt may take, in waits of kConnectSliceMs.
    static constexpr int kConnectSliceMs = 50;
    static constexpr int kConnectSlices = 100;

    CClientSock();
    ~CClientSock() override;

    // Connects to an IPv4 address and port (host order) and sends the seed. 1 connected, 0 failed.
    int Connect(uint32_t address, uint16_t port);
    // Queues a packet built with the packet helpers (see Packet.h); a variable packet's bytes 1-2
    // are turned into network order in place. A packet that does not fit is dropped with a report.
    void SendPacket(PacketSpan packet);
    // Appends bytes to the send buffer (scrambled on a login connection). When they do not fit,
    // one send without waiting makes room first; bytes that still do not fit are dropped with a
    // report. False when they were dropped.
    bool QueueBytes(const uint8_t* bytes, size_t count);
    // One poll of the socket with no waiting: receive, send, decode and dispatch.
    void SelectPoll();
    // Sends what is queued (one send); true while bytes remain.
    bool Flush();
    // Flushes until nothing is left (waiting for the socket between rounds, a few seconds at most).
    void FlushAll();
    // Decodes and dispatches the received bytes. A socket that a handler replaced or dropped meanwhile
    // (see ReplaceClientSock) is deleted when this returns.
    void ProcessInput();
    // Holds, or hands to its handler, one complete packet of the packet buffer.
    void DispatchPacket(PacketSpan packet);
    void GroupPacket(PacketSpan packet);
    void ReleaseGroupedPackets();
    // Forgets every received byte, the decoder's bit position and the held packets; dispatch runs.
    void DiscardReceived();
    // Deletes a client socket, or, when it is cutting and dispatching its own input (one of its
    // handlers let it go), retires it: it is closed, its splitter stops at once, and it is deleted
    // when its ProcessInput returns.
    static void Dispose(CClientSock* sock);
    // Set on a socket retired by Dispose.
    bool Retired() const { return retired; }

    // The lost-connection handling: the message, and every 13th call (the first at once) a new
    // connection to the login server when the player is not in the world. It replaces the
    // current client socket (ReplaceClientSock), which may be the caller's own object: the caller
    // touches it no more.
    static void ConnectionLost(const char* reason);
    // Writes an error code's text to the debugger output.
    static void ReportWSAError(int code);

    uint32_t bytesSinceKeyChange = 0;
    std::unique_ptr<CBlowfishCrypt> pCrypt;
    int loginScramblerBypass = 0;
    int gameMode = 0;
    uint8_t inBuf[kBufferSize];
    int inLen = 0;
    int huffBitPos = 0;
    uint8_t rawBuf[kBufferSize];
    uint8_t sendBuf[kBufferSize];
    int rawLen = 0;
    int sendLen = 0;
    uint32_t keystream0 = 0;
    uint32_t keystream1 = 0;
    int scramblerOn = 0;
    uint32_t localAddress = 0;
    // The address and port (host order) of the last successful Connect; 0 before one.
    uint32_t peerAddress = 0;
    uint16_t peerPort = 0;
    int dispatchPaused = 0;
    int heldBytes = 0;
    GroupedPackets groupedPackets;

    // Bytes at the front of sendBuf that are already enciphered (sent as they are next time).
    int encryptedLen = 0;
    // The first byte of the packet buffer not yet consumed (the buffer is compacted once per poll).
    int readOffset = 0;

private:
    enum class SendResult { Sent, WouldBlock, Failed };
    bool FlushPending(bool& lost);
    SendResult SendPending();
    void EncryptPending();
    void SplitPackets(uint8_t* buffer, int& length);
    void DropInput(const char* why, unsigned value);

    // The packet buffer the splitter works on during ProcessInput.
    uint8_t* splitBuffer = nullptr;
    // Set while Connect waits for this socket's connection.
    bool connecting = false;
    bool splitFailed = false;
    // Set while ProcessInput runs on this socket.
    bool dispatching = false;
    bool retired = false;
    // Bytes removed from the buffer behind the held packets during one split (second pauses); the
    // split closes the gap when it ends.
    int removedBytes = 0;
};

// The current client socket.
extern CClientSock* pClientSock;
// Makes next (which may be null) the current client socket and disposes of the one it replaces
// (CClientSock::Dispose), so a handler may replace or drop the socket whose packet it handles.
void ReplaceClientSock(CClientSock* next);
// True while some client socket waits for its connection (the screen is serviced meanwhile).
bool ConnectionUnderWay();
// The seed of the next connection (the relay key after a relay; the local address when 0).
extern uint32_t loginSeed;
// Counts lost-connection reports down to the next reconnect.
extern int reconnectCountdown;

// The text of a Windows Sockets error code ("UNKNOWN ERROR." for any other).
const char* GetWSAErrorText(int code);

// The start-up of the sockets layer, made once before any connection; the POSIX sockets need none.
class CNetInfo {
public:
    CNetInfo();
    virtual ~CNetInfo();
};
