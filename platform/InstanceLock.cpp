#include "platform/InstanceLock.h"

#include "platform/UserFolders.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {
namespace {

std::string LockPath(const std::string& name) {
    std::string file = SanitizeFolderName(name) + ".lock";
    return (RuntimeDir() / file).string();
}

int OpenLockFile(const std::string& name) {
    return ::open(LockPath(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

} // namespace

std::unique_ptr<InstanceLock> InstanceLock::TryAcquire(const std::string& name, LockStatus* status) {
    LockStatus ignored;
    LockStatus& result = status ? *status : ignored;
    int fd = OpenLockFile(name);
    if (fd < 0) {
        result = LockStatus::Failed;
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        result = errno == EWOULDBLOCK ? LockStatus::HeldElsewhere : LockStatus::Failed;
        ::close(fd);
        return nullptr;
    }
    result = LockStatus::Acquired;
    return std::unique_ptr<InstanceLock>(new InstanceLock(fd));
}

bool InstanceLock::IsHeldElsewhere(const std::string& name) {
    int fd = OpenLockFile(name);
    if (fd < 0) {
        return false;
    }
    bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd); // closing drops our lock if we got it
    return held;
}

InstanceLock::~InstanceLock() {
    if (fd >= 0) {
        ::flock(fd, LOCK_UN);
        ::close(fd);
    }
}

std::unique_ptr<FileLock> FileLock::Acquire(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return nullptr;
    }
    int locked;
    do {
        locked = ::flock(fd, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<FileLock>(new FileLock(fd));
}

FileLock::~FileLock() {
    ::flock(fd, LOCK_UN);
    ::close(fd);
}

} // namespace platform
