// The real korvane program under Xvfb in the demo world: saying "rain" starts the rain (drops
// over the game area and the journal's line), saying "fire" sends a fireball from the greeter to
// the player and lights a fire on the road beside the player, and "clear" ends the rain.
// Screenshots are kept under the build folder's e2e-shots/effects. Skipped when Xvfb, xdotool or
// xwd is missing.
#include "tests/e2e/LoginRoadSteps.h"
#include "tests/net/NetTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

using e2e::B;
using e2e::G;
using e2e::R;
using Shot = e2e::Screenshot;

constexpr int kCentreX = 320;
constexpr int kCentreY = 240;

// The rain drop's deep blue (nothing else in the scene is this blue and this dark in red).
bool Drop(uint32_t c) {
    return B(c) > 200 && R(c) < 40 && G(c) < 40;
}
// The fire's yellows and oranges.
bool Flame(uint32_t c) {
    return R(c) > 220 && G(c) > 60 && B(c) < 120 && R(c) > G(c) + 40;
}

TEST(EffectsEndToEndTest, SayingRainAndFireChangesThePicture) {
    if (!e2e::HaveDisplayTools()) {
        GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed (Debian packages xvfb, xdotool, x11-apps)";
    }
    nettest::TestServerProcess server(fs::path(KORVANE_SOURCE_DIR) /
                                      "tools/testserver/scenarios/demo-world.txt");
    ASSERT_TRUE(server.Ready()) << server.Output();
    e2e::RoadSession session(server.loginPort, "effects");
    if (!session.StartDisplay()) {
        GTEST_SKIP() << "Xvfb did not start";
    }
    ASSERT_TRUE(session.StartProgram()) << "no Korvane window appeared; its log ends: " << session.LogTail();
    e2e::ReachCharacterList(session, server);
    session.Key("Return");
    ASSERT_TRUE(e2e::ServerSays(server, "PASS game 1 demo-world placed", 10000)) << server.Output();
    // The world itself, not a login screen the client has yet to take down: the character
    // list's gold and orange would count as flames.
    Shot world;
    ASSERT_TRUE(session.WaitForScreen(
        "05-world", [](const Shot& s) { return e2e::WorldShown(s) && s.Count(0, 0, 640, 480, Drop) < 10; },
        &world));
    // The fire burns on the tile south-east of the player, below and beside the feet; the lamp
    // post's flame is there before it.
    const auto fireArea = [](const Shot& s) {
        return s.Count(kCentreX - 40, kCentreY - 40, kCentreX + 60, kCentreY + 70, Flame);
    };
    const int flamesBefore = fireArea(world);

    session.Type("rain");
    session.Key("Return");
    ASSERT_TRUE(e2e::ServerSays(server, "SPEECH game 1", 5000)) << server.Output();
    Shot rain;
    EXPECT_TRUE(session.WaitForScreen(
        "06-rain", [](const Shot& s) { return s.Count(0, 0, 640, 480, Drop) > 60; }, &rain))
        << "no rain drops over the game area; the log ends: " << session.LogTail();

    session.Type("fire");
    session.Key("Return");
    // The line reaches the server before its answer can be looked for (a loaded sanitizer build
    // takes its time over typed keys).
    ASSERT_TRUE(e2e::ServerSays(server, "SPEECH game 1 03 0 fire", 10000)) << server.Output();
    Shot fire;
    EXPECT_TRUE(session.WaitForScreen(
        "07-fire", [&](const Shot& s) { return fireArea(s) > flamesBefore + 150; }, &fire))
        << "no fire beside the player; the log ends: " << session.LogTail();

    session.Type("clear");
    session.Key("Return");
    Shot clear;
    EXPECT_TRUE(session.WaitForScreen(
        "08-clear", [](const Shot& s) { return s.Count(0, 0, 640, 480, Drop) < 10; }, &clear))
        << "the rain did not end";
    EXPECT_TRUE(session.ProgramRunning());
    EXPECT_FALSE(server.Saw("FAIL")) << server.Output();
}

} // namespace
