// The real korvane program under Xvfb in the test server's demo world: a double click on the
// readable book by the road opens it on its cover, the top-right corner turns to pages 2 and 3
// (which the program asks the server for), and a right click closes it. Screenshots are kept
// under the build folder's e2e-shots/demo-books. Skipped when Xvfb, xdotool or xwd is missing.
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

// The readable book lies one tile east and two south of the player; the book window opens at
// the top-left corner of the client, 412 x 232.
constexpr int kBookX = 297;
constexpr int kBookY = 300;
struct Box {
    int x0, y0, x1, y1;
};
constexpr Box kLeftPage{30, 20, 190, 200};
constexpr Box kRightPage{215, 20, 380, 200};
constexpr int kTurnX = 400;
constexpr int kTurnY = 6;

bool Covered(const Shot& s, const Box& b) {
    return s.Count(b.x0, b.y0, b.x1, b.y1, Parchment) * 2 > (b.x1 - b.x0) * (b.y1 - b.y0);
}

TEST(BooksEndToEndTest, TheReadableBookOpensTurnsAPageAndCloses) {
    if (!e2e::HaveDisplayTools()) {
        GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed (Debian packages xvfb, xdotool, x11-apps)";
    }
    nettest::TestServerProcess server(fs::path(KORVANE_SOURCE_DIR) /
                                      "tools/testserver/scenarios/demo-world.txt");
    ASSERT_TRUE(server.Ready()) << server.Output();
    e2e::RoadSession session(server.loginPort, "demo-books");
    if (!session.StartDisplay()) {
        GTEST_SKIP() << "Xvfb did not start";
    }
    ASSERT_TRUE(session.StartProgram()) << "no Korvane window appeared; its log ends: " << session.LogTail();
    e2e::ReachCharacterList(session, server);
    session.Key("Return");
    ASSERT_TRUE(e2e::ServerSays(server, "PASS game 1 demo-world placed", 10000)) << server.Output();
    ASSERT_TRUE(session.WaitForScreen(
        "05-world", [](const Shot& s) { return e2e::WorldShown(s) && !Covered(s, kLeftPage); }));

    session.Click(kBookX, kBookY);
    session.Click(kBookX, kBookY);
    ASSERT_TRUE(e2e::ServerSays(server, "BOOK PAGE 40000510 1", 5000)) << server.Output();
    EXPECT_TRUE(session.WaitForScreen(
        "06-cover", [](const Shot& s) { return Covered(s, kLeftPage) && Covered(s, kRightPage); }))
        << "no book; the log ends: " << session.LogTail();

    session.Click(kTurnX, kTurnY);
    EXPECT_TRUE(e2e::ServerSays(server, "BOOK PAGE 40000510 2", 5000)) << server.Output();
    EXPECT_TRUE(e2e::ServerSays(server, "BOOK PAGE 40000510 3", 5000)) << server.Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_TRUE(session.WaitForScreen("07-pages-2-3", [](const Shot& s) { return Covered(s, kLeftPage); }));

    session.Press(kLeftPage.x0 + 60, kLeftPage.y0 + 60, 50, 3);
    EXPECT_TRUE(session.WaitForScreen("08-closed", [](const Shot& s) { return !Covered(s, kLeftPage); }));
    EXPECT_TRUE(session.ProgramRunning());
    EXPECT_FALSE(server.Saw("FAIL")) << server.Output();
}

} // namespace
