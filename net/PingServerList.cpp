#include "net/PingServerList.h"

#include "app/ByteReader.h"
#include "app/KVReport.h"
#include "platform/Clock.h"
#include "platform/Udp.h"

#include <algorithm>

namespace {

PingHooks pingHooks;
PingOptions options;

constexpr uint16_t kMaxTotal = 0xFFFF;
constexpr size_t kMaxPingedServers = 256;

void Resize(size_t count) {
    pingData.roundTrip.assign(count, std::vector<uint32_t>(kPingRounds, 0));
    pingData.sendTime.assign(count, std::vector<uint32_t>(kPingRounds, 0));
    pingData.sent.assign(count, std::vector<bool>(kPingRounds, false));
    pingData.totals.assign(count, 0);
}

void BuildDatagram(uint8_t (&d)[kPingDatagramSize], size_t index, int round) {
    std::fill(std::begin(d), std::end(d), 0);
    d[0] = static_cast<uint8_t>(kPingPort >> 8);
    d[1] = static_cast<uint8_t>(kPingPort & 0xFF);
    d[2] = static_cast<uint8_t>(index);
    d[3] = static_cast<uint8_t>(round);
}

} // namespace

PingData pingData;

PingHooks& GetPingHooks() {
    return pingHooks;
}

void SetPingServers(const std::vector<uint32_t>& addresses) {
    pingData.addresses = addresses;
    Resize(addresses.size());
}

void SetPingOptionsForTests(const PingOptions& o) {
    options = o;
}

void ResetPingForTests() {
    pingData = PingData{};
    pingHooks = PingHooks{};
    options = PingOptions{};
}

bool TakePingReply(const uint8_t* bytes, size_t count, uint32_t fromAddress, uint16_t fromPort,
                   uint32_t now) {
    ByteReader r(bytes, count);
    r.U16BE();
    const uint8_t index = r.U8();
    const uint8_t round = r.U8();
    const size_t servers = pingData.addresses.size();
    if (!r.Ok() || index >= servers || round >= kPingRounds) {
        // Only a listed server's datagram is one of the run's replies; anything else that
        // reached the port is not (a stranger could otherwise end the wait early).
        if (fromPort != options.serverPort || std::find(pingData.addresses.begin(), pingData.addresses.end(),
                                                        fromAddress) == pingData.addresses.end()) {
            return false;
        }
        KVReport::warning("PingServerList: bogus return ping (%zu bytes, server %u, round %u) ignored.\n",
                          count, static_cast<unsigned>(index), static_cast<unsigned>(round));
        return true;
    }
    if (fromAddress != pingData.addresses[index] || fromPort != options.serverPort) {
        return false;
    }
    if (!pingData.sent[index][round] || pingData.roundTrip[index][round] != 0) {
        // Never sent, or already answered: nothing to measure.
        return true;
    }
    uint32_t elapsed = now - pingData.sendTime[index][round];
    pingData.roundTrip[index][round] = elapsed == 0 || elapsed > INT32_MAX ? 1 : elapsed;
    return true;
}

void ComputePingTotals() {
    for (size_t i = 0; i < pingData.totals.size(); ++i) {
        uint32_t total = 0;
        for (int r = 0; r < kPingRounds; ++r) {
            uint32_t t = pingData.roundTrip[i][r];
            total += t == 0 ? kPingLostMs : std::min<uint32_t>(t, kMaxTotal);
            total = std::min<uint32_t>(total, kMaxTotal);
        }
        pingData.totals[i] = static_cast<uint16_t>(total);
    }
}

void PingServerList() {
    platform::Clock& clock = platform::GetClock();
    if (pingData.totals.size() != pingData.addresses.size()) {
        Resize(pingData.addresses.size());
    }
    // The datagram names a server in one byte: only the first 256 can be told apart.
    const size_t count = std::min<size_t>(pingData.addresses.size(), kMaxPingedServers);
    // 1. The wait cursor.
    pingHooks.beginWait();
    platform::UdpSocket sock;
    // 2. The socket.
    if (!sock.Open()) {
        pingHooks.showMessage("Socket Creation Failed");
        pingHooks.endWait();
        return;
    }
    // 3. Bound to the ping port on any local address.
    if (sock.Bind(options.localPort) && sock.SetNonBlocking()) {
        // 4. Twenty rounds of one datagram per server.
        for (int round = 0; round < kPingRounds; ++round) {
            for (size_t i = 0; i < count; ++i) {
                pingData.roundTrip[i][round] = 0;
                pingData.sent[i][round] = false;
            }
            for (size_t i = 0; i < count; ++i) {
                uint8_t d[kPingDatagramSize];
                BuildDatagram(d, i, round);
                const uint32_t t0 = clock.TickCount();
                bool ok = false;
                while (!(ok = sock.SendTo(pingData.addresses[i], options.serverPort, d, sizeof d).status ==
                              platform::SocketStatus::Ok)) {
                    if (clock.TickCount() - t0 >= options.sendTimeoutMs) {
                        break;
                    }
                    clock.Sleep(1);
                }
                if (!ok) {
                    pingHooks.showMessage("Couldn't send for 4 seconds.");
                    break; // the rest of this round is skipped
                }
                pingData.sendTime[i][round] = clock.TickCount();
                pingData.sent[i][round] = true;
            }
        }
        // 5. Replies until every one came or the receiving time is over. The socket is polled
        // with a 1 ms pause between empty polls rather than spinning.
        const uint32_t start = clock.TickCount();
        size_t taken = 0;
        const size_t expected = count * kPingRounds;
        while (taken < expected && clock.TickCount() - start < options.receiveMs) {
            uint8_t reply[kPingDatagramSize];
            uint32_t from = 0;
            uint16_t fromPort = 0;
            platform::SocketResult r = sock.RecvFrom(reply, sizeof reply, from, fromPort);
            if (r.status != platform::SocketStatus::Ok) {
                clock.Sleep(1);
                continue;
            }
            if (TakePingReply(reply, r.count, from, fromPort, clock.TickCount())) {
                ++taken;
            }
        }
    } else {
        pingHooks.showMessage("Bind Failed");
    }
    // 6. The totals; 7. the socket closes with sock.
    ComputePingTotals();
    sock.Close();
    // 8.
    pingHooks.endWait();
}
