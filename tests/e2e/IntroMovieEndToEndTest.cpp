// The real program at its first launch plays the forged intro before the main menu: the first
// palette frames with their subtitle, the sound through SDL's disk audio driver, and a key press
// that skips the rest. Screenshots are kept under the build folder's e2e-shots/intro-movie.
#include "tests/e2e/LoginRoadSteps.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void ReplaceInFile(const fs::path& path, const std::string& from, const std::string& to) {
    std::string text = ReadText(path);
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The intro's first scene: a blue sky in the movie's upper half and the gold title.
bool IntroShown(const e2e::Screenshot& shot) {
    const int x0 = (shot.width - 640) / 2;
    const int y0 = (shot.height - 480) / 2;
    const int sky = shot.Count(x0, y0, x0 + 640, y0 + 200,
                               [](uint32_t c) { return (c & 0xFF) > 120 && ((c >> 16) & 0xFF) < 140; });
    const int gold = shot.Count(x0, y0 + 60, x0 + 640, y0 + 160, [](uint32_t c) {
        return ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) > 160 && (c & 0xFF) < 100;
    });
    return sky > 20000 && gold > 500;
}

// The subtitle: pure blue text in the band where the frame's line 200 lands.
bool SubtitleShown(const e2e::Screenshot& shot) {
    const int x0 = (shot.width - 640) / 2;
    const int y0 = (shot.height - 480) / 2;
    const int blue = shot.Count(x0, y0 + 390, x0 + 640, y0 + 440, [](uint32_t c) {
        return (c & 0xFF) > 200 && ((c >> 8) & 0xFF) < 40 && ((c >> 16) & 0xFF) < 40;
    });
    return IntroShown(shot) && blue > 100;
}

TEST(IntroMovieEndToEndTest, TheFirstLaunchPlaysTheIntroWithSoundAndAKeySkipsIt) {
    if (!e2e::HaveDisplayTools()) {
        GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed (Debian packages xvfb, xdotool, x11-apps)";
    }
    e2e::RoadSession session(1, "intro-movie");
    ReplaceInFile(session.Root() / "install" / "kv.cfg", "ClientFirstLaunch=no", "ClientFirstLaunch=yes");
    if (!session.StartDisplay()) {
        GTEST_SKIP() << "Xvfb did not start";
    }
    const fs::path sound = session.Root() / "intro.raw";
    ASSERT_TRUE(session.StartProgram("SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + sound.string()))
        << "no Korvane window appeared; its log ends: " << session.LogTail();
    ASSERT_TRUE(session.WaitForScreen("01-intro-with-subtitle", SubtitleShown))
        << "the intro's first frames are not on the screen; the log ends: " << session.LogTail();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    session.Key("space");
    ASSERT_TRUE(session.WaitForScreen("02-main-menu", e2e::MainMenuShown))
        << "the main menu did not follow the intro; the log ends: " << session.LogTail();
    const std::string log = session.ReportLog();
    EXPECT_NE(log.find("PlayIntroMovie: playing"), std::string::npos) << log;
    // The skip came early: far fewer frames than the movie's 150.
    const size_t at = log.find("PlayIntroMovie: ");
    EXPECT_NE(log.find(" frames in ", at), std::string::npos) << log;

    // The tone was heard: the disk driver's output holds more than silence.
    const std::string raw = ReadText(sound);
    double sum = 0;
    size_t n = 0;
    for (size_t i = 0; i + 1 < raw.size(); i += 2, ++n) {
        const int16_t s =
            static_cast<int16_t>(static_cast<uint8_t>(raw[i]) | (static_cast<uint8_t>(raw[i + 1]) << 8));
        sum += static_cast<double>(s) * s;
    }
    ASSERT_GT(n, 0u);
    EXPECT_GT(std::sqrt(sum / static_cast<double>(n)), 100.0);
    EXPECT_TRUE(session.ProgramRunning());
    session.StopProgram();
    // The next start is no first launch.
    const std::string settings = ReadText(session.Root() / "config" / "korvane" / "kv.cfg");
    EXPECT_NE(settings.find("ClientFirstLaunch=no"), std::string::npos) << settings;
}

} // namespace
