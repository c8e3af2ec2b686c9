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
        error = other.error;
        failedStep = other.failedStep;
    }
    return *this;
}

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

bool MappedFile::OpenReadOnly(const std::string& path) {
    Close();
    error = 0;
    failedStep = Step::None;
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return Fail(Step::Open, errno);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return Fail(Step::Map, errno);
    }
    if (!S_ISREG(st.st_mode) || st.st_size <= 0) {
        return Fail(Step::Map, EINVAL);
    }
    size_t length = static_cast<size_t>(st.st_size);
    void* view = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
    if (view == MAP_FAILED) {
        return Fail(Step::Map, errno);
    }
    ::madvise(view, length, MADV_RANDOM);
    base = static_cast<uint8_t*>(view);
    size = length;
    writable = false;
    return true;
}

bool MappedFile::OpenReadWrite(const std::string& path, size_t length) {
    Close();
    error = 0;
    failedStep = Step::None;
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return Fail(Step::Open, errno);
    }
    if (length == 0) {
        return Fail(Step::Map, EINVAL);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return Fail(Step::Map, errno);
    }
    if (static_cast<unsigned long long>(st.st_size) < length) {
        if (::ftruncate(fd, static_cast<off_t>(length)) != 0) {
            return Fail(Step::Map, errno);
        }
    }
    void* view = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (view == MAP_FAILED) {
        return Fail(Step::Map, errno);
    }
    ::madvise(view, length, MADV_RANDOM);
    base = static_cast<uint8_t*>(view);
    size = length;
    writable = true;
    return true;
}

void MappedFile::Flush() {
    if (base && writable) {
        ::msync(base, size, MS_SYNC);
    }
}

void MappedFile::Close() {
    if (base) {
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
