#include "platform/InstanceLock.h"

#include "platform/UserFolders.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <unistd.h>

namespace platform {
namespace {

std::string LockPath(const std::string& name) {
    std::string file = SanitizeFolderName(name) + ".lock";
    return (RuntimeDir() / file).string();
}

int OpenLockFile(const std::string& path) {
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

// The instance locks are record locks, which belong to the process that took them: a child made
// by fork() (a message box is shown from one) does not hold them, so a client killed while its
// child lives on leaves nothing locked. A record lock goes when its process closes any descriptor
// of the file, so this process opens a held lock's file only once; the names it holds are kept
// here, and a second holder inside the process is refused from this list.
// Never destroyed: locks held by other static objects are released after this file's statics go.
std::mutex& HeldMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::set<std::string>& Held() {
    static auto* held = new std::set<std::string>;
    return *held;
}

struct flock WholeFile(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return lock;
}

} // namespace

std::unique_ptr<InstanceLock> InstanceLock::TryAcquire(const std::string& name, LockStatus* status) {
    LockStatus ignored;
    LockStatus& result = status ? *status : ignored;
    const std::string path = LockPath(name);
    std::lock_guard<std::mutex> guard(HeldMutex());
    if (Held().count(path) != 0) {
        result = LockStatus::HeldElsewhere;
        return nullptr;
    }
    int fd = OpenLockFile(path);
    if (fd < 0) {
        result = LockStatus::Failed;
        return nullptr;
    }
    struct flock lock = WholeFile(F_WRLCK);
    if (::fcntl(fd, F_SETLK, &lock) != 0) {
        result = errno == EACCES || errno == EAGAIN ? LockStatus::HeldElsewhere : LockStatus::Failed;
        ::close(fd);
        return nullptr;
    }
    Held().insert(path);
    result = LockStatus::Acquired;
    return std::unique_ptr<InstanceLock>(new InstanceLock(fd, path));
}

bool InstanceLock::IsHeldElsewhere(const std::string& name) {
    const std::string path = LockPath(name);
    std::lock_guard<std::mutex> guard(HeldMutex());
    if (Held().count(path) != 0) {
        return true;
    }
    int fd = OpenLockFile(path);
    if (fd < 0) {
        return false;
    }
    // Only asks: nothing is taken, so closing the descriptor loses nothing of ours.
    struct flock lock = WholeFile(F_WRLCK);
    const bool held = ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

InstanceLock::~InstanceLock() {
    std::lock_guard<std::mutex> guard(HeldMutex());
    if (fd >= 0) {
        ::close(fd); // closing ends the record lock
    }
    Held().erase(path);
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
