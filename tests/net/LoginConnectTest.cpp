// The login connection steps: the server choice, the resolver, the connect run and the three
// requests, in memory and against the test server.
#include "net/LoginConnect.h"
#include "app/Config.h"
#include "app/Settings.h"
#include "app/ShellState.h"
#include "tests/net/NetTestSupport.h"

#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Connections succeed only to the addresses listed in reachable.
class SelectiveBackend : public nettest::FakeSocketBackend {
public:
    std::set<uint32_t> reachable;
    std::vector<uint32_t> tried;
    platform::ConnectState ConnectStart(platform::SocketHandle s, uint32_t address, uint16_t port,
                                        int* error) override {
        // Recorded before the check, so tried shows failed attempts as well, in the order they
        // were made.
        tried.push_back(address);
        if (!reachable.count(address)) {
            if (error) {
                *error = 10061;
            }
            return platform::ConnectState::Failed;
        }
        return FakeSocketBackend::ConnectStart(s, address, port, error);
    }
};

class LoginConnectTest : public nettest::NetTest {
protected:
    void SetUp() override {
        // The base fixture is set up first and torn down last. Settings, login steps and quitting
        // are reset on both sides, because they outlive a single test.
        NetTest::SetUp();
        ResetSettingsForTests();
        ResetLoginStepsForTests();
        quitting = false;
        pClientSock = new CClientSock();
    }
    void TearDown() override {
        ResetLoginStepsForTests();
        ResetSettingsForTests();
        quitting = false;
        NetTest::TearDown();
    }
    void LoginFile(const std::string& text) { applyConfigText(text, false, false); }
    bool Warned(const std::string& part) const {
        for (const std::string& r : reports) {
            if (r.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    // A member, so that it still exists while TearDown runs. It has no effect until a test passes
    // it to SetSocketBackend.
    SelectiveBackend selective;
};

} // namespace

TEST_F(LoginConnectTest, ARunTakesTheEntriesInTurnFromItsRandomStart) {
    platform::SetSocketBackend(&selective);
    LoginFile("LoginServer=10.0.0.1,2593\r\nLoginServer=10.0.0.2,2593\r\nLoginServer=10.0.0.3,2593\r\n");
    // Only the first entry answers, so a run starting at entry 1 must go through all three and
    // wrap round to reach it.
    selective.reachable = {0x0A000001};
    // Find a seed whose first pick is entry 1.
    uint32_t seed = 1;
    for (;; ++seed) {
        // Repeats the pick as the first draw modulo the three entries, so the loop must change if
        // the choice is made differently. Seed 1 already fits: its first draw is 48271, which
        // leaves 1 when divided by 3.
        std::minstd_rand r(seed);
        if (r() % 3 == 1) {
            break;
        }
    }
    SeedLoginServerChoiceForTests(seed);
    ASSERT_EQ(ConnectToLoginServer(), 1);
    EXPECT_EQ(selective.tried, (std::vector<uint32_t>{0x0A000002, 0x0A000003, 0x0A000001}));
    EXPECT_TRUE(loginConnected);
    ASSERT_NE(pLoginSession, nullptr);
    EXPECT_EQ(pLoginSession->connection, pClientSock);

    // Already connected: no choice, the same session.
    LoginSession* session = pLoginSession.get();
    // Emptied so that an attempt made by the second call would show.
    selective.tried.clear();
    EXPECT_EQ(ConnectToLoginServer(), 1);
    EXPECT_TRUE(selective.tried.empty());
    EXPECT_EQ(pLoginSession.get(), session);
}

TEST_F(LoginConnectTest, TheBackupListIsTriedWhenTheMainListFailsOrIsEmpty) {
    platform::SetSocketBackend(&selective);
    LoginFile("BackupLoginServer=10.0.0.9,2593\r\n");
    selective.reachable = {0x0A000009};
    EXPECT_EQ(ConnectToLoginServer(), 1);
    EXPECT_EQ(selective.tried, std::vector<uint32_t>{0x0A000009});

    // Without this the next call would find the connection still up and return 1 without trying an
    // address.
    pClientSock->Close();
    selective.tried.clear();
    selective.reachable.clear();
    EXPECT_EQ(ConnectToLoginServer(), 0);
    EXPECT_FALSE(loginConnected);
}

TEST_F(LoginConnectTest, NamesThatDoNotResolveAndEntriesWithoutAPortMakeNoConnection) {
    platform::SetSocketBackend(&selective);
    // The address could be reached, so only the failed name look-up keeps tried empty.
    selective.reachable = {0x0A000001};
    selective.hostAddresses = {};
    LoginFile("LoginServer=nowhere.invalid,2593\r\n");
    EXPECT_EQ(ConnectToLoginServer(), 0);
    EXPECT_TRUE(selective.tried.empty());
    EXPECT_TRUE(Warned("does not resolve"));

    // Both resets matter: the first entry must not remain in the list, and its warning must not be
    // left in reports. The name now resolves to a reachable address, so the missing port alone
    // prevents the connection.
    ResetSettingsForTests();
    reports.clear();
    selective.hostAddresses = {0x0A000001};
    LoginFile("LoginServer=login.example\r\n");
    EXPECT_EQ(ConnectToLoginServer(), 0);
    EXPECT_TRUE(selective.tried.empty());
    EXPECT_TRUE(Warned("has no port"));
}

TEST_F(LoginConnectTest, AHostWithSeveralAddressesGivesTheNextOneEachTime) {
    UseFakeSockets();
    fake.hostAddresses = {0x01020304, 0x05060708};
    uint8_t a[4];
    uint16_t port = 0;
    ASSERT_TRUE(ResolveServerAddress("multi,7775", a, port));
    EXPECT_EQ(port, 7775);
    EXPECT_EQ(a[0], 1);
    // The turn belongs to the host name and not to the whole text: "multi,7775", "multi" and
    // "multi,99999" give the first, second and again the first address. A missing or unusable port
    // gives 0 while the call still returns true, so callers must check the port themselves.
    ASSERT_TRUE(ResolveServerAddress("multi", a, port));
    EXPECT_EQ(a[0], 5);
    EXPECT_EQ(port, 0);
    ASSERT_TRUE(ResolveServerAddress("multi,99999", a, port));
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(port, 0); // out of range: no port
}

TEST_F(LoginConnectTest, ChoosingClearsTheGameFlagsAndAMissingListQuits) {
    // The flags start out set so that clearing them can be seen. No login file is loaded, so
    // ChooseServer finds no list, returns false and sets quitting, yet the flags are cleared all
    // the same.
    inGameFlag = true;
    pClientSock->gameMode = 1;
    pClientSock->loginScramblerBypass = 1;
    EXPECT_FALSE(ChooseServer(0));
    EXPECT_TRUE(quitting);
    EXPECT_FALSE(inGameFlag);
    EXPECT_EQ(pClientSock->gameMode, 0);
    EXPECT_EQ(pClientSock->loginScramblerBypass, 0);
}

TEST_F(LoginConnectTest, RequestsShowTheirWaitingTextAndSendTheirPacket) {
    std::vector<std::string> waiting;
    // The hook keeps a reference to the local vector, so it must not be called once this test has
    // returned.
    GetLoginStepHooks().showWaitingWindow = [&](const char* t) { waiting.push_back(t); };
    settings.AllowWindowResize = false;
    // SendCreateCharacter gets an empty argument below, so the name and slot found in its packet
    // come from these settings.
    settings.PlayerName = "Brea";
    settings.DefaultChar = 2;
    SendAccountLogin("tester", "secret", 9);
    SendCreateCharacter({});
    SendPlayCharacter("Brea", "", 2);
    EXPECT_EQ(waiting, (std::vector<std::string>{"Verifying Account... ", "Creating character... ",
                                                 "Entering Velmora..."}));
    EXPECT_TRUE(settings.AllowWindowResize);
    // The packets queue up one behind the other: 62 bytes from 0, 104 from 62 and 73 from 166, 239
    // in all.
    ASSERT_EQ(pClientSock->sendLen, static_cast<int>(62 + 104 + 73));
    EXPECT_EQ(pClientSock->sendBuf[0], 0x80);
    EXPECT_EQ(pClientSock->sendBuf[62], 0x00);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pClientSock->sendBuf + 62 + 10)), "Brea");
    EXPECT_EQ(pClientSock->sendBuf[62 + 95], 2); // the slot's low byte
    EXPECT_EQ(pClientSock->sendBuf[166], 0x5D);
}

TEST_F(LoginConnectTest, AChosenServerFromTheLoginFileReachesTheTestServer) {
    nettest::TestServerProcess server;
    ASSERT_TRUE(server.Ready()) << server.Output();
    // The port comes from the running server, so the entry is built here and not fixed in the
    // text.
    LoginFile("LoginServer=localhost," + std::to_string(server.loginPort) + "\r\n");
    ASSERT_EQ(ConnectToLoginServer(), 1) << server.Output();
    EXPECT_EQ(chosenServer.address, 0x7F000001u);
    EXPECT_EQ(chosenServer.port, server.loginPort);
    SendAccountLogin("tester", "secret", 0);
    // Polls the socket and gathers server output by turns, for at most 50 rounds, and stops at
    // either verdict. If none arrives, the PASS check below fails; a refusal fails both checks.
    for (int i = 0; i < 50 && !server.Saw("PASS") && !server.Saw("FAIL"); ++i) {
        pClientSock->SelectPoll();
        server.Collect(20);
    }
    EXPECT_TRUE(server.Saw("PASS")) << server.Output();
    EXPECT_FALSE(server.Saw("FAIL")) << server.Output();
}
