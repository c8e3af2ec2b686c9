// Runs the korvane program under Xvfb with the real X11 video driver, moves the mouse with
// xdotool and takes screenshots of its window with xwd: the software cursor is drawn where the
// mouse is, and leaves no trace where it was. Skipped when Xvfb, xdotool or xwd is missing.
#include "app/CDHDCache.h"
#include "tests/e2e/XvfbSession.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using e2e::Screenshot;
using e2e::XvfbSession;

// The smallest install the program starts on: the fonts and the cache's data files.
void UseMinimalInstall(XvfbSession& session) {
    const fs::path install = session.Root() / "install";
    fs::create_directories(install);
    std::vector<std::string> names = {"fonts.mul", "unifont.mul", "unifont1.mul", "unifont2.mul"};
    for (int i = 0; i < CDHDCache::NUM_FILES; ++i) {
        names.push_back(CDHDCache::fileInfo(i).name);
    }
    for (const std::string& name : names) {
        fs::copy_file(testsupport::FixtureDir() / name, install / name);
    }
    session.UseInstall(install);
}

TEST(SoftwareCursorScreenshotTest, TheCursorIsDrawnAtTheMousePosition) {
    if (!e2e::HaveDisplayTools()) {
        GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed (Debian packages xvfb, xdotool, x11-apps)";
    }
    XvfbSession run;
    UseMinimalInstall(run);
    if (!run.StartDisplay()) {
        GTEST_SKIP() << "Xvfb did not start";
    }
    ASSERT_TRUE(run.StartProgram()) << "no Korvane window appeared";
    // Two dark spots of the main menu: the sky, and the account panel above its fields.
    const struct { int x, y; } spots[] = {{200, 150}, {450, 320}};
    for (int i = 0; i < 2; ++i) {
        const auto& here = spots[i];
        const auto& there = spots[1 - i];
        run.MoveMouse(here.x, here.y);
        Screenshot shot;
        bool seen = false;
        for (int attempt = 0; attempt < 40 && !seen; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ASSERT_TRUE(run.Take(shot));
            seen = shot.LitAround(here.x, here.y, 16) > 10 && shot.LitAround(there.x, there.y, 16) == 0;
        }
        EXPECT_TRUE(seen) << "no cursor at " << here.x << "," << here.y << " (lit "
                          << shot.LitAround(here.x, here.y, 16) << ", at the other spot "
                          << shot.LitAround(there.x, there.y, 16) << ")";
    }
}

} // namespace
