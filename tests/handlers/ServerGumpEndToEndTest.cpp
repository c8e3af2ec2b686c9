// A server-described gump against the test server on loopback: the server sends 0xB0 on a game
// connection, the gump opens through the registered handler, the player ticks the check box,
// types a name and presses the reply button, and the server checks the 0xB1 bytes one by one
// (tools/testserver/scenarios/server-gump.txt).
#include "tests/gump/HtmlGumpTestSupport.h"
#include "tests/net/NetTestSupport.h"

#include "gump/GenericGump.h"
#include "handlers/RegisterPacketHandlers.h"
#include "net/Deployment.h"
#include "net/PacketHandlers.h"

#include <chrono>
#include <functional>
#include <thread>

namespace {

constexpr uint32_t kLoopback = 0x7F000001;

class ServerGumpEndToEndTest : public gumptest::HtmlGumpTest {
protected:
    // The test connects a socket of its own, so one left by the base fixture is removed first. The
    // handlers are registered on an emptied table, since the gump has to open through the normal
    // dispatch.
    void SetUp() override {
        HtmlGumpTest::SetUp();
        delete pClientSock;
        pClientSock = nullptr;
        ASSERT_TRUE(LoadDeployment(testsupport::FixtureDir() / kDeploymentFileName));
        ResetPacketHandlersForTests();
        RegisterPacketHandlers();
    }
    void TearDown() override {
        CGumpManager::ResetForTests();
        ResetPacketHandlersForTests();
        HtmlGumpTest::TearDown();
        ResetDeploymentForTests();
        loginSeed = 0;
    }
    // Nothing else reads the socket during the test, so the waiting loop polls it before each look
    // at the condition. It gives up after five seconds, with one last look for a condition met
    // during the final sleep.
    static bool PollUntil(const std::function<bool()>& pred) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            if (pClientSock) {
                pClientSock->SelectPoll();
            }
            if (pred()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return pred();
    }
    // Returns the first generic gump from the head of the list, or null when none is open, which
    // the test uses both to wait for the gump and to see it closed.
    static GenericGump* Current() {
        for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
            if (g->IsGenericGump()) {
                return static_cast<GenericGump*>(g);
            }
        }
        return nullptr;
    }
};

TEST_F(ServerGumpEndToEndTest, TheReplyCarriesTheButtonTheTickedBoxAndTheTypedText) {
    nettest::TestServerProcess server(std::filesystem::path(KORVANE_SOURCE_DIR) / "tools" / "testserver" /
                                      "scenarios" / "server-gump.txt");
    // The port is used just below, so a server that did not start ends the test here with its
    // output.
    ASSERT_TRUE(server.Ready()) << server.Output();
    loginSeed = 0x5EED1234;
    pClientSock = new CClientSock();
    ASSERT_EQ(pClientSock->Connect(kLoopback, server.gamePort), 1);
    pClientSock->loginScramblerBypass = 1;
    pClientSock->gameMode = 1;

    ASSERT_TRUE(PollUntil([] { return Current() != nullptr; })) << server.Output();
    GenericGump* gump = Current();
    EXPECT_EQ(gump->serial, 0xABCu);
    EXPECT_EQ(gump->gumpId, 0x1234u);
    gump->HandleLButtonDown(17, 36); // the check box
    gump->HandleLButtonUp(17, 36);
    // Clicking the entry comes before the typing so that the letters go into it.
    gump->HandleLButtonDown(20, 62); // the entry
    gump->HandleLButtonUp(20, 62);
    for (char16_t c : std::u16string(u"Ann")) {
        gump->HandleKey(c);
    }
    // The reply closes the gump, so the pointer must not be used after the release.
    gump->HandleLButtonDown(162, 72); // the reply button
    gump->HandleLButtonUp(162, 72);
    EXPECT_EQ(Current(), nullptr);
    // The loop below waits for the server without polling the socket, so the reply has to be
    // pushed out first.
    pClientSock->FlushAll();

    // Stops at the first verdict, pass or fail, and after 50 rounds at the latest, so a server
    // that stays silent fails the check below instead of hanging the test.
    for (int i = 0; i < 50 && !server.Saw("PASS game 1 expect") && !server.Saw("FAIL"); ++i) {
        server.Collect(100);
    }
    EXPECT_TRUE(server.Saw("PASS game 1 expect")) << server.Output();
    EXPECT_FALSE(server.Saw("FAIL")) << server.Output();
}

} // namespace
