/*
 * These tests drive FileManager against an install folder, a CD folder and the user's config
 * folder, and check which copy of a file a name leads to, where writes land, and which failures
 * only warn and which end the process. The fixture stores the install and CD paths in the
 * registry, then a test puts its files in place and calls startup(), so a change to the stored
 * paths has to come before that call. FileManager and KVReport are used through static calls and
 * keep state between tests, so the fixture resets both before and after each one. Copies of one
 * name hold different text, so the bytes read back show which copy was opened. Warnings are
 * checked through the report log, and fatal errors through the exit code and stderr of a child
 * process.
 */
#include "app/FileManager.h"
#include "app/KVReport.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/UserFolders.h"
#include "tests/support/ReportLog.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The parent folders are made first because an ofstream creates the file but not its folders.
// Binary mode keeps sizes exact, which the byte counts in the tests depend on.
void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// On POSIX a backslash is an ordinary character in a file name, so "music\\intro.wve" would name
// one odd file. As "music/intro.wve" it names a file inside a folder.
std::string WithSlashes(std::string name) {
    for (char& c : name) {
        if (c == '\\') {
            c = '/';
        }
    }
    return name;
}

std::string Upper(std::string name) {
    for (char& c : name) {
        // The cast to unsigned char is needed because toupper is undefined for negative values
        // other than EOF, and a plain char may be negative.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return name;
}

// Reads from the stream's current position to its end, without rewinding or closing, so the caller
// still has to close it. A read error ends the loop just as the end of the file does.
std::string ReadAll(FILE* f) {
    std::string text;
    char buf[256];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof(buf), f)) > 0) {
        text.append(buf, got);
    }
    return text;
}

// An install folder and a CD folder named in the installation record.
class FileManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        KVReport::ResetForTests();
        FileManager::ResetForTests();
        platform::SetMessageBoxSink([](const std::string&, const std::string&) {});
        // Appending an empty part adds a trailing separator, giving ".../install/". The tests
        // compare these paths as strings with what FileManager returns, so the separator matters.
        install = folders.Root() / "install" / "";
        cd = folders.Root() / "cd" / "";
        fs::create_directories(install);
        fs::create_directories(cd / "client");
        // A fatal assertion in SetUp makes gtest skip the test body, so no test runs on a
        // half-written record.
        ASSERT_TRUE(platform::Registry::Set("ExePath", install.string()));
        ASSERT_TRUE(platform::Registry::Set("InstCDPath", cd.string()));
    }
    // Runs before the fixture's members are destroyed, so the folders object still exists while
    // FileManager is reset.
    void TearDown() override {
        FileManager::ResetForTests();
        platform::SetMessageBoxSink(nullptr);
        KVReport::ResetForTests();
    }
    bool Reported(const std::string& text) const { return reports.Reported(text); }

    // Members are destroyed in reverse order, so declaring this first keeps it alive until the
    // paths and the report log are gone.
    testsupport::ScopedUserFolders folders;
    fs::path install;
    fs::path cd;
    testsupport::ReportLog reports;
};

// Both roots come before both tutorial folders, so a file in the CD's client folder beats one in
// the install's tutorial folder. The CD root itself is not searched, only "client" below it.
TEST_F(FileManagerTest, StartupBuildsTheSearchOrderFromTheInstallationRecord) {
    FileManager::startup();
    ASSERT_EQ(FileManager::getNumSearchPaths(), 4);
    EXPECT_EQ(std::string(FileManager::getSearchPath(0)), install.string());
    EXPECT_EQ(std::string(FileManager::getSearchPath(1)), (cd / "client" / "").string());
    EXPECT_EQ(std::string(FileManager::getSearchPath(2)), (install / "tutorial" / "").string());
    EXPECT_EQ(std::string(FileManager::getSearchPath(3)), (cd / "client" / "tutorial" / "").string());
    EXPECT_EQ(std::string(FileManager::getHDPath()), install.string());
    EXPECT_EQ(std::string(FileManager::getCDPath()), (cd / "client" / "").string());
}

// ".../install/client.exe" becomes ".../install/", while the fixture's usual value already ends in
// a separator and stays whole. An empty CD path is reported and startup still completes.
TEST_F(FileManagerTest, ExePathIsCutAfterItsLastSeparator) {
    ASSERT_TRUE(platform::Registry::Set("ExePath", (install / "client.exe").string()));
    ASSERT_TRUE(platform::Registry::Set("InstCDPath", ""));
    FileManager::startup();
    EXPECT_EQ(std::string(FileManager::getHDPath()), install.string());
    EXPECT_EQ(std::string(FileManager::getCDPath()), "");
    EXPECT_TRUE(Reported("FileManager::setCDPath: CDPath not set\n"));
}

TEST_F(FileManagerTest, EmptyCdPathAddsNoRelativeSearchPath) {
    ASSERT_TRUE(platform::Registry::Set("InstCDPath", ""));
    FileManager::startup();
    ASSERT_EQ(FileManager::getNumSearchPaths(), 2);
    EXPECT_EQ(std::string(FileManager::getSearchPath(0)), install.string());
    EXPECT_EQ(std::string(FileManager::getSearchPath(1)), (install / "tutorial" / "").string());
    // A "tutorial" folder in the working folder is never a search path.
    for (int i = 0; i < FileManager::getNumSearchPaths(); ++i) {
        // An absolute POSIX path starts with a slash. Joining an empty CD path to "tutorial/"
        // would give a relative path and fail here.
        EXPECT_EQ(FileManager::getSearchPath(i)[0], '/') << FileManager::getSearchPath(i);
    }
}

// The extension does not decide the group: kv.cfg and login.cfg differ, and so do skillgrp.mul and
// hues.mul. The Desktop entry shows that files in subfolders can belong to the player too.
TEST_F(FileManagerTest, ConfigFolderComesFirstOnlyForTheProgramsOwnFiles) {
    // The program's own files: the player's copy wins.
    const char* own[] = {"kv.cfg",
                         "chardata.mul",
                         "ignore.lst",
                         "kvbscene.lst",
                         "macros.txt",
                         "skillgrp.mul",
                         "Desktop\\acct\\shard\\Ann\\layout.txt"};
    // Data files: the install's wins over a stray copy in the config folder.
    const char* data[] = {"hues.mul", "tiledata.mul", "login.cfg", "verdata.mul", "music\\intro.wve"};
    for (const char* name : own) {
        WriteText(install / WithSlashes(name), "install");
        WriteText(platform::ConfigDir() / WithSlashes(name), "player");
    }
    for (const char* name : data) {
        WriteText(install / WithSlashes(name), "install");
        // The stray copy is in upper case, as in "MUSIC/INTRO.WVE", so the test also covers a
        // config folder match that ignores letter case.
        WriteText(platform::ConfigDir() / Upper(WithSlashes(name)), "stray");
    }
    FileManager::startup();
    for (const char* name : own) {
        FILE* f = FileManager::open(name, "rb");
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(ReadAll(f), "player") << name;
        FileManager::close(f);
    }
    for (const char* name : data) {
        FILE* f = FileManager::open(name, "rb");
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(ReadAll(f), "install") << name;
        FileManager::close(f);
        // Opened again, and asked for by path: still the install's.
        f = FileManager::open(name, "rb");
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(ReadAll(f), "install") << name;
        FileManager::close(f);
        auto found = FileManager::findFile(name);
        ASSERT_TRUE(found) << name;
        EXPECT_EQ(found->string(), (install / WithSlashes(name)).string());
    }
}

// One link replaces the file itself and the other a folder on the way to it, so checking just the
// last part of the path would not be enough.
TEST_F(FileManagerTest, WritesNeverFollowALinkOutOfTheConfigFolder) {
    const fs::path outside = folders.Root() / "outside";
    WriteText(outside / "victim", "keep");
    FileManager::startup();
    fs::create_symlink(outside / "victim", platform::ConfigDir() / "macros.txt");
    fs::create_directory_symlink(outside, platform::ConfigDir() / "Desktop");
    // These modes cover truncating, appending and updating in place, so both creating and changing
    // a file through a link are tried.
    for (const char* mode : {"wb", "ab", "r+b", "w+"}) {
        EXPECT_EQ(FileManager::open("macros.txt", mode), nullptr) << mode;
        EXPECT_EQ(FileManager::open("Desktop\\layout.txt", mode), nullptr) << mode;
    }
    // "keep" is four bytes: truncation would leave zero and an append could only make it longer.
    EXPECT_EQ(testsupport::ReadFileBytes(outside / "victim").size(), 4u);
    EXPECT_FALSE(fs::exists(outside / "layout.txt"));
}

// The install folder is searched before the CD, so a fresh search on the second open would return
// "from install". The path found first is remembered instead.
TEST_F(FileManagerTest, FoundPathIsReusedEvenWhenAnEarlierPathGetsTheName) {
    WriteText(cd / "client" / "art.mul", "from cd");
    FileManager::startup();
    FILE* f = FileManager::open("art.mul", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ReadAll(f), "from cd");
    FileManager::close(f);
    WriteText(install / "art.mul", "from install");
    f = FileManager::open("art.mul", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ReadAll(f), "from cd");
    FileManager::close(f);
    // Asking in upper case returns the count for "art.mul", so the lookup ignores letter case.
    EXPECT_EQ(FileManager::getTimesOpened("ART.MUL"), 2);
    // Both streams are closed by now, yet the count is one: it covers remembered files, and two
    // opens of one name share an entry.
    EXPECT_EQ(FileManager::getNumOpenFiles(), 1);
}

TEST_F(FileManagerTest, BackslashNamesAreFoundInAnyLetterCase) {
    WriteText(install / "Music" / "Intro.WVE", "movie");
    FileManager::startup();
    FILE* f = FileManager::open("music\\intro.wve", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ReadAll(f), "movie");
    FileManager::close(f);
    // The result has the spelling found on disk, not the one asked for, which matters on a
    // case-sensitive file system.
    EXPECT_EQ(FileManager::getActualName("music\\intro.wve"), (install / "Music" / "Intro.WVE").string());
}

TEST_F(FileManagerTest, MissingFileIsAWarningAndNull) {
    FileManager::startup();
    EXPECT_EQ(FileManager::open("nothere.mul", "rb"), nullptr);
    EXPECT_TRUE(
        Reported("FileManager::open: failed to open 'nothere.mul' with given mode 'rb' on any of paths in "
                 "searchPaths.\n"));
}

// Each open has its own position. Seeking the first stream to 5 reads "567", while the second
// still starts at 0 with "012" and goes on with "34" after the first is closed.
TEST_F(FileManagerTest, OpeningTwiceGivesTwoIndependentStreams) {
    WriteText(install / "tiledata.mul", "0123456789");
    FileManager::startup();
    FILE* a = FileManager::open("tiledata.mul", "rb");
    FILE* b = FileManager::open("tiledata.mul", "rb");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a, b);
    char x[4] = {};
    ASSERT_EQ(FileManager::seek(a, 5, SEEK_SET), 0);
    ASSERT_EQ(FileManager::read(x, 1, 3, a), 3u);
    EXPECT_EQ(std::string(x, 3), "567");
    ASSERT_EQ(FileManager::read(x, 1, 3, b), 3u);
    EXPECT_EQ(std::string(x, 3), "012");
    FileManager::close(a);
    ASSERT_EQ(FileManager::read(x, 1, 2, b), 2u);
    EXPECT_EQ(std::string(x, 2), "34");
    FileManager::close(b);
    EXPECT_EQ(FileManager::getTimesOpened("tiledata.mul"), 2);
}

TEST_F(FileManagerTest, WritesGoToTheUserFolderAndLaterReadsFindThem) {
    WriteText(install / "ignore.lst", "install copy");
    FileManager::startup();
    // This first read makes FileManager remember the install path. The later write has to replace
    // that memory, or the last read would return the old copy.
    FILE* f = FileManager::open("ignore.lst", "rb");
    ASSERT_NE(f, nullptr);
    FileManager::close(f);
    f = FileManager::open("ignore.lst", "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(FileManager::write("player copy", 1, 11, f), 11u);
    FileManager::close(f);
    EXPECT_EQ(testsupport::ReadFileBytes(install / "ignore.lst").size(), 12u); // untouched
    fs::path user = platform::ConfigDir() / "ignore.lst";
    ASSERT_TRUE(fs::exists(user));
    f = FileManager::open("ignore.lst", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ReadAll(f), "player copy");
    FileManager::close(f);
}

// The config copy hides the install's for this name, so an append that started from an empty file
// would lose "one" for later readers.
TEST_F(FileManagerTest, AppendCopiesTheInstallFileFirst) {
    WriteText(install / "macros.txt", "one\n");
    FileManager::startup();
    FILE* f = FileManager::open("macros.txt", "ab");
    ASSERT_NE(f, nullptr);
    FileManager::write("two\n", 1, 4, f);
    FileManager::close(f);
    auto bytes = testsupport::ReadFileBytes(platform::ConfigDir() / "macros.txt");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "one\ntwo\n");
}

TEST_F(FileManagerTest, WriteNamesCannotLeaveTheUserFolder) {
    FileManager::startup();
    EXPECT_EQ(FileManager::open("..\\..\\escape.txt", "wb"), nullptr);
    EXPECT_FALSE(fs::exists(folders.Root() / "escape.txt"));
    // "a/.." cancels out and the second ".." climbs above the folder, so the path is refused
    // although it starts inside. The open above tries the same with backslashes.
    EXPECT_FALSE(FileManager::userPath("a/../../b").has_value());
}

TEST_F(FileManagerTest, UnwritableTargetIsAWarningNotAStop) {
    FileManager::startup();
    // A folder in the way of the file cannot be opened for writing, whoever runs the test.
    fs::create_directories(platform::ConfigDir() / "chardata.mul");
    EXPECT_EQ(FileManager::open("chardata.mul", "wb"), nullptr);
    EXPECT_TRUE(Reported("FileManager::open: failed to open 'chardata.mul'"));
}

TEST_F(FileManagerTest, LoadReadsAWholeFileAndRefusesAnEmptyOne) {
    WriteText(install / "hues.mul", "abcdef");
    WriteText(install / "empty.mul", "");
    FileManager::startup();
    std::vector<uint8_t> buffer;
    EXPECT_EQ(FileManager::load("hues.mul", buffer), 6u);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "abcdef");
    buffer.clear();
    // Zero is the failure result, so an empty file counts as a failed load and produces two
    // reports.
    EXPECT_EQ(FileManager::load("empty.mul", buffer), 0u);
    EXPECT_TRUE(Reported("FileManager::load: len=0.\n"));
    EXPECT_TRUE(Reported("FileManager::load: failed to load 'empty.mul'.\n"));
}

// Startup gives four paths and the twenty identical calls add one, making five. Counting repeats
// would run into the fatal limit on search paths.
TEST_F(FileManagerTest, DuplicateSearchPathsAreNotCounted) {
    FileManager::startup();
    for (int i = 0; i < 20; ++i) {
        FileManager::addSearchPath((install.string() + "extra/").c_str());
    }
    EXPECT_EQ(FileManager::getNumSearchPaths(), 5);
}

// Path and name are joined as plain text, giving ".../install/extrakv.cfg", which does not exist.
// Callers of addSearchPath must supply the final separator.
TEST_F(FileManagerTest, PathWithoutTrailingSeparatorIsGluedToTheName) {
    WriteText(install / "extra" / "kv.cfg", "x");
    FileManager::startup();
    FileManager::addSearchPath((install.string() + "extra").c_str());
    EXPECT_EQ(FileManager::open("kv.cfg", "rb"), nullptr);
}

TEST_F(FileManagerTest, CloseOfAnUnknownStreamWarns) {
    FileManager::startup();
    FILE* f = std::tmpfile();
    FileManager::close(f);
    // The stream did not come from FileManager, which only warns about it, so the test closes it
    // itself.
    std::fclose(f);
    EXPECT_TRUE(Reported("FileManager::close: trying to close unopened or unknown file!\n"));
}

TEST_F(FileManagerTest, OpenAbsoluteAndTheOpenFileReport) {
    fs::path journal = folders.Root() / "journal.txt";
    FileManager::startup();
    FILE* f = FileManager::openAbsolute(journal.c_str(), "ab");
    ASSERT_NE(f, nullptr);
    FileManager::write("line\n", 1, 5, f);
    FileManager::close(f);
    f = FileManager::openAbsolute(journal.c_str(), "ab");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(FileManager::getTimesOpened(journal.c_str()), 2);
    EXPECT_EQ(FileManager::openAbsolute((folders.Root() / "none.txt").c_str(), "rb"), nullptr);
    EXPECT_TRUE(Reported("FileManager::openAbsolute: failed to open '" +
                         (folders.Root() / "none.txt").string() + "'.\n"));
    // Clearing drops the earlier warning, so the indexes below count from the start of the open
    // file report.
    reports.Clear();
    FileManager::reportOpenFiles();
    // The third record is the journal's row. The failed open of none.txt adds no row.
    ASSERT_EQ(reports.Size(), 3u);
    EXPECT_EQ(reports.Full(1), " open timesOpened         size numreads            givenName actualName\n");
    char expected[2048];
    // The row shows two opens, five bytes from the one "line\n" written, and no reads. It says
    // "yes" because the second stream is still open, so the report has to be made before the close
    // below.
    std::snprintf(expected, sizeof(expected), "  yes %11d %12d %8d %20s %s\n", 2, 5, 0, journal.c_str(),
                  journal.c_str());
    EXPECT_EQ(reports.Full(2), expected);
    FileManager::close(f);
    FileManager::shutdown();
    EXPECT_FALSE(FileManager::isStarted());
    EXPECT_EQ(FileManager::getNumOpenFiles(), 0);
}

// Fatal reports end the process; their text reaches stderr through the message box.
class FileManagerDeathTest : public FileManagerTest {
protected:
    void SetUp() override {
        // The base set-up installs a message box sink that does nothing, so it must run before the
        // sink below replaces it.
        FileManagerTest::SetUp();
        // In this style gtest starts the test program again for the child and reruns the test up
        // to the death statement, including this set-up.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        platform::SetMessageBoxSink([](const std::string& caption, const std::string& text) {
            std::fprintf(stderr, "%s%s", caption.c_str(), text.c_str());
        });
    }
};

// Four paths from startup and five more make nine, which is accepted, and the tenth ends the
// process. That happens in the child, so the test itself carries on.
TEST_F(FileManagerDeathTest, DistinctSearchPathsStopAtTheLimit) {
    FileManager::startup();
    for (int i = 0; i < 5; ++i) {
        FileManager::addSearchPath((install.string() + "p" + std::to_string(i) + "/").c_str());
    }
    EXPECT_EQ(FileManager::getNumSearchPaths(), 9);
    EXPECT_EXIT(FileManager::addSearchPath((install.string() + "p9/").c_str()), ::testing::ExitedWithCode(1),
                "numSearchPaths >= MAX_SEARCH_PATHS");
}

TEST_F(FileManagerDeathTest, MissingInstallationRecordIsFatal) {
    // The record is a file, and removing it takes away both paths stored by the set-up. This has
    // to happen before startup() reads it.
    fs::remove(platform::Registry::FilePath());
    EXPECT_EXIT(FileManager::startup(), ::testing::ExitedWithCode(1),
                "does not appear to be installed correctly");
}

TEST_F(FileManagerDeathTest, OverlongSearchPathIsFatal) {
    FileManager::startup();
    std::string longPath(600, 'a');
    // The expected text is a regular expression, so the parentheses are escaped to match
    // literally.
    EXPECT_EXIT(FileManager::addSearchPath(longPath.c_str()), ::testing::ExitedWithCode(1),
                "strlen\\(new_path\\) >= SearchPathInfo::MAX_PATH_LENGTH");
}

} // namespace
