#include "platform/Files.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::atomic<bool> fileSyncEnabled{true};

} // namespace

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path, size_t maxBytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<unsigned long long>(st.st_size) > maxBytes) {
        ::close(fd);
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(st.st_size));
    uint8_t chunk[16384];
    for (;;) {
        ssize_t got = ::read(fd, chunk, sizeof(chunk));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        if (bytes.size() + static_cast<size_t>(got) > maxBytes) {
            ::close(fd);
            return std::nullopt;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    ::close(fd);
    return bytes;
}

void SetFileSyncEnabled(bool enabled) {
    fileSyncEnabled.store(enabled, std::memory_order_relaxed);
}

bool FileSyncEnabled() {
    return fileSyncEnabled.load(std::memory_order_relaxed);
}

bool SyncFileData(int fd) {
    if (!FileSyncEnabled()) {
        return true;
    }
    return ::fsync(fd) == 0;
}

bool SyncFolder(const std::filesystem::path& dir) {
    if (!FileSyncEnabled()) {
        return true;
    }
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes, bool privateFile) {
    std::filesystem::path dir = path.parent_path();
    if (dir.empty()) {
        dir = ".";
    }
    std::string temp = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        return false;
    }
    bool ok = ::fchmod(fd, privateFile ? 0600 : 0644) == 0;
    size_t done = 0;
    while (ok && done < bytes.size()) {
        ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            ok = false;
            break;
        }
        done += static_cast<size_t>(put);
    }
    if (ok && !SyncFileData(fd)) {
        ok = false;
    }
    if (::close(fd) != 0) {
        ok = false;
    }
    if (ok && ::rename(name.data(), path.c_str()) != 0) {
        ok = false;
    }
    if (!ok) {
        ::unlink(name.data());
    }
    return ok;
}

bool MakePrivate(const std::filesystem::path& path) {
    return ::chmod(path.c_str(), 0600) == 0;
}

bool IsRegularFile(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::vector<std::string>> SplitRelativeName(std::string_view relative) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find_first_of("/\\", start);
        if (end == std::string_view::npos) {
            end = relative.size();
        }
        std::string_view part = relative.substr(start, end - start);
        if (part == "." || part == "..") {
            return std::nullopt;
        }
        if (!part.empty()) {
            parts.emplace_back(part);
        }
        start = end + 1;
    }
    return parts;
}

namespace {

bool Exists(const std::filesystem::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The entry of dir whose name equals part without regard to ASCII case (the first in listing
// order when several do).
std::optional<std::string> FindEntryNoCase(const std::filesystem::path& dir, const std::string& part) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) {
        return std::nullopt;
    }
    std::optional<std::string> found;
    while (dirent* entry = ::readdir(d)) {
        if (::strcasecmp(entry->d_name, part.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    ::closedir(d);
    return found;
}

} // namespace

std::optional<std::filesystem::path> FindPathNoCase(const std::filesystem::path& base,
                                                    std::string_view relative) {
    auto parts = SplitRelativeName(relative);
    if (!parts || parts->empty()) {
        return std::nullopt;
    }
    std::filesystem::path current = base;
    for (const std::string& part : *parts) {
        std::filesystem::path exact = current / part;
        if (Exists(exact)) {
            current = exact;
            continue;
        }
        auto entry = FindEntryNoCase(current, part);
        if (!entry) {
            return std::nullopt;
        }
        current /= *entry;
    }
    return current;
}

} // namespace platform
