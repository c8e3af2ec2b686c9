#pragma once
// The login-server ping: a round-trip measurement of every game server of the server list over
// UDP (20 rounds of one 40-byte datagram per server to port 12000), which the shard-choice
// screen uses to order the servers. It blocks the main thread while it runs (the wait cursor
// shows meanwhile).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

inline constexpr int kPingRounds = 20;
inline constexpr size_t kPingDatagramSize = 40;
inline constexpr uint16_t kPingPort = 12000;
inline constexpr uint32_t kPingSendTimeoutMs = 4000;
inline constexpr uint32_t kPingReceiveMs = 8000;
// A lost reply counts this many milliseconds.
inline constexpr uint32_t kPingLostMs = 200;

// The tables, sized to the server count.
struct PingData {
    std::vector<uint32_t> addresses;              // host order, from the server list
    std::vector<std::vector<uint32_t>> roundTrip; // [server][round], ms; 0 = no reply
    std::vector<std::vector<uint32_t>> sendTime;  // [server][round], tick count
    std::vector<std::vector<bool>> sent;          // [server][round]
    std::vector<uint16_t> totals;                 // per server, saturating
};
extern PingData pingData;

// The servers to measure (from the server list), in list order; the tables are sized to them.
void SetPingServers(const std::vector<uint32_t>& addresses);
void PingServerList();

struct PingHooks {
    std::function<void()> beginWait = [] {};
    std::function<void()> endWait = [] {};
    // A message window with no button.
    std::function<void(const char* text)> showMessage = [](const char*) {};
};
PingHooks& GetPingHooks();

// Ports and times, changeable by tests (the defaults are the real ones).
struct PingOptions {
    uint16_t serverPort = kPingPort;
    uint16_t localPort = kPingPort;
    uint32_t sendTimeoutMs = kPingSendTimeoutMs;
    uint32_t receiveMs = kPingReceiveMs;
};
void SetPingOptionsForTests(const PingOptions& options);
void ResetPingForTests();

// Checks one received datagram against the tables and records its round trip; true when it
// was taken as a reply of the run (bogus ones from a listed server are counted too), false
// when it was ignored because it came from an address that is not the named server's. The fuzz target drives
// it.
bool TakePingReply(const uint8_t* bytes, size_t count, uint32_t fromAddress, uint16_t fromPort, uint32_t now);
// The totals from the round-trip table (each lost round as 200 ms), saturating at 65,535.
void ComputePingTotals();
