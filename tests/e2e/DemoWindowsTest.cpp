// The real korvane program under Xvfb in the test server's demo world: the paperdoll's skills
// button opens the skills window on the list the server sends, the spoken word "tip" opens the
// tips window, and "buy" opens the merchant's shop, where a purchase reaches the server and the
// deal closes the shop. Screenshots are kept under the build folder's e2e-shots/demo-windows.
// Skipped when Xvfb, xdotool or xwd is missing.
#include "tests/e2e/LoginRoadSteps.h"
#include "tests/net/NetTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

using e2e::Parchment;
using Shot = e2e::Screenshot;

// Where the windows open in the 640 x 480 client: the player's figure, the paperdoll's skills
// button, the skills window, the tips window, the shop's list and the bill with its coin.
constexpr int kPlayerX = 320;
constexpr int kPlayerY = 215;
constexpr int kSkillsButtonX = 597;
constexpr int kSkillsButtonY = 161;
struct Box {
    int x0, y0, x1, y1;
};
constexpr Box kSkillsWindow{125, 130, 420, 370};
constexpr Box kTipsWindow{345, 210, 600, 440};
constexpr Box kShopList{180, 65, 380, 240};
constexpr Box kBill{330, 230, 575, 440};
constexpr int kFirstWareX = 250;
constexpr int kFirstWareY = 80;
constexpr int kCoinX = 364;
constexpr int kCoinY = 426;

int ParchmentIn(const Shot& s, const Box& b) {
    return s.Count(b.x0, b.y0, b.x1, b.y1, Parchment);
}
// Most of a box is parchment: a window of the scroll or bill kind covers it.
bool Covered(const Shot& s, const Box& b) {
    return ParchmentIn(s, b) * 2 > (b.x1 - b.x0) * (b.y1 - b.y0);
}

void DoubleClick(e2e::RoadSession& session, int x, int y) {
    session.Click(x, y);
    session.Click(x, y);
}

TEST(DemoWindowsEndToEndTest, TheSkillsWindowTheTipsAndTheShopOpenAndABuyGoesThrough) {
    if (!e2e::HaveDisplayTools()) {
        GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed (Debian packages xvfb, xdotool, x11-apps)";
    }
    nettest::TestServerProcess server(fs::path(KORVANE_SOURCE_DIR) /
                                      "tools/testserver/scenarios/demo-world.txt");
    ASSERT_TRUE(server.Ready()) << server.Output();
    e2e::RoadSession session(server.loginPort, "demo-windows");
    if (!session.StartDisplay()) {
        GTEST_SKIP() << "Xvfb did not start";
    }
    ASSERT_TRUE(session.StartProgram()) << "no Korvane window appeared; its log ends: " << session.LogTail();
    e2e::ReachCharacterList(session, server);
    session.Key("Return");
    ASSERT_TRUE(e2e::ServerSays(server, "PASS game 1 demo-world placed", 10000)) << server.Output();
    ASSERT_TRUE(session.WaitForScreen(
        "05-world", [](const Shot& s) { return e2e::WorldShown(s) && !Covered(s, kSkillsWindow); }));

    // The paperdoll, then its skills button: the server is asked and the window opens on its list.
    DoubleClick(session, kPlayerX, kPlayerY);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    session.Click(kSkillsButtonX, kSkillsButtonY);
    ASSERT_TRUE(e2e::ServerSays(server, "SKILLS 00001234", 5000)) << server.Output();
    EXPECT_TRUE(session.WaitForScreen("06-skills", [](const Shot& s) { return Covered(s, kSkillsWindow); }))
        << "no skills window; the log ends: " << session.LogTail();
    // A right click closes each window.
    session.Press(kSkillsWindow.x0 + 100, kSkillsWindow.y0 + 100, 50, 3);
    session.Press(500, 200, 50, 3);
    ASSERT_TRUE(session.WaitForScreen("07-closed", [](const Shot& s) { return !Covered(s, kSkillsWindow); }));

    // "tip": the tips window.
    session.Type("tip");
    session.Key("Return");
    EXPECT_TRUE(session.WaitForScreen("08-tip", [](const Shot& s) { return Covered(s, kTipsWindow); }))
        << server.Output();
    session.Press(kTipsWindow.x0 + 100, kTipsWindow.y0 + 100, 50, 3);
    ASSERT_TRUE(
        session.WaitForScreen("09-tip-closed", [](const Shot& s) { return !Covered(s, kTipsWindow); }));

    // "buy": the shop's list and the bill; a double click puts the first ware on the bill and
    // the coin buys it. The server closes the deal and both windows go.
    session.Type("buy");
    session.Key("Return");
    ASSERT_TRUE(session.WaitForScreen("10-shop", [](const Shot& s) {
        return Covered(s, kShopList) && Covered(s, kBill);
    })) << server.Output();
    DoubleClick(session, kFirstWareX, kFirstWareY);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    session.Click(kCoinX, kCoinY);
    ASSERT_TRUE(e2e::ServerSays(server, "BUY 00002100 40002111:1", 5000)) << server.Output();
    EXPECT_TRUE(session.WaitForScreen("11-bought", [](const Shot& s) {
        return !Covered(s, kShopList) && !Covered(s, kBill);
    })) << "the shop stayed open after the deal";
    EXPECT_TRUE(session.ProgramRunning());
    EXPECT_FALSE(server.Saw("FAIL")) << server.Output();
}

} // namespace
