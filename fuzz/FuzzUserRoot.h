#pragma once
// Gives a fuzz target user folders of its own under the temporary folder: one per process, so
// targets running side by side never share files, removed when the process ends.
#include "platform/UserFolders.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fuzzsupport {

inline const std::filesystem::path& UseTemporaryUserRoot(const char* name) {
    static std::filesystem::path root;
    if (root.empty()) {
        root = std::filesystem::temp_directory_path() /
               ("korvane-fuzz-" + std::string(name) + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root);
        platform::SetUserFoldersRoot(root);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(root, ec);
        });
    }
    return root;
}

} // namespace fuzzsupport
