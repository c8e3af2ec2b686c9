/*
 * Runs the messenger link from the poll: SelectPoll finishes a started connection, receives,
 * flushes the send queue and cuts the input into messages for the handleLine hook. QueueMessage
 * only fills sendBuf; the bytes leave when a later poll finds the socket writable. Losses seen
 * while polling or sending end in ConnectionLost, which may start a new connection on the object
 * in pGMSSock before it returns. Code that runs after such a call must therefore expect changed
 * socket and buffer state.
 */
#include "net/GMSSock.h"

#include "app/KVReport.h"
#include "app/Settings.h"
#include "app/ShellState.h"
#include "platform/Clock.h"

#include <cstring>

namespace {

GMSHooks gmsHooks;

} // namespace

CGMSSock* pGMSSock = nullptr;
int64_t lastGMSReconnect = 0;

GMSHooks& GetGMSHooks() {
    return gmsHooks;
}

CGMSSock::CGMSSock() {
    KVReport::print("CSocket::CSocket() begin.\n");
    KVReport::print("CGMSSock::CGMSSock(): begin.\n");
    localAddress = platform::LocalIPv4Address();
}

// Failures here are only returned, not passed to ConnectionLost: that function calls Connect and
// notes the time afterwards, so its time limit would not yet stop a recursion.
bool CGMSSock::Connect(uint16_t port) {
    if (!settings.EnableMessenger) {
        return false;
    }
    if (!pClientSock || pClientSock->peerAddress == 0) {
        KVReport::warning("CGMSSock::Connect: no game server to open the messenger link to.\n");
        return false;
    }
    // The old link's unfinished input goes with it; otherwise it would be joined to the first
    // message of the new link.
    Close();
    connecting = false;
    recvLen = 0;
    const uint32_t host = pClientSock->peerAddress;
    int error = 0;
    m_sock = platform::SocketOpenTcp(&error);
    if (!IsOpen()) {
        KVReport::warning("CGMSSock::Connect: %s\n", GetWSAErrorText(error));
        return false;
    }
    // Must come before the connect call, which would otherwise wait for the server's answer.
    platform::SocketSetNonBlocking(m_sock, true);
    switch (platform::SocketConnectStart(m_sock, host, port, &error)) {
    case platform::ConnectState::Connected:
        KVReport::print("CGMSSock::Connect: the messenger link is open.\n");
        return true;
    case platform::ConnectState::InProgress:
        connecting = true;
        return true;
    case platform::ConnectState::Failed:
        break;
    }
    KVReport::warning("CGMSSock::Connect: the messenger link to port %u could not be opened: %s\n",
                      static_cast<unsigned>(port), GetWSAErrorText(error));
    Close();
    return false;
}

bool CGMSSock::FinishConnect() {
    int error = 0;
    switch (platform::SocketConnectWait(m_sock, 0, &error)) {
    case platform::ConnectState::InProgress:
        return false;
    case platform::ConnectState::Connected:
        connecting = false;
        KVReport::print("CGMSSock::SelectPoll: the messenger link is open.\n");
        return true;
    case platform::ConnectState::Failed:
        break;
    }
    // The flag is cleared and the socket closed before ConnectionLost, because that may start the
    // next connection on this same object; doing it afterwards would undo the new attempt.
    connecting = false;
    KVReport::warning("CGMSSock::SelectPoll: the messenger link could not be opened: %s\n",
                      GetWSAErrorText(error));
    Close();
    ConnectionLost("connection failed");
    return false;
}

void CGMSSock::SelectPoll() {
    // 1.
    if (!IsOpen()) {
        // Polling a closed link is also what brings it back: each such poll asks ConnectionLost,
        // which limits the attempts. While quitting, nothing is reopened.
        if (!quitting) {
            ConnectionLost("dunno, select with invalid socket");
        }
        return;
    }
    // A connection under way is finished first; nothing is sent or read before.
    if (connecting && !FinishConnect()) {
        return;
    }
    // 2.
    platform::SocketReadiness ready = platform::SocketPoll(m_sock, sendLen > 0, 0);
    if (ready.failed) {
        return;
    }
    // 3.
    if (ready.exception) {
        Close();
        ConnectionLost("exception state on socket");
        return;
    }
    // 4. Receive into the free part; once more when a read filled it exactly.
    if (ready.readable) {
        for (int round = 0; round < 2; ++round) {
            // With 65000 bytes held, 536 are free. A read of exactly 536 suggests more is waiting,
            // so the second round first empties the full buffer through ProcessInput and reads
            // again.
            size_t space = kBufferSize - static_cast<size_t>(recvLen);
            if (space == 0) {
                ProcessInput();
                space = kBufferSize - static_cast<size_t>(recvLen);
            }
            if (space == 0) {
                // A message longer than the whole buffer can never end: drop it.
                KVReport::warning("CGMSSock::SelectPoll: a message longer than %zu bytes was dropped.\n",
                                  kBufferSize);
                recvLen = 0;
                space = kBufferSize;
            }
            platform::SocketResult r = platform::SocketRecv(m_sock, recvBuf + recvLen, space);
            if (r.status == platform::SocketStatus::Closed || r.status == platform::SocketStatus::Error) {
                Close();
                ConnectionLost("Exiting due to closed connection.");
                return;
            }
            if (r.status != platform::SocketStatus::Ok) {
                break;
            }
            recvLen += static_cast<int>(r.count);
            if (r.count != space) {
                break;
            }
        }
    }
    // 5.
    if (ready.writable && !Flush() && !IsOpen()) {
        return;
    }
    // 6.
    if (recvLen > 0) {
        ProcessInput();
    }
}

bool CGMSSock::Flush() {
    if (!IsOpen()) {
        if (!quitting) {
            ConnectionLost("dunno, select with invalid socket");
        }
        return false;
    }
    size_t sent = 0;
    while (sent < static_cast<size_t>(sendLen)) {
        platform::SocketResult r =
            platform::SocketSend(m_sock, sendBuf + sent, static_cast<size_t>(sendLen) - sent);
        if (r.status == platform::SocketStatus::WouldBlock) {
            break;
        }
        if (r.status != platform::SocketStatus::Ok) {
            Close();
            // sendBuf still starts with bytes already sent in this call. Connect keeps the queue,
            // so without this they would go out again on a new link.
            sendLen = 0;
            ConnectionLost("socket error in send");
            return false;
        }
        sent += r.count;
    }
    // The unsent rest moves to the front, since QueueMessage appends at sendLen.
    std::memmove(sendBuf, sendBuf + sent, static_cast<size_t>(sendLen) - sent);
    sendLen -= static_cast<int>(sent);
    return sendLen > 0;
}

// Steps by whole units, so the zero high byte of a character is not taken for an end: in 41 00 00
// 00 the end is found at offset 2 and 2 bytes are handed on. An incomplete message stays in the
// buffer and is scanned again from its start next time.
void CGMSSock::ProcessInput() {
    int offset = 0;
    while (offset + 1 < recvLen && recvLen > 1) {
        if (recvBuf[offset] == 0 && recvBuf[offset + 1] == 0) {
            // The pointer is good only during the call, as the buffer is shifted right after. The
            // length is 0 when the input begins with a zero unit.
            gmsHooks.handleLine(recvBuf, static_cast<size_t>(offset));
            int end = offset + 2;
            // Further zero units already received are skipped, so they do not become empty
            // messages.
            while (end + 1 < recvLen && recvBuf[end] == 0 && recvBuf[end + 1] == 0) {
                end += 2;
            }
            std::memmove(recvBuf, recvBuf + end, static_cast<size_t>(recvLen - end));
            recvLen -= end;
            offset = 0;
            continue;
        }
        offset += 2;
    }
}

size_t CGMSSock::QueueMessage(const char16_t* text) {
    if (!text) {
        return 0;
    }
    size_t units = 0;
    // The bound only ends the scan of an overlong text; its size is then refused below.
    while (text[units] && units < kBufferSize) {
        ++units;
    }
    // "Hi" takes 6 bytes, 48 00 69 00 00 00; an empty text still queues its 2-byte end.
    const size_t bytes = 2 * (units + 1);
    if (bytes > kBufferSize - static_cast<size_t>(sendLen)) {
        return 0;
    }
    for (size_t i = 0; i <= units; ++i) {
        const char16_t c = i < units ? text[i] : 0;
        sendBuf[sendLen++] = static_cast<uint8_t>(c & 0xFF);
        sendBuf[sendLen++] = static_cast<uint8_t>(c >> 8);
    }
    return bytes;
}

void CGMSSock::ConnectionLost(const char*) {
    // 1.
    gmsHooks.resetMessageStore();
    // 2.
    if (!pClientSock || !pClientSock->IsOpen() || gmsHooks.messengerSession() < 0) {
        return;
    }
    // 3.
    const int64_t now = platform::GetClock().UnixTime();
    // After an attempt at 1000, a call at 1060 is still refused and one at 1061 goes through.
    if (lastGMSReconnect >= now - kReconnectSeconds) {
        return;
    }
    // 4.
    if (!pGMSSock) {
        pGMSSock = new CGMSSock();
    }
    pGMSSock->Connect(kMessengerPort);
    // Noted whether or not Connect succeeded, so failed attempts are limited too.
    lastGMSReconnect = now;
}
