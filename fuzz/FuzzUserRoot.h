#pragma once
// Gives a fuzz target user folders of its own: one per process, so targets running side by side
// never share files, removed when the process ends. They lie in memory (/dev/shm) where the
// system has it, and nothing the targets write is flushed to the disk: a target writes thousands
// of throw-away files a second. Every target gets them before its first input
// (support/FuzzSetup.cpp).
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/UserFolders.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fuzzsupport {

// The folder for a target's scratch files: the memory file system when there is one to write to,
// the temporary folder otherwise. Also turns the flush to the disk off for the whole process.
inline const std::filesystem::path& ScratchFolder() {
    static const std::filesystem::path folder = [] {
        platform::SetFileSyncEnabled(false);
        const std::filesystem::path shm = "/dev/shm";
        std::error_code ec;
        if (std::filesystem::is_directory(shm, ec) && ::access(shm.c_str(), W_OK | X_OK) == 0) {
            return shm;
        }
        return std::filesystem::temp_directory_path();
    }();
    return folder;
}

// A file name of this process under the scratch folder (not created).
inline std::filesystem::path ScratchFile(const std::string& name) {
    return ScratchFolder() / ("korvane-fuzz-" + name + "-" + std::to_string(::getpid()));
}

// The user folders' root of this process, made by the first call (which names it).
inline const std::filesystem::path& UseTemporaryUserRoot(const std::string& name) {
    static std::filesystem::path root;
    if (root.empty()) {
        root = ScratchFile(name);
        std::filesystem::create_directories(root);
        platform::SetUserFoldersRoot(root);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(root, ec);
        });
    }
    return root;
}

// User folders of this process (as above) and an empty install folder that the registry names,
// so the file manager starts and finds no data files. Returns the root.
inline const std::filesystem::path& UseEmptyInstall(const std::string& name) {
    const std::filesystem::path& root = UseTemporaryUserRoot(name);
    std::filesystem::create_directories(root / "install");
    std::filesystem::create_directories(platform::ConfigDir());
    platform::Registry::Set("ExePath", (root / "install").string() + "/");
    return root;
}

} // namespace fuzzsupport
