#pragma once
// Starting other programs: posix_spawnp with an argument vector, never through a shell. Web
// pages (http and https only) open in the user's browser through xdg-open.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

using ProcessId = int;

// Starts program (looked up on PATH unless it holds a '/') with the arguments after argv[0].
// nullopt when it could not be started.
std::optional<ProcessId> Spawn(const std::string& program, const std::vector<std::string>& arguments);
// Waits for a process started by Spawn: its exit code (128 + signal number when killed),
// nullopt for a process that is not ours.
std::optional<int> WaitForExit(ProcessId pid);

// True for an http:// or https:// address with a host and without spaces or control characters.
bool IsWebAddress(std::string_view url);
// Opens a web page with xdg-open, found only in the absolute folders of PATH; refuses anything
// IsWebAddress rejects.
bool OpenWebPage(const std::string& url);
// The executable program in the first absolute folder of pathList (":"-separated) that holds
// it; empty and relative entries, which would name the working folder, are skipped.
std::optional<std::string> FindOnSystemPath(std::string_view program, std::string_view pathList);

// Tests: replaces the real spawner (nullptr restores it). It sees every Spawn, including
// OpenWebPage's.
using Spawner =
    std::function<std::optional<ProcessId>(const std::string& program, const std::vector<std::string>& args)>;
void SetSpawnerForTests(Spawner spawner);

} // namespace platform
