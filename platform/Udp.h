#pragma once
// A non-blocking IPv4 datagram socket (the login-server ping). Addresses and ports are in host
// order; errors are given in the Windows Sockets numbering like the TCP sockets.
#include "platform/Socket.h"

#include <cstddef>
#include <cstdint>

namespace platform {

class UdpSocket {
public:
    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Creates the socket; false (error set) when it cannot be made.
    bool Open(int* error = nullptr);
    // Binds to a port (0: any free port) on every local address, or on the loopback address only.
    bool Bind(uint16_t port, bool loopbackOnly = false, int* error = nullptr);
    bool SetNonBlocking();
    // The port the socket is bound to (0 when unbound).
    uint16_t LocalPort() const;
    SocketResult SendTo(uint32_t address, uint16_t port, const void* data, size_t count);
    // One datagram (cut to count bytes); WouldBlock when none is waiting.
    SocketResult RecvFrom(void* data, size_t count, uint32_t& address, uint16_t& port);
    void Close();
    bool IsOpen() const { return fd >= 0; }

private:
    int fd = -1;
};

} // namespace platform
