// The messenger link's connection: opened without blocking to the game server's host on the
// messenger port while the messenger is enabled, finished by the poll, a refusal logged once
// per attempt and retried by the once-a-minute rule.
#include "app/Settings.h"
#include "net/GMSSock.h"
#include "tests/net/NetTestSupport.h"

#include <string>
#include <vector>

namespace {

class MessengerConnectTest : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        UseFakeSockets();
        GetGMSHooks() = GMSHooks{};
        GetGMSHooks().messengerSession = [] { return 0; };
        GetGMSHooks().handleLine = [this](const uint8_t* m, size_t n) {
            std::u16string line;
            for (size_t i = 0; i + 1 < n; i += 2) {
                line.push_back(static_cast<char16_t>(m[i] | m[i + 1] << 8));
            }
            lines.push_back(line);
        };
        settings.EnableMessenger = true;
        clock.Advance(100000);
        pClientSock = new CClientSock();
        int error = 0;
        pClientSock->m_sock = platform::SocketOpenTcp(&error);
        pClientSock->peerAddress = kGameHost;
        pGMSSock = new CGMSSock();
    }
    void TearDown() override {
        delete pGMSSock;
        pGMSSock = nullptr;
        lastGMSReconnect = 0;
        GetGMSHooks() = GMSHooks{};
        settings.EnableMessenger = true;
        NetTest::TearDown();
    }
    // The link's own warnings.
    int LinkReports() const {
        int n = 0;
        for (const std::string& r : reports) {
            n += r.find("CGMSSock::") != std::string::npos;
        }
        return n;
    }
    static constexpr uint32_t kGameHost = 0x7F000105;
    std::vector<std::u16string> lines;
};

TEST_F(MessengerConnectTest, TheLinkOpensToTheGameHostAndCarriesMessagesOnceConnected) {
    pGMSSock->SelectPoll(); // closed: the reconnect rule starts the connection
    ASSERT_EQ(fake.connectedTo, (std::vector<uint32_t>{kGameHost}));
    EXPECT_TRUE(pGMSSock->IsOpen());
    EXPECT_TRUE(pGMSSock->Connecting());
    // While the connection is under way nothing is sent and the poll returns at once.
    fake.pendingWaits = 2;
    pGMSSock->QueueMessage(u"/s \r\n");
    pGMSSock->SelectPoll();
    pGMSSock->SelectPoll();
    EXPECT_TRUE(pGMSSock->Connecting());
    EXPECT_TRUE(fake.Last().sent.empty());
    // Connected: the queue goes out and incoming messages reach the handler.
    fake.Feed(pGMSSock->m_sock, {'/', 0, 'p', 0, 0, 0});
    pGMSSock->SelectPoll();
    EXPECT_FALSE(pGMSSock->Connecting());
    EXPECT_EQ(fake.Last().sent.size(), 12u);
    EXPECT_EQ(lines, (std::vector<std::u16string>{u"/p"}));
    EXPECT_EQ(fake.connectAttempts, 1);
    EXPECT_EQ(LinkReports(), 0);
}

TEST_F(MessengerConnectTest, ARefusedConnectionIsOneLogLineAndIsRetriedAfterAMinute) {
    fake.connectFails = true;
    for (int i = 0; i < 20; ++i) {
        pGMSSock->SelectPoll();
        clock.Advance(1000);
    }
    EXPECT_EQ(fake.connectAttempts, 1);
    ASSERT_EQ(LinkReports(), 1);
    EXPECT_NE(reports.back().find("CGMSSock::Connect: the messenger link to port 5300 could not be opened"),
              std::string::npos)
        << reports.back();
    EXPECT_FALSE(pGMSSock->IsOpen());
    clock.Advance(41000);
    fake.connectFails = false;
    pGMSSock->SelectPoll();
    EXPECT_EQ(fake.connectAttempts, 2);
    EXPECT_TRUE(pGMSSock->IsOpen());
}

TEST_F(MessengerConnectTest, NothingIsOpenedWithTheMessengerOffOrWithoutAGameHost) {
    settings.EnableMessenger = false;
    pGMSSock->SelectPoll();
    EXPECT_FALSE(pGMSSock->Connect(CGMSSock::kMessengerPort));
    EXPECT_EQ(fake.connectAttempts, 0);
    EXPECT_EQ(LinkReports(), 0);
    settings.EnableMessenger = true;
    pClientSock->peerAddress = 0;
    EXPECT_FALSE(pGMSSock->Connect(CGMSSock::kMessengerPort));
    EXPECT_EQ(fake.connectAttempts, 0);
    EXPECT_EQ(LinkReports(), 1);
    // Without a session the rule never connects.
    pClientSock->peerAddress = kGameHost;
    GetGMSHooks().messengerSession = [] { return -1; };
    pGMSSock->SelectPoll();
    EXPECT_EQ(fake.connectAttempts, 0);
}

} // namespace
