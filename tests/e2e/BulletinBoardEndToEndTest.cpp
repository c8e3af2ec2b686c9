// The real korvane program under Xvfb in the test server's demo world: a double click on the
// bulletin board by the road opens it with its messages, and a double click on a message line
// asks the server for that message, which opens in a message window. Screenshots are kept under
// the build folder's e2e-shots/demo-board. Skipped when Xvfb, xdotool or xwd is missing.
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

// The board stands four tiles east and one north of the player; its window (400 x 360) is
// centred in the 640 x 480 client, so its list starts at (229, 219); the message window opens
// at the top-left corner.
constexpr int kBoardX = 428;
constexpr int kBoardY = 272;
constexpr int kFirstLineX = 300;
constexpr int kFirstLineY = 228;
struct Box {
    int x0, y0, x1, y1;
};
constexpr Box kList{230, 220, 470, 380};
constexpr Box kMessageBody{30, 120, 240, 220};

bool Covered(const Shot& s, const Box& b) {
    return s.Count(b.x0, b.y0, b.x1, b.y1, Parchment) * 2 > (b.x1 - b.x0) * (b.y1 - b.y0);
}

TEST(BulletinBoardEndToEndTest, TheBoardOpensAndAMessageIsRead) {
    if (!e2e::HaveDisplayTools()) {
        GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed (Debian packages xvfb, xdotool, x11-apps)";
    }
    nettest::TestServerProcess server(fs::path(KORVANE_SOURCE_DIR) /
                                      "tools/testserver/scenarios/demo-world.txt");
    ASSERT_TRUE(server.Ready()) << server.Output();
    e2e::RoadSession session(server.loginPort, "demo-board");
    if (!session.StartDisplay()) {
        GTEST_SKIP() << "Xvfb did not start";
    }
    ASSERT_TRUE(session.StartProgram()) << "no Korvane window appeared; its log ends: " << session.LogTail();
    e2e::ReachCharacterList(session, server);
    session.Key("Return");
    ASSERT_TRUE(e2e::ServerSays(server, "PASS game 1 demo-world placed", 10000)) << server.Output();
    ASSERT_TRUE(session.WaitForScreen(
        "05-world", [](const Shot& s) { return e2e::WorldShown(s) && !Covered(s, kList); }));

    session.Click(kBoardX, kBoardY);
    session.Click(kBoardX, kBoardY);
    ASSERT_TRUE(session.WaitForScreen("06-board", [](const Shot& s) { return Covered(s, kList); }))
        << "no board; the log ends: " << session.LogTail();
    session.Click(kFirstLineX, kFirstLineY);
    session.Click(kFirstLineX, kFirstLineY);
    ASSERT_TRUE(e2e::ServerSays(server, "BOARD READ 40000901", 5000)) << server.Output();
    EXPECT_TRUE(session.WaitForScreen("07-message", [](const Shot& s) { return Covered(s, kMessageBody); }));
    EXPECT_TRUE(session.ProgramRunning());
    EXPECT_FALSE(server.Saw("FAIL")) << server.Output();
}

} // namespace
