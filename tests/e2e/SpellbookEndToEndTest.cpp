// The real korvane program under Xvfb in the test server's demo world: the player's paperdoll
// shows the backpack, whose window holds the spellbook; a double click on the book opens the
// spellbook window, a double click on a listed spell casts it (the server logs the text command)
// and minimises the book; a spell's icon dragged off its page stands on the desktop and casts on a
// double click. A double click on the dye tub by the road opens the dye form, whose OK sends the
// picked hue back. Screenshots are kept under the build folder's e2e-shots/demo-spellbook. Skipped
// when Xvfb, xdotool or xwd is missing.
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

struct Box {
    int x0, y0, x1, y1;
};

// The player stands at the centre of the view; the paperdoll opens at the top right (262 wide)
// with the backpack at the figure's right side.
constexpr int kPlayerX = 319;
constexpr int kPlayerY = 215;
constexpr int kPackX = 378 + 8 + 90 + 45;
constexpr int kPackY = 19 + 90;
// The backpack window cascades to the top left; the book lies in it.
constexpr int kBookInPackX = 112;
constexpr int kBookInPackY = 128;
// The spellbook window (380 x 210) centred in the 640 x 480 view.
constexpr int kBookLeft = 320 - 190;
constexpr int kBookTop = 240 - 105;
constexpr Box kLeftPage{kBookLeft + 62, kBookTop + 10, kBookLeft + 182, kBookTop + 170};
// The first listed spell of the first circle, and the first spell page's icon.
constexpr int kFirstSpellX = kBookLeft + 70;
constexpr int kFirstSpellY = kBookTop + 52;
constexpr int kIconX = kBookLeft + 62 + 20;
constexpr int kIconY = kBookTop + 40 + 20;
constexpr int kDropX = 80;
constexpr int kDropY = 420;
// The dye tub lies one tile east and one north of the player, on the player's row of the screen;
// the dye form (270 x 170) opens centred on the screen.
constexpr int kTubX = 363;
constexpr int kTubY = 234;
constexpr int kFormLeft = (640 - 270) / 2;
constexpr int kFormTop = (480 - 170) / 2;

bool Covered(const Shot& s, const Box& b) {
    return s.Count(b.x0, b.y0, b.x1, b.y1, Parchment) * 2 > (b.x1 - b.x0) * (b.y1 - b.y0);
}

// The hue window's panel fills the corner of the form inside its bevel.
bool FormShown(const Shot& s) {
    const auto panel = [](uint32_t c) {
        return e2e::R(c) > 175 && e2e::R(c) < 210 && e2e::G(c) > 160 && e2e::G(c) < 195 && e2e::B(c) > 120 &&
               e2e::B(c) < 155;
    };
    return s.Count(kFormLeft + 4, kFormTop + 4, kFormLeft + 30, kFormTop + 30, panel) > 26 * 26 / 2;
}

TEST(SpellbookEndToEndTest, TheBookFromTheBackpackCastsAndLetsAnIconOutAndTheDyeTubAsksForAHue) {
    if (!e2e::HaveDisplayTools()) {
        GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed (Debian packages xvfb, xdotool, x11-apps)";
    }
    nettest::TestServerProcess server(fs::path(KORVANE_SOURCE_DIR) /
                                      "tools/testserver/scenarios/demo-world.txt");
    ASSERT_TRUE(server.Ready()) << server.Output();
    e2e::RoadSession session(server.loginPort, "demo-spellbook");
    if (!session.StartDisplay()) {
        GTEST_SKIP() << "Xvfb did not start";
    }
    ASSERT_TRUE(session.StartProgram()) << "no Korvane window appeared; its log ends: " << session.LogTail();
    e2e::ReachCharacterList(session, server);
    session.Key("Return");
    ASSERT_TRUE(e2e::ServerSays(server, "PASS game 1 demo-world placed", 10000)) << server.Output();
    ASSERT_TRUE(session.WaitForScreen(
        "05-world", [](const Shot& s) { return e2e::WorldShown(s) && !Covered(s, kLeftPage); }));

    // The paperdoll, then the backpack from it, then the book from the backpack.
    session.DoubleClick(kPlayerX, kPlayerY);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_TRUE(session.WaitForScreen("06-paperdoll", [](const Shot&) { return true; }));
    session.DoubleClick(kPackX, kPackY);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    Shot pack;
    EXPECT_TRUE(session.WaitForScreen(
        "07-backpack", [](const Shot&) { return true; }, &pack));
    session.DoubleClick(kBookInPackX, kBookInPackY);
    EXPECT_TRUE(session.WaitForScreen("08-spellbook", [](const Shot& s) { return Covered(s, kLeftPage); }))
        << "no spellbook; the log ends: " << session.LogTail();

    // A double click on the first listed spell casts it from the book, which closes to its icon.
    session.DoubleClick(kFirstSpellX, kFirstSpellY);
    EXPECT_TRUE(e2e::ServerSays(server, "CAST 39 1 1073743137", 5000)) << server.Output();
    EXPECT_TRUE(
        session.WaitForScreen("09-cast-minimised", [](const Shot& s) { return !Covered(s, kLeftPage); }));

    // Restored, a click on the spell opens its page; its icon dragged out casts on a double click.
    session.DoubleClick(kBookLeft + 20, kBookTop + 20);
    EXPECT_TRUE(session.WaitForScreen("10-restored", [](const Shot& s) { return Covered(s, kLeftPage); }));
    session.Click(kFirstSpellX, kFirstSpellY);
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
    EXPECT_TRUE(session.WaitForScreen("11-spell-page", [](const Shot&) { return true; }));
    session.DragSlowly(kIconX, kIconY, kDropX, kDropY, 400);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(session.WaitForScreen("12-icon-out", [](const Shot&) { return true; }));
    session.DoubleClick(kDropX, kDropY);
    EXPECT_TRUE(e2e::ServerSays(server, "CAST 86 1", 5000)) << server.Output();

    // The right button closes the book; the dye tub behind it asks for a hue.
    session.Press(kLeftPage.x0 + 60, kLeftPage.y0 + 100, 50, 3);
    EXPECT_TRUE(
        session.WaitForScreen("13-book-closed", [](const Shot& s) { return !Covered(s, kLeftPage); }));
    session.DoubleClick(kTubX, kTubY);
    EXPECT_TRUE(session.WaitForScreen("14-dye-form", [](const Shot& s) { return FormShown(s); }))
        << "no dye form; the log ends: " << session.LogTail();
    // Row 0, column 3 at brightness 1 is hue 18 (a green); OK sends it and the tub takes it.
    session.Click(kFormLeft + 34 + 8 * 3 + 3, kFormTop + 34 + 3);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(session.WaitForScreen("15-hue-picked", [](const Shot& s) { return FormShown(s); }));
    session.Click(kFormLeft + 208 + 25, kFormTop + 138 + 11);
    EXPECT_TRUE(e2e::ServerSays(server, "DYE 40000522 0FAB 18", 5000)) << server.Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(session.WaitForScreen("16-tub-dyed", [](const Shot& s) { return !FormShown(s); }));
    EXPECT_TRUE(session.ProgramRunning());
    EXPECT_FALSE(server.Saw("FAIL")) << server.Output();
}

} // namespace
