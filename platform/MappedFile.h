#pragma once
// A file mapped into memory with mmap: read-only over the whole file, or read-write over a fixed
// size (the file grows to that size when it is shorter). Failures keep the system error number
// and the step that failed so callers can word their own message.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class MappedFile {
public:
    enum class Step { None, Open, Map };

    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;

    // Maps the whole file for reading. An empty file cannot be mapped (the map step fails with
    // EINVAL).
    bool OpenReadOnly(const std::string& path);
    // Opens or creates the file for reading and writing and maps exactly size bytes of it.
    bool OpenReadWrite(const std::string& path, size_t size);
    // Writes the mapped bytes back to the file (read-write mappings only).
    void Flush();
    // Unmaps and closes; harmless when nothing is mapped.
    void Close();

    bool IsOpen() const { return base != nullptr; }
    uint8_t* Data() const { return base; }
    size_t Size() const { return size; }
    // The system error number of the last failure (0 after a success).
    int Error() const { return error; }
    Step FailedStep() const { return failedStep; }
    bool OutOfMemory() const;

private:
    bool Fail(Step step, int err);
    // Closes what is open, then opens path with the open(2) flags.
    bool OpenFile(const std::string& path, int flags);
    // Maps length bytes of the open file.
    bool MapView(size_t length, bool write);

    int fd = -1;
    uint8_t* base = nullptr;
    size_t size = 0;
    bool writable = false;
    int error = 0;
    Step failedStep = Step::None;
};

} // namespace platform
