#pragma once
// Advisory single-instance locks: a held lock is a file in the runtime folder locked with flock.
// The lock is released when the object goes away or the process ends.
#include <filesystem>
#include <memory>
#include <string>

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
    explicit InstanceLock(int fd) : fd(fd) {}
    int fd;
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
