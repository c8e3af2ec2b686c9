/*
 * Checks the life of KVReport: starting, writing reports at each level, stopping, and ending the
 * process on a fatal one. The fixture diverts reports into lines and message boxes into boxes, and
 * tests compare these with the log files on disk. Fatal reports run in child processes, where only
 * the exit code, the error output and files can be seen from outside. The last two tests work as a
 * pair: one starts this same binary again so that two clients hold the report at once.
 */
#include "app/KVReport.h"
#include "platform/MessageBox.h"
#include "platform/Spawn.h"
#include "platform/UserFolders.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

struct Line {
    std::string caption;
    std::string text;
};

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// The folders member is constructed before SetUp and destroyed after TearDown, so the user folders
// are in place for as long as a report may be open.
class KVReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        KVReport::ResetForTests();
        // Both callbacks capture this fixture, so TearDown has to remove them; one left behind
        // would be called on a destroyed object.
        KVReport::SetObserver([this](const std::string& c, const std::string& t) {
            lines.push_back({c, t});
        });
        platform::SetMessageBoxSink([this](const std::string& c, const std::string& t) {
            boxes.push_back({c, t});
        });
    }
    void TearDown() override {
        KVReport::SetObserver(nullptr);
        platform::SetMessageBoxSink(nullptr);
        KVReport::ResetForTests();
    }
    // Compares the whole text, including its newline, and ignores the caption.
    bool Saw(const std::string& text) const {
        for (const Line& l : lines) {
            if (l.text == text) {
                return true;
            }
        }
        return false;
    }
    testsupport::ScopedUserFolders folders;
    std::vector<Line> lines;
    std::vector<Line> boxes;
};

TEST_F(KVReportTest, StartCreatesTheReportFileAndLogsItsSteps) {
    KVReport::start();
    EXPECT_EQ(KVReport::getInstanceNumber(), 0);
    const std::filesystem::path file = platform::StateDir() / "KVReport0.log";
    EXPECT_EQ(KVReport::ReportFilePath(), file.string());
    EXPECT_TRUE(Saw("KVReport: created file '" + file.string() + "' for writing.\n"));
    EXPECT_TRUE(Saw("KVReport: starting up...\n"));
    EXPECT_TRUE(Saw("KVReport: started.\n"));
    lines.clear();
    KVReport::start();
    // A second start adds its warning and nothing else: no new file and no repeated start-up
    // lines.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].caption, "KVReport::warning: ");
    EXPECT_EQ(lines[0].text, "KVReport::start: already started!\n");
}

TEST_F(KVReportTest, LevelsCarryTheirCaptionsAndOnlyFatalShowsABox) {
    KVReport::start();
    lines.clear();
    KVReport::error("e %d\n", 1);
    KVReport::warning("w %s\n", "x");
    KVReport::message("m\n");
    KVReport::print("p\n");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].caption, "KVReport::error: ");
    EXPECT_EQ(lines[0].text, "e 1\n");
    EXPECT_EQ(lines[1].caption, "KVReport::warning: ");
    EXPECT_EQ(lines[1].text, "w x\n");
    EXPECT_EQ(lines[2].caption, "KVReport::message: ");
    // print has no caption at all, so its text stands alone.
    EXPECT_EQ(lines[3].caption, "");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(KVReportTest, LongReportIsCutTo2047Characters) {
    KVReport::start();
    lines.clear();
    const std::string big(5000, 'x');
    KVReport::print("%s", big.c_str());
    // 2047 is the longest text kept whole and 2046 lies just below it; with the 5000 above, the
    // three lengths bracket the limit.
    KVReport::print("%s", big.substr(0, 2047).c_str());
    KVReport::print("%s", big.substr(0, 2046).c_str());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, big.substr(0, 2047));
    EXPECT_EQ(lines[1].text.size(), 2047u);
    EXPECT_EQ(lines[2].text.size(), 2046u);
    // The file holds the cut text, and what followed is intact.
    KVReport::print("after\n");
    const std::string file = ReadText(KVReport::ReportFilePath());
    // None of the three prints ended with a newline, and the observer saw none, so this one was
    // added in the file.
    EXPECT_NE(file.find(big.substr(0, 2047) + "\n"), std::string::npos);
    // The three texts were printed back to back. Without line ends between them the file would
    // hold one run of 6140 characters, and this search would find 2048 of them.
    EXPECT_EQ(file.find(big.substr(0, 2048)), std::string::npos);
    EXPECT_NE(file.find("\nafter\n"), std::string::npos);
}

TEST_F(KVReportTest, EveryReportIsInTheFileAtOnce) {
    KVReport::start();
    KVReport::error("something broke\n");
    // Read while the report is still open: nothing waits in a buffer.
    EXPECT_NE(ReadText(KVReport::ReportFilePath()).find("KVReport::error: something broke\n"),
              std::string::npos);
    KVReport::warning("and then %d more\n", 2);
    EXPECT_NE(ReadText(KVReport::ReportFilePath()).find("KVReport::warning: and then 2 more\n"),
              std::string::npos);
}

TEST_F(KVReportTest, ReportBeforeStartStartsIt) {
    KVReport::print("early\n");
    EXPECT_TRUE(Saw("KVReport::outputText: had to call 'start'\n"));
    EXPECT_TRUE(Saw("early\n"));
    EXPECT_FALSE(KVReport::ReportFilePath().empty());
}

TEST_F(KVReportTest, StopTwiceAndStopBeforeStartWarn) {
    KVReport::stop();
    EXPECT_TRUE(Saw("KVReport::stop: not started!\n"));
    // The reset returns KVReport to its unstarted state but leaves the observer attached, as the
    // lines seen after it show.
    KVReport::ResetForTests();
    KVReport::start();
    KVReport::stop();
    EXPECT_TRUE(Saw("KVReport: stopping...\n"));
    lines.clear();
    KVReport::stop();
    EXPECT_TRUE(Saw("KVReport::stop: already stopped!\n"));
}

TEST_F(KVReportTest, ReportAfterStopOpensTheErratumFileOnce) {
    KVReport::start();
    KVReport::stop();
    KVReport::print("late\n");
    const std::filesystem::path erratum = platform::StateDir() / "KVErrata0.log";
    // The current path now names the erratum file, so the closed report has to be opened by its
    // explicit name further down.
    EXPECT_EQ(KVReport::ReportFilePath(), erratum.string());
    KVReport::print("later\n");
    EXPECT_EQ(KVReport::ReportFilePath(), erratum.string());
    int starts = 0;
    for (const Line& l : lines) {
        // The comparison adds 1 for each match. Only the first late print has to start the report
        // again; the second finds the erratum file open.
        starts += l.text == "KVReport::outputText: had to call 'start'\n";
    }
    EXPECT_EQ(starts, 1);
    // The erratum file opens with the warning that points to it, then says it was created.
    const std::string text = ReadText(erratum);
    // Searching backwards from position 0 can match only at the very beginning, so this tests what
    // the file starts with.
    EXPECT_EQ(text.rfind("KVReport::warning: KVReport::start: already started & stopped! look in file '" +
                             erratum.string() + "' for further information.\n" +
                             "KVReport::message: KVReport: created file '" + erratum.string() +
                             "' for writing.\n",
                         0),
              0u);
    // The newline matters: "late" alone would also be found inside "later".
    EXPECT_NE(text.find("late\n"), std::string::npos);
    EXPECT_NE(text.find("later\n"), std::string::npos);
    // The report file itself was closed at the stop and keeps what it had.
    const std::string report = ReadText(platform::StateDir() / "KVReport0.log");
    EXPECT_NE(report.find("KVReport: stopping...\n"), std::string::npos);
    EXPECT_EQ(report.find("late\n"), std::string::npos);
}

TEST_F(KVReportTest, AStartUpLockThatCannotBeMadeShowsItsBox) {
    // The runtime folder is a plain file, so no lock file can be made there.
    testsupport::WriteFileBytes(folders.Root() / "runtime", {'x'});
    KVReport::start();
    // The failure shows a box but is not fatal: start returns, and the client carries on as
    // instance 0.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "KVReport::startup:");
    EXPECT_EQ(boxes[0].text, "Cannot CreateMutex.");
    EXPECT_EQ(KVReport::getInstanceNumber(), 0);
}

TEST_F(KVReportTest, FatalShowsABoxAndExitsWithCodeOne) {
    EXPECT_EXIT(
        {
            platform::SetMessageBoxSink([](const std::string& caption, const std::string& text) {
                // The box is shown in the child process, whose memory the test cannot see, so the
                // sink writes it to the error output for the pattern to match.
                std::fprintf(stderr, "box [%s] [%s]", caption.c_str(), text.c_str());
            });
            KVReport::start();
            KVReport::fatal("the end %d\n", 7);
        },
        ::testing::ExitedWithCode(1), "box \\[KVReport::fatal: \\] \\[the end 7\n\\]");
}

TEST_F(KVReportTest, FatalRunsTheExitHandlerOnceBeforeExiting) {
    EXPECT_EXIT(
        {
            platform::SetMessageBoxSink([](const std::string&, const std::string&) {});
            KVReport::start();
            // A fatal report made by the handler itself ends the process at once.
            KVReport::SetFatalExitHandler([] {
                std::fprintf(stderr, "stops ran;");
                KVReport::fatal("inside a stop\n");
            });
            KVReport::fatal("the end\n");
        },
        ::testing::ExitedWithCode(1), "^stops ran;$");
}

TEST_F(KVReportTest, FatalReportReachesTheFileBeforeTheExit) {
    KVReport::start();
    const std::string path = KVReport::ReportFilePath();
    // The exit leaves no later chance to write, so the line found below must have reached the file
    // before the process ended.
    EXPECT_EXIT(KVReport::fatal("MemoryManager::GetMem: m == 0\n"), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(ReadText(path).find("KVReport::fatal: MemoryManager::GetMem: m == 0\n"), std::string::npos);
}

// Run by the next test in a process of its own: starts the report while the test's process
// holds instance 0, and exits with 10 + its instance number.
TEST(KVReportSecondProcess, ReportsItsInstanceNumber) {
    // The variable is set only while the parent spawns its child, so in an ordinary run the test
    // skips itself.
    const char* root = std::getenv("KORVANE_SECOND_CLIENT_ROOT");
    if (!root) {
        GTEST_SKIP() << "only run as the second client";
    }
    platform::SetUserFoldersRoot(root);
    platform::SetMessageBoxSink([](const std::string&, const std::string&) {});
    KVReport::ResetForTests();
    KVReport::start();
    const bool ownFile = KVReport::ReportFilePath() == (platform::StateDir() / "KVReport1.log").string();
    // Ends at once with this code, so GoogleTest's own exit status cannot replace it. Instance 1
    // with its own file gives 10 + 1 + 0 = 11; the extra 50 marks a client whose file is not
    // KVReport1.log.
    std::_Exit(10 + KVReport::getInstanceNumber() + (ownFile ? 0 : 50));
}

TEST_F(KVReportTest, TwoRunningClientsGetInstanceNumbersZeroAndOne) {
    KVReport::start();
    EXPECT_EQ(KVReport::getInstanceNumber(), 0);
    ::setenv("KORVANE_SECOND_CLIENT_ROOT", folders.Root().c_str(), 1);
    // On Linux this path is the running program itself, and the filter limits the child to the one
    // test above. The child inherits the environment, so the root has to be set before the spawn;
    // it is removed afterwards.
    std::optional<platform::ProcessId> child =
        platform::Spawn("/proc/self/exe", {"--gtest_filter=KVReportSecondProcess.ReportsItsInstanceNumber"});
    ::unsetenv("KORVANE_SECOND_CLIENT_ROOT");
    ASSERT_TRUE(child);
    EXPECT_EQ(platform::WaitForExit(*child), 11); // instance 1, writing KVReport1.log
    EXPECT_TRUE(std::filesystem::exists(platform::StateDir() / "KVReport1.log"));

    // Once the first client has gone, the next one is instance 0 again.
    KVReport::ResetForTests();
    ::setenv("KORVANE_SECOND_CLIENT_ROOT", folders.Root().c_str(), 1);
    // The reset gave up instance 0 within this process, which stands in for the first client
    // having exited.
    child =
        platform::Spawn("/proc/self/exe", {"--gtest_filter=KVReportSecondProcess.ReportsItsInstanceNumber"});
    ::unsetenv("KORVANE_SECOND_CLIENT_ROOT");
    ASSERT_TRUE(child);
    // Instance 0 writes KVReport0.log, so the file check adds its 50: 10 + 0 + 50.
    EXPECT_EQ(platform::WaitForExit(*child), 60); // instance 0, so not writing KVReport1.log
}

} // namespace
