/*
 * Drives a graphical program for end-to-end tests by running shell commands against a private X
 * display. A session starts Xvfb first, then the program, and waits for its window; the window id
 * found there is what the later mouse, keyboard and capture calls aim at. Those calls go through
 * xdotool and xwd with the session's display number, and captures are decoded into plain RGB
 * pixels for the tests to count. The program can be started through a shell, or as a direct child
 * whose exit status can be read. Configuration, pid files and captures stay under the session's
 * own root folder.
 */
#include "tests/e2e/XvfbSession.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace e2e {
namespace {

// A file that is missing or still empty gives an empty string, which the polling in StartDisplay
// counts as "not yet". Binary mode matters because captures are read through here too.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

bool HaveTool(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

bool HaveDisplayTools() {
    return HaveTool("Xvfb") && HaveTool("xdotool") && HaveTool("xwd");
}

// Decodes an XWD dump, whose header fields are big-endian 32-bit words whatever the pixel order
// is. The pixels follow the header and a colour table of 12 bytes per entry: a 107-byte header
// with 256 entries puts them at 107 + 3072 = 3179.
bool Screenshot::Load(const std::string& bytes) {
    auto u32 = [&](size_t at) {
        // A field past the end reads as 0, so a truncated or empty file ends up with a zero width
        // or height and is rejected below.
        if (at + 4 > bytes.size()) {
            return 0u;
        }
        return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24 |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16 |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8 |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3]));
    };
    const uint32_t header = u32(0);
    width = static_cast<int>(u32(16));
    height = static_cast<int>(u32(20));
    const uint32_t order = u32(28);
    const uint32_t bits = u32(44);
    const uint32_t line = u32(48);
    const uint32_t redMask = u32(56);
    const size_t data = static_cast<size_t>(header) + static_cast<size_t>(u32(76)) * 12;
    // These checks are what lets the loop index the bytes without testing each access: the rows
    // must fit in the file, and a row must hold all its pixels. A row may be longer than its
    // pixels because of padding, so the loop steps by the row length from the header.
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192 || (bits != 32 && bits != 24) ||
        data + static_cast<size_t>(line) * static_cast<size_t>(height) > bytes.size() ||
        static_cast<size_t>(line) < static_cast<size_t>(width) * (bits / 8)) {
        return false;
    }
    const size_t step = bits / 8;
    rgb.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t at = data + static_cast<size_t>(y) * line + static_cast<size_t>(x) * step;
            uint32_t v = 0;
            for (size_t i = 0; i < step; ++i) {
                const uint32_t c = static_cast<uint8_t>(bytes[at + i]);
                // Order 0 means least significant byte first: bytes 33 22 11 00 give 0x00112233,
                // and so do 00 11 22 33 under the other order.
                v |= order == 0 ? c << (8 * i) : c << (8 * (step - 1 - i));
            }
            // Normalised to 0xRRGGBB whatever the masks.
            rgb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                redMask == 0xFF0000u ? v & 0xFFFFFFu : ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
        }
    }
    return true;
}

// Outside the picture the answer is black rather than an error, so a test area may overlap the
// edge.
uint32_t Screenshot::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return 0;
    }
    return rgb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
}

// Only the red channel decides, so pure green or blue does not count as lit.
int Screenshot::LitAround(int x, int y, int reach) const {
    return Count(x - reach, y - reach, x + reach, y + reach,
                 [](uint32_t c) { return ((c >> 16) & 0xFF) > 120; });
}

// The lock file lies in the common temp folder, not under the session's root, so separate test
// processes meet at the same file. The config folder must exist before UseInstall, because opening
// a file for writing creates no folders.
XvfbSession::XvfbSession()
    : oneAtATime(platform::FileLock::Acquire(fs::temp_directory_path() / "korvane-x11-tests.lock")) {
    fs::create_directories(root.Path() / "config" / "korvane");
    fs::create_directories(root.Path() / "run");
}

// The program goes before the display it is connected to. The lock and the root folder are
// members, so they outlast both processes.
XvfbSession::~XvfbSession() {
    StopProgram();
    Kill(xvfbPid);
}

void XvfbSession::UseInstall(const fs::path& install) {
    std::ofstream(root.Path() / "config" / "korvane" / "registry.cfg", std::ios::trunc)
        << "ExePath=" << (install / "client.exe").string() << "\n";
}

bool XvfbSession::StartDisplay() {
    // Xvfb chooses a free display number and writes it to the file once it accepts clients. It
    // never resets: each xdotool or xwd run is a last client leaving, and a program connecting
    // during a reset is refused.
    const fs::path numberFile = root.Path() / "display.txt";
    // The shell writes the pid in the foreground, so the file is complete when the call returns. A
    // pid alone does not prove that Xvfb runs; only the number file does.
    const fs::path pidFile = root.Path() / "xvfb.pid";
    std::system(("Xvfb -displayfd 1 -noreset -screen 0 1024x768x24 -nolisten tcp >" + numberFile.string() +
                 " 2>/dev/null & echo $! > " + pidFile.string())
                    .c_str());
    std::ifstream(pidFile) >> xvfbPid;
    // Waits up to 200 x 50 ms, about 10 seconds. The trailing newline shows that the number is
    // whole: "12" is not accepted yet, "12\n" becomes ":12".
    for (int i = 0; i < 200 && xvfbPid > 0; ++i) {
        const std::string number = ReadAll(numberFile);
        if (!number.empty() && number.back() == '\n') {
            display = ":" + number.substr(0, number.size() - 1);
            return Run("xdotool getdisplaygeometry") == 0;
        }
        Sleep(50);
    }
    return false;
}

// The assignments work because Spawn puts the command behind env, which takes them before the
// program's path. Call StopProgram before starting again, since the stored pid is overwritten and
// the watched flag is not cleared here.
bool XvfbSession::StartProgram(const std::string& extraEnv) {
    const std::string r = root.Path().string();
    programPid = Spawn("SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=" + r +
                           "/config XDG_CACHE_HOME=" + r + "/cache XDG_STATE_HOME=" + r +
                           "/state XDG_RUNTIME_DIR=" + r + "/run " + extraEnv + " " +
                           std::string(KORVANE_BINARY_DIR) + "/shell/korvane",
                       "korvane.pid");
    return WaitForWindow("Korvane");
}

// Forks directly instead of using a shell, so that waitpid can later deliver the exit status. The
// program's output is appended to the given file; if that cannot be opened, it goes wherever the
// test's own output goes.
bool XvfbSession::StartProgramWatched(const fs::path& output, const std::string& extraEnv) {
    StopProgram();
    const std::string r = root.Path().string();
    // The environment: this process's, then the session's variables, then the extra ones.
    std::vector<std::string> overrides = {"DISPLAY=" + display,
                                          "SDL_VIDEODRIVER=x11",
                                          "SDL_AUDIODRIVER=dummy",
                                          "XDG_CONFIG_HOME=" + r + "/config",
                                          "XDG_CACHE_HOME=" + r + "/cache",
                                          "XDG_STATE_HOME=" + r + "/state",
                                          "XDG_RUNTIME_DIR=" + r + "/run"};
    // Splits at white space, so an extra variable's value cannot contain a blank.
    std::istringstream words(extraEnv);
    for (std::string word; words >> word;) {
        overrides.push_back(word);
    }
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& o : overrides) {
            // Comparing with the "=" included demands the full name: an inherited XDG_CONFIG is
            // not taken for XDG_CONFIG_HOME. Replaced entries are dropped, as a duplicate name
            // would leave it open which value the program sees.
            replaced = replaced || o.compare(0, name.size() + 1, name + "=") == 0;
        }
        if (!replaced) {
            env.push_back(entry);
        }
    }
    env.insert(env.end(), overrides.begin(), overrides.end());
    std::vector<char*> envp;
    // These pointers reach into the strings of env, which must not change from here until the
    // exec. Everything is prepared before the fork so that the child only makes plain system
    // calls.
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    std::string program = std::string(KORVANE_BINARY_DIR) + "/shell/korvane";
    char* argv[] = {program.data(), nullptr};
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const pid_t child = ::fork();
    if (child == 0) {
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        ::execve(argv[0], argv, envp.data());
        ::_exit(127);
    }
    if (out >= 0) {
        ::close(out);
    }
    if (child < 0) {
        return false;
    }
    programPid = child;
    watched = true;
    // Cleared before the wait, because WaitForWindow asks ProgramRunning, which reads them.
    ended = false;
    endStatus = 0;
    return WaitForWindow("Korvane");
}

// ProgramRunning comes first because it collects the exit status. The result is the raw wait
// status, to be read with WIFEXITED and its kin, and is available only for a watched program until
// StopProgram.
bool XvfbSession::ProgramEnded(int& status) const {
    if (!ProgramRunning() && watched && ended) {
        status = endStatus;
        return true;
    }
    return false;
}

void XvfbSession::StopProgram() {
    if (!watched) {
        Kill(programPid);
        return;
    }
    if (programPid > 0 && ProgramRunning()) {
        ::kill(programPid, SIGTERM);
        // Grants 50 x 100 ms, about 5 seconds, for an orderly exit; each check also reaps the
        // child once it has ended.
        for (int i = 0; i < 50 && ProgramRunning(); ++i) {
            Sleep(100);
        }
        if (ProgramRunning()) {
            ::kill(programPid, SIGKILL);
            int status = 0;
            ::waitpid(programPid, &status, 0);
        }
    }
    programPid = 0;
    watched = false;
}

bool XvfbSession::WaitForWindow(const std::string& title) {
    // A first start builds the block cache, which takes a while under the sanitizers on a busy
    // machine: up to a minute, as long as the program runs.
    for (int i = 0; i < 1200 && ProgramRunning(); ++i) {
        const std::string found = Output("xdotool search --onlyvisible --name '" + title + "'");
        if (!found.empty()) {
            // With several matches the first id is kept.
            window = found.substr(0, found.find('\n'));
            return true;
        }
        Sleep(50);
    }
    return false;
}

int XvfbSession::CountWindows(const std::string& title) {
    const std::string found = Output("xdotool search --onlyvisible --name '" + title + "'");
    int count = 0;
    for (char c : found) {
        count += c == '\n' ? 1 : 0;
    }
    return count;
}

// Signal 0 delivers nothing and only tests whether the process exists. For a watched child the end
// is remembered, since a pid can be reaped only once.
bool XvfbSession::ProgramRunning() const {
    if (watched) {
        // The own child is reaped here: a zombie would still answer kill(pid, 0).
        if (!ended && programPid > 0) {
            int status = 0;
            if (::waitpid(programPid, &status, WNOHANG) == programPid) {
                ended = true;
                endStatus = status;
            }
        }
        return programPid > 0 && !ended;
    }
    return programPid > 0 && ::kill(programPid, 0) == 0;
}

void XvfbSession::MoveMouse(int x, int y) {
    Run("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y));
}

void XvfbSession::Click(int x, int y) {
    Run("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
        " click 1");
}

void XvfbSession::DoubleClick(int x, int y, int button) {
    Run("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
        " click --repeat 2 --delay 80 " + std::to_string(button));
}

// The stop at the midpoint and the short pauses give the program separate motion events while the
// button is down, rather than one jump.
void XvfbSession::Drag(int fromX, int fromY, int toX, int toY, int button) {
    const std::string b = std::to_string(button);
    const std::string midX = std::to_string((fromX + toX) / 2);
    const std::string midY = std::to_string((fromY + toY) / 2);
    Run("xdotool mousemove --window " + window + " " + std::to_string(fromX) + " " + std::to_string(fromY) +
        " mousedown " + b + " sleep 0.05 mousemove --window " + window + " " + midX + " " + midY +
        " sleep 0.05 mousemove --window " + window + " " + std::to_string(toX) + " " + std::to_string(toY) +
        " sleep 0.05 mouseup " + b);
}

void XvfbSession::Press(int x, int y, int ms, int button) {
    const std::string b = std::to_string(button);
    Run("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
        " mousedown " + b);
    Sleep(ms);
    Run("xdotool mouseup " + b);
}

// Pauses before each of the 8 moves and before the release, so 400 ms becomes 9 x 50 = 450 ms plus
// the tool's own time.
void XvfbSession::DragSlowly(int x0, int y0, int x1, int y1, int ms) {
    constexpr int kSteps = 8;
    Run("xdotool mousemove --window " + window + " " + std::to_string(x0) + " " + std::to_string(y0) +
        " mousedown 1");
    for (int i = 1; i <= kSteps; ++i) {
        Sleep(ms / kSteps);
        // Multiplying before dividing makes the last step land exactly on the target: from 212 to
        // 80 the first stop is 212 - 16 = 196 and the eighth is 80.
        const int x = x0 + (x1 - x0) * i / kSteps;
        const int y = y0 + (y1 - y0) * i / kSteps;
        Run("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y));
    }
    Sleep(ms / kSteps);
    Run("xdotool mouseup 1");
}

// The text stands in single quotes in a shell command, so it must not contain one.
void XvfbSession::Type(const std::string& text) {
    Run("xdotool type --delay 30 --window " + window + " '" + text + "'");
}

void XvfbSession::Key(const std::string& key) {
    Run("xdotool key --window " + window + " " + key);
}

void XvfbSession::KeyDown(const std::string& key) {
    Run("xdotool keydown --window " + window + " " + key);
}

void XvfbSession::KeyUp(const std::string& key) {
    Run("xdotool keyup --window " + window + " " + key);
}

std::string XvfbSession::Title() {
    return Output("xdotool getwindowname " + window);
}

// Retries for about 3 seconds while xwd fails, but a dump that was written and cannot be decoded
// fails at once. The file stays behind for KeepLastShot until the next capture.
bool XvfbSession::Take(Screenshot& shot) {
    const fs::path file = root.Path() / "shot.xwd";
    for (int attempt = 0; attempt < 30; ++attempt) {
        if (Run("xwd -silent -id " + window + " -out " + file.string()) == 0) {
            return shot.Load(ReadAll(file));
        }
        Sleep(100);
    }
    return false;
}

void XvfbSession::KeepLastShot(const fs::path& to) const {
    // The error code keeps a missing capture from throwing; the copy is then simply absent.
    std::error_code ec;
    fs::copy_file(root.Path() / "shot.xwd", to, fs::copy_options::overwrite_existing, ec);
}

int XvfbSession::Run(const std::string& command) {
    return std::system(("env DISPLAY=" + display + " " + command + " >/dev/null 2>&1").c_str());
}

// Every call reuses the same file, so calls must not overlap. The text keeps its final newline,
// which CountWindows relies on.
std::string XvfbSession::Output(const std::string& command) {
    const fs::path out = root.Path() / "out.txt";
    std::system(("env DISPLAY=" + display + " " + command + " >" + out.string() + " 2>/dev/null").c_str());
    return ReadAll(out);
}

int XvfbSession::Spawn(const std::string& command, const std::string& pidName) {
    const fs::path pidFile = root.Path() / pidName;
    std::system(
        ("env DISPLAY=" + display + " " + command + " >/dev/null 2>&1 & echo $! > " + pidFile.string())
            .c_str());
    int pid = 0;
    std::ifstream(pidFile) >> pid;
    return pid;
}

// The guard matters: "kill 0" would signal the whole process group. Zeroing the caller's pid makes
// a second call harmless.
void XvfbSession::Kill(int& pid) {
    if (pid > 0) {
        std::system(("kill " + std::to_string(pid) + " 2>/dev/null; sleep 0.2; kill -9 " +
                     std::to_string(pid) + " 2>/dev/null")
                        .c_str());
        pid = 0;
    }
}

} // namespace e2e
