/*
 * Reads capped files, writes files so that a reader does not meet half of one, and finds names
 * without regard to letter case, directly on POSIX calls. Writers build a temporary file beside
 * the target through WriteTemporary, then rename it over the old file or link it to a new name,
 * and sync the folder last. The variants for user folders first ask StaysUnder whether the
 * resolved folder lies inside the root. The only state kept between calls is the sync switch,
 * which SyncFileData and SyncFolder consult. RemoveInterruptedWrites relies on the name pattern
 * that WriteTemporary produces, so the two must change together.
 */
#include "platform/Files.h"

#include <algorithm>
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

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path, size_t maxBytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    // The checks use the open descriptor, so they describe the very file that is read even if the
    // name is replaced meanwhile.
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
        // The size from fstat is only a first test: a file that grows while it is read still hits
        // the cap here.
        if (bytes.size() + static_cast<size_t>(got) > maxBytes) {
            ::close(fd);
            return std::nullopt;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    ::close(fd);
    return bytes;
}

namespace {

// Temporary files of WriteFileAtomic: "." + the file's name + TEMP_MARK + six characters.
constexpr std::string_view TEMP_MARK = ".kvtmp-";
// Must equal the number of X characters in the mkostemp template, because IsInterruptedWriteName
// counts back from the end of the name with it.
constexpr size_t TEMP_UNIQUE_LENGTH = 6;

// Uses lstat, since stat would report the link's target. A missing path counts as not a link,
// which lets new files be written.
bool IsSymbolicLink(const std::filesystem::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// write may take fewer bytes than offered, so the loop goes on from the count already done; an
// interrupted call is simply repeated.
bool WriteAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<size_t>(put);
    }
    return true;
}

// A bare name such as "a.txt" has an empty parent path, which the system calls would reject, so it
// becomes ".".
std::filesystem::path FolderOf(const std::filesystem::path& path) {
    std::filesystem::path dir = path.parent_path();
    return dir.empty() ? std::filesystem::path(".") : dir;
}

// A new temporary file next to path, holding bytes and synced; its name in name. -1 when it
// could not be created, -2 when it was created but could not be written (it is removed).
int WriteTemporary(const std::filesystem::path& path, std::string_view bytes, bool privateFile,
                   std::vector<char>& name) {
    std::string temp =
        (FolderOf(path) / ("." + path.filename().string() + std::string(TEMP_MARK) + "XXXXXX")).string();
    name.assign(temp.begin(), temp.end());
    // mkostemp replaces the six X characters in place and needs a terminated, writable buffer;
    // afterwards the caller finds the real name there.
    name.push_back('\0');
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    // fchmod sets the exact mode whatever the umask is. The data is synced before the caller
    // renames or links the file, so the final name does not reach the disk ahead of its contents.
    bool ok = ::fchmod(fd, privateFile ? 0600 : 0644) == 0 && WriteAll(fd, bytes) && SyncFileData(fd);
    // A delayed write error may surface only at close, so a failing close counts as a failed
    // write.
    if (::close(fd) != 0) {
        ok = false;
    }
    if (!ok) {
        ::unlink(name.data());
        return -2;
    }
    return 0;
}

WriteStatus WriteAtomic(const std::filesystem::path& path, std::string_view bytes, bool privateFile) {
    if (IsSymbolicLink(path)) {
        return WriteStatus::Refused;
    }
    std::vector<char> name;
    int made = WriteTemporary(path, bytes, privateFile, name);
    if (made == -1) {
        return WriteStatus::OpenFailed;
    }
    if (made != 0) {
        return WriteStatus::WriteFailed;
    }
    // Both names are in the same folder, so rename can swap them in one step. On failure the old
    // file is untouched and only the temporary one is removed.
    if (::rename(name.data(), path.c_str()) != 0) {
        ::unlink(name.data());
        return WriteStatus::WriteFailed;
    }
    SyncFolder(FolderOf(path));
    return WriteStatus::Written;
}

} // namespace

std::optional<std::vector<uint8_t>> ReadFileHead(const std::filesystem::path& path, size_t maxBytes,
                                                 bool& cut) {
    cut = false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(std::min(static_cast<size_t>(st.st_size), maxBytes));
    uint8_t chunk[16384];
    for (;;) {
        // Each read is limited to the room left. With maxBytes 20000 and a longer file, full reads
        // ask for 16384, then 3616, then 0, which leads to the one-byte probe. A cap of 0 goes
        // straight to the probe.
        const size_t want = std::min(sizeof(chunk), maxBytes - bytes.size());
        if (want == 0) {
            // At the cap: one more byte says whether the file goes on.
            uint8_t extra = 0;
            ssize_t more;
            do {
                more = ::read(fd, &extra, 1);
            } while (more < 0 && errno == EINTR);
            cut = more > 0;
            break;
        }
        ssize_t got = ::read(fd, chunk, want);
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
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    ::close(fd);
    return bytes;
}

namespace {
// Relaxed order is enough because the flag guards no other data.
std::atomic<bool> fileSyncEnabled{true};
} // namespace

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
    return WriteAtomic(path, bytes, privateFile) == WriteStatus::Written;
}

// Resolves the folder rather than path itself, since the file may not exist yet; the last
// component is checked separately for being a link or a name like "..". If root or the folder
// cannot be resolved, the answer is false.
bool StaysUnder(const std::filesystem::path& root, const std::filesystem::path& path) {
    std::error_code ec;
    const std::filesystem::path realRoot = std::filesystem::canonical(root, ec);
    if (ec) {
        return false;
    }
    const std::filesystem::path realFolder = std::filesystem::canonical(FolderOf(path), ec);
    if (ec || IsSymbolicLink(path) || path.filename().empty() || path.filename() == "." ||
        path.filename() == "..") {
        return false;
    }
    // The comparison goes by whole components. With root /u/save, folder /u/save/a gives "a" and
    // the root itself gives ".", both accepted; /u/save2 gives "../save2" and is refused.
    const std::filesystem::path relative = realFolder.lexically_relative(realRoot);
    return !relative.empty() && *relative.begin() != "..";
}

WriteStatus WriteUserFile(const std::filesystem::path& root, const std::filesystem::path& path,
                          std::string_view bytes, bool privateFile) {
    if (!StaysUnder(root, path)) {
        return WriteStatus::Refused;
    }
    return WriteAtomic(path, bytes, privateFile);
}

FILE* OpenUserFileForWriting(const std::filesystem::path& root, const std::filesystem::path& path,
                             const char* mode) {
    if (!mode || !StaysUnder(root, path)) {
        return nullptr;
    }
    const bool plus = std::strchr(mode, '+') != nullptr;
    // O_NOFOLLOW makes the open itself fail on a link at the last component, even one put there
    // after StaysUnder looked.
    int flags = O_CLOEXEC | O_NOFOLLOW;
    // Translates the fopen letter into open flags: "w+b" becomes O_RDWR with O_CREAT and O_TRUNC.
    // "r+" has no O_CREAT, so the file must already exist.
    switch (mode[0]) {
    case 'w':
        flags |= (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
        break;
    case 'a':
        flags |= (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        break;
    case 'r':
        if (!plus) {
            return nullptr; // not a write mode
        }
        flags |= O_RDWR;
        break;
    default:
        return nullptr;
    }
    int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) {
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    // On success the stream owns the descriptor and the caller's fclose closes both; on failure
    // the descriptor still has to be closed here.
    FILE* stream = ::fdopen(fd, mode);
    if (!stream) {
        ::close(fd);
    }
    return stream;
}

CreateStatus CreateFileExclusive(const std::filesystem::path& path, std::string_view bytes,
                                 bool privateFile) {
    // The file is written under a temporary name and linked into place: the link fails when
    // the name exists, and a reader never sees a part of the file.
    std::vector<char> name;
    if (WriteTemporary(path, bytes, privateFile, name) != 0) {
        return CreateStatus::Failed;
    }
    const int linked = ::link(name.data(), path.c_str());
    // Saved at once, because the unlink that follows may overwrite errno.
    const int linkError = errno;
    ::unlink(name.data());
    if (linked == 0) {
        SyncFolder(FolderOf(path));
        return CreateStatus::Created;
    }
    if (linkError == EEXIST) {
        return CreateStatus::Exists;
    }
    // Only these errors, which can mean that links are not supported here, lead to the fallback;
    // others, such as a full disk, end the call.
    if (linkError != EPERM && linkError != EOPNOTSUPP && linkError != EXDEV) {
        return CreateStatus::Failed;
    }
    // A file system without hard links: an exclusive create, written in place.
    int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, privateFile ? 0600 : 0644);
    if (fd < 0) {
        return errno == EEXIST ? CreateStatus::Exists : CreateStatus::Failed;
    }
    bool ok = WriteAll(fd, bytes) && SyncFileData(fd);
    if (::close(fd) != 0) {
        ok = false;
    }
    // O_EXCL succeeded, so the name removed here is one this call created, not somebody else's
    // file.
    if (!ok) {
        ::unlink(path.c_str());
        return CreateStatus::Failed;
    }
    SyncFolder(FolderOf(path));
    return CreateStatus::Created;
}

bool IsInterruptedWriteName(std::string_view fileName) {
    // The shortest match is a dot, one character of the file's name, the mark and six more, 15 in
    // all. For ".a.kvtmp-Ab12Cd" the mark is expected at 15 - 6 - 7 = 2.
    if (fileName.size() < 2 + TEMP_MARK.size() + TEMP_UNIQUE_LENGTH || fileName[0] != '.') {
        return false;
    }
    const size_t mark = fileName.size() - TEMP_UNIQUE_LENGTH - TEMP_MARK.size();
    return fileName.substr(mark, TEMP_MARK.size()) == TEMP_MARK;
}

// A temporary file still being written has the same kind of name, so running this alongside a
// writer in the same tree would remove its file and make its rename or link fail. A folder that
// cannot be opened counts as 0.
int RemoveInterruptedWrites(const std::filesystem::path& dir) {
    int removed = 0;
    DIR* d = ::opendir(dir.c_str());
    if (!d) {
        return 0;
    }
    // Subfolders are collected first and visited after closedir, so the recursion holds one
    // directory open at a time however deep the tree is.
    std::vector<std::string> folders;
    while (dirent* entry = ::readdir(d)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        struct stat st {};
        const std::filesystem::path path = dir / name;
        // lstat reports a link to a folder as a link, so it is neither entered nor removed.
        if (::lstat(path.c_str(), &st) != 0) {
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            folders.push_back(name);
        } else if (S_ISREG(st.st_mode) && IsInterruptedWriteName(name) && ::unlink(path.c_str()) == 0) {
            ++removed;
        }
    }
    ::closedir(d);
    for (const std::string& folder : folders) {
        removed += RemoveInterruptedWrites(dir / folder);
    }
    return removed;
}

bool MakePrivate(const std::filesystem::path& path) {
    return ::chmod(path.c_str(), 0600) == 0;
}

bool IsRegularFile(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Empty parts are dropped, so "/a//b" gives "a" and "b", and an empty name gives an empty list
// rather than nullopt.
std::optional<std::vector<std::string>> SplitRelativeName(std::string_view relative) {
    std::vector<std::string> parts;
    size_t start = 0;
    // For "a/" the second round starts at 2, equal to the size, and finds an empty part; start
    // then becomes 3 and the loop ends.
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

// Walks down one component at a time and does not go back: if "Data" matches exactly but lacks the
// next part, a sibling "data" is not tried. Parts contain no separator, so appending one cannot
// replace base with an absolute path.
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
        // Appends the spelling found on disk, not the requested one, so the result can be opened
        // on a case-sensitive file system.
        current /= *entry;
    }
    return current;
}

} // namespace platform
