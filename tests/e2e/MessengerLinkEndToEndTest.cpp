// The real korvane program under Xvfb against the test server's demo world with the messenger
// double beside it: entering the world opens the messenger link to the game server's host, the
// double's new-mail notice makes the client ask for the message list, and the list of three
// letters (one unread) reaches the store, which says so in the log and on the screen. The server
// listens on a loopback address of its own, since the link's port is fixed and other tests run
// side by side. Screenshots are kept under the build folder's e2e-shots/messenger. Skipped when
// Xvfb, xdotool or xwd is missing.
#include "tests/e2e/LoginRoadSteps.h"
#include "tests/net/NetTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kListLine = "HandleGMSLine: a message list of 3 messages arrived, 1 unread.";

// A loopback address for this run (127.0.A.B, never 127.0.0.1), a different one for each try.
std::string LoopbackHost(int attempt) {
    const unsigned n = static_cast<unsigned>(::getpid()) * 7u + static_cast<unsigned>(attempt) * 977u;
    return "127.0." + std::to_string(1 + (n / 250) % 250) + "." + std::to_string(2 + n % 250);
}

bool LogSays(const e2e::RoadSession& session, const std::string& text, int ms) {
    for (int waited = 0; waited < ms; waited += 100) {
        if (session.ReportLog().find(text) != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

TEST(MessengerLinkEndToEndTest, TheLinkConnectsAndTheMessageListArrivesAfterAsking) {
    if (!e2e::HaveDisplayTools()) {
        GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed (Debian packages xvfb, xdotool, x11-apps)";
    }
    std::unique_ptr<nettest::TestServerProcess> server;
    std::string host;
    for (int attempt = 0; attempt < 3 && !(server && server->Ready()); ++attempt) {
        host = LoopbackHost(attempt);
        server = std::make_unique<nettest::TestServerProcess>(
            fs::path(KORVANE_SOURCE_DIR) / "tools/testserver/scenarios/demo-world.txt", fs::path(),
            std::vector<std::string>{"--host", host, "--messenger-port", "5300"});
    }
    ASSERT_TRUE(server->Ready()) << server->Output();
    e2e::RoadSession session(server->loginPort, "messenger-link");
    std::ofstream(session.Root() / "install" / "login.cfg", std::ios::trunc)
        << "LoginServer=" << host << "," << server->loginPort << "\n";
    if (!session.StartDisplay()) {
        GTEST_SKIP() << "Xvfb did not start";
    }
    ASSERT_TRUE(session.StartProgram()) << "no Korvane window appeared; its log ends: " << session.LogTail();
    e2e::ReachCharacterList(session, *server);
    session.Key("Return");
    ASSERT_TRUE(e2e::ServerSays(*server, "PASS game 1 demo-world placed", 10000)) << server->Output();

    ASSERT_TRUE(e2e::ServerSays(*server, "MESSENGER connected", 10000))
        << "the link did not connect; the log ends: " << session.LogTail() << server->Output();
    // The double's new-mail notice is answered with a request for the list (command 9).
    ASSERT_TRUE(e2e::ServerSays(*server, "MESSENGER list 3", 5000)) << server->Output();
    EXPECT_TRUE(LogSays(session, kListLine, 5000)) << session.LogTail();
    EXPECT_TRUE(LogSays(session, "CGMSSock::SelectPoll: the messenger link is open.", 1000))
        << session.LogTail();
    session.WaitForScreen("01-new-message", [](const e2e::Screenshot&) { return true; });
    EXPECT_TRUE(session.ProgramRunning());
    EXPECT_FALSE(server->Saw("FAIL")) << server->Output();
}

} // namespace
