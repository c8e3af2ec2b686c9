// Datagrams a hostile network could send back to the login-server ping: any bytes, any
// sender. A round trip may only be recorded for a server and round that were pinged, from
// that server's own address, and the totals must stay within their 16 bits.
#include "fuzz/FuzzUserRoot.h"
#include "net/PingServerList.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        fuzzsupport::UseTemporaryUserRoot("ping");
        return true;
    }();
    (void)ready;
    if (size < 2) {
        return 0;
    }
    const size_t servers = data[0] % 48u;
    std::vector<uint32_t> addresses;
    for (size_t i = 0; i < servers; ++i) {
        addresses.push_back(0x7F000001u + static_cast<uint32_t>(i % 4));
    }
    SetPingServers(addresses);
    // Every other round was sent.
    for (size_t i = 0; i < servers; ++i) {
        for (int r = 0; r < kPingRounds; r += 2) {
            pingData.sent[i][r] = true;
            pingData.sendTime[i][r] = 1000u * static_cast<uint32_t>(r);
        }
    }
    data += 1;
    size -= 1;
    uint32_t now = 0;
    // Each datagram: a length byte, a sender byte, then up to the length of bytes.
    for (size_t at = 0; at + 2 <= size;) {
        const size_t length = data[at] % 48u;
        const uint32_t from = 0x7F000001u + (data[at + 1] & 7u);
        const uint16_t port = data[at + 1] & 8u ? 5 : kPingPort;
        at += 2;
        const size_t n = length < size - at ? length : size - at;
        now += data[at - 1];
        TakePingReply(data + at, n, from, port, now);
        at += n;
    }
    for (size_t i = 0; i < servers; ++i) {
        for (int r = 0; r < kPingRounds; ++r) {
            if (pingData.roundTrip[i][r] != 0 && !pingData.sent[i][r]) {
                std::abort();
            }
        }
    }
    ComputePingTotals();
    for (size_t i = 0; i < servers; ++i) {
        if (pingData.totals[i] < 20) {
            std::abort();
        }
    }
    return 0;
}
