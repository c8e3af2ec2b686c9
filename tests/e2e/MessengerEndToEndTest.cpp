// The real korvane program under Xvfb in the test server's demo world with its messenger-link
// double: the paperdoll's mail icon opens the Messages window, which asks for the list; the
// unread letter is opened and read, and a reply is written and sent to the double (once the
// double's list lets the client fetch the address book, where the reply finds its recipient).
// Every role of the test server listens on a loopback address of its own (the messenger link
// goes to the game host's fixed port). Screenshots are kept under the build folder's
// e2e-shots/messenger. Skipped when Xvfb, xdotool or xwd is missing.
#include "tests/e2e/LoginRoadSteps.h"
#include "tests/net/NetTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

using Shot = e2e::Screenshot;

constexpr int kPlayerX = 320;
constexpr int kPlayerY = 215;
// The paperdoll's mail icon (the paperdoll stands at the screen's right edge, 10 from the top).
constexpr int kMailIconX = 466;
constexpr int kMailIconY = 22;
// The Messages window at its first place, (120, 90): its list's rows start at y 169.
constexpr int kGroupRowY = 178;
constexpr int kUnreadRowY = 232;
constexpr int kRowX = 260;
// The read window at (0, 0), 450 x 400: Reply at the bottom left.
constexpr int kReplyX = 31;
constexpr int kReplyY = 370;
// The reply window at (5, 5), 450 x 400: its body and its Send button.
constexpr int kBodyX = 120;
constexpr int kBodyY = 160;
constexpr int kSendX = 295;
constexpr int kSendY = 375;

struct Box {
    int x0, y0, x1, y1;
};
constexpr Box kMessagesTitle{130, 100, 300, 125};
constexpr Box kReadHeader{100, 40, 440, 120};

bool Dark(uint32_t c) {
    return e2e::R(c) < 40 && e2e::G(c) < 40 && e2e::B(c) < 40;
}

std::string LoopbackHost() {
    std::random_device random;
    return "127.0." + std::to_string(60 + random() % 100) + "." + std::to_string(2 + random() % 200);
}

TEST(MessengerEndToEndTest, TheUnreadLetterIsReadAndAnsweredThroughTheMessenger) {
    if (!e2e::HaveDisplayTools()) {
        GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed (Debian packages xvfb, xdotool, x11-apps)";
    }
    const std::string host = LoopbackHost();
    nettest::TestServerProcess server(fs::path(KORVANE_SOURCE_DIR) /
                                          "tools/testserver/scenarios/demo-world.txt",
                                      {}, {"--messenger-port", "5300", "--host", host});
    ASSERT_TRUE(server.Ready()) << server.Output();
    e2e::RoadSession session(server.loginPort, "messenger");
    std::ofstream(session.Root() / "install" / "login.cfg", std::ios::trunc)
        << "LoginServer=" << host << "," << server.loginPort << "\n";
    if (!session.StartDisplay()) {
        GTEST_SKIP() << "Xvfb did not start";
    }
    ASSERT_TRUE(session.StartProgram()) << "no Korvane window appeared; its log ends: " << session.LogTail();
    e2e::EnterDemoWorld(session, server);
    ASSERT_TRUE(e2e::ServerSays(server, "MESSENGER connected", 10000)) << server.Output();

    // The paperdoll, then its mail icon: the Messages window asks for the list.
    session.DoubleClick(kPlayerX, kPlayerY);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    session.DoubleClick(kMailIconX, kMailIconY);
    ASSERT_TRUE(e2e::ServerSays(server, "MESSENGER list", 5000)) << server.Output() << session.LogTail();
    ASSERT_TRUE(session.WaitForScreen("01-messages",
                                      [](const Shot& s) {
                                          return s.Count(kMessagesTitle.x0, kMessagesTitle.y0,
                                                         kMessagesTitle.x1, kMessagesTitle.y1, Dark) > 40;
                                      }))
        << "no Messages window; the log ends: " << session.LogTail();

    // The group opens; the unread letter is chosen, then read.
    session.Click(kRowX, kGroupRowY);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    session.WaitForScreen("02-group-open", [](const Shot&) { return true; });
    session.Click(kRowX, kUnreadRowY);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    session.Click(kRowX, kUnreadRowY);
    ASSERT_TRUE(e2e::ServerSays(server, "MESSENGER body 103", 5000)) << server.Output();
    ASSERT_TRUE(e2e::ServerSays(server, "MESSENGER read 103", 5000)) << server.Output();
    ASSERT_TRUE(session.WaitForScreen("03-read", [](const Shot& s) {
        return s.Count(kReadHeader.x0, kReadHeader.y0, kReadHeader.x1, kReadHeader.y1, Dark) > 100;
    })) << "no read window";

    // Reply: the quoted letter below an empty first line; a line typed, then Send.
    session.Click(kReplyX, kReplyY);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    session.Click(kBodyX, kBodyY);
    session.Type("On my way");
    session.WaitForScreen("04-reply", [](const Shot&) { return true; });
    session.Click(kSendX, kSendY);
    // The reply's recipient is looked up in the address book, which the client fetched when the
    // message list carried the double's new-address notice.
    EXPECT_TRUE(server.Saw("MESSENGER deleted 100")) << server.Output();
    EXPECT_TRUE(server.Saw("MESSENGER addresses 2")) << server.Output();
    EXPECT_TRUE(e2e::ServerSays(server, "MESSENGER sent brea@velmora Re: A new quest", 5000))
        << server.Output();
    session.WaitForScreen("05-sent", [](const Shot&) { return true; });
    EXPECT_TRUE(session.ProgramRunning());
    EXPECT_FALSE(server.Saw("FAIL")) << server.Output();
}

} // namespace
