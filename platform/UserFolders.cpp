/*
 * Works out the per-user folders from the environment and builds paths inside them from outside
 * text. The folder functions share overrideRoot: while it is set, the environment is ignored.
 * Folders are created when asked for, on every call. Names pass through SanitizeFolderName, and
 * ConfinedPath then checks the joined result as well.
 */
#include "platform/UserFolders.h"

#include <cstdlib>
#include <system_error>

namespace platform {
namespace {

std::filesystem::path overrideRoot;

std::filesystem::path Home() {
    const char* home = std::getenv("HOME");
    return home && *home ? std::filesystem::path(home) : std::filesystem::temp_directory_path();
}

std::filesystem::path FromXdg(const char* variable, const char* fallback, const char* testName) {
    std::filesystem::path dir;
    if (!overrideRoot.empty()) {
        dir = overrideRoot / testName;
    } else {
        const char* value = std::getenv(variable);
        // Only an absolute value counts; a relative one would depend on the working directory, so
        // it is treated as unset.
        if (value && *value == '/') {
            dir = std::filesystem::path(value) / "korvane";
        } else {
            dir = Home() / fallback / "korvane";
        }
    }
    // A failure to create the folder is not reported here; the path is returned anyway and the
    // caller's first file access fails.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

} // namespace

std::filesystem::path ConfigDir() {
    return FromXdg("XDG_CONFIG_HOME", ".config", "config");
}
std::filesystem::path CacheDir() {
    return FromXdg("XDG_CACHE_HOME", ".cache", "cache");
}
std::filesystem::path StateDir() {
    return FromXdg("XDG_STATE_HOME", ".local/state", "state");
}

std::filesystem::path RuntimeDir() {
    // Handled apart from FromXdg because a runtime folder that cannot be created must also lead to
    // the cache folder.
    if (overrideRoot.empty()) {
        const char* value = std::getenv("XDG_RUNTIME_DIR");
        if (value && *value == '/') {
            std::filesystem::path dir = std::filesystem::path(value) / "korvane";
            std::error_code ec;
            std::filesystem::create_directories(dir, ec);
            if (!ec) {
                return dir;
            }
        }
        return CacheDir();
    }
    return FromXdg("XDG_RUNTIME_DIR", ".cache", "runtime");
}

void SetUserFoldersRoot(const std::filesystem::path& root) {
    overrideRoot = root;
}

std::string SanitizeFolderName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        // Unsigned, so that UTF-8 bytes from 0x80 up do not compare as negative and get replaced
        // as control characters.
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7F) {
            out.push_back('_');
        } else {
            out.push_back(c);
        }
    }
    // No component may be "." or ".." or start with a dot (hidden or parent references).
    for (char& c : out) {
        if (c != '.') {
            break;
        }
        c = '_';
    }
    if (out.empty()) {
        out.push_back('_');
    }
    return out;
}

std::optional<std::filesystem::path> ConfinedPath(const std::filesystem::path& root,
                                                  std::initializer_list<std::string_view> components) {
    std::filesystem::path result = root;
    for (std::string_view c : components) {
        result /= SanitizeFolderName(c);
    }
    std::filesystem::path normalRoot = root.lexically_normal();
    // Compares path text only, without touching the disk. A result outside root would give a
    // relative path that is empty or begins with "..".
    std::filesystem::path relative = result.lexically_normal().lexically_relative(normalRoot);
    if (relative.empty() || *relative.begin() == "..") {
        return std::nullopt;
    }
    return result;
}

} // namespace platform
