/*
 * Opens the connection, queues and sends packets, polls the socket and handles its loss.
 * SendPacket checks a packet and QueueBytes appends it to sendBuf, scrambling it on the way in;
 * SendPending later enciphers it in game mode and hands it to the socket. SelectPoll receives into
 * rawBuf, flushes, then calls ProcessInput. A lost connection goes to ConnectionLost, which may
 * replace and delete the current socket, so the methods here return without touching their object
 * after calling it. The count of connects under way holds back polling and flushing on every
 * client socket.
 */
#include "net/ClientSock.h"

#include "app/KVReport.h"
#include "net/BlowfishCrypt.h"
#include "net/Deployment.h"
#include "net/Huffman.h"
#include "net/LoginScrambler.h"
#include "net/NetHooks.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cstring>
#include <string>

CClientSock* pClientSock = nullptr;
uint32_t loginSeed = 0;
// Starts at 0 so that the first lost-connection report takes it below zero and reconnects at once.
int reconnectCountdown = 0;

namespace {

// Connection attempts waiting for their connect. The screen is serviced meanwhile, but no client
// socket is polled or flushed: a relay connects from inside the dispatch of the old connection's
// packet, and polling that connection then would cut and dispatch its buffer a second time.
int g_connectsUnderWay = 0;

} // namespace

// ---- CSocket ----

CSocket::CSocket() {
    KVReport::print("CSocket::CSocket() begin.\n");
}

CSocket::~CSocket() {
    Close();
}

void CSocket::Close() {
    // Resetting the handle makes a second Close do nothing, so the destructor may follow an
    // explicit Close.
    if (m_sock != platform::kInvalidSocket) {
        platform::SocketClose(m_sock);
        m_sock = platform::kInvalidSocket;
    }
}

void CSocket::SetNonBlocking() {
    if (IsOpen()) {
        platform::SocketSetNonBlocking(m_sock, true);
    }
}

void CSocket::SetBlocking() {
    if (IsOpen()) {
        platform::SocketSetNonBlocking(m_sock, false);
    }
}

// ---- CNetInfo ----

CNetInfo::CNetInfo() {
    KVReport::print("CNetInfo::CNetInfo(): begin.\n");
}

CNetInfo::~CNetInfo() = default;

// ---- CClientSock ----

CClientSock::CClientSock() {
    KVReport::print("GroupedPackets::GroupedPackets(): begin.\n");
    KVReport::print("CClientSock::CClientSock(): begin.\n");
    localAddress = platform::LocalIPv4Address();
    BuildHuffmanTree();
    pCrypt = std::make_unique<CBlowfishCrypt>();
    const DeploymentData* d = GetDeployment();
    pCrypt->Init(1, d ? d->firstKeyIndex : 0);
}

CClientSock::~CClientSock() = default;

void CClientSock::ReportWSAError(int code) {
    std::string text = GetWSAErrorText(code);
    text += "\n";
    NetDebugOutput(text.c_str());
}

int CClientSock::Connect(uint32_t address, uint16_t port) {
    // Input, queued output and the enciphered count all belong to the old connection and are
    // cleared before it is closed; leftover bytes would otherwise go out on the new one.
    DiscardReceived();
    sendLen = 0;
    encryptedLen = 0;
    Close();

    const DeploymentData* d = GetDeployment();
    if (!d) {
        KVReport::error(
            "CClientSock::Connect: no deployment data is loaded, so no connection can be made.\n");
        return 0;
    }
    // A socket made before the deployment data was loaded starts its cipher now.
    if (!pCrypt->Ready()) {
        pCrypt->Init(1, d->firstKeyIndex);
        bytesSinceKeyChange = 0;
    }
    // A host that could not be looked up leaves the address 0, which would reach this computer.
    if (address == 0) {
        KVReport::warning("CClientSock::Connect: no address to connect to (port %u).\n", port);
        return 0;
    }

    int error = 0;
    platform::SocketHandle s = platform::SocketOpenTcp(&error);
    if (s == platform::kInvalidSocket) {
        NetDebugOutput("socket creation failed");
        return 0;
    }
    platform::SocketSetNoDelay(s, true);
    // Non-blocking mode lets the connect below be waited for in slices, and later sends and
    // receives return at once.
    platform::SocketSetNonBlocking(s, true);

    // The connection is waited for in short slices so the screen keeps being serviced.
    connecting = true;
    ++g_connectsUnderWay;
    platform::ConnectState state = platform::SocketConnectStart(s, address, port, &error);
    // At most 100 waits of 50 ms, about 5 seconds, with the hook run after each wait that ends
    // without a result.
    for (int slice = 0; state == platform::ConnectState::InProgress && slice < kConnectSlices; ++slice) {
        state = platform::SocketConnectWait(s, kConnectSliceMs, &error);
        if (state == platform::ConnectState::InProgress) {
            GetNetHooks().serviceWhileConnecting();
        }
    }
    // Both marks are cleared before the result is looked at, so a failed attempt does not leave
    // polling blocked.
    --g_connectsUnderWay;
    connecting = false;
    if (state != platform::ConnectState::Connected) {
        platform::SocketClose(s);
        return 0;
    }
    // The handle is stored only once connected; until then IsOpen is false, and the failure path
    // above closes the local handle itself.
    m_sock = s;
    peerAddress = address;
    peerPort = port;

    if (loginSeed == 0) {
        // The fallback is written to the global, so later connections use the same seed until
        // something sets another.
        loginSeed = localAddress;
    }
    // The keystream starts from the same seed that is sent below, so this must follow the fallback
    // above.
    ScramblerSeed(*d, loginSeed, keystream0, keystream1);
    scramblerOn = 1;

    // The seed goes out directly, before anything queued, and is not scrambled.
    const uint8_t seed[4] = {static_cast<uint8_t>(loginSeed >> 24), static_cast<uint8_t>(loginSeed >> 16),
                             static_cast<uint8_t>(loginSeed >> 8), static_cast<uint8_t>(loginSeed)};
    size_t sent = 0;
    // A short send goes on from the first unsent byte, after waiting up to 50 ms for the socket to
    // become writable. The seed travels high byte first: 0x0A000001 goes out as 0A 00 00 01.
    for (int slice = 0; sent < sizeof seed && slice < kConnectSlices; ++slice) {
        platform::SocketResult r = platform::SocketSend(m_sock, seed + sent, sizeof seed - sent);
        if (r.status == platform::SocketStatus::Error) {
            break;
        }
        sent += r.count;
        if (sent < sizeof seed) {
            platform::SocketPoll(m_sock, true, kConnectSliceMs);
        }
    }
    if (sent < sizeof seed) {
        // A connection without its full seed is given up. The peer address and port keep the
        // values set above.
        Close();
        return 0;
    }
    return 1;
}

bool CClientSock::QueueBytes(const uint8_t* bytes, size_t count) {
    // Nothing can be queued before the connection and its seed are up: the bytes would miss the
    // scrambler.
    if (connecting) {
        KVReport::warning("CClientSock::QueueBytes: the connection is not up yet; %zu bytes dropped.\n",
                          count);
        return false;
    }
    // A full buffer first tries to send what it holds, whatever the last poll said. A failed send
    // only closes the socket here: the next poll reports the loss (reporting it here could delete
    // this socket under its caller).
    if (count > kBufferSize - static_cast<size_t>(sendLen) && sendLen > 0 && IsOpen() &&
        g_connectsUnderWay == 0 && SendPending() == SendResult::Failed) {
        Close();
    }
    // Checked again because the send above may have freed space. The bytes are taken whole or not
    // at all, so a packet is never cut in the buffer.
    if (count > kBufferSize - static_cast<size_t>(sendLen)) {
        KVReport::warning("CClientSock::QueueBytes: the send buffer is full; %zu bytes dropped.\n", count);
        return false;
    }
    const DeploymentData* d = GetDeployment();
    uint8_t* out = sendBuf + sendLen;
    // Scrambling happens only after the bytes are accepted, so a dropped packet uses up none of
    // the keystream. Game connections are enciphered later, in EncryptPending.
    if (scramblerOn && !loginScramblerBypass && d) {
        for (size_t i = 0; i < count; ++i) {
            out[i] =
                ScramblerStep(d->scramblerA, d->scramblerB, d->scramblerC, bytes[i], keystream0, keystream1);
        }
    } else {
        std::memcpy(out, bytes, count);
    }
    sendLen += static_cast<int>(count);
    return true;
}

void CClientSock::SendPacket(PacketSpan packet) {
    if (packet.empty()) {
        return;
    }
    size_t length;
    if (PacketManager::IsVariable(packet[0])) {
        length = PacketGetLength(packet);
        // The smallest variable packet is 3 bytes, its id and the two length bytes; the upper
        // check keeps QueueBytes from reading past the caller's buffer.
        if (length < 3 || length > packet.size()) {
            KVReport::error("CClientSock::SendPacket: packet 0x%02X has a bad length (%zu), not sent.\n",
                            packet[0], length);
            return;
        }
        // The high byte goes first: length 0x0123 is stored as 01 23. The caller's buffer stays
        // changed even when QueueBytes then drops the packet.
        packet[1] = static_cast<uint8_t>(length >> 8);
        packet[2] = static_cast<uint8_t>(length);
    } else {
        length = PacketGetLength(packet);
        if (length == 0 || length > packet.size()) {
            KVReport::error("CClientSock::SendPacket: packet 0x%02X has a bad length (%zu), not sent.\n",
                            packet[0], length);
            return;
        }
    }
    QueueBytes(packet.data(), length);
}

// Enciphers in place the bytes from encryptedLen to sendLen. Bytes before encryptedLen were done
// by an earlier call and must not be done twice, since a send may have taken only part of them.
// When no cipher is ready encryptedLen stays as it is, which SendPending checks.
void CClientSock::EncryptPending() {
    const DeploymentData* d = GetDeployment();
    if (!d || !pCrypt->Ready()) {
        return;
    }
    while (encryptedLen < sendLen) {
        // A chunk stops at the key change. With an interval of 1000, 900 bytes used and 250
        // pending, 100 bytes go under the old key and 150 under the next, leaving the counter at
        // 150.
        const uint32_t chunk = std::min<uint32_t>(static_cast<uint32_t>(sendLen - encryptedLen),
                                                  d->keyChangeInterval - bytesSinceKeyChange);
        pCrypt->Encrypt(sendBuf + encryptedLen, sendBuf + encryptedLen, chunk);
        encryptedLen += static_cast<int>(chunk);
        bytesSinceKeyChange += chunk;
        // The key changes as soon as the interval is reached, not at the next byte.
        if (bytesSinceKeyChange >= d->keyChangeInterval) {
            // The modulus wraps the index: index 5 with step 3 and modulus 7 gives key 1.
            pCrypt->Init(0, (pCrypt->keyIndex + d->keyIndexStep) % d->keyIndexModulus);
            bytesSinceKeyChange = 0;
        }
    }
}

// Makes one send and returns true while bytes remain. When lost is set, ConnectionLost has run and
// this object may be deleted, so the caller must leave at once without reading a member.
bool CClientSock::FlushPending(bool& lost) {
    lost = false;
    if (g_connectsUnderWay > 0) {
        return false;
    }
    if (m_sock == platform::kInvalidSocket) {
        if (!GetNetHooks().quitting()) {
            lost = true;
            ConnectionLost("dunno, select with invalid socket");
        }
        return false;
    }
    if (sendLen == 0) {
        return false;
    }
    switch (SendPending()) {
    case SendResult::WouldBlock:
        return true;
    case SendResult::Failed:
        // SendPending has already closed the socket if the cipher was not ready; that loss is then
        // reported by the next poll, which finds the socket invalid.
        if (IsOpen()) {
            Close();
            lost = true;
            ConnectionLost("socket error in send");
        }
        return false;
    case SendResult::Sent:
        break;
    }
    return sendLen > 0;
}

// Sends from the front of sendBuf and removes what the socket took. It never calls ConnectionLost,
// so QueueBytes can use it without risk of losing its own object.
CClientSock::SendResult CClientSock::SendPending() {
    int pending = sendLen;
    if (gameMode) {
        EncryptPending();
        // Only enciphered bytes are offered to the socket in game mode.
        pending = encryptedLen;
        if (pending == 0) {
            // Without a usable cipher nothing may leave in the clear.
            KVReport::error("CClientSock::Flush: the send cipher is not ready, closing the connection.\n");
            Close();
            return SendResult::Failed;
        }
    }
    platform::SocketResult r = platform::SocketSend(m_sock, sendBuf, static_cast<size_t>(pending));
    if (r.status == platform::SocketStatus::WouldBlock) {
        return SendResult::WouldBlock;
    }
    if (r.status != platform::SocketStatus::Ok) {
        return SendResult::Failed;
    }
    const int n = static_cast<int>(r.count);
    // The ranges may overlap, hence memmove. If 500 enciphered bytes are queued and 200 leave,
    // both counts drop to 300; on a login connection encryptedLen is held at 0.
    std::memmove(sendBuf, sendBuf + n, static_cast<size_t>(sendLen - n));
    sendLen -= n;
    encryptedLen = std::max(0, encryptedLen - n);
    return SendResult::Sent;
}

bool CClientSock::Flush() {
    bool lost;
    return FlushPending(lost);
}

void CClientSock::FlushAll() {
    // Up to 100 rounds with a 50 ms wait each, about 5 seconds. The loss check must come before
    // the wait, which reads m_sock.
    for (int round = 0; round < kConnectSlices; ++round) {
        bool lost;
        if (!FlushPending(lost) || lost) {
            return;
        }
        platform::SocketPoll(m_sock, true, kConnectSliceMs);
    }
}

void CClientSock::SelectPoll() {
    if (g_connectsUnderWay > 0) {
        return;
    }
    if (m_sock == platform::kInvalidSocket) {
        if (!GetNetHooks().quitting()) {
            ConnectionLost("dunno, select with invalid socket");
        }
        return;
    }
    // Writability is asked for only when something is queued, as an idle socket is nearly always
    // writable. The last argument asks for no waiting.
    platform::SocketReadiness ready = platform::SocketPoll(m_sock, sendLen > 0, 0);
    if (ready.failed) {
        return;
    }
    if (ready.exception) {
        // Closed before the report, because ConnectionLost may delete this object.
        Close();
        ConnectionLost("exception state on socket");
        return;
    }
    // New bytes go behind those not yet processed. With the buffer full nothing is read in this
    // poll, and ProcessInput below gets its turn first.
    if (ready.readable && rawLen < static_cast<int>(kBufferSize)) {
        const size_t space = kBufferSize - static_cast<size_t>(rawLen);
        platform::SocketResult r = platform::SocketRecv(m_sock, rawBuf + rawLen, space);
        if (r.status == platform::SocketStatus::Error) {
            ReportWSAError(r.error);
            Close();
            ConnectionLost("Exiting due to closed connection.");
            return;
        }
        if (r.status == platform::SocketStatus::Closed) {
            // The server ended the connection in order.
            Close();
            ConnectionLost("Exiting due to closed connection.");
            return;
        }
        rawLen += static_cast<int>(r.count);
    }
    if (ready.writable) {
        bool lost;
        FlushPending(lost);
        if (lost) {
            return;
        }
    }
    // Runs whenever bytes are waiting, even if this poll received none. It stands last because a
    // handler may drop this socket, which is then deleted as ProcessInput returns.
    if (rawLen > 0) {
        ProcessInput();
    }
}

void CClientSock::ConnectionLost(const char* reason) {
    (void)reason; // the reason is for the reader of the code; it is not shown
    NetHooks& hooks = GetNetHooks();
    // Without a login connection a loss is ignored: no message, no countdown and no pause.
    if (!hooks.loginConnected()) {
        return;
    }
    if (!hooks.lostConnectionMessageShown()) {
        hooks.showLostConnectionMessage("Connection lost");
    }
    // After a reconnect attempt the count restarts at 13, so the 13th call from then tries again.
    // It restarts in the world too, where no attempt is made.
    if (--reconnectCountdown <= 0) {
        reconnectCountdown = 13;
        if (!hooks.playerInWorld()) {
            // The new socket is made current first, so the Connect below runs on it and not on the
            // lost one.
            ReplaceClientSock(new CClientSock());
            uint32_t address = 0;
            uint16_t port = 0;
            if (hooks.chooseServer(0, address, port) && pClientSock->Connect(address, port)) {
                hooks.sendAccountLogin();
            }
        }
    }
    hooks.redrawFrame();
    // Slows the repeated calls of a dead connection: 13 calls of 76 ms put about a second between
    // attempts.
    platform::GetClock().Sleep(76);
}

void CClientSock::Dispose(CClientSock* sock) {
    if (!sock) {
        return;
    }
    if (sock->dispatching) {
        // ProcessInput is still running on this object further up the call stack, so deleting it
        // here would pull the buffers from under it.
        sock->Close();
        sock->retired = true;
        return;
    }
    delete sock;
}

bool ConnectionUnderWay() {
    return g_connectsUnderWay > 0;
}

void ReplaceClientSock(CClientSock* next) {
    CClientSock* old = pClientSock;
    // The global moves on before the old socket goes, so it never points to a deleted object.
    // Passing the current socket again changes nothing.
    pClientSock = next;
    if (old != next) {
        CClientSock::Dispose(old);
    }
}
