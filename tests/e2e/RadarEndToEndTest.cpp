// The real korvane program under Xvfb in the test server's demo world: the spoken word "radar"
// opens the radar at the top left, and when the player walks the map inside it moves the other
// way (a step north-east moves the turned picture two pixels left); the spoken word "map" opens
// a chart with its course, where a pin is plotted. Screenshots are kept under the build folder's
// e2e-shots/radar and e2e-shots/course-map. Skipped when Xvfb, xdotool or xwd is missing.
#include "tests/e2e/LoginRoadSteps.h"
#include "tests/net/NetTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

using Shot = e2e::Screenshot;

// The small radar's frame, at the screen's top left.
constexpr int kRadarSize = 160;
// A box inside its diamond, around the player's dot.
constexpr int kInnerX0 = 50;
constexpr int kInnerY0 = 60;
constexpr int kInnerX1 = 110;
constexpr int kInnerY1 = 100;

bool RadarShown(const Shot& s) {
    return s.Count(0, 0, kRadarSize, kRadarSize, e2e::Gold) > 300;
}

// The share of the inner box of `after` that is `before` moved by dx pixels.
double MatchedShift(const Shot& before, const Shot& after, int dx) {
    int same = 0;
    int total = 0;
    for (int y = kInnerY0; y < kInnerY1; ++y) {
        for (int x = kInnerX0; x < kInnerX1; ++x) {
            if (x == kRadarSize / 2 && y == kRadarSize / 2) {
                continue; // the blinking dot
            }
            ++total;
            same += after.At(x + dx, y) == before.At(x, y) ? 1 : 0;
        }
    }
    return static_cast<double>(same) / total;
}

TEST(RadarEndToEndTest, TheSpokenWordOpensTheRadarAndItFollowsTheWalk) {
    if (!e2e::HaveDisplayTools()) {
        GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed (Debian packages xvfb, xdotool, x11-apps)";
    }
    nettest::TestServerProcess server(fs::path(KORVANE_SOURCE_DIR) /
                                      "tools/testserver/scenarios/demo-world.txt");
    ASSERT_TRUE(server.Ready()) << server.Output();
    e2e::RoadSession session(server.loginPort, "radar");
    if (!session.StartDisplay()) {
        GTEST_SKIP() << "Xvfb did not start";
    }
    ASSERT_TRUE(session.StartProgram()) << "no Korvane window appeared; its log ends: " << session.LogTail();
    e2e::EnterDemoWorld(session, server);

    session.Type("radar");
    session.Key("Return");
    Shot before;
    ASSERT_TRUE(session.WaitForScreen("01-radar", RadarShown, &before))
        << "no radar; the log ends: " << session.LogTail();

    // Right turns the player north-east, each further Right steps: three steps.
    for (int i = 0; i < 4; ++i) {
        session.Key("Right");
        std::this_thread::sleep_for(std::chrono::milliseconds(450));
    }
    ASSERT_TRUE(e2e::ServerSays(server, "WALK 3 1499 1621", 5000)) << server.Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
    Shot after;
    ASSERT_TRUE(session.WaitForScreen("02-walked", RadarShown, &after));
    EXPECT_LT(MatchedShift(before, after, 0), 0.9) << "the radar did not change";
    EXPECT_GT(MatchedShift(before, after, -6), 0.9) << "the radar's map did not move with the player";
    EXPECT_TRUE(session.ProgramRunning());
    EXPECT_FALSE(server.Saw("FAIL")) << server.Output();
}

// The spoken word "map" puts a map item down and opens its chart (244 x 221 at the top left)
// with two pins; PLOT asks to edit, the demo world grants it, and a click on the chart adds a
// pin that the server hears of.
TEST(RadarEndToEndTest, TheSpokenWordMapOpensTheChartAndAClickPlotsAPin) {
    if (!e2e::HaveDisplayTools()) {
        GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed (Debian packages xvfb, xdotool, x11-apps)";
    }
    nettest::TestServerProcess server(fs::path(KORVANE_SOURCE_DIR) /
                                      "tools/testserver/scenarios/demo-world.txt");
    ASSERT_TRUE(server.Ready()) << server.Output();
    e2e::RoadSession session(server.loginPort, "course-map");
    if (!session.StartDisplay()) {
        GTEST_SKIP() << "Xvfb did not start";
    }
    ASSERT_TRUE(session.StartProgram()) << "no Korvane window appeared; its log ends: " << session.LogTail();
    e2e::EnterDemoWorld(session, server);

    session.Type("map");
    session.Key("Return");
    ASSERT_TRUE(session.WaitForScreen(
        "01-chart", [](const Shot& s) { return s.Count(0, 0, 244, 221, e2e::Parchment) > 10000; }))
        << "no chart; the log ends: " << session.LogTail();
    // PLOT, at the top middle of the chart.
    session.Click(122 - 70 + 24, 5 + 9);
    ASSERT_TRUE(e2e::ServerSays(server, "PLOT 6 0", 5000)) << server.Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    session.Click(150, 150);
    ASSERT_TRUE(e2e::ServerSays(server, "PLOT 1 0 126 119", 5000)) << server.Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(session.WaitForScreen("02-plotted", [](const Shot&) { return true; }));
    EXPECT_TRUE(session.ProgramRunning());
}

} // namespace
