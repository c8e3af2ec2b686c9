// The real client under SDL's disk audio driver: what it plays goes to a file, which holds the
// login song when music is on, at full music volume near full scale without clipping, and only
// silence with sound and music off.
#include "app/CDHDCache.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int RUN_SECONDS = 5;

// Runs the program for a few seconds on the forged files it needs and the login song, with
// kvCfg as its settings file; the peak of what it played, or -1 when nothing was written.
int PeakOfARun(const std::string& kvCfg, std::string& report) {
    testsupport::TempDir root;
    const fs::path install = root.Path() / "install";
    fs::create_directories(install / "music");
    fs::create_directories(root.Path() / "config" / "korvane");
    fs::create_directories(root.Path() / "run");
    std::ofstream(root.Path() / "config" / "korvane" / "registry.cfg")
        << "ExePath=" << (install / "client.exe").string() << "\n";
    std::vector<std::string> names = {"fonts.mul", "unifont.mul", "unifont1.mul", "unifont2.mul"};
    for (int i = 0; i < CDHDCache::NUM_FILES; ++i) {
        names.push_back(CDHDCache::fileInfo(i).name);
    }
    // Linked, not copied: the forged map is large.
    for (const std::string& name : names) {
        fs::create_symlink(testsupport::FixtureDir() / name, install / name);
    }
    fs::copy_file(testsupport::FixtureDir() / "music" / "stones2.mid", install / "music" / "stones2.mid");
    std::ofstream(install / "kv.cfg") << kvCfg;

    const std::string r = root.Path().string();
    const fs::path out = root.Path() / "audio.raw";
    const std::string command =
        "env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + out.string() +
        " XDG_CONFIG_HOME=" + r + "/config XDG_CACHE_HOME=" + r + "/cache XDG_STATE_HOME=" + r +
        "/state XDG_RUNTIME_DIR=" + r + "/run timeout -s TERM " + std::to_string(RUN_SECONDS) + " " +
        std::string(KORVANE_BINARY_DIR) + "/shell/korvane >/dev/null 2>&1";
    std::system(command.c_str());
    std::ifstream log(root.Path() / "state" / "korvane" / "KVReport0.log");
    report.assign(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
    const std::vector<unsigned char> bytes = testsupport::ReadFileBytes(out);
    if (bytes.size() < 4) {
        return -1;
    }
    int peak = 0;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const int s = static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8));
        peak = std::max(peak, std::abs(s));
    }
    return peak;
}

TEST(DiskAudioRunTest, TheLoginSongIsHeardAndNothingWithSoundAndMusicOff) {
    std::string report;
    const int playing = PeakOfARun("Sound=on\nMusic=on\nMusicVol=255\n", report);
    // Within 6 dB of full scale, and never at it.
    EXPECT_GT(playing, 16384) << report;
    EXPECT_LT(playing, 32767) << report;
    const int off = PeakOfARun("Sound=off\nMusic=off\n", report);
    EXPECT_EQ(off, 0) << report;
}

} // namespace
