/*
 * Wraps the POSIX socket calls in a replaceable backend and turns errno values into Windows
 * Sockets numbers on the way out. A non-blocking connection goes through OpenTcp, SetNonBlocking
 * and ConnectStart, then ConnectWait for as long as it reports InProgress; after that Poll, Send
 * and Recv carry the data. Send and Recv share Transfer, which sorts the raw return value into a
 * status. The only state kept here is the pointer to an installed backend; the sockets are plain
 * descriptors that the caller holds and closes.
 */
#include "platform/Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace platform {

int SocketErrorFromErrno(int err) {
    switch (err) {
    case EINTR:
        return 10004;
    case EACCES:
        return 10013;
    case EFAULT:
        return 10014;
    case EINVAL:
        return 10022;
    case EMFILE:
        return 10024;
    case EAGAIN:
        return 10035;
#if EWOULDBLOCK != EAGAIN
    // Compiled only where the two values differ. On Linux they are equal, and a duplicate case
    // label would not compile.
    case EWOULDBLOCK:
        return 10035;
#endif
    case EINPROGRESS:
        return 10036;
    case EALREADY:
        return 10037;
    case ENOTSOCK:
        return 10038;
    case EMSGSIZE:
        return 10040;
    case EPROTOTYPE:
        return 10041;
    case EOPNOTSUPP:
        return 10045;
    case EAFNOSUPPORT:
        return 10047;
    case EADDRINUSE:
        return 10048;
    case EADDRNOTAVAIL:
        return 10049;
    case ENETDOWN:
        return 10050;
    case ENETUNREACH:
        return 10051;
    case ENETRESET:
        return 10052;
    case ECONNABORTED:
        return 10053;
    case ECONNRESET:
        return 10054;
    case ENOBUFS:
        return 10055;
    case EISCONN:
        return 10056;
    case ENOTCONN:
        return 10057;
    // A send after the writing side was shut down fails with EPIPE, so it shares the code of
    // ESHUTDOWN.
    case EPIPE:
        return 10058;
    case ESHUTDOWN:
        return 10058;
    case ETIMEDOUT:
        return 10060;
    case ECONNREFUSED:
        return 10061;
    case EHOSTUNREACH:
        return 10065;
    default:
        // An unmapped error keeps its errno value, for example 12 for ENOMEM on Linux.
        return err;
    }
}

namespace {

// One send or receive, retried when a signal interrupts it. A receive of 0 bytes from a
// non-empty request is the peer's orderly close; "would block" is not an error.
template <typename Call> SocketResult Transfer(Call call, size_t count, bool receiving) {
    SocketResult r;
    for (;;) {
        ssize_t n = call();
        // A partial transfer is returned as it is: when 300 of 1000 bytes go out, count is 300 and
        // the caller has to send the other 700.
        if (n > 0 || (n == 0 && !receiving)) {
            r.count = static_cast<size_t>(n);
            return r;
        }
        if (n == 0) {
            r.status = count == 0 ? SocketStatus::Ok : SocketStatus::Closed;
            return r;
        }
        // Here n is negative and errno holds the reason, so no call that could change errno may
        // come between the transfer and these tests.
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            r.status = SocketStatus::WouldBlock;
            return r;
        }
        r.status = SocketStatus::Error;
        r.error = SocketErrorFromErrno(errno);
        return r;
    }
}

class PosixSocketBackend : public SocketBackend {
public:
    SocketHandle OpenTcp(int* error) override {
        // SOCK_CLOEXEC keeps the descriptor out of programs started later, which could otherwise
        // hold the connection open after it is closed here.
        int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
        if (s < 0 && error) {
            *error = SocketErrorFromErrno(errno);
        }
        return s < 0 ? kInvalidSocket : s;
    }

    void Close(SocketHandle s) override {
        if (s >= 0) {
            ::close(s);
        }
    }

    bool SetNonBlocking(SocketHandle s, bool on) override {
        // The current flags are read first so that only O_NONBLOCK changes and the other status
        // flags survive.
        int flags = ::fcntl(s, F_GETFL, 0);
        if (flags < 0) {
            return false;
        }
        flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
        return ::fcntl(s, F_SETFL, flags) == 0;
    }

    bool SetNoDelay(SocketHandle s, bool on) override {
        // Switching this on turns Nagle's algorithm off: small sends leave at once instead of
        // waiting for earlier data to be acknowledged.
        int v = on ? 1 : 0;
        return ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &v, sizeof v) == 0;
    }

    ConnectState ConnectStart(SocketHandle s, uint32_t address, uint16_t port, int* error) override {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        // The kernel wants network byte order. Port 80 (0x0050) is stored as the bytes 00 50,
        // whatever the machine's own order.
        sa.sin_port = htons(port);
        sa.sin_addr.s_addr = htonl(address);
        if (::connect(s, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0) {
            return ConnectState::Connected;
        }
        // An interrupted connect goes on in the background; it is waited for like any other.
        if (errno == EINPROGRESS || errno == EINTR || errno == EAGAIN) {
            return ConnectState::InProgress;
        }
        if (error) {
            *error = SocketErrorFromErrno(errno);
        }
        return ConnectState::Failed;
    }

    ConnectState ConnectWait(SocketHandle s, int timeoutMs, int* error) override {
        pollfd p{s, POLLOUT, 0};
        int r = ::poll(&p, 1, timeoutMs);
        if (r < 0) {
            // A signal can end the wait before timeoutMs is over. The attempt itself goes on, so
            // the caller asks again.
            if (errno == EINTR) {
                return ConnectState::InProgress;
            }
            if (error) {
                *error = SocketErrorFromErrno(errno);
            }
            return ConnectState::Failed;
        }
        if (r == 0) {
            return ConnectState::InProgress;
        }
        // poll only tells that the attempt ended; SO_ERROR tells how. It is 0 for a connection, or
        // an errno such as ECONNREFUSED, which goes out as 10061. Reading it also clears it.
        int err = 0;
        socklen_t len = sizeof err;
        if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0) {
            err = errno;
        }
        if (err != 0) {
            if (error) {
                *error = SocketErrorFromErrno(err);
            }
            return ConnectState::Failed;
        }
        return ConnectState::Connected;
    }

    SocketResult Send(SocketHandle s, const void* data, size_t count) override {
        // Without MSG_NOSIGNAL, sending on a broken connection would raise SIGPIPE, which by
        // default ends the program. With it the send fails with EPIPE, reported as 10058.
        return Transfer([&] { return ::send(s, data, count, MSG_NOSIGNAL); }, count, false);
    }

    SocketResult Recv(SocketHandle s, void* data, size_t count) override {
        return Transfer([&] { return ::recv(s, data, count, 0); }, count, true);
    }

    SocketReadiness Poll(SocketHandle s, bool wantWrite, int timeoutMs) override {
        SocketReadiness out;
        pollfd p{s, static_cast<short>(POLLIN | POLLPRI | (wantWrite ? POLLOUT : 0)), 0};
        int r;
        // Only an immediate query is repeated after a signal. Repeating one with a timeout would
        // start the full wait again, so that one returns with failed set.
        do {
            r = ::poll(&p, 1, timeoutMs);
        } while (r < 0 && errno == EINTR && timeoutMs == 0);
        if (r < 0) {
            out.failed = true;
            return out;
        }
        // A hang-up or a pending error (a reset) is readable: the receive sees the data before it,
        // then the end of the stream or the error with its code. The exception state is urgent
        // data, or a handle that is not open.
        out.readable = (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
        out.writable = (p.revents & POLLOUT) != 0;
        out.exception = (p.revents & (POLLPRI | POLLNVAL)) != 0;
        return out;
    }

    std::vector<uint32_t> LookupIPv4(const std::string& host) override {
        std::vector<uint32_t> out;
        if (host.empty()) {
            return out;
        }
        addrinfo hints{};
        hints.ai_family = AF_INET;
        // Naming one socket type keeps getaddrinfo from listing the same address again for
        // datagram and raw sockets.
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* list = nullptr;
        if (::getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0 || !list) {
            return out;
        }
        for (addrinfo* a = list; a; a = a->ai_next) {
            if (a->ai_family == AF_INET && a->ai_addrlen >= sizeof(sockaddr_in)) {
                sockaddr_in sa;
                std::memcpy(&sa, a->ai_addr, sizeof sa);
                out.push_back(ntohl(sa.sin_addr.s_addr));
            }
        }
        ::freeaddrinfo(list);
        return out;
    }

    std::string HostName() override {
        // One byte is held back from gethostname and stays zero, because a name that is cut short
        // may come without a terminator.
        char name[256] = {};
        if (::gethostname(name, sizeof name - 1) != 0) {
            return {};
        }
        return name;
    }
};

// Null selects the system backend. An installed one is not owned and must stay alive until it is
// replaced.
SocketBackend* g_backend = nullptr;

} // namespace

SocketBackend& SystemSocketBackend() {
    static PosixSocketBackend backend;
    return backend;
}

SocketBackend& GetSocketBackend() {
    return g_backend ? *g_backend : SystemSocketBackend();
}

void SetSocketBackend(SocketBackend* backend) {
    g_backend = backend;
}

uint32_t LocalIPv4Address() {
    SocketBackend& b = GetSocketBackend();
    std::string name = b.HostName();
    if (name.empty()) {
        return 0;
    }
    // Both steps use the same backend, so a test controls the whole answer. The resolver's order
    // decides which address comes first.
    std::vector<uint32_t> addresses = b.LookupIPv4(name);
    return addresses.empty() ? 0 : addresses.front();
}

} // namespace platform
