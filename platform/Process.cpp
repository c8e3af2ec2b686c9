/*
 * Finds the executable's folder through the /proc/self/exe link, unless a test has set another,
 * and ends a helper process with SIGTERM.
 */
#include "platform/Process.h"

#include <csignal>
#include <sys/types.h>
#include <system_error>

namespace platform {
namespace {

std::filesystem::path executableDirOverride;

} // namespace

std::filesystem::path ExecutableDir() {
    if (!executableDirOverride.empty()) {
        return executableDirOverride;
    }
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        return {};
    }
    return exe.parent_path();
}

void SetExecutableDirForTests(const std::filesystem::path& dir) {
    executableDirOverride = dir;
}

bool TerminateProcess(ProcessId pid) {
    // To kill(), 0 and negative numbers mean process groups, not one process.
    if (pid <= 0) {
        return false;
    }
    return ::kill(pid, SIGTERM) == 0;
}

} // namespace platform
