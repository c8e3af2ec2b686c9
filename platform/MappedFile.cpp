/*
 * Maps a file into memory as a shared view and owns both the descriptor and the mapping. Both open
 * calls go through OpenFile, which drops any earlier mapping, then settle a length and finish in
 * MapView. Each failing step returns through Fail, which records the cause and leaves the object
 * closed.
 */
#include "platform/MappedFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

MappedFile::~MappedFile() {
    Close();
}

// The members' default initialisers have already run, so the Close inside the assignment finds
// nothing to release.
MappedFile::MappedFile(MappedFile&& other) noexcept {
    *this = std::move(other);
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        Close();
        fd = std::exchange(other.fd, -1);
        base = std::exchange(other.base, nullptr);
        size = std::exchange(other.size, 0);
        writable = std::exchange(other.writable, false);
        // The error state is copied, so the source still reports its last failure.
        error = other.error;
        failedStep = other.failedStep;
    }
    return *this;
}

// Callers pass errno as an argument, so it is read before the close here can overwrite it. The
// result is false so that callers can return it directly.
bool MappedFile::Fail(Step step, int err) {
    error = err;
    failedStep = step;
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    base = nullptr;
    size = 0;
    return false;
}

bool MappedFile::OutOfMemory() const {
    return error == ENOMEM;
}

bool MappedFile::OpenFile(const std::string& path, int flags) {
    Close();
    error = 0;
    failedStep = Step::None;
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
    if (fd < 0) {
        return Fail(Step::Open, errno);
    }
    return true;
}

bool MappedFile::MapView(size_t length, bool write) {
    void* view = ::mmap(nullptr, length, write ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd, 0);
    if (view == MAP_FAILED) {
        return Fail(Step::Map, errno);
    }
    ::madvise(view, length, MADV_RANDOM);
    base = static_cast<uint8_t*>(view);
    size = length;
    writable = write;
    return true;
}

bool MappedFile::OpenReadOnly(const std::string& path) {
    if (!OpenFile(path, O_RDONLY)) {
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return Fail(Step::Map, errno);
    }
    if (!S_ISREG(st.st_mode) || st.st_size <= 0) {
        return Fail(Step::Map, EINVAL);
    }
    return MapView(static_cast<size_t>(st.st_size), false);
}

bool MappedFile::OpenReadWrite(const std::string& path, size_t length) {
    if (!OpenFile(path, O_RDWR | O_CREAT)) {
        return false;
    }
    if (length == 0) {
        return Fail(Step::Map, EINVAL);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return Fail(Step::Map, errno);
    }
    // Touching mapped pages wholly past the end of the file raises SIGBUS, so a 100-byte file
    // mapped at 8192 is first extended to 8192. A longer file keeps its length.
    if (static_cast<unsigned long long>(st.st_size) < length) {
        if (::ftruncate(fd, static_cast<off_t>(length)) != 0) {
            return Fail(Step::Map, errno);
        }
    }
    return MapView(length, true);
}

void MappedFile::Flush() {
    if (base && writable) {
        ::msync(base, size, MS_SYNC);
    }
}

void MappedFile::Close() {
    if (base) {
        // Flush needs base and writable as they were, so it runs before the unmapping and the
        // resets.
        Flush();
        ::munmap(base, size);
        base = nullptr;
    }
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    size = 0;
    writable = false;
}

} // namespace platform
