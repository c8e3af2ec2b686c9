/*
 * Wraps one IPv4 datagram descriptor and turns the results of system calls into SocketResult
 * values. Open comes first, since the other calls work on the descriptor it stores. SetNonBlocking
 * must follow if an empty socket is to give WouldBlock instead of waiting. Close may be called at
 * any point and is also run by Open and the destructor.
 */
#include "platform/Udp.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace platform {
namespace {

// Reads errno, so it must run straight after the failing call, before anything else can change it.
SocketResult ErrorResult() {
    SocketResult r;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
        r.status = SocketStatus::WouldBlock;
    } else {
        r.status = SocketStatus::Error;
        r.error = SocketErrorFromErrno(errno);
    }
    return r;
}

} // namespace

UdpSocket::~UdpSocket() {
    Close();
}

bool UdpSocket::Open(int* error) {
    // Without this a second Open would overwrite fd and leak the earlier descriptor.
    Close();
    fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0 && error) {
        *error = SocketErrorFromErrno(errno);
    }
    return fd >= 0;
}

bool UdpSocket::Bind(uint16_t port, bool loopbackOnly, int* error) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(loopbackOnly ? INADDR_LOOPBACK : INADDR_ANY);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        if (error) {
            *error = SocketErrorFromErrno(errno);
        }
        return false;
    }
    return true;
}

bool UdpSocket::SetNonBlocking() {
    int flags = ::fcntl(fd, F_GETFL, 0);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

uint16_t UdpSocket::LocalPort() const {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (fd < 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        return 0;
    }
    return ntohs(a.sin_port);
}

SocketResult UdpSocket::SendTo(uint32_t address, uint16_t port, const void* data, size_t count) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(address);
    ssize_t n = ::sendto(fd, data, count, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&a), sizeof a);
    if (n < 0) {
        return ErrorResult();
    }
    SocketResult r;
    r.count = static_cast<size_t>(n);
    return r;
}

SocketResult UdpSocket::RecvFrom(void* data, size_t count, uint32_t& address, uint16_t& port) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    ssize_t n = ::recvfrom(fd, data, count, MSG_TRUNC, reinterpret_cast<sockaddr*>(&a), &len);
    if (n < 0) {
        return ErrorResult();
    }
    address = ntohl(a.sin_addr.s_addr);
    port = ntohs(a.sin_port);
    SocketResult r;
    // MSG_TRUNC makes the system return the datagram's full length, which can exceed the buffer:
    // 1500 bytes received into 512 must be reported as 512.
    r.count = static_cast<size_t>(n) < count ? static_cast<size_t>(n) : count;
    return r;
}

void UdpSocket::Close() {
    if (fd >= 0) {
        ::close(fd);
        // Makes a repeated Close harmless; the old number may by then belong to another
        // descriptor.
        fd = -1;
    }
}

} // namespace platform
