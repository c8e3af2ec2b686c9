// The colour depth of a real X display, served by Xvfb at 8 bits per pixel: SDL drives no
// display of that depth, so the depth must come from the display itself for the start-up's
// colour-mode check to refuse it.
#include "platform/Spawn.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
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

// An Xvfb server on a free display number, stopped when the object goes away.
class Xvfb {
public:
    explicit Xvfb(int depth) {
        if (!fs::exists("/usr/bin/Xvfb")) {
            return;
        }
        for (int n = 90 + static_cast<int>(::getpid() % 50); n < 400; n += 7) {
            if (fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) {
                continue;
            }
            const std::string name = ":" + std::to_string(n);
            auto started =
                platform::Spawn("/usr/bin/Xvfb", {name, "-screen", "0", "640x480x" + std::to_string(depth),
                                                  "-nolisten", "tcp"});
            if (!started) {
                return;
            }
            pid = *started;
            const fs::path socket = "/tmp/.X11-unix/X" + std::to_string(n);
            for (int i = 0; i < 100 && !fs::exists(socket); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            if (fs::exists(socket)) {
                display = name;
            }
            return;
        }
    }
    ~Xvfb() {
        if (pid) {
            ::kill(*pid, SIGTERM);
            platform::WaitForExit(*pid);
        }
    }
    const std::string& Display() const { return display; }

private:
    std::optional<platform::ProcessId> pid;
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
