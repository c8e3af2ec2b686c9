// The real korvane program in the test server's demo world leaves it the way a player does: a
// double click on the player opens the paperdoll, its LOG OUT button asks "Quit Korvane?", no
// keeps playing, and yes ends the connection and brings back the main menu. Screenshots are kept
// under the build folder's e2e-shots/leaving-the-world. Skipped when Xvfb, xdotool or xwd is
// missing.
#include "tests/e2e/LoginRoadSteps.h"
#include "tests/net/NetTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

using e2e::B;
using e2e::G;
using e2e::R;
using Shot = e2e::Screenshot;

// The player's feet are at the centre of the 640 x 480 game area; the figure stands above them.
constexpr int kPlayerX = 320;
constexpr int kPlayerY = 215;
// The paperdoll opens at the right edge at y 0; its LOG OUT button is 185 pixels from its left
// edge and 98 down.
constexpr int kLogOutDx = 185 + 20;
constexpr int kLogOutY = 98 + 9;
// The question is centred (the forged art is 180 x 110): its yes button 100 pixels in and 75
// down, its no button 37 in.
constexpr int kQuestionX = (640 - 180) / 2;
constexpr int kQuestionY = (480 - 110) / 2;
constexpr int kYesDx = 100 + 20;
constexpr int kNoDx = 37 + 20;
constexpr int kButtonDy = 75 + 9;

// The forged paperdoll's and question's light brown.
bool Tan(uint32_t c) {
    return R(c) > 195 && G(c) > 160 && G(c) < 200 && B(c) > 100 && B(c) < 150;
}

// The question's tan in the middle of the screen, left of where the paperdoll opens.
bool QuestionShown(const Shot& s) {
    return s.Count(kQuestionX + 5, kQuestionY + 5, kQuestionX + 140, kQuestionY + 70, Tan) > 5000;
}

// The paperdoll's light brown on the right of the screen.
bool PaperdollShown(const Shot& s) {
    return s.Count(400, 0, 640, 280, Tan) > 8000;
}

TEST(LeavingTheWorldEndToEndTest, LogOutOnThePaperdollAsksThenGoesBackToTheMainMenu) {
    if (!e2e::HaveDisplayTools()) {
        GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed (Debian packages xvfb, xdotool, x11-apps)";
    }
    nettest::TestServerProcess server(fs::path(KORVANE_SOURCE_DIR) /
                                      "tools/testserver/scenarios/demo-world.txt");
    ASSERT_TRUE(server.Ready()) << server.Output();
    e2e::RoadSession session(server.loginPort, "leaving-the-world");
    if (!session.StartDisplay()) {
        GTEST_SKIP() << "Xvfb did not start";
    }
    ASSERT_TRUE(session.StartProgram()) << "no Korvane window appeared; its log ends: " << session.LogTail();
    e2e::EnterDemoWorld(session, server);

    session.DoubleClick(kPlayerX, kPlayerY);
    Shot paperdoll;
    ASSERT_TRUE(session.WaitForScreen("06-paperdoll", PaperdollShown, &paperdoll)) << server.Output();
    // The window's left edge: the first tan column from the left, on a row below the buttons.
    int left = 640;
    for (int x = 300; x < 640 && left == 640; ++x) {
        left = Tan(paperdoll.At(x, 310)) ? x : 640;
    }
    ASSERT_LT(left, 600) << "the paperdoll's edge was not found";
    const int logOutX = left + kLogOutDx;

    // LOG OUT asks; no keeps playing.
    session.Click(logOutX, kLogOutY);
    ASSERT_TRUE(session.WaitForScreen("07-quit-question", QuestionShown)) << session.LogTail();
    session.Click(kQuestionX + kNoDx, kQuestionY + kButtonDy);
    ASSERT_TRUE(
        session.WaitForScreen("08-no", [](const Shot& s) { return !QuestionShown(s) && PaperdollShown(s); }));
    EXPECT_TRUE(session.ProgramRunning());

    // Asked again, yes: the disconnect notice, and the main menu.
    session.Click(logOutX, kLogOutY);
    ASSERT_TRUE(session.WaitForScreen("09-asked-again", QuestionShown)) << session.LogTail();
    session.Click(kQuestionX + kYesDx, kQuestionY + kButtonDy);
    ASSERT_TRUE(session.WaitForScreen("10-main-menu", e2e::MainMenuShown)) << session.LogTail();
    EXPECT_TRUE(session.ProgramRunning());
    EXPECT_NE(session.ReportLog().find("QuitConfirmedCallback: leaving the world."), std::string::npos)
        << session.LogTail();
    server.Collect(500);
    EXPECT_FALSE(server.Saw("FAIL")) << server.Output();
}

} // namespace
