/*
 * Walks the client from the main menu into the demo world, judging progress by screen pixels and
 * by what the test server prints. The screen checks count pixels of one colour in a fixed
 * rectangle, and WaitForScreen polls such a check and saves the last picture as evidence.
 * ReachCharacterList and EnterDemoWorld alternate these waits with input, so the display and the
 * program must already be running.
 */
#include "tests/e2e/LoginRoadSteps.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace e2e {

bool MainMenuShown(const Screenshot& s) {
    return s.Count(190, 170, 450, 230, Gold) > 500;
}
bool ShardListShown(const Screenshot& s) {
    return s.Count(180, 110, 520, 330, Stone) > 20000;
}
bool CharacterListShown(const Screenshot& s) {
    return s.Count(170, 90, 500, 340, Parchment) > 30000;
}

bool WorldShown(const Screenshot& s) {
    // 40000 of the 307200 pixels, about 13 percent, so objects and windows may cover much of the
    // grass.
    return s.Count(0, 0, 640, 480, Grass) > 40000;
}

RoadSession::RoadSession(uint16_t loginPort, const std::string& shotsName) {
    const fs::path install = Root() / "install";
    fs::copy(testsupport::FixtureDir(), install, fs::copy_options::recursive);
    // Written after the copy, since it replaces the login.cfg that came with the fixture.
    std::ofstream(install / "login.cfg", std::ios::trunc) << "LoginServer=127.0.0.1," << loginPort << "\n";
    UseInstall(install);
    shots = fs::path(KORVANE_BINARY_DIR) / "e2e-shots" / shotsName;
    // Pictures of an earlier run must not pass for this one's.
    fs::remove_all(shots);
    fs::create_directories(shots);
}

bool RoadSession::WaitForScreen(const std::string& name, const std::function<bool(const Screenshot&)>& check,
                                Screenshot* kept) {
    bool ok = false;
    Screenshot shot;
    for (int i = 0; i < 100 && !ok; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // A failed capture just uses up one of the 100 tries; a screen that never passes costs at
        // least 10 seconds.
        if (Take(shot)) {
            ok = check(shot);
        }
    }
    // Filled on failure too, so the caller must look at the result first.
    if (kept) {
        *kept = shot;
    }
    const fs::path file = shots / (name + ".xwd");
    KeepLastShot(file);
    // The exit status is ignored: without python3 the XWD file still remains.
    std::system(("/usr/bin/python3 " + std::string(KORVANE_SOURCE_DIR) + "/tests/e2e/xwd_to_png.py " +
                 file.string() + " " + (shots / (name + ".png")).string() + " >/dev/null 2>&1")
                    .c_str());
    return ok;
}

// Reads the whole file afresh on each call; a log that does not exist yet gives an empty string.
std::string RoadSession::ReportLog() const {
    std::ifstream in(Root() / "state" / "korvane" / "KVReport0.log", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string RoadSession::LogTail() const {
    const std::string log = ReportLog();
    return log.size() > 600 ? log.substr(log.size() - 600) : log;
}

void ReachCharacterList(RoadSession& session, nettest::TestServerProcess& server) {
    ASSERT_TRUE(session.WaitForScreen("01-main-menu", MainMenuShown)) << "the main menu is not on the screen";
    session.Click(400, 355);
    session.Type("tester");
    session.Click(400, 395);
    session.Type("secret");
    // The menu is still up here, so this mainly keeps a picture of the filled fields.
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

void EnterDemoWorld(RoadSession& session, nettest::TestServerProcess& server) {
    ReachCharacterList(session, server);
    session.Key("Return");
    ASSERT_TRUE(ServerSays(server, "PASS game 1 demo-world placed", 10000)) << server.Output();
    ASSERT_TRUE(session.WaitForScreen("05-world", WorldShown)) << session.LogTail();
}

// Looks before it waits: with ms 250 it collects three times and looks four times, and with ms 0
// it looks once.
bool ServerSays(nettest::TestServerProcess& server, const std::string& prefix, int ms) {
    for (int waited = 0; !server.Saw(prefix); waited += 100) {
        if (waited >= ms) {
            return false;
        }
        server.Collect(100);
    }
    return true;
}

} // namespace e2e
