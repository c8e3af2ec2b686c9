// The real korvane program under Xvfb in the test server's demo world: while Tab is held the
// player is in war mode, and the mobile under the pointer is drawn in its notoriety hue; letting
// go of the key gives it its own colours back. Screenshots are kept under the build folder's
// e2e-shots/war-mode-highlight. Skipped when Xvfb, xdotool or xwd is missing.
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

// The game area is 640 x 480 with the player's feet at its centre; the greeter stands two
// tiles east and two north, 88 pixels to the right.
constexpr int kCentreX = 320;
constexpr int kCentreY = 240;
constexpr int kGreeterX = kCentreX + 88;

bool Shirt(uint32_t c) {
    return B(c) > 150 && R(c) < 90 && G(c) < 120;
}
int GreeterShirt(const Shot& s) {
    return s.Count(kGreeterX - 15, kCentreY - 50, kGreeterX + 15, kCentreY, Shirt);
}
int PlayerShirt(const Shot& s) {
    return s.Count(kCentreX - 15, kCentreY - 50, kCentreX + 15, kCentreY, Shirt);
}

TEST(WarModeHighlightEndToEndTest, HoldingTabPicksOutTheMobileUnderThePointerInItsNotorietyHue) {
    if (!e2e::HaveDisplayTools()) {
        GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed (Debian packages xvfb, xdotool, x11-apps)";
    }
    nettest::TestServerProcess server(fs::path(KORVANE_SOURCE_DIR) /
                                      "tools/testserver/scenarios/demo-world.txt");
    ASSERT_TRUE(server.Ready()) << server.Output();
    e2e::RoadSession session(server.loginPort, "war-mode-highlight");
    if (!session.StartDisplay()) {
        GTEST_SKIP() << "Xvfb did not start";
    }
    ASSERT_TRUE(session.StartProgram()) << "no Korvane window appeared; its log ends: " << session.LogTail();
    e2e::ReachCharacterList(session, server);
    session.Key("Return");
    ASSERT_TRUE(e2e::ServerSays(server, "PASS game 1 demo-world placed", 10000)) << server.Output();
    ASSERT_TRUE(session.WaitForScreen(
        "05-world", [](const Shot& s) { return GreeterShirt(s) > 80 && PlayerShirt(s) > 80; }))
        << "the player and the greeter are not drawn; the log ends: " << session.LogTail();

    // In peace the pointer over the greeter changes nothing.
    session.MoveMouse(kGreeterX, kCentreY - 28);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(
        session.WaitForScreen("06-peace-pointer", [](const Shot& s) { return GreeterShirt(s) > 80; }));

    // Tab held: the server answers war mode, and the greeter under the pointer takes the
    // innocent's highlight hue; the player keeps its colours.
    session.KeyDown("Tab");
    ASSERT_TRUE(e2e::ServerSays(server, "WARMODE 1", 5000)) << server.Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    session.MoveMouse(kGreeterX + 1, kCentreY - 30);
    EXPECT_TRUE(session.WaitForScreen("07-war-pointer", [](const Shot& s) {
        return GreeterShirt(s) < 10 && PlayerShirt(s) > 80;
    })) << "the greeter under the pointer is not drawn in its notoriety hue";

    // Tab let go: peace, and the greeter is drawn in its own colours again.
    session.KeyUp("Tab");
    ASSERT_TRUE(e2e::ServerSays(server, "WARMODE 0", 5000)) << server.Output();
    session.MoveMouse(kGreeterX, kCentreY - 28);
    EXPECT_TRUE(session.WaitForScreen("08-peace-again", [](const Shot& s) { return GreeterShirt(s) > 80; }))
        << "the greeter keeps the highlight after the war mode ended";
}

} // namespace
