// The real korvane program under Xvfb in the test server's demo world: a drag that starts on
// the greeter pulls the greeter's status bar off the world, and the bar lands under the mouse
// where the drag ends. Screenshots are kept under the build folder's e2e-shots/status-bar-pull.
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

constexpr int kCentreX = 320;
constexpr int kCentreY = 240;
// The greeter stands two tiles east and two north of the player: 88 pixels to the right.
constexpr int kGreeterX = kCentreX + 88;
constexpr int kGreeterY = kCentreY - 25;
// Where the drag ends: grass in the lower left, away from the house and the walking mobile.
constexpr int kDropX = 110;
constexpr int kDropY = 400;
constexpr int kReach = 45;

bool Shirt(uint32_t c) {
    return B(c) > 150 && R(c) < 90 && G(c) < 120;
}

int ChangedAround(const Shot& a, const Shot& b, int x, int y, int reach) {
    int changed = 0;
    for (int py = y - reach; py < y + reach; ++py) {
        for (int px = x - reach; px < x + reach; ++px) {
            changed += a.At(px, py) != b.At(px, py) ? 1 : 0;
        }
    }
    return changed;
}

TEST(StatusBarPullEndToEndTest, DraggingTheGreeterPullsItsStatusBarUnderTheMouse) {
    if (!e2e::HaveDisplayTools()) {
        GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed (Debian packages xvfb, xdotool, x11-apps)";
    }
    nettest::TestServerProcess server(fs::path(KORVANE_SOURCE_DIR) /
                                      "tools/testserver/scenarios/demo-world.txt");
    ASSERT_TRUE(server.Ready()) << server.Output();
    e2e::RoadSession session(server.loginPort, "status-bar-pull");
    if (!session.StartDisplay()) {
        GTEST_SKIP() << "Xvfb did not start";
    }
    ASSERT_TRUE(session.StartProgram()) << "no Korvane window appeared; its log ends: " << session.LogTail();
    e2e::ReachCharacterList(session, server);
    session.Key("Return");
    ASSERT_TRUE(e2e::ServerSays(server, "PASS game 1 demo-world placed", 10000)) << server.Output();
    Shot world;
    ASSERT_TRUE(session.WaitForScreen(
        "01-world",
        [](const Shot& s) {
            return s.Count(kGreeterX - 15, kCentreY - 50, kGreeterX + 15, kCentreY, Shirt) > 80;
        },
        &world))
        << "the greeter is not drawn; the log ends: " << session.LogTail();
    // The drop point shows grass before the drag.
    session.MoveMouse(kDropX, kDropY);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Shot before;
    ASSERT_TRUE(session.Take(before));

    session.DragSlowly(kGreeterX, kGreeterY, kDropX, kDropY, 800);
    session.MoveMouse(kDropX + 150, kDropY); // the cursor leaves the bar's picture
    Shot pulled;
    EXPECT_TRUE(session.WaitForScreen(
        "02-bar-pulled",
        [&](const Shot& s) { return ChangedAround(before, s, kDropX, kDropY, kReach) > 1500; }, &pulled))
        << "no status bar under the drop point; the log ends: " << session.LogTail();
    EXPECT_TRUE(session.ProgramRunning());
    EXPECT_FALSE(server.Saw("FAIL")) << server.Output();
}

} // namespace
