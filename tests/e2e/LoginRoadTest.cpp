// The whole login road with the real korvane program under Xvfb, driven by xdotool against the
// test server: main menu, account login, shard choice, Select, relay, character selection, Play,
// login confirmed and login complete. Each screen is saved as a screenshot (XWD, and PNG when
// Debian's python3 is there) under the build folder's e2e-shots and checked by its pixels. A
// second run drops the connection at the character selection and ends at one main menu. Skipped
// when Xvfb, xdotool or xwd is missing.
#include "tests/e2e/XvfbSession.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Shot = e2e::Screenshot;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int R(uint32_t c) {
    return static_cast<int>((c >> 16) & 0xFF);
}
int G(uint32_t c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
int B(uint32_t c) {
    return static_cast<int>(c & 0xFF);
}
bool Gold(uint32_t c) {
    return R(c) > 180 && G(c) > 130 && B(c) < 90;
}
bool Stone(uint32_t c) {
    return std::abs(R(c) - G(c)) < 12 && std::abs(G(c) - B(c)) < 12 && R(c) > 90 && R(c) < 210;
}
bool Parchment(uint32_t c) {
    return R(c) > 200 && G(c) > 180 && B(c) > 120 && B(c) < 215 && R(c) > B(c) + 30;
}

// What each screen shows: the main menu's gold title, the shard list's stone frame, the character
// selection's parchment frame.
bool MainMenuShown(const Shot& s) {
    return s.Count(190, 170, 450, 230, Gold) > 500;
}
bool ShardListShown(const Shot& s) {
    return s.Count(180, 110, 520, 330, Stone) > 20000;
}
bool CharacterListShown(const Shot& s) {
    return s.Count(170, 90, 500, 340, Parchment) > 30000;
}

// A session on a copy of the forged install whose login file names the test server; each screen
// it waits for is kept under the build folder's e2e-shots/NAME.
class Session : public e2e::XvfbSession {
public:
    Session(uint16_t loginPort, const std::string& shotsName) {
        const fs::path install = Root() / "install";
        fs::copy(testsupport::FixtureDir(), install, fs::copy_options::recursive);
        std::ofstream(install / "login.cfg", std::ios::trunc)
            << "LoginServer=127.0.0.1," << loginPort << "\n";
        UseInstall(install);
        shots = fs::path(KORVANE_BINARY_DIR) / "e2e-shots" / shotsName;
        fs::remove_all(shots);
        fs::create_directories(shots);
    }
    // Screenshots until one passes the check (a few seconds at most); the last one is kept as
    // NAME.xwd and NAME.png.
    bool WaitForScreen(const std::string& name, const std::function<bool(const Shot&)>& check) {
        bool ok = false;
        for (int i = 0; i < 100 && !ok; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            Shot shot;
            if (Take(shot)) {
                ok = check(shot);
            }
        }
        const fs::path file = shots / (name + ".xwd");
        KeepLastShot(file);
        std::system(("/usr/bin/python3 " + std::string(KORVANE_SOURCE_DIR) + "/tests/e2e/xwd_to_png.py " +
                     file.string() + " " + (shots / (name + ".png")).string() + " >/dev/null 2>&1")
                        .c_str());
        return ok;
    }
    std::string ReportLog() { return ReadAll(Root() / "state" / "korvane" / "KVReport0.log"); }

private:
    fs::path shots;
};

std::string LogTail(Session& session) {
    const std::string log = session.ReportLog();
    return log.size() > 600 ? log.substr(log.size() - 600) : log;
}

bool ToolsMissing() {
    return !e2e::HaveDisplayTools();
}

// Main menu to the character selection: account login, the shard list, Select on the preselected
// shard, the relay and the game login.
void ReachCharacterList(Session& session, nettest::TestServerProcess& server) {
    ASSERT_TRUE(session.WaitForScreen("01-main-menu", MainMenuShown)) << "the main menu is not on the screen";
    session.Click(400, 355);
    session.Type("tester");
    session.Click(400, 395);
    session.Type("secret");
    ASSERT_TRUE(session.WaitForScreen("02-account-typed", MainMenuShown));
    session.Key("Return");
    ASSERT_TRUE(session.WaitForScreen("03-shard-list", ShardListShown)) << server.Output();
    // Select: the preselected shard (the first row of the packet).
    session.Click(185, 412);
    ASSERT_TRUE(session.WaitForScreen("04-character-list", CharacterListShown)) << server.Output();
    server.Collect(200);
    EXPECT_TRUE(server.Saw("PASS login 1 account-login tester")) << server.Output();
    EXPECT_TRUE(server.Saw("PASS login 1 select-server 0")) << server.Output();
    EXPECT_TRUE(server.Saw("PASS game 1 game-login tester")) << server.Output();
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
    ASSERT_TRUE(session.StartProgram()) << "no Korvane window appeared; its log ends: " << LogTail(session);
    ReachCharacterList(session, server);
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
    ASSERT_TRUE(session.StartProgram()) << "no Korvane window appeared; its log ends: " << LogTail(session);
    ReachCharacterList(session, server);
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
