#pragma once
// Shared helpers for the test suites.
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// The install folder the forge wrote for the tests.
std::filesystem::path FixtureDir();

// A fresh temporary folder, removed when the object goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path; }

private:
    std::filesystem::path path;
};

// Points the user folders (config, cache, state, runtime) at a temporary root for the life of
// the object.
class ScopedUserFolders {
public:
    ScopedUserFolders();
    ~ScopedUserFolders();
    const std::filesystem::path& Root() const { return dir.Path(); }

private:
    TempDir dir;
};

// Sets (or, with a null value, removes) an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name;
    bool hadValue = false;
    std::string saved;
};

std::vector<unsigned char> ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes);

} // namespace testsupport
