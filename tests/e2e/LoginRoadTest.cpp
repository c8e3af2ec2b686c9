// The whole login road with the real korvane program under Xvfb, driven by xdotool against the
// test server: main menu, account login, shard choice, Select, relay, character selection, Play,
// login confirmed and login complete. Each screen is saved as a screenshot (XWD, and PNG when
// Debian's python3 is there) under the build folder's e2e-shots and checked by its pixels. A
// second run drops the connection at the character selection and ends at one main menu. Skipped
// when Xvfb, xdotool or xwd is missing.
#include "tests/e2e/LoginRoadSteps.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

using Shot = e2e::Screenshot;
using e2e::CharacterListShown;
using e2e::MainMenuShown;
using e2e::Parchment;
using e2e::ShardListShown;
using Session = e2e::RoadSession;

bool ToolsMissing() {
    return !e2e::HaveDisplayTools();
}

TEST(LoginRoadEndToEndTest, TheRoadRunsFromTheMainMenuToLoginComplete) {
    if (ToolsMissing()) {
        GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed (Debian packages xvfb, xdotool, x11-apps)";
    }
    testsupport::TempDir scenarioDir;
    const fs::path scenario = scenarioDir.Path() / "road.txt";
    // Slot 1 is free: the second row shows the character of slot 2.
    std::ofstream(scenario) << "[login]\naccount-login tester secret 0\nserver-list 42 Velmora Brightwater\n"
                               "select-server 0\nrelay 5eed1234\nserve 30\n"
                               "[game]\ngame-login tester secret\ncharacter-list Alden - Brea\n"
                               "play-character Brea 2\nserve 30\n";
    nettest::TestServerProcess server(scenario);
    ASSERT_TRUE(server.Ready()) << server.Output();
    Session session(server.loginPort, "login-road");
    if (!session.StartDisplay()) {
        GTEST_SKIP() << "Xvfb did not start";
    }
    ASSERT_TRUE(session.StartProgram()) << "no Korvane window appeared; its log ends: " << session.LogTail();
    e2e::ReachCharacterList(session, server);
    EXPECT_NE(session.Title().find("(Velmora)"), std::string::npos) << session.Title();

    // The second row (slot 2), then Play.
    session.Click(300, 205);
    session.Click(622, 457);
    // Login confirmed and complete: every login window is gone, the main menu included.
    const bool entered = session.WaitForScreen("05-entered-world", [](const Shot& s) {
        return !MainMenuShown(s) && !CharacterListShown(s) && !ShardListShown(s);
    });
    for (int i = 0; i < 30 && !server.Saw("PASS game 1 play-character Brea"); ++i) {
        server.Collect(100);
    }
    EXPECT_TRUE(server.Saw("PASS game 1 play-character Brea")) << server.Output();
    EXPECT_FALSE(server.Saw("FAIL")) << server.Output();
    EXPECT_TRUE(entered) << "a login window is still on the screen";
    const std::string log = session.ReportLog();
    EXPECT_NE(log.find("HandleLoginConfirmPacket: login confirmed"), std::string::npos);
    EXPECT_NE(log.find("EnterWorld: the login windows are closed"), std::string::npos);
}

TEST(LoginRoadEndToEndTest, ALostConnectionAtTheCharacterListEndsAtOneMainMenu) {
    if (ToolsMissing()) {
        GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed (Debian packages xvfb, xdotool, x11-apps)";
    }
    testsupport::TempDir scenarioDir;
    const fs::path scenario = scenarioDir.Path() / "drop.txt";
    // The game server drops the client once it shows its characters; a new login connection is
    // answered with nothing.
    std::ofstream(scenario)
        << "[login]\naccount-login tester secret 0\nserver-list 42 Velmora Brightwater\n"
           "select-server 0\nrelay 5eed1234\nserve 30\n"
           "[login 2]\nserve 20\n"
           "[game]\ngame-login tester secret\ncharacter-list Alden Brea\nwait 1500\ndrop\n";
    nettest::TestServerProcess server(scenario);
    ASSERT_TRUE(server.Ready()) << server.Output();
    Session session(server.loginPort, "connection-lost");
    if (!session.StartDisplay()) {
        GTEST_SKIP() << "Xvfb did not start";
    }
    ASSERT_TRUE(session.StartProgram()) << "no Korvane window appeared; its log ends: " << session.LogTail();
    e2e::ReachCharacterList(session, server);
    // "Connection lost": a parchment message box in the middle of the screen.
    ASSERT_TRUE(session.WaitForScreen("05-connection-lost", [&session](const Shot& s) {
        return session.ReportLog().find("CClientSock::ConnectionLost: the connection was lost.") !=
                   std::string::npos &&
               s.Count(200, 180, 440, 300, Parchment) > 10000;
    })) << "no lost-connection message";
    // Enter closes the boxes on top (the reconnect's "Verifying Account... " first, then "Connection
    // lost", whose closing runs the full reset).
    bool menuAgain = false;
    for (int i = 0; i < 4 && !menuAgain; ++i) {
        session.Key("Return");
        menuAgain = session.WaitForScreen("06-main-menu-again", [](const Shot& s) {
            return MainMenuShown(s) && !CharacterListShown(s) &&
                   s.Count(140, 300, 560, 430, [](uint32_t c) { return (c & 0xFFFFFF) < 0x404040; }) >
                       20000 &&
                   s.Count(200, 180, 440, 300, Parchment) < 1000;
        });
    }
    EXPECT_TRUE(menuAgain) << "the main menu did not come back";
    const std::string log = session.ReportLog();
    EXPECT_NE(log.find("ResetToMainMenu:"), std::string::npos) << "the full reset did not run";
    EXPECT_NE(session.ReportLog().find("CClientSock::ConnectionLost: the connection was lost."),
              std::string::npos);
}

} // namespace
