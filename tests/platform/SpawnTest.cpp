/*
 * Checks how programs are started and waited for, which web addresses may be opened, and how a
 * program is found on the search path. SpawnTest and SystemPathTest use the real spawner and real
 * files, while WebPageTest puts in a fake that records each call, so no browser opens. Process
 * codes come from the standard test, true and false programs. PATH, the working folder and the
 * spawner are shared by the whole process, so whatever changes them restores them.
 */
#include "platform/Spawn.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

TEST(SpawnTest, ArgumentsReachTheProgramUntouchedWithoutAShell) {
    // `test` exits 0 only when its three arguments arrive as exactly these three words; a shell
    // would have split them and run the `exit`.
    const std::string tricky = "a; exit 5 $(false) `x` \"q\"";
    std::optional<platform::ProcessId> pid = platform::Spawn("test", {tricky, "=", tricky});
    ASSERT_TRUE(pid);
    EXPECT_EQ(platform::WaitForExit(*pid), 0);

    // Unequal words make test exit with 1, which shows that the 0 above was the program's own
    // answer and not a fixed result.
    pid = platform::Spawn("test", {"a", "=", "b"});
    ASSERT_TRUE(pid);
    EXPECT_EQ(platform::WaitForExit(*pid), 1);
}

TEST(SpawnTest, MissingProgramIsReported) {
    EXPECT_FALSE(platform::Spawn("korvane-no-such-program", {}));
    EXPECT_FALSE(platform::Spawn("", {}));
    EXPECT_FALSE(platform::WaitForExit(1)); // not a child of ours
}

TEST(SpawnTest, ChildrenThatEndAreCollectedAndKeepTheirCode) {
    std::optional<platform::ProcessId> first = platform::Spawn("false", {});
    ASSERT_TRUE(first);
    // Later spawns collect the first child; its code is still there for WaitForExit.
    for (int i = 0; i < 3; ++i) {
        std::optional<platform::ProcessId> other = platform::Spawn("true", {});
        ASSERT_TRUE(other);
        EXPECT_EQ(platform::WaitForExit(*other), 0);
    }
    // The false program exits with 1, so this code cannot be mistaken for one of the 0 codes
    // collected in between.
    EXPECT_EQ(platform::WaitForExit(*first), 1);
    EXPECT_FALSE(platform::WaitForExit(*first)); // collected once only
}

// One recorded spawn: the program as it was asked for, and its arguments without the program's
// name.
struct Call {
    std::string program;
    std::vector<std::string> args;
};

// Replaces the spawner with one that notes the call and answers with the made-up process id 4242.
// Nothing is started, so the id must not be waited for.
class WebPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetSpawnerForTests(
            [this](const std::string& program, const std::vector<std::string>& args) {
                calls.push_back({program, args});
                return std::optional<platform::ProcessId>(4242);
            });
    }
    // The fake holds a pointer to this fixture, so it is taken out before the fixture is
    // destroyed.
    void TearDown() override { platform::SetSpawnerForTests(nullptr); }
    std::vector<Call> calls;
};

TEST_F(WebPageTest, OnlyHttpAndHttpsPagesOpenThroughXdgOpen) {
    EXPECT_TRUE(platform::OpenWebPage("https://korvane.example/account?id=1&x=2"));
    EXPECT_TRUE(platform::OpenWebPage("http://korvane.example/"));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].program, "xdg-open");
    // The & and = arrive inside a single argument; the address is neither split nor quoted.
    EXPECT_EQ(calls[0].args, (std::vector<std::string>{"https://korvane.example/account?id=1&x=2"}));

    // Each entry breaks one rule: a scheme other than http or https, a scheme not at the very
    // start, a space or control character (0x7F included), or no host between the slashes and the
    // port, path, query or fragment. A user name or empty brackets do not count as a host.
    const char* refused[] = {
        "file:///etc/passwd",
        "javascript:alert(1)",
        "ftp://korvane.example/",
        "http://",
        "https://",
        "HTTP//x",
        "-https://x",
        "https://a b",
        "https://a\nb",
        "https://a\tb",
        "",
        "xdg-open https://x",
        "https://korvane.example\x7F",
        // No host.
        "http:///etc/passwd",
        "https://:443/",
        "http://user@/page",
        "https://?q=1",
        "http://#top",
        "https://[]/",
    };
    for (const char* url : refused) {
        EXPECT_FALSE(platform::OpenWebPage(url)) << url;
    }
    // Still the two calls from the accepted pages, so a refused address never gets as far as the
    // spawner.
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(WebPageTest, AddressesWithAHostOpen) {
    // The host may be followed by a port, path, query or fragment, and preceded by a user. The
    // colons inside [::1] belong to the address, not to the port.
    for (const char* url :
         {"https://user@korvane.example:8443/x", "http://[::1]:8080/", "https://a?q", "http://a#b"}) {
        EXPECT_TRUE(platform::OpenWebPage(url)) << url;
    }
    EXPECT_EQ(calls.size(), 4u);
}

TEST(SystemPathTest, OnlyAbsoluteFoldersAreSearched) {
    testsupport::TempDir dir;
    const fs::path bin = dir.Path() / "bin";
    fs::create_directories(bin);
    testsupport::WriteFileBytes(bin / "xdg-open", {'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n'});
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    // Written without the execute permission that xdg-open was given, so the name matches but the
    // file must be passed over.
    testsupport::WriteFileBytes(bin / "plain", {'x'});
    const std::string abs = bin.string();
    EXPECT_EQ(platform::FindOnSystemPath("xdg-open", "/nonexistent:" + abs), abs + "/xdg-open");
    // A trailing slash on the folder must not produce a double slash in the result.
    EXPECT_EQ(platform::FindOnSystemPath("xdg-open", abs + "/"), abs + "/xdg-open");
    EXPECT_FALSE(platform::FindOnSystemPath("plain", abs)); // not executable
    EXPECT_FALSE(platform::FindOnSystemPath("xdg-open", ""));
    // A name with a slash is refused even though bin/xdg-open exists below the test's folder: only
    // plain names are searched for.
    EXPECT_FALSE(platform::FindOnSystemPath("bin/xdg-open", abs));
    EXPECT_FALSE(platform::FindOnSystemPath("xdg-open", "/nonexistent"));
}

TEST(SystemPathTest, WebPagesNeverRunAProgramFromTheWorkingFolder) {
    // An xdg-open in the working folder that leaves a mark when it runs; PATH names the working
    // folder by an empty entry and by relative ones.
    testsupport::TempDir dir;
    const fs::path marker = dir.Path() / "ran";
    const std::string script = "#!/bin/sh\ntouch '" + marker.string() + "'\n";
    // One copy for the PATH entries that mean the working folder itself and one for the entry bin,
    // so that each of them would find a script to run.
    for (const fs::path& where : {dir.Path() / "xdg-open", dir.Path() / "bin" / "xdg-open"}) {
        fs::create_directories(where.parent_path());
        testsupport::WriteFileBytes(where, std::vector<unsigned char>(script.begin(), script.end()));
        fs::permissions(where, fs::perms::owner_all);
    }
    const fs::path oldFolder = fs::current_path();
    const char* oldPath = std::getenv("PATH");
    const std::string savedPath = oldPath ? oldPath : "";
    fs::current_path(dir.Path());
    bool opened = false;
    // An empty PATH entry, as a leading or trailing colon makes, traditionally means the working
    // folder. No value here holds an absolute folder with an xdg-open in it, so each call should
    // fail.
    for (const char* path : {":/nonexistent", "/nonexistent::", "bin:.", "."}) {
        ::setenv("PATH", path, 1);
        opened = opened || platform::OpenWebPage("https://korvane.example/");
    }
    ::setenv("PATH", savedPath.c_str(), 1);
    // The folder and PATH are restored before the checks, so that a failure here does not upset
    // later tests.
    fs::current_path(oldFolder);
    EXPECT_FALSE(opened);
    // Give a wrongly started child time to leave its mark.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(marker));
}

TEST_F(WebPageTest, TheFakeSpawnerSeesEverySpawn) {
    EXPECT_EQ(platform::Spawn("XlatHost", {"-p=28888", "-d=/install"}), 4242);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].program, "XlatHost");
    EXPECT_EQ(calls[0].args, (std::vector<std::string>{"-p=28888", "-d=/install"}));
}

} // namespace
