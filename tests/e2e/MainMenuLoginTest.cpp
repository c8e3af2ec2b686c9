// The real korvane program on a forged install under Xvfb: it starts at the main menu (seen in a
// screenshot taken with xwd), xdotool types an account and a password into the account panel and
// presses Enter, the test server checks the account login packet field by field and answers with
// its server list, and the window title then names the account; choosing the first server leads
// through the relay to the game server, which checks the key's seed and the game login. Skipped
// when Xvfb, xdotool or xwd is missing.
#include "tests/e2e/XvfbSession.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

using e2e::Screenshot;
using e2e::XvfbSession;

bool Gold(uint32_t c) {
    return ((c >> 16) & 0xFF) > 180 && ((c >> 8) & 0xFF) > 130 && (c & 0xFF) < 90;
}

// The session with a copy of the forged install whose login file names the test server.
XvfbSession& LoginSession(XvfbSession& session, uint16_t loginPort) {
    const fs::path install = session.Root() / "install";
    fs::copy(testsupport::FixtureDir(), install, fs::copy_options::recursive);
    std::ofstream(install / "login.cfg", std::ios::trunc) << "LoginServer=127.0.0.1," << loginPort << "\n";
    session.UseInstall(install);
    return session;
}

TEST(MainMenuLoginTest, TheMainMenuLogsInTheShardListArrivesAndTheRelayReachesTheGameServer) {
    if (!e2e::HaveDisplayTools()) {
        GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed (Debian packages xvfb, xdotool, x11-apps)";
    }
    testsupport::TempDir scenarioDir;
    const fs::path scenario = scenarioDir.Path() / "login.txt";
    std::ofstream(scenario) << "[login]\naccount-login tester secret 0\nserver-list 42 Velmora Brightwater\n"
                               "select-server 0\nrelay 5eed1234\nserve 20\n"
                               "[game]\ngame-login tester secret\ncharacter-list Alden\nserve 20\n";
    nettest::TestServerProcess server(scenario);
    ASSERT_TRUE(server.Ready()) << server.Output();
    XvfbSession display;
    XvfbSession& session = LoginSession(display, server.loginPort);
    if (!session.StartDisplay()) {
        GTEST_SKIP() << "Xvfb did not start";
    }
    ASSERT_TRUE(session.StartProgram()) << "no Korvane window appeared";

    // The main menu: the gold title over the backdrop and the account panel's dark frame.
    Screenshot shot;
    bool menu = false;
    for (int i = 0; i < 100 && !menu; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!session.Take(shot)) {
            continue; // the window may not be viewable yet
        }
        menu = shot.width >= 640 && shot.height >= 480 && shot.Count(190, 170, 450, 230, Gold) > 500 &&
               shot.Count(140, 300, 560, 430, [](uint32_t c) { return (c & 0xFFFFFF) < 0x404040; }) > 20000;
    }
    ASSERT_TRUE(menu) << "the main menu is not on the screen";

    // Account and password into the panel's two fields, then Enter.
    session.Click(400, 355);
    session.Type("tester");
    session.Click(400, 395);
    session.Type("secret");
    session.Key("Return");

    bool listed = false;
    for (int i = 0; i < 100 && !listed; ++i) {
        server.Collect(100);
        listed = session.Title().find("tester") != std::string::npos;
    }
    EXPECT_TRUE(server.Saw("PASS login 1 account-login tester")) << server.Output();
    ASSERT_TRUE(listed) << "the window title after the server list: " << session.Title();

    // The first server of the shard choice's list, held for a few ticks: 0xA0, the relay, and on the game
    // server the seed of the relay key and the game login under the game cipher.
    bool relayed = false;
    for (int attempt = 0; attempt < 5 && !server.Saw("PASS login 1 select-server 0"); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        session.Press(260, 104, 500); // the first row of the shard choice's list
        server.Collect(500);
    }
    for (int i = 0; i < 100 && !relayed; ++i) {
        server.Collect(100);
        relayed = server.Saw("PASS game 1 game-login tester");
    }
    EXPECT_TRUE(server.Saw("PASS login 1 select-server 0")) << server.Output();
    EXPECT_TRUE(server.Saw("PASS game 1 seed 5eed1234")) << server.Output();
    EXPECT_TRUE(relayed) << server.Output();
    EXPECT_FALSE(server.Saw("FAIL")) << server.Output();
    EXPECT_NE(session.Title().find("(Velmora)"), std::string::npos) << session.Title();
}

} // namespace
