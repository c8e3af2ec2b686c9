#pragma once
// File helpers the program needs beyond the standard streams: whole-file reads with a size cap,
// atomic replacement (temporary file in the same folder, then rename), and finding a name the
// program spells with "\" separators and in any letter case.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Reads a regular file of at most maxBytes bytes; nullopt when it is missing, unreadable or
// larger than the cap.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path, size_t maxBytes);

// The first maxBytes bytes of a regular file; cut says whether the file was longer. nullopt
// when it is missing, unreadable or not a regular file.
std::optional<std::vector<uint8_t>> ReadFileHead(const std::filesystem::path& path, size_t maxBytes,
                                                 bool& cut);

// Whether the program flushes what it writes to the disk (SyncFileData and SyncFolder). On
// unless turned off; one switch for the whole process. Only programs that write thousands of
// throw-away files (the fuzz targets) turn it off: a crash may then lose the latest writes, never
// half-write a file, as the rename stays atomic.
void SetFileSyncEnabled(bool enabled);
bool FileSyncEnabled();

// Flush a file's bytes, or a folder's entries, to the disk. Every sync the program makes goes
// through one of these two. True when it did, or when syncing is off.
bool SyncFileData(int fd);
bool SyncFolder(const std::filesystem::path& dir);

// Replaces path with bytes: writes a temporary file next to it, syncs it, renames it into place
// and syncs the folder, so a reader sees either the old or the new file, never a part, and the
// new name survives a crash. A private file gets mode 0600, others 0644. A symbolic link at path
// is refused, never followed or replaced. Returns false (and leaves the old file alone) on any
// failure.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes, bool privateFile = false);

// True when path, with every link in its folders resolved, lies inside root, and path itself is
// not a symbolic link. The folder holding path must exist.
bool StaysUnder(const std::filesystem::path& root, const std::filesystem::path& path);

enum class WriteStatus {
    Written,
    Refused,     // outside root, or a symbolic link: never opened
    OpenFailed,  // the temporary file could not be created
    WriteFailed, // writing, syncing or renaming failed; the old file is unchanged
};
// WriteFileAtomic for a file of the user's folders: refused unless StaysUnder (root, path).
WriteStatus WriteUserFile(const std::filesystem::path& root, const std::filesystem::path& path,
                          std::string_view bytes, bool privateFile = false);

// Opens a file for writing like fopen with mode ("w", "a", "r+", "w+", "a+", each with an
// optional "b"), but never through a symbolic link at its last component and only when it stays
// under root. Null on failure.
FILE* OpenUserFileForWriting(const std::filesystem::path& root, const std::filesystem::path& path,
                             const char* mode);

enum class CreateStatus { Created, Exists, Failed };
// Creates path holding bytes only when no file of that name exists: it appears whole or not at
// all, and of two processes creating it at once exactly one succeeds (the other gets Exists).
CreateStatus CreateFileExclusive(const std::filesystem::path& path, std::string_view bytes, bool privateFile);

// Removes the temporary files that an interrupted WriteFileAtomic left in dir and the folders
// below it (no link is followed). Returns how many were removed.
int RemoveInterruptedWrites(const std::filesystem::path& dir);
// True for a name WriteFileAtomic gives its temporary files.
bool IsInterruptedWriteName(std::string_view fileName);

// Makes a file readable and writable by its owner only.
bool MakePrivate(const std::filesystem::path& path);

bool IsRegularFile(const std::filesystem::path& path);

// Looks for relative (components split at "/" or "\") below base, matching each component first
// exactly and then without regard to ASCII letter case. Components "." and ".." and empty ones
// are refused, so the result always lies below base. nullopt when nothing matches.
std::optional<std::filesystem::path> FindPathNoCase(const std::filesystem::path& base,
                                                    std::string_view relative);

// The components of a name spelled with "\" or "/" separators, without empty ones; nullopt when
// one of them is "." or "..".
std::optional<std::vector<std::string>> SplitRelativeName(std::string_view relative);

} // namespace platform
