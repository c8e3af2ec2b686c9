// A server gump with an HTML area, on the screen of the real korvane program under Xvfb: the
// test server sends it right after the world is entered, before any speech or other Unicode text
// has been drawn, and its words (in lime) must show. Skipped when Xvfb, xdotool or xwd is
// missing.
#include "tests/e2e/LoginRoadSteps.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

using Shot = e2e::Screenshot;

// 0xB0: serial ABC, gump id 77, at (100, 100), "{htmlgump 0 0 300 40 0 0 0}" (unframed, no
// scroll bar) with the text "<BASEFONT COLOR=LIME>Hello from the server".
constexpr const char* kHtmlGumpPacket =
    "B0 00 89 00 00 0A BC 00 00 00 77 00 00 00 64 00 00 00 64 00 1C 7B 68 74 6D 6C 67 75 6D 70 20 30 20 30 "
    "20 33 30 30 20 34 30 20 30 20 30 20 30 7D 00 00 01 00 2A 00 3C 00 42 00 41 00 53 00 45 00 46 00 4F 00 "
    "4E 00 54 00 20 00 43 00 4F 00 4C 00 4F 00 52 00 3D 00 4C 00 49 00 4D 00 45 00 3E 00 48 00 65 00 6C 00 "
    "6C 00 6F 00 20 00 66 00 72 00 6F 00 6D 00 20 00 74 00 68 00 65 00 20 00 73 00 65 00 72 00 76 00 65 00 "
    "72";

bool Lime(uint32_t c) {
    return e2e::G(c) > 200 && e2e::R(c) < 40 && e2e::B(c) < 40;
}

TEST(ServerGumpScreenTest, AnHtmlAreaShowsItsWordsBeforeAnyOtherTextWasDrawn) {
    if (!e2e::HaveDisplayTools()) {
        GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed (Debian packages xvfb, xdotool, x11-apps)";
    }
    testsupport::TempDir scenarioDir;
    const fs::path scenario = scenarioDir.Path() / "html-gump.txt";
    std::ofstream(scenario) << "[login]\naccount-login tester secret 0\nserver-list 42 Velmora\n"
                               "select-server 0\nrelay 5eed1234\nserve 30\n"
                               "[game]\ngame-login tester secret\ncharacter-list Alden Brea\n"
                               "play-character Alden\nsend "
                            << kHtmlGumpPacket << "\nserve 30\n";
    nettest::TestServerProcess server(scenario);
    ASSERT_TRUE(server.Ready()) << server.Output();
    e2e::RoadSession session(server.loginPort, "html-gump");
    if (!session.StartDisplay()) {
        GTEST_SKIP() << "Xvfb did not start";
    }
    ASSERT_TRUE(session.StartProgram()) << "no Korvane window appeared; its log ends: " << session.LogTail();
    e2e::ReachCharacterList(session, server);
    // Play the first character.
    session.Key("Return");
    // The words stand inside the box at (100, 100), 300 by 40.
    const bool shown = session.WaitForScreen(
        "05-html-gump", [](const Shot& s) { return s.Count(100, 100, 400, 140, Lime) > 60; });
    EXPECT_TRUE(shown) << "the HTML area shows no words; the log ends: " << session.LogTail();
    EXPECT_FALSE(server.Saw("FAIL")) << server.Output();
}

} // namespace
