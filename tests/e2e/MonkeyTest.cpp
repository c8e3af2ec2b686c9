// A monkey in the demo world: the real korvane program (the sanitizer build in CI) logged in to the
// test server's demo world under Xvfb takes random keys, clicks, double clicks, drags and typed
// lines from a seeded generator for KORVANE_MONKEY_SECONDS seconds (skipped when that is not set;
// KORVANE_MONKEY_SEED repeats a run). It fails on a sanitizer report, on a crash or any other end
// that is not a clean quit, and on a screen that stops answering: every few seconds the mouse is
// moved, and the drawn cursor must follow it. A clean quit (the main menu's QUIT) starts the
// program again from a fresh settings folder and logs in once more. Screenshots are kept under the
// build folder's e2e-shots/monkey, the program's output in its e2e-shots/monkey/program.out.
#include "tests/e2e/LoginRoadSteps.h"
#include "tests/net/NetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
using e2e::Grass;
using Shot = e2e::Screenshot;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// How long a moved mouse may take to show under the sanitizers on a loaded machine.
constexpr int kAnswerSeconds = 30;
// How often the monkey stops to look.
constexpr int kCheckEverySeconds = 4;
// The actions kept for the failure message.
constexpr size_t kActionsKept = 40;

const char* const kKeys[] = {
    "Return",      "Escape",   "Tab",   "shift+Tab", "BackSpace", "Delete", "Insert",  "Up",
    "Down",        "Left",     "Right", "Home",      "End",       "Prior",  "Next",    "space",
    "a",           "z",        "q",     "1",         "9",         "F1",     "F2",      "F3",
    "F5",          "F8",       "F12",   "ctrl+c",    "ctrl+v",    "ctrl+a", "shift+a", "alt+x",
    "ctrl+Return", "KP_Enter", "minus", "period",    "slash",     "comma",
};
const char* const kLines[] = {
    "hail",   "hail friend",
    "target", "tip",
    "pick",   "ask",
    "buy",    "hello there",
    "guards", "bank",
    "/quit",  "/add",
    ". walk", "-",
    "[",      "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz",
};

bool InTheWorld(const Shot& s) {
    return s.Count(0, 0, kWidth, kHeight, Grass) > 20000;
}

int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The sanitizers' report in the program's output, or empty.
std::string SanitizerReport(const std::string& output) {
    for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                             "runtime error:", "WARNING: ThreadSanitizer", "AddressSanitizer:DEADLYSIGNAL"}) {
        const size_t at = output.find(mark);
        if (at != std::string::npos) {
            const size_t from = output.rfind('\n', at);
            return output.substr(from == std::string::npos ? 0 : from, 6000);
        }
    }
    return {};
}

std::string Tail(const std::string& text, size_t n) {
    return text.size() > n ? text.substr(text.size() - n) : text;
}

std::string Describe(int status) {
    if (WIFSIGNALED(status)) {
        return "killed by signal " + std::to_string(WTERMSIG(status));
    }
    return "exit status " + std::to_string(WEXITSTATUS(status));
}

class Monkey {
public:
    Monkey(e2e::RoadSession& session, uint32_t seed) : session(session), random(seed) {}

    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    // The login road with the typed account and password, as a player would; false when a screen
    // did not come (the monkey then goes on wherever it is).
    bool LogIn() {
        if (!session.WaitForScreen("01-main-menu", e2e::MainMenuShown)) {
            return false;
        }
        session.Click(400, 355);
        session.Type("tester");
        session.Click(400, 395);
        session.Type("secret");
        session.Key("Return");
        if (!session.WaitForScreen("03-shard-list", e2e::ShardListShown)) {
            return false;
        }
        session.Click(185, 412);
        if (!session.WaitForScreen("04-character-list", e2e::CharacterListShown)) {
            return false;
        }
        session.Key("Return");
        return session.WaitForScreen("05-world", InTheWorld);
    }

    // One random action.
    void Act() {
        const int kind = Between(0, 99);
        const int x = Between(0, kWidth - 1);
        const int y = Between(0, kHeight - 1);
        std::string did;
        if (kind < 30) {
            const std::string key = kKeys[Between(0, static_cast<int>(std::size(kKeys)) - 1)];
            session.Key(key);
            did = "key " + key;
        } else if (kind < 52) {
            const int button = Between(0, 3) == 0 ? 3 : 1;
            session.Press(x, y, Between(10, 120), button);
            did = "click " + std::to_string(button) + " at " + std::to_string(x) + "," + std::to_string(y);
        } else if (kind < 67) {
            const int button = Between(0, 4) == 0 ? 3 : 1;
            session.DoubleClick(x, y, button);
            did = "double click " + std::to_string(button) + " at " + std::to_string(x) + "," +
                  std::to_string(y);
        } else if (kind < 82) {
            const int toX = std::clamp(x + Between(-200, 200), 0, kWidth - 1);
            const int toY = std::clamp(y + Between(-200, 200), 0, kHeight - 1);
            const int button = Between(0, 3) == 0 ? 3 : 1;
            session.Drag(x, y, toX, toY, button);
            did = "drag " + std::to_string(button) + " from " + std::to_string(x) + "," + std::to_string(y) +
                  " to " + std::to_string(toX) + "," + std::to_string(toY);
        } else if (kind < 92) {
            const std::string line = kLines[Between(0, static_cast<int>(std::size(kLines)) - 1)];
            session.Type(line);
            session.Key("Return");
            did = "line '" + line + "'";
        } else {
            session.MoveMouse(x, y);
            did = "move to " + std::to_string(x) + "," + std::to_string(y);
        }
        Remember(did);
        std::this_thread::sleep_for(std::chrono::milliseconds(Between(20, 120)));
    }

    // The mouse goes somewhere far from where it is and the cursor drawn there must follow: the
    // program still reads its events and still shows its picture.
    bool Answers() {
        Shot before;
        if (!session.Take(before)) {
            return false;
        }
        const int x = Between(40, kWidth - 60);
        const int y = Between(40, kHeight - 60);
        session.MoveMouse(x, y);
        Remember("looking: mouse to " + std::to_string(x) + "," + std::to_string(y));
        const auto deadline = Clock::now() + std::chrono::seconds(kAnswerSeconds);
        while (Clock::now() < deadline && session.ProgramRunning()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            Shot after;
            if (!session.Take(after)) {
                continue;
            }
            int changed = 0;
            for (int py = y - 8; py < y + 24; ++py) {
                for (int px = x - 8; px < x + 24; ++px) {
                    changed += before.At(px, py) != after.At(px, py) ? 1 : 0;
                }
            }
            if (changed > 8) {
                return true;
            }
        }
        return !session.ProgramRunning(); // an end is judged by its status instead
    }

    std::string LastActions() const {
        std::string text;
        for (const std::string& a : actions) {
            text += "  " + a + "\n";
        }
        return text;
    }
    void Remember(const std::string& action) {
        actions.push_back(action);
        if (actions.size() > kActionsKept) {
            actions.pop_front();
        }
        ++count;
    }
    long Count() const { return count; }

private:
    e2e::RoadSession& session;
    std::mt19937 random;
    std::deque<std::string> actions;
    long count = 0;
};

TEST(MonkeyTest, RandomInputInTheDemoWorldFindsNoFault) {
    const int seconds = EnvInt("KORVANE_MONKEY_SECONDS", 0);
    if (seconds <= 0) {
        GTEST_SKIP() << "set KORVANE_MONKEY_SECONDS to run the monkey (scripts/monkey.sh)";
    }
    if (!e2e::HaveDisplayTools()) {
        GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed (Debian packages xvfb, xdotool, x11-apps)";
    }
    const uint32_t seed = static_cast<uint32_t>(
        EnvInt("KORVANE_MONKEY_SEED", static_cast<int>(std::random_device{}() & 0x7FFFFFFF)));
    std::printf("monkey: seed %u for %d s (KORVANE_MONKEY_SEED=%u repeats it)\n", seed, seconds, seed);
    std::fflush(stdout);
    SCOPED_TRACE("KORVANE_MONKEY_SEED=" + std::to_string(seed));

    // The demo world for as long as the run, with a login that takes any login key (a new start
    // logs in again).
    testsupport::TempDir scenarioDir;
    const fs::path scenario = scenarioDir.Path() / "monkey.txt";
    const int serve = seconds + 600;
    std::ofstream(scenario)
        << "[login]\naccount-login tester secret\nserver-list 42 Velmora\nselect-server 0\n"
           "relay 5eed1234\nserve "
        << serve
        << "\n[game]\ngame-login tester secret\ncharacter-list Alden Brea\n"
           "play-character Alden\ndemo-world "
        << serve << "\n";
    nettest::TestServerProcess server(scenario);
    ASSERT_TRUE(server.Ready()) << server.Output();
    e2e::RoadSession session(server.loginPort, "monkey");
    if (!session.StartDisplay()) {
        GTEST_SKIP() << "Xvfb did not start";
    }
    const fs::path output = fs::path(KORVANE_BINARY_DIR) / "e2e-shots" / "monkey" / "program.out";
    fs::remove(output);
    ASSERT_TRUE(session.StartProgramWatched(output)) << ReadAll(output);
    Monkey monkey(session, seed);
    ASSERT_TRUE(monkey.LogIn()) << "the demo world was not reached; the log ends: " << session.LogTail();

    int starts = 1;
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    auto nextCheck = Clock::now() + std::chrono::seconds(kCheckEverySeconds);
    while (Clock::now() < end) {
        monkey.Act();
        if (Clock::now() < nextCheck && session.ProgramRunning()) {
            continue;
        }
        nextCheck = Clock::now() + std::chrono::seconds(kCheckEverySeconds);
        const std::string report = SanitizerReport(ReadAll(output));
        ASSERT_TRUE(report.empty()) << "a sanitizer report after " << monkey.Count() << " actions:\n"
                                    << report << "\nthe last actions:\n"
                                    << monkey.LastActions();
        int status = 0;
        if (session.ProgramEnded(status)) {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << "the program ended (" << Describe(status) << ") after " << monkey.Count()
                << " actions; its output ends:\n"
                << Tail(ReadAll(output), 4000) << "\nthe last actions:\n"
                << monkey.LastActions();
            // A clean quit: a fresh start, logged in again when the road lets it.
            std::printf("monkey: the program quit after %ld actions; starting it again\n", monkey.Count());
            for (const auto& entry : fs::directory_iterator(session.Root() / "config" / "korvane")) {
                if (entry.path().filename() != "registry.cfg") {
                    fs::remove_all(entry.path());
                }
            }
            ASSERT_TRUE(session.StartProgramWatched(output)) << ReadAll(output);
            ++starts;
            monkey.LogIn();
            continue;
        }
        ASSERT_TRUE(monkey.Answers()) << "the screen stopped answering after " << monkey.Count()
                                      << " actions (the moved mouse was not drawn within " << kAnswerSeconds
                                      << " s); the last actions:\n"
                                      << monkey.LastActions() << "the log ends: " << session.LogTail();
    }
    session.WaitForScreen("99-last", [](const Shot&) { return true; });
    const std::string report = SanitizerReport(ReadAll(output));
    EXPECT_TRUE(report.empty()) << report << "\nthe last actions:\n" << monkey.LastActions();
    std::printf("monkey: %ld actions, %d start(s), no fault\n", monkey.Count(), starts);
}

} // namespace
