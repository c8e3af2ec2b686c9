#pragma once
// Advisory single-instance locks: a held lock is a file in the runtime folder locked with flock.
// The lock is released when the object goes away or the process ends.
#include <memory>
#include <string>

namespace platform {

class InstanceLock {
public:
    // Takes the named lock; null when another process holds it.
    static std::unique_ptr<InstanceLock> TryAcquire(const std::string& name);
    // True when another process holds the named lock (the lock is not kept).
    static bool IsHeldElsewhere(const std::string& name);

    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

private:
    explicit InstanceLock(int fd) : fd(fd) {}
    int fd;
};

} // namespace platform
