// The real korvane program under Xvfb in the test server's demo world: the left button held on
// the pile of gold on the road opens the amount picker under the mouse; a typed amount and Enter
// send the pick-up request for that many, and the picker goes. Screenshots are kept under the
// build folder's e2e-shots/amount-picker. Skipped when Xvfb, xdotool or xwd is missing.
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

// The gold lies two tiles east and one south of the player's start: its feet line is 22 pixels
// right of and 66 below the view's centre (320, 240).
constexpr int kGoldX = 342;
constexpr int kGoldY = 306;
constexpr int kSearch = 40;
// The picker is 168 x 66 around the mouse.
constexpr int kPickerHalfWidth = 84;
constexpr int kPickerHalfHeight = 33;

bool Coin(uint32_t c) {
    return R(c) > 200 && G(c) > 160 && B(c) < 80;
}

// The middle of the coin pixels near the gold's tile; false when none are seen.
bool FindGold(const Shot& s, int& x, int& y) {
    long sx = 0;
    long sy = 0;
    long n = 0;
    for (int py = kGoldY - kSearch; py < kGoldY + kSearch; ++py) {
        for (int px = kGoldX - kSearch; px < kGoldX + kSearch; ++px) {
            if (Coin(s.At(px, py))) {
                sx += px;
                sy += py;
                ++n;
            }
        }
    }
    if (n < 10) {
        return false;
    }
    x = static_cast<int>(sx / n);
    y = static_cast<int>(sy / n);
    return true;
}

int PickerPixels(const Shot& s, int x, int y) {
    return s.Count(x - kPickerHalfWidth, y - kPickerHalfHeight, x + kPickerHalfWidth, y + kPickerHalfHeight,
                   e2e::Parchment);
}

TEST(AmountPickerEndToEndTest, HoldingThePileOpensThePickerAndEnterPicksTheTypedAmountUp) {
    if (!e2e::HaveDisplayTools()) {
        GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed (Debian packages xvfb, xdotool, x11-apps)";
    }
    nettest::TestServerProcess server(fs::path(KORVANE_SOURCE_DIR) /
                                      "tools/testserver/scenarios/demo-world.txt");
    ASSERT_TRUE(server.Ready()) << server.Output();
    e2e::RoadSession session(server.loginPort, "amount-picker");
    if (!session.StartDisplay()) {
        GTEST_SKIP() << "Xvfb did not start";
    }
    ASSERT_TRUE(session.StartProgram()) << "no Korvane window appeared; its log ends: " << session.LogTail();
    e2e::ReachCharacterList(session, server);
    session.Key("Return");
    ASSERT_TRUE(e2e::ServerSays(server, "PASS game 1 demo-world placed", 10000)) << server.Output();

    int gx = 0;
    int gy = 0;
    Shot world;
    ASSERT_TRUE(session.WaitForScreen(
        "05-gold-on-the-road", [&](const Shot& s) { return FindGold(s, gx, gy); }, &world))
        << "no gold on the road; the log ends: " << session.LogTail();
    const int before = PickerPixels(world, gx, gy);

    // Held past the double-click time, the press becomes a pick-up: the pile asks for the amount.
    session.Press(gx, gy, 1200);
    Shot asked;
    ASSERT_TRUE(session.WaitForScreen(
        "06-amount-picker", [&](const Shot& s) { return PickerPixels(s, gx, gy) > before + 4000; }, &asked))
        << "no amount picker under the mouse; the log ends: " << session.LogTail();
    EXPECT_FALSE(server.Saw("PICKUP")) << server.Output();

    session.Type("7");
    session.Key("Return");
    ASSERT_TRUE(e2e::ServerSays(server, "PICKUP 40000101 7", 5000)) << server.Output();
    Shot taken;
    EXPECT_TRUE(session.WaitForScreen(
        "07-picked-up", [&](const Shot& s) { return PickerPixels(s, gx, gy) < before + 500; }, &taken))
        << "the picker stayed open";
}

} // namespace
