// Runs the korvane program itself, headless, against an install folder and user folders of its
// own, and watches it from outside: its report file, its exit code and its CPU time.
#include "app/CDHDCache.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The files whose absence stops the program with a fatal report (the fonts and, in the full
// install mode, the 17 data files of the cache) come from the forged install; everything else
// stays missing.
std::vector<std::string> RequiredFiles() {
    std::vector<std::string> names = {"fonts.mul", "unifont.mul", "unifont1.mul", "unifont2.mul"};
    for (int i = 0; i < CDHDCache::NUM_FILES; ++i) {
        names.push_back(CDHDCache::fileInfo(i).name);
    }
    return names;
}

class HeadlessRun {
public:
    explicit HeadlessRun(bool withRequiredFiles = true) {
        install = root.Path() / "install";
        fs::create_directories(install);
        fs::create_directories(root.Path() / "config" / "korvane");
        std::ofstream(root.Path() / "config" / "korvane" / "registry.cfg")
            << "ExePath=" << (install / "client.exe").string() << "\n";
        if (withRequiredFiles) {
            for (const std::string& name : RequiredFiles()) {
                fs::copy_file(testsupport::FixtureDir() / name, install / name);
            }
        }
    }

    ~HeadlessRun() { Stop(); }

    std::string Environment() const {
        const std::string r = root.Path().string();
        return "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=" + r +
               "/config XDG_CACHE_HOME=" + r + "/cache XDG_STATE_HOME=" + r + "/state XDG_RUNTIME_DIR=" + r +
               "/run";
    }

    static std::string Program() { return std::string(KORVANE_BINARY_DIR) + "/shell/korvane"; }

    // Starts the program in the background and notes its process id.
    bool Start() {
        fs::create_directories(root.Path() / "run");
        const std::string pidFile = (root.Path() / "pid").string();
        const std::string command =
            "env " + Environment() + " " + Program() + " >/dev/null 2>&1 & echo $! > " + pidFile;
        if (std::system(command.c_str()) != 0) {
            return false;
        }
        std::ifstream in(pidFile);
        in >> pid;
        return pid > 0;
    }

    // Runs a copy with these folders to its end; gives its exit code and its output.
    int RunAnotherCopy(std::string& output) {
        const fs::path outFile = root.Path() / "second.out";
        const std::string command =
            "env " + Environment() + " timeout 20 " + Program() + " >" + outFile.string() + " 2>&1";
        int status = std::system(command.c_str());
        std::ifstream in(outFile);
        std::stringstream text;
        text << in.rdbuf();
        output = text.str();
        return (status >> 8) & 0xFF; // the exit status of the shell's command
    }

    // Asks the program to end as the system does at log-out, and waits for it to be gone.
    bool Terminate(int seconds) {
        std::system(("kill -TERM " + std::to_string(pid) + " 2>/dev/null").c_str());
        for (int i = 0; i < seconds * 20; ++i) {
            if (CpuTicks() < 0) {
                pid = 0;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    void Stop() {
        if (pid > 0) {
            std::system(("kill " + std::to_string(pid) + " 2>/dev/null; sleep 0.2; kill -9 " +
                         std::to_string(pid) + " 2>/dev/null")
                            .c_str());
            pid = 0;
        }
    }

    // User plus system CPU time of the running program, in clock ticks; -1 when it is gone.
    long CpuTicks() const {
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string stat;
        if (!std::getline(in, stat)) {
            return -1;
        }
        // Fields after the command name (which is in parentheses): state is field 3, utime 14.
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::string field;
        long utime = 0;
        long stime = 0;
        for (int i = 3; fields >> field; ++i) {
            if (i == 14) {
                utime = std::stol(field);
            } else if (i == 15) {
                stime = std::stol(field);
                break;
            }
        }
        return utime + stime;
    }

    std::string Report() const {
        std::ifstream in(root.Path() / "state" / "korvane" / "KVReport0.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Waits until the report file holds text (or the time is up).
    bool WaitForReport(const std::string& text, int seconds) const {
        for (int i = 0; i < seconds * 20; ++i) {
            if (Report().find(text) != std::string::npos) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    testsupport::TempDir root;
    fs::path install;
    long pid = 0;
};

} // namespace

TEST(HeadlessRunTest, ReachesTheLoopWithOnlyTheRequiredFilesAndIdlesCheaply) {
    HeadlessRun run;
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.WaitForReport("WinMain: just before main program loop.", 20)) << run.Report();
    long before = run.CpuTicks();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    long after = run.CpuTicks();
    ASSERT_GE(before, 0);
    ASSERT_GE(after, 0) << "the program ended while idle:\n" << run.Report();
    // 3 s are 300 ticks of 10 ms; a loop that spins would use nearly all of them.
    EXPECT_LT(after - before, 60) << "CPU ticks while idle for 3 s";
}

TEST(HeadlessRunTest, TheStartRemovesWhatInterruptedSavesLeft) {
    HeadlessRun run;
    const fs::path config = run.root.Path() / "config" / "korvane";
    const fs::path left[] = {config / ".kv.cfg.kvtmp-Ab12Cd",
                             config / "Desktop" / "a" / ".chardata.mul.kvtmp-zz99ZZ"};
    for (const fs::path& file : left) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "Sound=o";
    }
    std::ofstream(config / "kv.cfg") << "Sound=on\r\n";
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.WaitForReport("WinMain: just before main program loop.", 20)) << run.Report();
    for (const fs::path& file : left) {
        EXPECT_FALSE(fs::exists(file)) << file;
    }
    EXPECT_TRUE(fs::exists(config / "kv.cfg"));
    EXPECT_NE(run.Report().find("WinMain: removed 2 temporary file(s) left by an interrupted save."),
              std::string::npos)
        << run.Report();
}

TEST(HeadlessRunTest, ASecondCopyIsRefused) {
    HeadlessRun run;
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.WaitForReport("WinMain: just before main program loop.", 20)) << run.Report();
    // The second copy shares the user folders, so it finds the first one's window and stops.
    std::string output;
    EXPECT_EQ(run.RunAnotherCopy(output), 0);
    EXPECT_NE(output.find("Another copy of KV is already running!"), std::string::npos) << output;
    EXPECT_NE(run.CpuTicks(), -1) << "the first copy must keep running";
}

TEST(HeadlessRunTest, AnInstallWithoutItsFontsEndsWithTheFatalReport) {
    HeadlessRun run(false);
    std::string output;
    EXPECT_EQ(run.RunAnotherCopy(output), 1);
    EXPECT_NE(run.Report().find("fonts.mul"), std::string::npos) << run.Report();
    EXPECT_EQ(run.Report().find("WinMain: just before main program loop."), std::string::npos);
    // The stops registered before the failing step still run, the report's own last.
    std::string report = run.Report();
    size_t mouse = report.find("MouseManager::startup: begin.");
    size_t files = report.rfind("FileManager::shutdown: stopping...");
    size_t last = report.rfind("KVReport: stopping...");
    ASSERT_NE(files, std::string::npos) << report;
    ASSERT_NE(last, std::string::npos) << report;
    EXPECT_LT(mouse, files);
    EXPECT_LT(files, last);
}

TEST(HeadlessRunTest, TerminatingRunsTheStopsWithTheReportLast) {
    HeadlessRun run;
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.WaitForReport("WinMain: just before main program loop.", 20)) << run.Report();
    ASSERT_TRUE(run.Terminate(20));
    std::string report = run.Report();
    size_t app = report.find("CApp::shutdown: begin.");
    size_t files = report.find("FileManager::shutdown: stopping...");
    size_t last = report.rfind("KVReport: stopping...");
    ASSERT_NE(app, std::string::npos) << report;
    ASSERT_NE(files, std::string::npos) << report;
    ASSERT_NE(last, std::string::npos) << report;
    EXPECT_LT(app, files);
    EXPECT_LT(files, last);
    EXPECT_EQ(report.find('\n', last), report.size() - 1) << "the report's stop is its last line";
}
