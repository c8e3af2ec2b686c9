#pragma once
// File helpers the program needs beyond the standard streams: whole-file reads with a size cap,
// atomic replacement (temporary file in the same folder, then rename), and finding a name the
// program spells with "\" separators and in any letter case.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Reads a regular file of at most maxBytes bytes; nullopt when it is missing, unreadable or
// larger than the cap.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path, size_t maxBytes);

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

// Replaces path with bytes: writes a temporary file next to it, syncs it and renames it into
// place, so a reader sees either the old or the new file, never a part. A private file gets mode
// 0600, others 0644. Returns false (and leaves the old file alone) on any failure.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes, bool privateFile = false);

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
