#pragma once
// Shared pieces of the network tests: a socket backend that stands in for the operating
// system, a fixture that resets the network layer's globals, and the test server as a child
// process.
#include "app/KVReport.h"
#include "net/ClientSock.h"
#include "net/Deployment.h"
#include "net/NetHooks.h"
#include "platform/Clock.h"
#include "platform/Socket.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace nettest {

// Sockets in memory: what the client sends is recorded, what it receives is queued by the test.
class FakeSocketBackend : public platform::SocketBackend {
public:
    struct Sock {
        bool open = true;
        std::vector<uint8_t> sent;
        std::deque<uint8_t> incoming;
        bool peerClosed = false;
    };

    // Behaviour knobs.
    bool connectFails = false;
    size_t maxPerSend = SIZE_MAX; // a send takes at most this many bytes
    bool sendWouldBlock = false;  // sends take nothing and report "would block"
    int failSends = 0;            // this many sends fail with a reset
    bool recvFails = false;       // receives fail with a reset
    bool exceptionState = false;  // polls report an error state
    std::vector<uint32_t> hostAddresses{0x0A000001};
    int pendingWaits = 0; // waits that find the connection still under way
    int waits = 0;
    int opens = 0;
    int connectAttempts = 0;
    std::vector<uint32_t> connectedTo;

    std::vector<Sock> socks;

    Sock& Of(platform::SocketHandle s) { return socks.at(static_cast<size_t>(s - kBase)); }
    Sock& Last() { return socks.back(); }
    void Feed(platform::SocketHandle s, const std::vector<uint8_t>& bytes) {
        Of(s).incoming.insert(Of(s).incoming.end(), bytes.begin(), bytes.end());
    }

    platform::SocketHandle OpenTcp(int*) override {
        ++opens;
        socks.emplace_back();
        return kBase + static_cast<int>(socks.size()) - 1;
    }
    void Close(platform::SocketHandle s) override { Of(s).open = false; }
    bool SetNonBlocking(platform::SocketHandle, bool) override { return true; }
    bool SetNoDelay(platform::SocketHandle, bool) override { return true; }
    platform::ConnectState ConnectStart(platform::SocketHandle, uint32_t address, uint16_t,
                                        int* error) override {
        ++connectAttempts;
        if (connectFails) {
            if (error) {
                *error = 10061;
            }
            return platform::ConnectState::Failed;
        }
        connectedTo.push_back(address);
        return platform::ConnectState::InProgress;
    }
    platform::ConnectState ConnectWait(platform::SocketHandle, int, int*) override {
        ++waits;
        if (pendingWaits > 0) {
            --pendingWaits;
            return platform::ConnectState::InProgress;
        }
        return platform::ConnectState::Connected;
    }
    platform::SocketResult Send(platform::SocketHandle s, const void* data, size_t count) override {
        platform::SocketResult r;
        if (failSends > 0) {
            --failSends;
            r.status = platform::SocketStatus::Error;
            r.error = 10054;
            return r;
        }
        if (sendWouldBlock) {
            r.status = platform::SocketStatus::WouldBlock;
            return r;
        }
        size_t n = std::min(count, maxPerSend);
        const uint8_t* b = static_cast<const uint8_t*>(data);
        Of(s).sent.insert(Of(s).sent.end(), b, b + n);
        r.count = n;
        return r;
    }
    platform::SocketResult Recv(platform::SocketHandle s, void* data, size_t count) override {
        platform::SocketResult r;
        Sock& k = Of(s);
        if (recvFails) {
            r.status = platform::SocketStatus::Error;
            r.error = 10054;
            return r;
        }
        if (k.incoming.empty()) {
            r.status = k.peerClosed ? platform::SocketStatus::Closed : platform::SocketStatus::WouldBlock;
            return r;
        }
        size_t n = std::min(count, k.incoming.size());
        uint8_t* out = static_cast<uint8_t*>(data);
        for (size_t i = 0; i < n; ++i) {
            out[i] = k.incoming.front();
            k.incoming.pop_front();
        }
        r.count = n;
        return r;
    }
    platform::SocketReadiness Poll(platform::SocketHandle s, bool wantWrite, int) override {
        platform::SocketReadiness r;
        Sock& k = Of(s);
        r.readable = !k.incoming.empty() || k.peerClosed || recvFails;
        r.writable = wantWrite;
        r.exception = exceptionState;
        return r;
    }
    std::vector<uint32_t> LookupIPv4(const std::string&) override { return hostAddresses; }
    std::string HostName() override { return "testhost"; }

    static constexpr int kBase = 1000;
};

// A deployment with small values that tests can reason about.
DeploymentData SmallDeployment(uint32_t interval = 16, uint8_t first = 2, uint8_t step = 3,
                               uint8_t modulus = 7);

// Resets every global of the network layer around a test; the fake backend is installed only
// when a test asks for it.
class NetTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void UseFakeSockets() { platform::SetSocketBackend(&fake); }
    // Arms the lost-connection handling and records what it does.
    void ArmLostConnection();

    testsupport::ScopedUserFolders folders;
    platform::FakeClock clock;
    FakeSocketBackend fake;
    std::vector<std::string> reports;             // error and warning texts
    std::vector<std::vector<uint8_t>> dispatched; // packets that reached the dispatch switch
    int lostMessages = 0;
    int accountLogins = 0;
    bool inWorld = false;
    bool messageShown = false;
    uint32_t serverAddress = 0x7F000001;
    uint16_t serverPort = 2593;
};

// The test server as a child process on loopback ports it picks itself.
class TestServerProcess {
public:
    // Starts the server with the fixture's deployment file and a scenario (default: the login road).
    explicit TestServerProcess(const std::filesystem::path& scenario = {},
                               const std::filesystem::path& deployment = {},
                               const std::vector<std::string>& extraArgs = {});
    ~TestServerProcess();
    bool Ready() const { return loginPort != 0; }
    uint16_t loginPort = 0;
    uint16_t gamePort = 0;
    uint16_t xlatPort = 0; // with --xlat-port
    uint16_t pingPort = 0; // with --ping-port
    // Reads the server's output lines that have arrived (waiting up to waitMs for more).
    void Collect(int waitMs);
    bool Saw(const std::string& prefix) const;
    std::string Output() const;

private:
    int pid = -1;
    int outFd = -1;
    std::string pending;
    std::vector<std::string> lines;
};

// Runs the test server's Huffman encoder on data (as one packet).
std::vector<uint8_t> ServerHuffmanEncode(const std::vector<uint8_t>& data);

std::filesystem::path TestServerScript();

} // namespace nettest
