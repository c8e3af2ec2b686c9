// The real korvane program on a forged install under Xvfb: it starts at the main menu (seen in a
// screenshot taken with xwd), xdotool types an account and a password into the account panel and
// presses Enter, the test server checks the account login packet field by field and answers with
// its server list, and the window title then names the account; choosing the first server leads
// through the relay to the game server, which checks the key's seed and the game login. Skipped
// when Xvfb, xdotool or xwd is missing.
#include "tests/net/NetTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool HaveTool(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// An XWD screenshot (ZPixmap, 24 or 32 bits per pixel) as 0xRRGGBB per pixel.
struct Shot {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;

    bool Load(const std::string& b) {
        auto u32 = [&](size_t at) {
            if (at + 4 > b.size()) {
                return 0u;
            }
            return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 24 |
                   static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 16 |
                   static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 8 |
                   static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3]));
        };
        const uint32_t header = u32(0);
        width = static_cast<int>(u32(16));
        height = static_cast<int>(u32(20));
        const uint32_t order = u32(28);
        const uint32_t bits = u32(44);
        const uint32_t line = u32(48);
        const uint32_t redMask = u32(56);
        const size_t data = static_cast<size_t>(header) + static_cast<size_t>(u32(76)) * 12;
        if (width <= 0 || height <= 0 || (bits != 32 && bits != 24) ||
            data + static_cast<size_t>(line) * static_cast<size_t>(height) > b.size()) {
            return false;
        }
        const size_t step = bits / 8;
        rgb.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const size_t at = data + static_cast<size_t>(y) * line + static_cast<size_t>(x) * step;
                uint32_t v = 0;
                for (size_t i = 0; i < step; ++i) {
                    const uint32_t c = static_cast<uint8_t>(b[at + i]);
                    v |= order == 0 ? c << (8 * i) : c << (8 * (step - 1 - i));
                }
                rgb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                    redMask == 0xFF0000u ? v & 0xFFFFFFu
                                         : ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
            }
        }
        return true;
    }
    // Pixels in the box whose colour passes the test.
    template <typename Pred> int Count(int x0, int y0, int x1, int y1, Pred pred) const {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(height, y1); ++y) {
            for (int x = std::max(0, x0); x < std::min(width, x1); ++x) {
                n += pred(rgb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)])
                         ? 1
                         : 0;
            }
        }
        return n;
    }
};

bool Gold(uint32_t c) {
    return ((c >> 16) & 0xFF) > 180 && ((c >> 8) & 0xFF) > 130 && (c & 0xFF) < 90;
}

class Session {
public:
    explicit Session(uint16_t loginPort) {
        const fs::path install = root.Path() / "install";
        fs::copy(testsupport::FixtureDir(), install, fs::copy_options::recursive);
        std::ofstream(install / "login.cfg", std::ios::trunc)
            << "LoginServer=127.0.0.1," << loginPort << "\n";
        fs::create_directories(root.Path() / "config" / "korvane");
        fs::create_directories(root.Path() / "run");
        std::ofstream(root.Path() / "config" / "korvane" / "registry.cfg")
            << "ExePath=" << (install / "client.exe").string() << "\n";
    }
    ~Session() {
        Kill(programPid);
        Kill(xvfbPid);
    }
    bool StartDisplay() {
        display = ":" + std::to_string(500 + (::getpid() % 400));
        xvfbPid = Spawn("Xvfb " + display + " -screen 0 1024x768x24 -nolisten tcp", "xvfb.pid");
        for (int i = 0; i < 100 && xvfbPid > 0; ++i) {
            if (Run("xdotool getdisplaygeometry") == 0) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    bool StartProgram() {
        const std::string r = root.Path().string();
        programPid = Spawn("SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=" + r +
                               "/config XDG_CACHE_HOME=" + r + "/cache XDG_STATE_HOME=" + r +
                               "/state XDG_RUNTIME_DIR=" + r + "/run " + std::string(KORVANE_BINARY_DIR) +
                               "/shell/korvane",
                           "korvane.pid");
        return WaitForWindow("Korvane");
    }
    bool WaitForWindow(const std::string& title) {
        for (int i = 0; i < 200 && programPid > 0; ++i) {
            std::string found = Output("xdotool search --name '" + title + "'");
            if (!found.empty()) {
                window = found.substr(0, found.find('\n'));
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    void Click(int x, int y) {
        Run("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
            " click 1");
    }
    // The left button held at a point for a while (lists choose while the button is down).
    void Press(int x, int y, int ms) {
        Run("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
            " mousedown 1");
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        Run("xdotool mouseup 1");
    }
    void Type(const std::string& text) {
        Run("xdotool type --delay 30 --window " + window + " '" + text + "'");
    }
    void Key(const std::string& key) { Run("xdotool key --window " + window + " " + key); }
    bool Take(Shot& shot) {
        const fs::path file = root.Path() / "shot.xwd";
        return Run("xwd -silent -id " + window + " -out " + file.string()) == 0 && shot.Load(ReadAll(file));
    }
    std::string Title() { return Output("xdotool getwindowname " + window); }

private:
    int Run(const std::string& command) {
        return std::system(("env DISPLAY=" + display + " " + command + " >/dev/null 2>&1").c_str());
    }
    std::string Output(const std::string& command) {
        const fs::path out = root.Path() / "out.txt";
        std::system(
            ("env DISPLAY=" + display + " " + command + " >" + out.string() + " 2>/dev/null").c_str());
        return ReadAll(out);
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
    std::string display;
    std::string window;
    int xvfbPid = 0;
    int programPid = 0;
};

TEST(MainMenuLoginTest, TheMainMenuLogsInTheShardListArrivesAndTheRelayReachesTheGameServer) {
    if (!HaveTool("Xvfb") || !HaveTool("xdotool") || !HaveTool("xwd")) {
        GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed (Debian packages xvfb, xdotool, x11-apps)";
    }
    testsupport::TempDir scenarioDir;
    const fs::path scenario = scenarioDir.Path() / "login.txt";
    std::ofstream(scenario) << "[login]\naccount-login tester secret 0\nserver-list 42 Velmora Brightwater\n"
                               "select-server 0\nrelay 5eed1234\nserve 20\n"
                               "[game]\ngame-login tester secret\ncharacter-list Alden\nserve 20\n";
    nettest::TestServerProcess server(scenario);
    ASSERT_TRUE(server.Ready()) << server.Output();
    Session session(server.loginPort);
    if (!session.StartDisplay()) {
        GTEST_SKIP() << "Xvfb did not start";
    }
    ASSERT_TRUE(session.StartProgram()) << "no Korvane window appeared";

    // The main menu: the gold title over the backdrop and the account panel's dark frame.
    Shot shot;
    bool menu = false;
    for (int i = 0; i < 100 && !menu; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!session.Take(shot)) {
            continue; // the window may not be viewable yet
        }
        menu = shot.width >= 640 && shot.height >= 480 && shot.Count(190, 170, 450, 230, Gold) > 500 &&
               shot.Count(140, 300, 560, 430, [](uint32_t c) { return (c & 0xFFFFFF) < 0x404040; }) > 20000;
    }
    ASSERT_TRUE(menu) << "the main menu is not on the screen";

    // Account and password into the panel's two fields, then Enter.
    session.Click(400, 355);
    session.Type("tester");
    session.Click(400, 395);
    session.Type("secret");
    session.Key("Return");

    bool listed = false;
    for (int i = 0; i < 100 && !listed; ++i) {
        server.Collect(100);
        listed = session.Title().find("tester") != std::string::npos;
    }
    EXPECT_TRUE(server.Saw("PASS login 1 account-login tester")) << server.Output();
    ASSERT_TRUE(listed) << "the window title after the server list: " << session.Title();

    // The first server of the shard choice's list, held for a few ticks: 0xA0, the relay, and on the game
    // server the seed of the relay key and the game login under the game cipher.
    bool relayed = false;
    for (int attempt = 0; attempt < 5 && !server.Saw("PASS login 1 select-server 0"); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        session.Press(260, 104, 500); // the first row of the shard choice's list
        server.Collect(500);
    }
    for (int i = 0; i < 100 && !relayed; ++i) {
        server.Collect(100);
        relayed = server.Saw("PASS game 1 game-login tester");
    }
    EXPECT_TRUE(server.Saw("PASS login 1 select-server 0")) << server.Output();
    EXPECT_TRUE(server.Saw("PASS game 1 seed 5eed1234")) << server.Output();
    EXPECT_TRUE(relayed) << server.Output();
    EXPECT_FALSE(server.Saw("FAIL")) << server.Output();
    EXPECT_NE(session.Title().find("(Velmora)"), std::string::npos) << session.Title();
}

} // namespace
