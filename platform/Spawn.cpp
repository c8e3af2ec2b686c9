/*
 * Starts programs, remembers them until their exit codes are fetched, and opens checked web
 * addresses in the browser. Spawn enters a real child in the children map, ReapFinished fills in
 * the codes of ended ones at the next Spawn, and WaitForExit takes a stored code or waits itself,
 * then drops the entry. spawnMutex guards the map and the test spawner; it is not recursive, so
 * OpenWebPage releases it before calling Spawn.
 */
#include "platform/Spawn.h"

#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {
namespace {

constexpr const char* kWebPageOpener = "xdg-open";
// The search list when the environment has no PATH.
constexpr const char* kDefaultSystemPath = "/usr/local/bin:/usr/bin:/bin";

std::mutex spawnMutex;
Spawner fakeSpawner;
// Children we started and nobody has waited for yet; finished ones keep their exit code here.
std::map<ProcessId, std::optional<int>> children;

// Folds a wait status into one number as shells do: exit(3) gives 3, and a child killed by SIGTERM
// (15) gives 143.
int ExitCode(int status) {
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    if (WIFSIGNALED(status)) {
        return 128 + WTERMSIG(status);
    }
    return -1;
}

// Collects children that ended, so none stays a zombie; their codes wait for WaitForExit.
void ReapFinished() {
    // The caller holds spawnMutex. Only pids from the map are asked for, since waiting for any
    // child would also take those started elsewhere in the program.
    for (auto& [pid, code] : children) {
        if (code) {
            continue;
        }
        int status = 0;
        // WNOHANG returns 0 for a child that still runs, so its code stays empty until a later
        // round.
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            code = ExitCode(status);
        }
    }
}

std::optional<ProcessId> RealSpawn(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    // Two extra places: the program name in front and the null that ends the list.
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        return std::nullopt;
    }
    return pid;
}

} // namespace

std::optional<ProcessId> Spawn(const std::string& program, const std::vector<std::string>& arguments) {
    Spawner fake;
    {
        std::lock_guard<std::mutex> lock(spawnMutex);
        fake = fakeSpawner;
    }
    // The copy is called without the lock, so a fake may call back into these functions. The ids
    // it returns are not entered in the map.
    if (fake) {
        return fake(program, arguments);
    }
    if (program.empty()) {
        return std::nullopt;
    }
    std::lock_guard<std::mutex> lock(spawnMutex);
    ReapFinished();
    std::optional<ProcessId> pid = RealSpawn(program, arguments);
    if (pid) {
        children[*pid] = std::nullopt;
    }
    return pid;
}

std::optional<int> WaitForExit(ProcessId pid) {
    {
        std::lock_guard<std::mutex> lock(spawnMutex);
        auto it = children.find(pid);
        if (it == children.end()) {
            return std::nullopt;
        }
        // A reaped pid is gone from the kernel, so the stored code is the only source. It is
        // handed out once.
        if (it->second) {
            const int code = *it->second;
            children.erase(it);
            return code;
        }
    }
    int status = 0;
    pid_t got;
    do {
        // Waiting without the lock lets other threads spawn meanwhile. They can also change the
        // map, so the entry is looked up again afterwards.
        got = ::waitpid(pid, &status, 0);
    } while (got < 0 && errno == EINTR);
    std::lock_guard<std::mutex> lock(spawnMutex);
    auto it = children.find(pid);
    if (got != pid) {
        // Someone else collected it meanwhile (ReapFinished on another thread).
        if (it != children.end() && it->second) {
            const int code = *it->second;
            children.erase(it);
            return code;
        }
        if (it != children.end()) {
            children.erase(it);
        }
        return std::nullopt;
    }
    if (it != children.end()) {
        children.erase(it);
    }
    return ExitCode(status);
}

bool IsWebAddress(std::string_view url) {
    const bool http = url.starts_with("http://") || url.starts_with("https://");
    if (!http) {
        return false;
    }
    for (char c : url) {
        // As a signed char, a UTF-8 byte such as 0xC3 would be negative and be refused as a
        // control character.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F) {
            return false;
        }
    }
    // The host: the authority after "//" up to the path, query or fragment, without the user
    // part and the port. An address without one is refused.
    std::string_view authority = url.substr(url.find("//") + 2);
    // "user@host:80/a" shrinks to "user@host:80", then "host:80", then "host". From ":80" nothing
    // is left.
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    std::string_view host = authority;
    // An IPv6 address has colons of its own, so it must be handled before the cut at the port. In
    // "[]" the bracket closes at 1, which means no host.
    if (host.starts_with('[')) {
        const size_t close = host.find(']');
        return close != std::string_view::npos && close > 1;
    }
    host = host.substr(0, host.find(':'));
    return !host.empty();
}

std::optional<std::string> FindOnSystemPath(std::string_view program, std::string_view pathList) {
    if (program.empty() || program.find('/') != std::string_view::npos) {
        return std::nullopt;
    }
    size_t start = 0;
    // For "/a:/b" (size 5) the entries start at 0 and 3; start then becomes 6 and the loop ends.
    while (start <= pathList.size()) {
        size_t end = pathList.find(':', start);
        if (end == std::string_view::npos) {
            end = pathList.size();
        }
        const std::string_view dir = pathList.substr(start, end - start);
        start = end + 1;
        // An empty or relative entry names the working folder or a folder below it: skipped.
        if (dir.empty() || dir.front() != '/') {
            continue;
        }
        std::string candidate(dir);
        if (candidate.back() != '/') {
            candidate.push_back('/');
        }
        candidate.append(program);
        struct stat st {};
        // Folders can pass the X_OK test too, hence the check for a regular file.
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::nullopt;
}

bool OpenWebPage(const std::string& url) {
    if (!IsWebAddress(url)) {
        return false;
    }
    Spawner fake;
    {
        std::lock_guard<std::mutex> lock(spawnMutex);
        fake = fakeSpawner;
    }
    // The fake comes before the PATH search, so tests work without xdg-open installed.
    if (fake) {
        return fake(kWebPageOpener, {url}).has_value();
    }
    const char* pathList = std::getenv("PATH");
    auto program = FindOnSystemPath(kWebPageOpener, pathList ? pathList : kDefaultSystemPath);
    if (!program) {
        return false;
    }
    // The path found holds a '/', so posix_spawnp does not search PATH again and cannot reach the
    // skipped entries.
    return Spawn(*program, {url}).has_value();
}

void SetSpawnerForTests(Spawner spawner) {
    std::lock_guard<std::mutex> lock(spawnMutex);
    fakeSpawner = std::move(spawner);
}

} // namespace platform
