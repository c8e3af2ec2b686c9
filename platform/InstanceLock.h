#pragma once
// Advisory single-instance locks: a held lock is a file in the runtime folder with a record lock
// on it, which belongs to this process alone (a forked child does not hold it). The lock is
// released when the object goes away or the process ends.
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

namespace platform {

enum class LockStatus {
    Acquired,      // the lock is ours
    HeldElsewhere, // another holder has it
    Failed,        // the lock file could not be opened
};

class InstanceLock {
public:
    // Takes the named lock; null when another holder has it or the lock file cannot be opened
    // (status, when given, says which).
    static std::unique_ptr<InstanceLock> TryAcquire(const std::string& name, LockStatus* status = nullptr);
    // True when another process holds the named lock (the lock is not kept).
    static bool IsHeldElsewhere(const std::string& name);

    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

private:
    InstanceLock(int fd, std::string path) : fd(fd), path(std::move(path)) {}
    int fd;
    std::string path;
};

// An exclusive advisory lock on a file (created when missing), held for the life of the object.
// Acquire waits while another process, or another FileLock of this process, holds it.
class FileLock {
public:
    static std::unique_ptr<FileLock> Acquire(const std::filesystem::path& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    explicit FileLock(int fd) : fd(fd) {}
    int fd;
};

} // namespace platform
