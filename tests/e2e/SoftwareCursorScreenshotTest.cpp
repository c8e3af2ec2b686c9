// Runs the korvane program under Xvfb with the real X11 video driver, moves the mouse with
// xdotool and takes screenshots of its window with xwd: the software cursor is drawn where the
// mouse is, and leaves no trace where it was. Skipped when Xvfb, xdotool or xwd is missing.
#include "app/CDHDCache.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool HaveTool(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// An XWD screenshot (ZPixmap, 24 or 32 bits per pixel) as red, green and blue per pixel.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;

    bool Load(const std::string& bytes) {
        auto u32 = [&](size_t at) {
            return at + 4 <= bytes.size()
                       ? (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24) |
                             (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16) |
                             (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8) |
                             static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3]))
                       : 0u;
        };
        const uint32_t headerSize = u32(0);
        width = static_cast<int>(u32(16));
        height = static_cast<int>(u32(20));
        const uint32_t byteOrder = u32(28);
        const uint32_t bitsPerPixel = u32(44);
        const uint32_t bytesPerLine = u32(48);
        const uint32_t redMask = u32(56);
        const uint32_t colours = u32(76);
        const size_t data = static_cast<size_t>(headerSize) + static_cast<size_t>(colours) * 12;
        if (width <= 0 || height <= 0 || (bitsPerPixel != 32 && bitsPerPixel != 24) ||
            data + static_cast<size_t>(bytesPerLine) * height > bytes.size()) {
            return false;
        }
        const size_t step = bitsPerPixel / 8;
        rgb.resize(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const size_t at =
                    data + static_cast<size_t>(y) * bytesPerLine + static_cast<size_t>(x) * step;
                uint32_t v = 0;
                for (size_t i = 0; i < step; ++i) {
                    const uint32_t b = static_cast<uint8_t>(bytes[at + i]);
                    v |= byteOrder == 0 ? b << (8 * i) : b << (8 * (step - 1 - i));
                }
                // Normalise to 0xRRGGBB whatever the masks.
                rgb[static_cast<size_t>(y) * width + x] =
                    redMask == 0xFF0000u ? v & 0xFFFFFFu
                                         : ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
            }
        }
        return true;
    }

    // Pixels brighter than the empty screen in the box around (x, y).
    int LitAround(int x, int y, int reach) const {
        int lit = 0;
        for (int py = std::max(0, y - reach); py < std::min(height, y + reach); ++py) {
            for (int px = std::max(0, x - reach); px < std::min(width, x + reach); ++px) {
                const uint32_t c = rgb[static_cast<size_t>(py) * width + px];
                lit += ((c >> 16) & 0xFF) > 120 ? 1 : 0;
            }
        }
        return lit;
    }
};

class XvfbRun {
public:
    XvfbRun() {
        install = root.Path() / "install";
        fs::create_directories(install);
        fs::create_directories(root.Path() / "config" / "korvane");
        fs::create_directories(root.Path() / "run");
        std::ofstream(root.Path() / "config" / "korvane" / "registry.cfg")
            << "ExePath=" << (install / "client.exe").string() << "\n";
        std::vector<std::string> names = {"fonts.mul", "unifont.mul", "unifont1.mul", "unifont2.mul"};
        for (int i = 0; i < CDHDCache::NUM_FILES; ++i) {
            names.push_back(CDHDCache::fileInfo(i).name);
        }
        for (const std::string& name : names) {
            fs::copy_file(testsupport::FixtureDir() / name, install / name);
        }
    }
    ~XvfbRun() {
        Kill(programPid);
        Kill(serverPid);
    }

    bool StartServer() {
        // A display number of this process's own, so parallel runs do not meet.
        display = ":" + std::to_string(90 + std::random_device{}() % 400);
        serverPid = Spawn("Xvfb " + display + " -screen 0 1024x768x24 -nolisten tcp", "xvfb.pid");
        for (int i = 0; i < 100 && serverPid > 0; ++i) {
            if (Run("xdotool getdisplaygeometry") == 0) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    bool StartProgram() {
        const std::string r = root.Path().string();
        const std::string env = "SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=" + r +
                                "/config XDG_CACHE_HOME=" + r + "/cache XDG_STATE_HOME=" + r +
                                "/state XDG_RUNTIME_DIR=" + r + "/run";
        programPid = Spawn(env + " " + std::string(KORVANE_BINARY_DIR) + "/shell/korvane", "korvane.pid");
        for (int i = 0; i < 200 && programPid > 0; ++i) {
            window = Output("xdotool search --name Korvane");
            if (!window.empty()) {
                window = window.substr(0, window.find('\n'));
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    void MoveMouse(int x, int y) {
        Run("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y));
    }

    bool Shoot(Screenshot& shot) {
        const fs::path file = root.Path() / "shot.xwd";
        if (Run("xwd -silent -id " + window + " -out " + file.string()) != 0) {
            ADD_FAILURE() << "xwd failed on window " << window;
            return false;
        }
        const std::string bytes = ReadFile(file);
        if (!shot.Load(bytes)) {
            ADD_FAILURE() << "unreadable screenshot of " << bytes.size() << " bytes";
            return false;
        }
        return true;
    }

private:
    int Run(const std::string& command) {
        return std::system(("env DISPLAY=" + display + " " + command + " >/dev/null 2>&1").c_str());
    }
    std::string Output(const std::string& command) {
        const fs::path out = root.Path() / "out.txt";
        std::system(
            ("env DISPLAY=" + display + " " + command + " >" + out.string() + " 2>/dev/null").c_str());
        return ReadFile(out);
    }
    int Spawn(const std::string& command, const std::string& pidName) {
        const fs::path pidFile = root.Path() / pidName;
        std::system(
            ("env DISPLAY=" + display + " " + command + " >/dev/null 2>&1 & echo $! > " + pidFile.string())
                .c_str());
        int pid = 0;
        std::ifstream(pidFile) >> pid;
        return pid;
    }
    static void Kill(int& pid) {
        if (pid > 0) {
            std::system(("kill " + std::to_string(pid) + " 2>/dev/null; sleep 0.2; kill -9 " +
                         std::to_string(pid) + " 2>/dev/null")
                            .c_str());
            pid = 0;
        }
    }

    testsupport::TempDir root;
    fs::path install;
    std::string display;
    std::string window;
    int serverPid = 0;
    int programPid = 0;
};

TEST(SoftwareCursorScreenshotTest, TheCursorIsDrawnAtTheMousePosition) {
    if (!HaveTool("Xvfb") || !HaveTool("xdotool") || !HaveTool("xwd")) {
        GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed (Debian packages xvfb, xdotool, x11-apps)";
    }
    XvfbRun run;
    if (!run.StartServer()) {
        GTEST_SKIP() << "Xvfb did not start";
    }
    ASSERT_TRUE(run.StartProgram()) << "no Korvane window appeared";
    const struct { int x, y; } spots[] = {{200, 150}, {450, 330}};
    for (int i = 0; i < 2; ++i) {
        const auto& here = spots[i];
        const auto& there = spots[1 - i];
        run.MoveMouse(here.x, here.y);
        Screenshot shot;
        bool seen = false;
        for (int attempt = 0; attempt < 40 && !seen; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ASSERT_TRUE(run.Shoot(shot));
            seen = shot.LitAround(here.x, here.y, 16) > 10 && shot.LitAround(there.x, there.y, 16) == 0;
        }
        EXPECT_TRUE(seen) << "no cursor at " << here.x << "," << here.y << " (lit "
                          << shot.LitAround(here.x, here.y, 16) << ", at the other spot "
                          << shot.LitAround(there.x, there.y, 16) << ")";
    }
}

} // namespace
