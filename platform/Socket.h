#pragma once
// TCP sockets for the client connection. Everything the network layer needs from the operating
// system goes through these functions: non-blocking connect with a bounded wait, sends that never
// raise SIGPIPE, poll-based readiness, and IPv4 host lookup. Error numbers are given in the
// Windows Sockets numbering the network layer's texts are keyed by (10035 for "would block",
// 10054 for a reset, ...), so callers never see errno values.
//
// Tests replace the real sockets with a backend of their own (SetSocketBackend).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

using SocketHandle = int;
inline constexpr SocketHandle kInvalidSocket = -1;

// The Windows Sockets numbers of the common errors.
inline constexpr int kSocketWouldBlock = 10035;
inline constexpr int kSocketTimedOut = 10060;
inline constexpr int kSocketNotConnected = 10057;

enum class SocketStatus {
    Ok,         // count bytes were sent or received
    WouldBlock, // nothing could be done now; not an error
    Closed,     // a receive found the orderly end of the peer's stream
    Error,      // the connection failed; error holds the code
};

struct SocketResult {
    SocketStatus status = SocketStatus::Ok;
    size_t count = 0;
    int error = 0;
};

enum class ConnectState { Connected, InProgress, Failed };

struct SocketReadiness {
    bool readable = false;  // data, an orderly end, a reset or another error is waiting
    bool writable = false;  // a send would take bytes
    bool exception = false; // urgent data is waiting, or the handle is not an open socket
    bool failed = false;    // the readiness query itself failed
};

// The operations, as an interface so tests can stand in for the operating system.
class SocketBackend {
public:
    virtual ~SocketBackend() = default;
    virtual SocketHandle OpenTcp(int* error) = 0;
    virtual void Close(SocketHandle s) = 0;
    virtual bool SetNonBlocking(SocketHandle s, bool on) = 0;
    virtual bool SetNoDelay(SocketHandle s, bool on) = 0;
    // Starts a connection to an IPv4 address and port (both in host order).
    virtual ConnectState ConnectStart(SocketHandle s, uint32_t address, uint16_t port, int* error) = 0;
    // Waits up to timeoutMs for a started connection to finish.
    virtual ConnectState ConnectWait(SocketHandle s, int timeoutMs, int* error) = 0;
    virtual SocketResult Send(SocketHandle s, const void* data, size_t count) = 0;
    virtual SocketResult Recv(SocketHandle s, void* data, size_t count) = 0;
    // Readiness now (timeoutMs 0) or within timeoutMs; writability is asked only when wantWrite.
    virtual SocketReadiness Poll(SocketHandle s, bool wantWrite, int timeoutMs) = 0;
    // The IPv4 addresses of a host name or dotted address, in host order; empty when unknown.
    virtual std::vector<uint32_t> LookupIPv4(const std::string& host) = 0;
    // The computer's own name.
    virtual std::string HostName() = 0;
};

// The operating system's sockets.
SocketBackend& SystemSocketBackend();
// The backend in use (the system's unless a test installed one).
SocketBackend& GetSocketBackend();
// Installs a backend (not owned); nullptr restores the system's.
void SetSocketBackend(SocketBackend* backend);

// Shorthands for the backend in use.
inline SocketHandle SocketOpenTcp(int* error) {
    return GetSocketBackend().OpenTcp(error);
}
inline void SocketClose(SocketHandle s) {
    GetSocketBackend().Close(s);
}
inline bool SocketSetNonBlocking(SocketHandle s, bool on) {
    return GetSocketBackend().SetNonBlocking(s, on);
}
inline bool SocketSetNoDelay(SocketHandle s, bool on) {
    return GetSocketBackend().SetNoDelay(s, on);
}
inline ConnectState SocketConnectStart(SocketHandle s, uint32_t address, uint16_t port, int* error) {
    return GetSocketBackend().ConnectStart(s, address, port, error);
}
inline ConnectState SocketConnectWait(SocketHandle s, int timeoutMs, int* error) {
    return GetSocketBackend().ConnectWait(s, timeoutMs, error);
}
inline SocketResult SocketSend(SocketHandle s, const void* data, size_t count) {
    return GetSocketBackend().Send(s, data, count);
}
inline SocketResult SocketRecv(SocketHandle s, void* data, size_t count) {
    return GetSocketBackend().Recv(s, data, count);
}
inline SocketReadiness SocketPoll(SocketHandle s, bool wantWrite, int timeoutMs) {
    return GetSocketBackend().Poll(s, wantWrite, timeoutMs);
}
inline std::vector<uint32_t> LookupHostIPv4(const std::string& host) {
    return GetSocketBackend().LookupIPv4(host);
}

// The first IPv4 address of the computer's own name, in host order; 0 when it has none.
uint32_t LocalIPv4Address();

// Translates an errno value into the Windows Sockets numbering (unknown values pass through).
int SocketErrorFromErrno(int err);

} // namespace platform
