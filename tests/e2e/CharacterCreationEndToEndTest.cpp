// The real korvane program under Xvfb making a new character against the test server: New on the
// character list, the warrior profession, a name on the appearance window, OK on the starting-
// city map, and the new character standing in the demo world. The server checks the create
// request it gets. Screenshots are kept under the build folder's e2e-shots/create-character.
// Skipped when Xvfb, xdotool or xwd is missing.
#include "tests/e2e/LoginRoadSteps.h"
#include "tests/net/NetTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

using e2e::B;
using e2e::G;
using e2e::R;
using Shot = e2e::Screenshot;

// The New button of the character list (the frame's corner art is 16 wide), the first
// profession button, the name line and the forward arrow every creation screen has.
constexpr int kNewX = 16 + 180 + 40;
constexpr int kNewY = 350 + 11;
constexpr int kFirstProfessionX = 500 + 35;
constexpr int kFirstProfessionY = 100 + 28;
constexpr int kNameX = 250 + 100;
constexpr int kNameY = 63 + 15;
constexpr int kHairX = 97 + 50;
constexpr int kHairY = 154 + 12;
constexpr int kHairListRow2Y = 154 + 2 * 14 + 7 + 4;
constexpr int kCreditsX = 14 + 40;
constexpr int kCreditsY = 410 + 11;
constexpr int kForwardX = 610 + 13;
constexpr int kForwardY = 445 + 13;

bool NightSky(uint32_t c) {
    return R(c) < 60 && G(c) < 60 && B(c) < 140;
}
bool Sea(uint32_t c) {
    return B(c) > 100 && R(c) < 50 && G(c) < 90;
}

TEST(CharacterCreationEndToEndTest, ANewCharacterIsMadeAndEntersTheWorld) {
    if (!e2e::HaveDisplayTools()) {
        GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed (Debian packages xvfb, xdotool, x11-apps)";
    }
    nettest::TestServerProcess server(fs::path(KORVANE_SOURCE_DIR) /
                                      "tools/testserver/scenarios/create-character.txt");
    ASSERT_TRUE(server.Ready()) << server.Output();
    e2e::RoadSession session(server.loginPort, "create-character");
    if (!session.StartDisplay()) {
        GTEST_SKIP() << "Xvfb did not start";
    }
    ASSERT_TRUE(session.StartProgram()) << "no Korvane window appeared; its log ends: " << session.LogTail();

    // The credits first: the roll takes the screen, a key ends it and the main menu is back.
    ASSERT_TRUE(session.WaitForScreen("00-main-menu", e2e::MainMenuShown));
    session.Click(kCreditsX, kCreditsY);
    ASSERT_TRUE(session.WaitForScreen("00-credits", [](const Shot& s) {
        return s.Count(0, 0, 640, 480, NightSky) > 250000 && s.Count(190, 170, 450, 230, e2e::Gold) < 100;
    })) << session.ReportLog();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_TRUE(session.WaitForScreen("00-credits-rolling", [](const Shot& s) {
        return s.Count(200, 380, 440, 480, [](uint32_t c) { return R(c) > 150 && G(c) > 120; }) > 20;
    })) << "no credit line has risen into view";
    session.Key("space");
    ASSERT_TRUE(session.WaitForScreen("00-after-credits", e2e::MainMenuShown)) << session.LogTail();

    e2e::ReachCharacterList(session, server);

    // New: the profession window, its parchment panel and the buttons on the right.
    session.Click(kNewX, kNewY);
    ASSERT_TRUE(session.WaitForScreen(
        "05-professions", [](const Shot& s) { return s.Count(90, 90, 600, 420, e2e::Parchment) > 60000; }))
        << "no profession window; the log ends: " << session.LogTail();
    session.Click(kFirstProfessionX, kFirstProfessionY);
    ASSERT_TRUE(session.WaitForScreen("06-warrior", [](const Shot& s) {
        // The stat sliders' gold thumbs stand on the right.
        return s.Count(495, 130, 620, 215, e2e::Gold) > 100;
    })) << session.LogTail();
    session.Click(kForwardX, kForwardY);

    // The appearance window: no parchment panel any more; the name is typed and Next pressed.
    ASSERT_TRUE(session.WaitForScreen("07-appearance", [](const Shot& s) {
        return s.Count(90, 90, 600, 420, e2e::Parchment) < 20000;
    })) << session.LogTail();
    session.Click(kNameX, kNameY);
    session.Type("Rowan");
    // The hair list: a click opens it, a click on a row chooses ("Long", the third row).
    session.Click(kHairX, kHairY);
    ASSERT_TRUE(session.WaitForScreen("08-hair-list", [](const Shot& s) {
        return s.Count(97, 170, 227, 300, e2e::Parchment) > 3000;
    })) << session.LogTail();
    session.Click(kHairX, kHairListRow2Y);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(session.WaitForScreen("08-named", [](const Shot&) { return true; }));
    server.Collect(100);
    session.Click(kForwardX, kForwardY);

    // The starting-city map: sea and land; OK sends the request.
    ASSERT_TRUE(session.WaitForScreen("09-city-map", [](const Shot& s) {
        return s.Count(60, 50, 430, 420, Sea) > 20000;
    })) << session.LogTail();
    session.Click(kForwardX, kForwardY);
    ASSERT_TRUE(e2e::ServerSays(server, "PASS game 1 create-character", 10000)) << server.Output();
    EXPECT_NE(server.Output().find("CREATE 'Rowan' slot 1 stats 45/10/10"), std::string::npos)
        << server.Output();

    // The new character stands at the start of the demo world.
    ASSERT_TRUE(e2e::ServerSays(server, "PASS game 1 demo-world placed", 10000)) << server.Output();
    ASSERT_TRUE(session.WaitForScreen("10-world", e2e::WorldShown))
        << "no world on the screen; the log ends: " << session.LogTail();
}

} // namespace
