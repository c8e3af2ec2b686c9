#pragma once
// The running program's own folder and the ending of a helper process it started.
#include "platform/Spawn.h"

#include <filesystem>

namespace platform {

// The folder that holds the running executable (empty when it cannot be found).
std::filesystem::path ExecutableDir();
// Tests: the folder ExecutableDir gives (empty restores the real one).
void SetExecutableDirForTests(const std::filesystem::path& dir);
// Asks a process this program started to end (SIGTERM); the spawner's reaper collects it.
bool TerminateProcess(ProcessId pid);

} // namespace platform
