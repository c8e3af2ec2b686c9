// The real korvane program as a new user first meets it: on a machine with no display it says
// what to do and ends with status 1, and on one with no usable audio output it reaches the main
// menu without any box, naming in its report the video and audio drivers it used. Screenshots are
// kept under the build folder's e2e-shots/first-start. The display parts are skipped when Xvfb,
// xdotool or xwd is missing.
#include "tests/e2e/LoginRoadSteps.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(FirstStartTest, WithoutADisplayTheProgramSaysSoAndEnds) {
    testsupport::TempDir root;
    const std::string r = root.Path().string();
    const fs::path err = root.Path() / "stderr.txt";
    // The environment of a shell on a machine with no display: no driver chosen either.
    const int status =
        std::system(("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_CONFIG_HOME=" + r +
                     "/config XDG_CACHE_HOME=" + r + "/cache XDG_STATE_HOME=" + r +
                     "/state XDG_RUNTIME_DIR=" + r + " timeout 60 " + std::string(KORVANE_BINARY_DIR) +
                     "/shell/korvane 2>" + err.string() + " >/dev/null")
                        .c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string message = ReadText(err);
    EXPECT_NE(message.find("DISPLAY is not set"), std::string::npos) << message;
    EXPECT_NE(message.find("Xvfb"), std::string::npos) << message;
    // It stops before it writes anything: no report, no settings.
    EXPECT_FALSE(fs::exists(root.Path() / "state")) << message;
    EXPECT_FALSE(fs::exists(root.Path() / "config")) << message;
}

TEST(FirstStartTest, WithoutAnAudioOutputTheMainMenuComesUpWithoutABox) {
    if (!e2e::HaveDisplayTools()) {
        GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed (Debian packages xvfb, xdotool, x11-apps)";
    }
    e2e::RoadSession session(1, "first-start");
    if (!session.StartDisplay()) {
        GTEST_SKIP() << "Xvfb did not start";
    }
    // SDL's disk driver starts, but its device cannot write into a folder that is not there: an
    // audio system without a device, as on a machine without a sound card.
    const std::string missing = (session.Root() / "missing" / "out.raw").string();
    ASSERT_TRUE(session.StartProgram("SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + missing))
        << "no Korvane window appeared; its log ends: " << session.LogTail();
    ASSERT_TRUE(session.WaitForScreen("01-main-menu", e2e::MainMenuShown))
        << "the main menu is not on the screen; the log ends: " << session.LogTail();
    EXPECT_EQ(session.CountWindows("DirectSound Error"), 0);
    EXPECT_TRUE(session.ProgramRunning());
    const std::string log = session.ReportLog();
    EXPECT_NE(log.find("CreateMainWindow: video driver 'x11'."), std::string::npos) << log;
    EXPECT_NE(log.find("SoundManager::InitDirectSound: the audio driver 'disk' gave no output ("),
              std::string::npos)
        << log;
}

} // namespace
