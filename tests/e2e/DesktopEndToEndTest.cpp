// The real korvane program in the test server's demo world keeps the player's windows: the
// paperdoll, the skills window and the journal are opened and moved, LOG OUT saves the desktop,
// and after the program is started again and the player logs in once more the three windows come
// back where they were left. Screenshots are kept under the build folder's e2e-shots/desktop.
// Skipped when Xvfb, xdotool or xwd is missing.
#include "tests/e2e/LoginRoadSteps.h"
#include "tests/net/NetTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

using e2e::Grass;
using e2e::Parchment;
using Shot = e2e::Screenshot;

constexpr int kPlayerX = 320;
constexpr int kPlayerY = 215;

void Pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void DoubleClick(e2e::RoadSession& session, int x, int y) {
    session.Click(x, y);
    session.Click(x, y);
}

// Where the windows open in the 640 x 480 client, how far each is moved, where each is then
// taken to raise it, and the paperdoll's LOG OUT button after the move.
struct Box {
    int x0, y0, x1, y1;
};
struct Point {
    int x, y;
};
struct Move {
    int dx, dy;
};
constexpr Box kPaperdollAt{380, 0, 640, 320};
constexpr Move kPaperdollMove{-40, 150};
constexpr Move kJournalMove{40, 0};
constexpr Move kSkillsMove{-100, 90};
constexpr Point kJournalGrab{40 + kJournalMove.dx, 28};
constexpr Point kSkillsGrab{180 + kSkillsMove.dx, 140 + kSkillsMove.dy};
constexpr Point kPaperdollGrab{kPaperdollAt.x0 + 40, kPaperdollAt.y0 + 20};
// Parchment that only the moved journal and skills windows cover.
constexpr Box kJournalAt{60 + kJournalMove.dx, 40, 260 + kJournalMove.dx, 180};
constexpr Box kSkillsAt{140 + kSkillsMove.dx, 240 + kSkillsMove.dy, 400 + kSkillsMove.dx,
                        300 + kSkillsMove.dy};
constexpr Point kLogOut{597 + kPaperdollMove.dx, 108 + kPaperdollMove.dy};
// The quit question is centred (the forged art is 180 x 110).
constexpr int kQuestionX = (640 - 180) / 2;
constexpr int kQuestionY = (480 - 110) / 2;
constexpr int kYesDx = 100 + 20;
constexpr int kButtonDy = 75 + 9;

bool Covered(const Shot& s, const Box& b) {
    return s.Count(b.x0, b.y0, b.x1, b.y1, Parchment) * 2 > (b.x1 - b.x0) * (b.y1 - b.y0);
}

// Drops the login key the first session kept from a settings file.
void ForgetLoginKey(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string kept;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("NextLoginKey=", 0) != 0) {
            kept += line + "\n";
        }
    }
    in.close();
    std::ofstream(file, std::ios::binary | std::ios::trunc) << kept;
}

// Every file below a folder, one a line (for a failure message).
std::string FilesBelow(const fs::path& root) {
    std::string out;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(root, ec)) {
        out += entry.path().string() + "\n";
    }
    return out;
}

// How many pixels of two pictures differ.
int Differing(const Shot& a, const Shot& b) {
    if (a.width != b.width || a.height != b.height) {
        return a.width * a.height;
    }
    int n = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            n += a.At(x, y) != b.At(x, y);
        }
    }
    return n;
}

// The journal, then the paperdoll, then the skills window to the front (a press on the top strip
// of each), and the pointer onto the grass so that no tooltip shows.
void RaiseAll(e2e::RoadSession& session) {
    session.Click(kJournalGrab.x, kJournalGrab.y);
    Pause(200);
    session.Click(kPaperdollGrab.x + kPaperdollMove.dx, kPaperdollGrab.y + kPaperdollMove.dy);
    Pause(200);
    session.Click(kSkillsGrab.x, kSkillsGrab.y);
    Pause(200);
    session.MoveMouse(630, 470);
    Pause(300);
}

// The main menu to the world. The second time the main menu shows the account name it kept, so
// both fields are emptied before typing.
void EnterWorld(e2e::RoadSession& session, nettest::TestServerProcess& server, const std::string& shot,
                bool again) {
    if (!again) {
        e2e::ReachCharacterList(session, server);
    } else {
        ASSERT_TRUE(session.WaitForScreen("11-main-menu-again", e2e::MainMenuShown)) << session.LogTail();
        for (const auto& [y, text] : {std::pair<int, const char*>{355, "tester"}, {395, "secret"}}) {
            session.Click(400, y);
            session.Key("End");
            for (int i = 0; i < 16; ++i) {
                session.Key("BackSpace");
            }
            session.Type(text);
        }
        session.Key("Return");
        ASSERT_TRUE(session.WaitForScreen("12-shard-list-again", e2e::ShardListShown)) << server.Output();
        session.Click(185, 412);
        ASSERT_TRUE(session.WaitForScreen("13-character-list-again", e2e::CharacterListShown))
            << server.Output();
    }
    session.Key("Return");
    ASSERT_TRUE(e2e::ServerSays(server, "PASS game 1 demo-world placed", 10000)) << server.Output();
    ASSERT_TRUE(session.WaitForScreen(shot, [](const Shot& s) {
        return s.Count(0, 0, 640, 480, Grass) > 20000;
    })) << session.LogTail();
}

TEST(DesktopEndToEndTest, MovedWindowsComeBackWhereTheyWereAtTheNextLogin) {
    if (!e2e::HaveDisplayTools()) {
        GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed (Debian packages xvfb, xdotool, x11-apps)";
    }
    const fs::path scenario = fs::path(KORVANE_SOURCE_DIR) / "tools/testserver/scenarios/demo-world.txt";
    nettest::TestServerProcess server(scenario);
    ASSERT_TRUE(server.Ready()) << server.Output();
    e2e::RoadSession session(server.loginPort, "desktop");
    if (!session.StartDisplay()) {
        GTEST_SKIP() << "Xvfb did not start";
    }
    ASSERT_TRUE(session.StartProgram()) << "no Korvane window appeared; its log ends: " << session.LogTail();
    EnterWorld(session, server, "05-world", false);

    // The paperdoll, then its journal and skills buttons.
    DoubleClick(session, kPlayerX, kPlayerY);
    Pause(800);
    session.Click(597, 134);
    Pause(500);
    session.Click(597, 161);
    ASSERT_TRUE(e2e::ServerSays(server, "SKILLS 00001234", 5000)) << server.Output();
    Pause(800);
    session.WaitForScreen("06-opened", [](const Shot& s) { return Covered(s, kSkillsAt); });

    // Each moved by its top strip (the skills window first: it covers the journal's strip).
    session.DragSlowly(kPaperdollGrab.x, kPaperdollGrab.y, kPaperdollGrab.x + kPaperdollMove.dx,
                       kPaperdollGrab.y + kPaperdollMove.dy, 400);
    session.DragSlowly(kSkillsGrab.x - kSkillsMove.dx, kSkillsGrab.y - kSkillsMove.dy, kSkillsGrab.x,
                       kSkillsGrab.y, 400);
    session.DragSlowly(kJournalGrab.x - kJournalMove.dx, kJournalGrab.y - kJournalMove.dy, kJournalGrab.x,
                       kJournalGrab.y, 400);
    Shot before;
    RaiseAll(session);
    ASSERT_TRUE(session.WaitForScreen(
        "07-moved", [](const Shot& s) { return Covered(s, kSkillsAt) && Covered(s, kJournalAt); }, &before))
        << session.LogTail();

    // LOG OUT saves the layout when it asks; yes goes back to the main menu.
    session.Click(kLogOut.x, kLogOut.y);
    Pause(800);
    session.Click(kQuestionX + kYesDx, kQuestionY + kButtonDy);
    ASSERT_TRUE(session.WaitForScreen("08-main-menu", e2e::MainMenuShown)) << session.LogTail();
    // The character's own file, in the folder of the account, the shard and the character.
    const fs::path config = session.Root() / "config" / "korvane";
    const bool saved = fs::exists(config / "Desktop" / "tester" / "Velmora" / "Alden" / "desktop.kvs");
    ASSERT_TRUE(saved) << FilesBelow(config) << session.ReportLog();
    EXPECT_FALSE(fs::exists(config / "desktop.kv1")) << FilesBelow(config);
    session.StopProgram();
    server.Collect(200);
    EXPECT_FALSE(server.Saw("FAIL")) << server.Output();

    // The program again, on a new server: the windows come back where they were.
    nettest::TestServerProcess again(scenario);
    ASSERT_TRUE(again.Ready()) << again.Output();
    std::ofstream(session.Root() / "install" / "login.cfg", std::ios::trunc)
        << "LoginServer=127.0.0.1," << again.loginPort << "\n";
    // The scripted login server expects the first login key again.
    ForgetLoginKey(config / "kv.cfg");
    ASSERT_TRUE(session.StartProgram()) << "no Korvane window appeared; its log ends: " << session.LogTail();
    EnterWorld(session, again, "09-world-again", true);
    ASSERT_TRUE(e2e::ServerSays(again, "SKILLS 00001234", 8000)) << again.Output();
    Pause(1500);
    RaiseAll(session);
    Shot after;
    EXPECT_TRUE(session.WaitForScreen(
        "10-back", [&before](const Shot& s) { return Differing(before, s) < 4000; }, &after))
        << Differing(before, after) << " pixels differ; the log ends: " << session.LogTail();
    EXPECT_TRUE(Covered(after, kSkillsAt));
    EXPECT_TRUE(Covered(after, kJournalAt));
    EXPECT_TRUE(session.ProgramRunning());
    again.Collect(200);
    EXPECT_FALSE(again.Saw("FAIL")) << again.Output();
}

} // namespace
