#pragma once
// Memory-mapped files: CMMF maps a whole file read-only, CMMF_Wr maps a file of a given size for
// reading and writing (the file is created or grown to that size). Both keep their own copy of
// the file name and can be opened again after close.
#include "platform/MappedFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

class CMMF {
public:
    explicit CMMF(const char* name);
    ~CMMF();
    CMMF(const CMMF&) = delete;
    CMMF& operator=(const CMMF&) = delete;

    void setName(const char* newName);
    // Maps the whole file; the base address, or null after an "MMF Error" message box.
    void* open();
    // Copies length bytes from base + offset. A range outside the mapping copies nothing and
    // returns false (the destination is zero-filled).
    bool read(size_t offset, size_t length, void* destination) const;
    // Unmaps the view; nothing when not mapped.
    void close();

    const uint8_t* getBase() const { return base; }
    size_t getSize() const { return size; }
    const char* getName() const { return name.c_str(); }
    bool isOpen() const { return base != nullptr; }

    // Called when the system runs out of memory or address space while mapping; the shell
    // installs its out-of-memory stop. The default makes a fatal report.
    using OutOfMemoryHandlerFn = void (*)();
    static void SetOutOfMemoryHandler(OutOfMemoryHandlerFn handler);
    static void OutOfMemory();

private:
    platform::MappedFile mapping;
    const uint8_t* base = nullptr;
    size_t size = 0;
    std::string name;
};

class CMMF_Wr {
public:
    CMMF_Wr(const char* theName, int theSize);
    // Flushes the view to the file, unmaps and closes.
    ~CMMF_Wr();
    CMMF_Wr(const CMMF_Wr&) = delete;
    CMMF_Wr& operator=(const CMMF_Wr&) = delete;

    void setName(const char* newName);
    // Opens or creates the file and maps exactly the stored size; the base or null.
    void* Open();
    void close();

    uint8_t* getBase() const { return base; }
    size_t getSize() const { return size; }
    const char* getName() const { return name.c_str(); }

private:
    platform::MappedFile mapping;
    uint8_t* base = nullptr;
    size_t size = 0;
    std::string name;
};
