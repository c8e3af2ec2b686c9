// The real korvane program under Xvfb in the test server's demo world: the login road, then the
// world around the player (land, the house, the player and the mobiles), a walk with the keyboard
// and one with the mouse that the server acknowledges and that moves the picture, the looping
// mobile, and a spoken line that the server echoes over the player's head while the greeter
// answers over its own. Screenshots are kept under the build folder's e2e-shots/demo-world.
// Skipped when Xvfb, xdotool or xwd is missing.
#include "tests/e2e/LoginRoadSteps.h"
#include "tests/net/NetTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

using e2e::B;
using e2e::G;
using e2e::Grass;
using e2e::R;
using Shot = e2e::Screenshot;

// The game area is 640 x 480 with the player's feet at its centre; a tile step moves the picture
// 22 pixels along each axis.
constexpr int kCentreX = 320;
constexpr int kCentreY = 240;
constexpr int kHalfTile = 22;
constexpr int kStartX = 1496;
constexpr int kStartY = 1624;

bool Roof(uint32_t c) {
    return R(c) > 120 && G(c) < 60 && B(c) < 45;
}
bool Shirt(uint32_t c) {
    return B(c) > 150 && R(c) < 90 && G(c) < 120;
}
// The black outline around overhead text; nothing else in the scene is this dark.
bool Outline(uint32_t c) {
    return R(c) < 16 && G(c) < 16 && B(c) < 24;
}

struct Shift {
    int dx = 0;
    int dy = 0;
    double matched = 0; // the share of the box's pixels found again at the shift
};

// Where the picture in box of shot a went in shot b: the shift within radius of the guess that
// finds the most pixels unchanged.
Shift FindShift(const Shot& a, const Shot& b, int x0, int y0, int x1, int y1, int guessX, int guessY,
                int radius) {
    Shift best;
    const double area = static_cast<double>(x1 - x0) * (y1 - y0);
    for (int dy = guessY - radius; dy <= guessY + radius; ++dy) {
        for (int dx = guessX - radius; dx <= guessX + radius; ++dx) {
            int same = 0;
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) {
                    const int bx = x + dx;
                    const int by = y + dy;
                    if (bx >= 0 && by >= 0 && bx < b.width && by < b.height && a.At(x, y) == b.At(bx, by)) {
                        ++same;
                    }
                }
            }
            if (same / area > best.matched) {
                best = Shift{dx, dy, same / area};
            }
        }
    }
    return best;
}

// The player's tile from the server's last walk line ("WALK seq x y").
bool LastWalk(const nettest::TestServerProcess& server, int& x, int& y) {
    std::istringstream lines(server.Output());
    std::string line;
    bool found = false;
    while (std::getline(lines, line)) {
        int seq = 0;
        if (std::sscanf(line.c_str(), "WALK %d %d %d", &seq, &x, &y) == 3) {
            found = true;
        }
    }
    return found;
}

// The screen point of a tile's feet line with the player standing on (px, py).
void ScreenOf(int tx, int ty, int px, int py, int& sx, int& sy) {
    sx = kCentreX + ((tx - ty) - (px - py)) * kHalfTile;
    sy = kCentreY + ((tx + ty) - (px + py)) * kHalfTile;
}

TEST(DemoWorldEndToEndTest, ThePlayerWalksAndSpeaksInTheDemoWorld) {
    if (!e2e::HaveDisplayTools()) {
        GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed (Debian packages xvfb, xdotool, x11-apps)";
    }
    nettest::TestServerProcess server(fs::path(KORVANE_SOURCE_DIR) /
                                      "tools/testserver/scenarios/demo-world.txt");
    ASSERT_TRUE(server.Ready()) << server.Output();
    e2e::RoadSession session(server.loginPort, "demo-world");
    if (!session.StartDisplay()) {
        GTEST_SKIP() << "Xvfb did not start";
    }
    ASSERT_TRUE(session.StartProgram()) << "no Korvane window appeared; its log ends: " << session.LogTail();
    e2e::ReachCharacterList(session, server);

    // Play the first character: the world around the player at the start of the crossroads.
    session.Key("Return");
    ASSERT_TRUE(e2e::ServerSays(server, "PASS game 1 demo-world placed", 10000)) << server.Output();
    Shot world;
    ASSERT_TRUE(session.WaitForScreen(
        "05-world",
        [](const Shot& s) {
            return s.Count(0, 0, 640, 480, Grass) > 40000 && s.Count(160, 300, 480, 480, Roof) > 8000 &&
                   s.Count(kCentreX - 15, kCentreY - 50, kCentreX + 15, kCentreY, Shirt) > 80;
        },
        &world))
        << "no land, house or player on the screen; the log ends: " << session.LogTail();
    // The greeter stands two tiles east and two north: 88 pixels to the right.
    EXPECT_GT(world.Count(kCentreX + 73, kCentreY - 50, kCentreX + 103, kCentreY, Shirt), 80)
        << "the greeter is not drawn";

    // The looping mobile walks its square north of the player while the player stands still.
    Shot later;
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    ASSERT_TRUE(session.Take(later));
    int changed = 0;
    for (int y = 0; y < kCentreY - 70; ++y) {
        for (int x = kCentreX - 70; x < kCentreX + 160; ++x) {
            changed += world.At(x, y) != later.At(x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(changed, 200) << "the looping mobile did not move";

    // The keyboard: Right turns the player to the right of the screen (north-east), a second
    // Right steps; the server acknowledges sequences 0 and 1, and the picture moves one tile to
    // the left.
    session.Key("Right");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    session.Key("Right");
    ASSERT_TRUE(e2e::ServerSays(server, "WALK 1 1497 1623", 5000)) << server.Output();
    EXPECT_TRUE(server.Saw("WALK 0 1496 1624")) << server.Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    Shot walked;
    ASSERT_TRUE(session.WaitForScreen(
        "06-walked-east", [](const Shot&) { return true; }, &walked));
    // The sign and the lamp post, west of the player.
    const Shift right = FindShift(world, walked, 170, 195, 300, 300, -2 * kHalfTile, 0, 10);
    EXPECT_EQ(right.dx, -2 * kHalfTile);
    EXPECT_EQ(right.dy, 0);
    EXPECT_GT(right.matched, 0.8);

    // The mouse: the right button held down and to the left of the player walks it south.
    session.Press(kCentreX - 100, kCentreY + 100, 500, 3);
    // The last steps are acknowledged and walked out on the screen.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    server.Collect(200);
    int px = 0;
    int py = 0;
    ASSERT_TRUE(LastWalk(server, px, py));
    EXPECT_EQ(px, kStartX + 1);
    EXPECT_GT(py, kStartY - 1) << "the mouse did not walk the player south: " << server.Output();
    EXPECT_FALSE(server.Saw("DENY")) << server.Output();
    Shot mouseWalked;
    ASSERT_TRUE(session.WaitForScreen(
        "07-walked-south", [](const Shot&) { return true; }, &mouseWalked));
    // Each step south moves the picture up and to the right; the player may cover part of the box.
    const int steps = py - (kStartY - 1);
    const Shift south =
        FindShift(walked, mouseWalked, 150, 205, 270, 300, steps * kHalfTile, -steps * kHalfTile, 6);
    EXPECT_EQ(south.dx, steps * kHalfTile);
    EXPECT_EQ(south.dy, -steps * kHalfTile);
    EXPECT_GT(south.matched, 0.5);

    // Speech: the typed line goes out, the server echoes it over the player and the greeter
    // answers over its own head.
    session.Type("hail friend");
    session.Key("Return");
    ASSERT_TRUE(e2e::ServerSays(server, "SPEECH game 1", 5000)) << server.Output();
    EXPECT_NE(server.Output().find("hail friend"), std::string::npos) << server.Output();
    int gx = 0;
    int gy = 0;
    ScreenOf(kStartX + 2, kStartY - 2, px, py, gx, gy);
    Shot spoken;
    EXPECT_TRUE(session.WaitForScreen(
        "08-speech",
        [&](const Shot& s) {
            // Above the heads: the figures are about 56 pixels tall.
            return s.Count(kCentreX - 60, kCentreY - 100, kCentreX + 60, kCentreY - 50, Outline) > 60 &&
                   s.Count(gx - 90, gy - 120, gx + 90, gy - 50, Outline) > 120;
        },
        &spoken))
        << "no speech over the player's and the greeter's heads";
    EXPECT_TRUE(session.ProgramRunning());
    EXPECT_FALSE(server.Saw("FAIL")) << server.Output();
}

} // namespace
