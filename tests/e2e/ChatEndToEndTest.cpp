// The real korvane program under Xvfb in the test server's demo world: the paperdoll's chat
// button asks for a chat name, the named player is put into the "General" conference with two
// other users, and a typed line reaches the server, which answers in the chat; closed, the chat
// tells the server. Screenshots are
// kept under the build folder's e2e-shots/chat. Skipped when Xvfb, xdotool or xwd is missing.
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

constexpr int kPlayerX = 320;
constexpr int kPlayerY = 215;
// The paperdoll's chat button, under its skills button.
constexpr int kChatButtonX = 597;
constexpr int kChatButtonY = 189;
struct Box {
    int x0, y0, x1, y1;
};
// The name prompt in the middle of the screen; the chat window's message area on the left.
constexpr Box kPrompt{230, 215, 410, 265};
constexpr Box kMessageArea{30, 30, 430, 350};
// The chat window's close button.
constexpr int kCloseX = 626;
constexpr int kCloseY = 14;

bool Black(uint32_t c) {
    return e2e::R(c) < 8 && e2e::G(c) < 8 && e2e::B(c) < 8;
}
// The chat's green system lines and text.
bool Green(uint32_t c) {
    return e2e::G(c) > 180 && e2e::R(c) < 60 && e2e::B(c) < 60;
}
bool Yellow(uint32_t c) {
    return e2e::R(c) > 200 && e2e::G(c) > 200 && e2e::B(c) < 60;
}

TEST(ChatEndToEndTest, TheChatButtonAsksANameJoinsGeneralAndALineIsAnswered) {
    if (!e2e::HaveDisplayTools()) {
        GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed (Debian packages xvfb, xdotool, x11-apps)";
    }
    nettest::TestServerProcess server(fs::path(KORVANE_SOURCE_DIR) /
                                      "tools/testserver/scenarios/demo-world.txt");
    ASSERT_TRUE(server.Ready()) << server.Output();
    e2e::RoadSession session(server.loginPort, "chat");
    if (!session.StartDisplay()) {
        GTEST_SKIP() << "Xvfb did not start";
    }
    ASSERT_TRUE(session.StartProgram()) << "no Korvane window appeared; its log ends: " << session.LogTail();
    e2e::EnterDemoWorld(session, server);

    session.Click(kPlayerX, kPlayerY);
    session.Click(kPlayerX, kPlayerY);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    session.Click(kChatButtonX, kChatButtonY);
    ASSERT_TRUE(session.WaitForScreen(
        "01-name-prompt",
        [](const Shot& s) { return s.Count(kPrompt.x0, kPrompt.y0, kPrompt.x1, kPrompt.y1, Yellow) > 20; }))
        << "no name prompt; the log ends: " << session.LogTail() << server.Output();

    session.Type("Ann");
    session.Key("Return");
    ASSERT_TRUE(e2e::ServerSays(server, "CHAT NAME Ann", 5000)) << server.Output();
    ASSERT_TRUE(session.WaitForScreen("02-general",
                                      [](const Shot& s) {
                                          return s.Count(kMessageArea.x0, kMessageArea.y0, kMessageArea.x1,
                                                         kMessageArea.y1, Black) > 50000 &&
                                                 s.Count(kMessageArea.x0, kMessageArea.y0, kMessageArea.x1,
                                                         kMessageArea.y1, Green) > 100;
                                      }))
        << "no chat window; the log ends: " << session.LogTail();

    Shot before;
    ASSERT_TRUE(session.WaitForScreen(
        "03-before-line", [](const Shot&) { return true; }, &before));
    session.Click(200, 420);
    session.Type("hello");
    session.Key("Return");
    ASSERT_TRUE(e2e::ServerSays(server, "CHAT ahello", 5000)) << server.Output();
    const int greenBefore =
        before.Count(kMessageArea.x0, kMessageArea.y0, kMessageArea.x1, kMessageArea.y1, Green);
    EXPECT_TRUE(session.WaitForScreen("04-answered", [greenBefore](const Shot& s) {
        return s.Count(kMessageArea.x0, kMessageArea.y0, kMessageArea.x1, kMessageArea.y1, Green) !=
               greenBefore;
    })) << "the answer did not show";

    // The close button in the top right corner tells the server the player left the chat.
    session.Click(kCloseX, kCloseY);
    EXPECT_TRUE(e2e::ServerSays(server, "CHAT X", 5000)) << server.Output();
    EXPECT_TRUE(session.ProgramRunning());
    EXPECT_FALSE(server.Saw("FAIL")) << server.Output();
}

} // namespace
