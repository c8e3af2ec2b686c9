// The login-server ping against the test server's responder, and the reply rules.
#include "net/PingServerList.h"
#include "tests/net/NetTestSupport.h"

#include <string>
#include <vector>

namespace {

class PingTest : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        ResetPingForTests();
        GetPingHooks().showMessage = [this](const char* t) { messages.push_back(t); };
        GetPingHooks().beginWait = [this] { ++waits; };
        GetPingHooks().endWait = [this] { --waits; };
    }
    void TearDown() override {
        ResetPingForTests();
        NetTest::TearDown();
    }
    // Pings the servers against a responder in the given mode, on the real clock.
    void PingAgainst(const char* mode, const std::vector<uint32_t>& servers) {
        platform::SetClock(nullptr);
        server = std::make_unique<nettest::TestServerProcess>(
            std::filesystem::path{}, std::filesystem::path{},
            std::vector<std::string>{"--ping-port", "0", "--ping-mode", mode});
        ASSERT_NE(server->pingPort, 0) << server->Output();
        PingOptions o;
        o.serverPort = server->pingPort;
        o.localPort = 0;
        o.receiveMs = 400;
        SetPingOptionsForTests(o);
        SetPingServers(servers);
        PingServerList();
        EXPECT_EQ(waits, 0);
    }
    std::unique_ptr<nettest::TestServerProcess> server;
    std::vector<std::string> messages;
    int waits = 0;
};

constexpr uint32_t kLoopback = 0x7F000001;
constexpr uint32_t kSilentLoopback = 0x7F000002; // the responder listens on 127.0.0.1 only
constexpr uint16_t kAllLost = 20 * 200;

} // namespace

TEST_F(PingTest, AnsweredServersGetTheirRoundTripsAndLostOnesCount200Each) {
    PingAgainst("echo", {kLoopback, kSilentLoopback});
    ASSERT_EQ(pingData.totals.size(), 2u);
    for (int r = 0; r < kPingRounds; ++r) {
        EXPECT_GE(pingData.roundTrip[0][r], 1u) << "round " << r;
        EXPECT_EQ(pingData.roundTrip[1][r], 0u);
    }
    EXPECT_LT(pingData.totals[0], kAllLost);
    EXPECT_EQ(pingData.totals[1], kAllLost);
    EXPECT_TRUE(messages.empty());
}

TEST_F(PingTest, RepliesFromAnotherSenderAreIgnored) {
    PingAgainst("bogus-sender", {kLoopback});
    ASSERT_EQ(pingData.totals.size(), 1u);
    EXPECT_EQ(pingData.totals[0], kAllLost);
    EXPECT_TRUE(messages.empty());
}

TEST_F(PingTest, ABogusReplyShowsNothingAndChangesNoTime) {
    PingAgainst("bogus-reply", {kLoopback});
    EXPECT_EQ(pingData.totals[0], kAllLost);
    EXPECT_TRUE(messages.empty());
    bool logged = false;
    for (const std::string& r : reports) {
        logged = logged || r.find("bogus return ping") != std::string::npos;
    }
    EXPECT_TRUE(logged);
}

TEST_F(PingTest, MoreThan32ServersAreAllMeasured) {
    std::vector<uint32_t> servers(40, kLoopback);
    PingAgainst("echo", servers);
    ASSERT_EQ(pingData.totals.size(), 40u);
    // A burst of 800 datagrams may overflow the responder's queue on a busy machine: the server
    // past the old limit of 32 needs answers, not all of them.
    EXPECT_LT(pingData.totals[39], kAllLost);
    EXPECT_EQ(pingData.roundTrip[39].size(), static_cast<size_t>(kPingRounds));
}

// Anyone can send to the ping port: only a listed server's datagrams count towards the
// replies awaited, so strangers cannot end the measurement early.
TEST_F(PingTest, BogusDatagramsFromStrangersAreNotCounted) {
    SetPingServers({kLoopback, 0x0A000001});
    uint8_t badIndex[40] = {0x2E, 0xE0, 2, 0};
    EXPECT_FALSE(TakePingReply(badIndex, sizeof badIndex, 0x0B000001, kPingPort, 100));
    EXPECT_FALSE(TakePingReply(badIndex, 3, 0x0B000001, kPingPort, 100));
    EXPECT_FALSE(TakePingReply(badIndex, sizeof badIndex, 0x0A000001, kPingPort + 1, 100));
    // From a listed server it is a bogus reply of the run.
    EXPECT_TRUE(TakePingReply(badIndex, sizeof badIndex, 0x0A000001, kPingPort, 100));
}

TEST_F(PingTest, RepliesAreCheckedAgainstTheTables) {
    SetPingServers({kLoopback, 0x0A000001});
    pingData.sent[0][3] = true;
    pingData.sendTime[0][3] = 1000;
    pingData.sent[1][0] = true;
    pingData.sendTime[1][0] = 500;
    uint8_t reply[40] = {0x2E, 0xE0, 0, 3};
    // A reply 0 ms after its send counts 1 ms.
    EXPECT_TRUE(TakePingReply(reply, sizeof reply, kLoopback, kPingPort, 1000));
    EXPECT_EQ(pingData.roundTrip[0][3], 1u);
    // Server 1's reply from server 0's address is ignored.
    uint8_t other[40] = {0x2E, 0xE0, 1, 0};
    EXPECT_FALSE(TakePingReply(other, sizeof other, kLoopback, kPingPort, 600));
    EXPECT_EQ(pingData.roundTrip[1][0], 0u);
    EXPECT_TRUE(TakePingReply(other, sizeof other, 0x0A000001, kPingPort, 600));
    EXPECT_EQ(pingData.roundTrip[1][0], 100u);
    // Round 25, server index = count and a short datagram change nothing.
    uint8_t badRound[40] = {0x2E, 0xE0, 0, 25};
    uint8_t badIndex[40] = {0x2E, 0xE0, 2, 0};
    EXPECT_TRUE(TakePingReply(badRound, sizeof badRound, kLoopback, kPingPort, 2000));
    EXPECT_TRUE(TakePingReply(badIndex, sizeof badIndex, kLoopback, kPingPort, 2000));
    EXPECT_TRUE(TakePingReply(reply, 3, kLoopback, kPingPort, 2000));
    EXPECT_EQ(pingData.roundTrip[0][3], 1u);
    // Totals saturate instead of wrapping.
    for (int r = 0; r < kPingRounds; ++r) {
        pingData.roundTrip[1][r] = 60000;
    }
    ComputePingTotals();
    EXPECT_EQ(pingData.totals[1], 0xFFFF);
    EXPECT_EQ(pingData.totals[0], 19 * 200 + 1);
}
