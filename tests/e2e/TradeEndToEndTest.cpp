// The real korvane program under Xvfb in the test server's demo world: "trade" makes the greeter
// offer a trade; the window shows both offers, a click on the own box asks the server, which
// checks both boxes and then closes the trade. Screenshots are kept under the build folder's
// e2e-shots/demo-trade. Skipped when Xvfb, xdotool or xwd is missing.
#include "tests/e2e/LoginRoadSteps.h"
#include "tests/net/NetTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

using Shot = e2e::Screenshot;

// The trade window opens at the top-left corner of the client, 340 x 200; its own box is at
// (52, 29) and the partner's at (266, 160), 16 pixels square.
constexpr int kOwnBoxX = 60;
constexpr int kOwnBoxY = 37;
constexpr int kPartnerBoxX = 274;
constexpr int kPartnerBoxY = 168;

// The forged window's wood.
bool Wood(uint32_t c) {
    return std::abs(e2e::R(c) - 140) < 12 && std::abs(e2e::G(c) - 90) < 12 && std::abs(e2e::B(c) - 40) < 14;
}
bool TradeShown(const Shot& s) {
    return s.Count(0, 0, 340, 200, Wood) > 340 * 200 / 3;
}
// An ink tick inside a light box (the frame lies outside the counted square).
bool Ticked(const Shot& s, int x, int y) {
    return s.Count(x - 6, y - 6, x + 7, y + 7,
                   [](uint32_t c) { return e2e::G(c) < 80 && e2e::R(c) < 80 && e2e::B(c) < 80; }) > 4;
}

TEST(TradeEndToEndTest, TheGreetersTradeOpensBothBoxesAreCheckedAndItCloses) {
    if (!e2e::HaveDisplayTools()) {
        GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed (Debian packages xvfb, xdotool, x11-apps)";
    }
    nettest::TestServerProcess server(fs::path(KORVANE_SOURCE_DIR) /
                                      "tools/testserver/scenarios/demo-world.txt");
    ASSERT_TRUE(server.Ready()) << server.Output();
    e2e::RoadSession session(server.loginPort, "demo-trade");
    if (!session.StartDisplay()) {
        GTEST_SKIP() << "Xvfb did not start";
    }
    ASSERT_TRUE(session.StartProgram()) << "no Korvane window appeared; its log ends: " << session.LogTail();
    e2e::ReachCharacterList(session, server);
    session.Key("Return");
    ASSERT_TRUE(e2e::ServerSays(server, "PASS game 1 demo-world placed", 10000)) << server.Output();
    ASSERT_TRUE(session.WaitForScreen("05-world",
                                      [](const Shot& s) { return e2e::WorldShown(s) && !TradeShown(s); }));

    session.Type("trade");
    session.Key("Return");
    ASSERT_TRUE(session.WaitForScreen("06-trade", TradeShown))
        << "no trade window; the log ends: " << session.LogTail();
    session.Click(kOwnBoxX, kOwnBoxY);
    ASSERT_TRUE(e2e::ServerSays(server, "TRADE CHECK 1", 5000)) << server.Output();
    EXPECT_TRUE(session.WaitForScreen("07-both-checked", [](const Shot& s) {
        return Ticked(s, kOwnBoxX, kOwnBoxY) && Ticked(s, kPartnerBoxX, kPartnerBoxY);
    }));
    ASSERT_TRUE(e2e::ServerSays(server, "TRADE DONE", 5000)) << server.Output();
    EXPECT_TRUE(session.WaitForScreen("08-closed", [](const Shot& s) { return !TradeShown(s); }));
    EXPECT_TRUE(session.ProgramRunning());
    EXPECT_FALSE(server.Saw("FAIL")) << server.Output();
}

} // namespace
