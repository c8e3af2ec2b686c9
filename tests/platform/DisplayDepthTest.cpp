// The colour depth of a real X display, served by Xvfb at 8 bits per pixel: SDL drives no
// display of that depth, so the depth must come from the display itself for the start-up's
// colour-mode check to refuse it.
#include "platform/Window.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name(name) {
        if (const char* old = std::getenv(name)) {
            saved = old;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (saved) {
            ::setenv(name, saved->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }

private:
    const char* name;
    std::optional<std::string> saved;
};

// An Xvfb server on a free display number, stopped when the object goes away. The server picks
// the number itself and writes it once it accepts clients, so servers started side by side by
// other tests never meet. It never resets: a server resets when its last client leaves, and a
// connection made during the reset is refused (the depth check connects right after SDL left).
class Xvfb {
public:
    explicit Xvfb(int depth) {
        if (!fs::exists("/usr/bin/Xvfb")) {
            return;
        }
        const fs::path numberFile = dir.Path() / "display.txt";
        const fs::path pidFile = dir.Path() / "xvfb.pid";
        std::system(("/usr/bin/Xvfb -displayfd 1 -noreset -screen 0 640x480x" + std::to_string(depth) +
                     " -nolisten tcp >" + numberFile.string() + " 2>/dev/null & echo $! >" + pidFile.string())
                        .c_str());
        std::ifstream(pidFile) >> pid;
        for (int i = 0; i < 200 && pid > 0; ++i) {
            std::ifstream in(numberFile);
            std::string number;
            if (std::getline(in, number) && !number.empty() && in.good()) {
                display = ":" + number;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~Xvfb() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
        }
    }
    const std::string& Display() const { return display; }

private:
    testsupport::TempDir dir;
    int pid = 0;
    std::string display;
};

TEST(DisplayDepthTest, AnEightBitXDisplayReportsEightBits) {
    Xvfb server(8);
    if (server.Display().empty()) {
        GTEST_SKIP() << "Xvfb is not available";
    }
    ScopedEnv display("DISPLAY", server.Display());
    ScopedEnv driver("SDL_VIDEODRIVER", "x11");
    EXPECT_EQ(platform::Window::DesktopBitsPerPixel(), 8);
}

TEST(DisplayDepthTest, ASixteenBitXDisplayPasses) {
    Xvfb server(16);
    if (server.Display().empty()) {
        GTEST_SKIP() << "Xvfb is not available";
    }
    ScopedEnv display("DISPLAY", server.Display());
    ScopedEnv driver("SDL_VIDEODRIVER", "x11");
    EXPECT_EQ(platform::Window::DesktopBitsPerPixel(), 16);
}

} // namespace
