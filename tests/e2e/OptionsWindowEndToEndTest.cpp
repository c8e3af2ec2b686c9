// The real korvane program in the demo world: the paperdoll's OPTIONS button opens the options
// window, the music box is switched off and OK applies and saves it; after a restart the box is
// still off. The forged macro Alt+S says its line; a step added to it on the macro page is saved,
// runs, and is still there after a restart. Screenshots are kept under the build folder's
// e2e-shots/options-window. Skipped when Xvfb, xdotool or xwd is missing.
#include "tests/e2e/LoginRoadSteps.h"
#include "tests/net/NetTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

using e2e::B;
using e2e::G;
using e2e::Grass;
using e2e::R;
using Shot = e2e::Screenshot;

constexpr int kPlayerX = 320;
constexpr int kPlayerY = 215;
// The paperdoll's OPTIONS button is 185 pixels from its left edge and 71 down.
constexpr int kOptionsDx = 185 + 20;
constexpr int kOptionsY = 71 + 9;
// The options window: 597 pixels wide (555 and the two forged 21-pixel side pieces), centred.
constexpr int kWindowX = (640 - 597) / 2;
constexpr int kWindowY = 0;
// Tab 0's second row (Music): its box at (70, 104 + 19) in the window.
constexpr int kMusicBoxX = kWindowX + 70 + 8;
constexpr int kMusicBoxY = kWindowY + 104 + 19 + 8;
constexpr int kOkX = kWindowX + 453 + 40;
constexpr int kOkY = kWindowY + 405 + 11;
// The KEYS tab (tab 4, the fifth on the left).
constexpr int kKeysTabX = kWindowX + 10 + 20;
constexpr int kKeysTabY = kWindowY + 45 + 66 * 4 + 25;
// The macro page's step list at (130, 220); rows 26 apart from y 14, 10 pixels in; a row's action
// field at (4, 4), 150 wide, its parameter field 4 pixels right of it.
constexpr int kStepsX = kWindowX + 130 + 10;
constexpr int kStepsY = kWindowY + 220;
constexpr int kActionCentreX = kStepsX + 4 + 75;
constexpr int kParamCentreX = kStepsX + 4 + 150 + 4 + 100;
// The action list opens under the field: its top piece is 8 pixels, its rows 14, "Say" first.
constexpr int kFirstChoiceDy = 21 + 1 + 8 + 7;

bool Tan(uint32_t c) {
    return R(c) > 195 && G(c) > 160 && G(c) < 200 && B(c) > 100 && B(c) < 150;
}

bool Dark(uint32_t c) {
    return R(c) < 60 && G(c) < 60 && B(c) < 60;
}

bool PaperdollShown(const Shot& s) {
    return s.Count(400, 0, 640, 280, Tan) > 8000;
}

// The tick of a box: dark pixels inside its frame.
int TickPixels(const Shot& s) {
    return s.Count(kMusicBoxX - 5, kMusicBoxY - 5, kMusicBoxX + 5, kMusicBoxY + 5, Dark);
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The paperdoll, then its OPTIONS button; the window's shot.
void OpenOptions(e2e::RoadSession& session, const std::string& name, Shot& options) {
    session.DoubleClick(kPlayerX, kPlayerY);
    Shot paperdoll;
    ASSERT_TRUE(session.WaitForScreen(name + "-paperdoll", PaperdollShown, &paperdoll));
    int left = 640;
    for (int x = 300; x < 640 && left == 640; ++x) {
        left = Tan(paperdoll.At(x, 310)) ? x : 640;
    }
    ASSERT_LT(left, 600) << "the paperdoll's edge was not found";
    session.Click(left + kOptionsDx, kOptionsY);
    ASSERT_TRUE(session.WaitForScreen(
        name + "-options", [](const Shot& s) { return s.Count(60, 60, 560, 400, Grass) < 1000; }, &options))
        << session.LogTail();
}

bool WaitForServerText(nettest::TestServerProcess& server, const std::string& text, int ms) {
    for (int waited = 0; server.Output().find(text) == std::string::npos; waited += 100) {
        if (waited >= ms) {
            return false;
        }
        server.Collect(100);
    }
    return true;
}

// The settings after a stop: the account and login key go so that the login starts afresh.
void ForgetLogin(e2e::RoadSession& session) {
    const fs::path cfg = session.Root() / "config" / "korvane" / "kv.cfg";
    std::string text = ReadFile(cfg);
    std::string kept;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("AcctID", 0) != 0 && line.rfind("NextLoginKey", 0) != 0) {
            kept += line + "\n";
        }
    }
    std::ofstream(cfg, std::ios::binary | std::ios::trunc) << kept;
}

// The macros.txt the program saved for its character, or an empty text.
std::string SavedMacros(e2e::RoadSession& session) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(session.Root() / "config", ec), end; it != end;
         it.increment(ec)) {
        if (it->path().filename() == "macros.txt") {
            return ReadFile(it->path());
        }
    }
    return std::string();
}

TEST(OptionsWindowEndToEndTest, AStepAddedToAMacroIsSavedAndRunsAfterARestart) {
    if (!e2e::HaveDisplayTools()) {
        GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed (Debian packages xvfb, xdotool, x11-apps)";
    }
    const fs::path scenario = fs::path(KORVANE_SOURCE_DIR) / "tools/testserver/scenarios/demo-world.txt";
    nettest::TestServerProcess server(scenario);
    ASSERT_TRUE(server.Ready()) << server.Output();
    e2e::RoadSession session(server.loginPort, "options-macro");
    if (!session.StartDisplay()) {
        GTEST_SKIP() << "Xvfb did not start";
    }
    ASSERT_TRUE(session.StartProgram()) << "no Korvane window appeared; its log ends: " << session.LogTail();
    e2e::EnterDemoWorld(session, server);

    Shot options;
    OpenOptions(session, "01", options);
    session.Click(kKeysTabX, kKeysTabY);
    session.MoveMouse(600, 470);
    Shot page;
    ASSERT_TRUE(session.WaitForScreen(
        "02-macro-page",
        [](const Shot& s) { return s.Count(kStepsX, kStepsY + 40, kStepsX + 150, kStepsY + 60, Dark) > 20; },
        &page))
        << session.LogTail();
    // The first macro (Alt+S) has one step; its empty second row takes "Say" from the action list.
    const int emptyRowY = kStepsY + 26 + 14 + 4 + 10;
    session.DragSlowly(kActionCentreX, emptyRowY, kActionCentreX, emptyRowY - 10 + kFirstChoiceDy, 800);
    // The new step's row scrolls to the top of the list to keep the fresh empty row in view.
    const int stepRowY = kStepsY + 14 + 4 + 10;
    session.Click(kParamCentreX, stepRowY);
    session.Type("Second line");
    session.MoveMouse(600, 470);
    ASSERT_TRUE(session.WaitForScreen("03-step-added", [](const Shot& s) {
        return s.Count(kParamCentreX - 95, stepRowY - 8, kParamCentreX + 95, stepRowY + 8, Dark) > 60;
    })) << session.LogTail();
    session.Click(kOkX, kOkY);
    ASSERT_TRUE(session.WaitForScreen("04-applied", [](const Shot& s) {
        return s.Count(60, 60, 560, 400, Grass) > 20000;
    })) << session.LogTail();
    const std::string saved = SavedMacros(session);
    EXPECT_NE(saved.find("S 0 1 0\nSay Well met, traveller!\nSay Second line\n########\n"), std::string::npos)
        << saved;
    session.Key("alt+s");
    EXPECT_TRUE(WaitForServerText(server, "Second line", 5000)) << server.Output();

    // After a restart the step is still there and the macro says both lines.
    session.StopProgram();
    ForgetLogin(session);
    nettest::TestServerProcess second(scenario);
    ASSERT_TRUE(second.Ready()) << second.Output();
    std::ofstream(session.Root() / "install" / "login.cfg", std::ios::trunc)
        << "LoginServer=127.0.0.1," << second.loginPort << "\n";
    ASSERT_TRUE(session.StartProgram()) << session.LogTail();
    e2e::EnterDemoWorld(session, second);
    session.Key("alt+s");
    EXPECT_TRUE(WaitForServerText(second, "Well met, traveller!", 5000)) << second.Output();
    EXPECT_TRUE(WaitForServerText(second, "Second line", 5000)) << second.Output();
    Shot again;
    OpenOptions(session, "05", again);
    session.Click(kKeysTabX, kKeysTabY);
    session.MoveMouse(600, 470);
    EXPECT_TRUE(session.WaitForScreen("06-macro-page-again", [](const Shot& s) {
        return s.Count(kParamCentreX - 95, kStepsY + 40 + 10, kParamCentreX + 95, kStepsY + 40 + 26, Dark) >
               60;
    })) << "the second step is shown after the restart";
}

TEST(OptionsWindowEndToEndTest, MusicSwitchedOffStaysOffAfterARestartAndAMacroSpeaks) {
    if (!e2e::HaveDisplayTools()) {
        GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed (Debian packages xvfb, xdotool, x11-apps)";
    }
    const fs::path scenario = fs::path(KORVANE_SOURCE_DIR) / "tools/testserver/scenarios/demo-world.txt";
    nettest::TestServerProcess server(scenario);
    ASSERT_TRUE(server.Ready()) << server.Output();
    e2e::RoadSession session(server.loginPort, "options-window");
    if (!session.StartDisplay()) {
        GTEST_SKIP() << "Xvfb did not start";
    }
    ASSERT_TRUE(session.StartProgram()) << "no Korvane window appeared; its log ends: " << session.LogTail();
    e2e::EnterDemoWorld(session, server);

    // The forged macro Alt+S says its line.
    session.Key("alt+s");
    ASSERT_TRUE(e2e::ServerSays(server, "SPEECH", 5000)) << server.Output();
    EXPECT_NE(server.Output().find("Well met, traveller!"), std::string::npos) << server.Output();

    Shot options;
    OpenOptions(session, "01", options);
    session.MoveMouse(320, 300);
    ASSERT_TRUE(session.WaitForScreen(
        "01-options", [](const Shot& s) { return TickPixels(s) > 3; }, &options));
    EXPECT_GT(TickPixels(options), 3) << "music starts on";
    session.Click(kMusicBoxX, kMusicBoxY);
    session.MoveMouse(320, 300); // the pointer off the box
    ASSERT_TRUE(session.WaitForScreen("02-music-off", [](const Shot& s) { return TickPixels(s) <= 3; }));
    session.Click(kOkX, kOkY);
    ASSERT_TRUE(session.WaitForScreen("03-applied", [](const Shot& s) {
        return s.Count(60, 60, 560, 400, Grass) > 20000;
    })) << session.LogTail();
    EXPECT_NE(session.ReportLog().find("OptionsGump::Apply: save config options."), std::string::npos);
    const std::string saved = ReadFile(session.Root() / "config" / "korvane" / "kv.cfg");
    EXPECT_NE(saved.find("Music=off\r\n"), std::string::npos) << saved;

    // A restart against a fresh demo world: the box is still off.
    session.StopProgram();
    ForgetLogin(session);
    nettest::TestServerProcess second(scenario);
    ASSERT_TRUE(second.Ready()) << second.Output();
    std::ofstream(session.Root() / "install" / "login.cfg", std::ios::trunc)
        << "LoginServer=127.0.0.1," << second.loginPort << "\n";
    ASSERT_TRUE(session.StartProgram()) << session.LogTail();
    e2e::EnterDemoWorld(session, second);
    Shot again;
    OpenOptions(session, "04", again);
    session.MoveMouse(320, 300);
    session.WaitForScreen(
        "04-options", [](const Shot& s) { return TickPixels(s) <= 3; }, &again);
    EXPECT_LE(TickPixels(again), 3) << "music is still off";
}

} // namespace
