/*
 * Gives tests the fixture path, whole-file reads and writes, and objects whose destructors undo
 * what their constructors set up. ScopedUserFolders relies on its TempDir member: the folder
 * exists before the constructor body hands its path on, and goes away after the destructor body
 * has reset the root.
 */
#include "tests/support/TestSupport.h"

#include "platform/UserFolders.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace testsupport {

std::filesystem::path FixtureDir() {
    const char* env = std::getenv("KORVANE_FIXTURE_DIR");
    // An empty variable counts as unset, so the path built into the tests is used.
    return env && *env ? std::filesystem::path(env) : std::filesystem::path(KORVANE_FIXTURE_DIR);
}

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    // The process id keeps parallel runs apart, the counter the folders of one run.
    path = std::filesystem::temp_directory_path() /
           ("korvane-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
}

TempDir::~TempDir() {
    // With an error code a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

ScopedUserFolders::ScopedUserFolders() {
    platform::SetUserFoldersRoot(dir.Path());
}
ScopedUserFolders::~ScopedUserFolders() {
    platform::SetUserFoldersRoot({});
}

std::vector<unsigned char> ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

ScopedEnv::ScopedEnv(const char* variable, const char* value) : name(variable) {
    if (const char* old = std::getenv(variable)) {
        hadValue = true;
        // Copied at once, because setenv may invalidate the pointer getenv returned.
        saved = old;
    }
    if (value) {
        ::setenv(variable, value, 1);
    } else {
        ::unsetenv(variable);
    }
}

ScopedEnv::~ScopedEnv() {
    if (hadValue) {
        ::setenv(name.c_str(), saved.c_str(), 1);
    } else {
        ::unsetenv(name.c_str());
    }
}

} // namespace testsupport
