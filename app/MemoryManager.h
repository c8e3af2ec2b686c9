#pragma once
// Allocation wrappers and the pointer checks the whole program makes before it touches an object.
//
// Objects whose pointers are checked (world objects, draw items, gumps) derive from
// CValidatedObject, which keeps the validity stamp and registers each live object by address.
// A pointer that may dangle is checked with ValidatePointer / VALIDATE_POINTER: it is looked up
// among the live objects first, so a freed object's memory is never read to decide.
#include <cstddef>
#include <cstdint>

class MemoryManager {
public:
    // The stamp every live checked object carries.
    static constexpr uint32_t VALID_OBJECT_BIT_PATTERN = 0xFEEDBEEF;
    // The freed-memory fill; a pointer with this value (or the same fill in all 64 bits) is never
    // valid, and destructors leave it in the stamp.
    static constexpr uint32_t FREED_MEMORY_PATTERN = 0xDDDDDDDD;

    static void start();
    static void shutdown();

    // Zeroed memory of size bytes. Size 0 is reported and gets a one-byte block; a negative size
    // is reported and gets null. Running out of memory is fatal. The tag names the user in the
    // counts tests read.
    static void* GetMem(ptrdiff_t size, const char* tag = "");
    // Frees memory from GetMem; null and the freed pattern are ignored, and a pointer GetMem did
    // not hand out (or one freed already) is reported and left alone.
    static void FreeMem(void* pointer);

    // The raw check: callers pass the object's stamp as validationWord (or VALID_OBJECT_BIT_PATTERN
    // for a null pointer, so only the null test speaks) and their own file name and line.
    static bool validateRawPointer(const void* pointer, uint32_t validationWord, const char* file, int line);

    static bool IsFreedPattern(const void* pointer);

    // Tests: blocks from GetMem not yet freed (of one tag, or all with null).
    static size_t OutstandingAllocations(const char* tag = nullptr);
    static void ResetForTests();
};

class CValidatedObject {
public:
    CValidatedObject();
    CValidatedObject(const CValidatedObject& other);
    CValidatedObject& operator=(const CValidatedObject&) { return *this; } // each object keeps its own
    virtual ~CValidatedObject();

    uint32_t ValidationWord() const { return validationStamp; }

    // Whether a live checked object starts at this address. Never reads the address.
    static bool IsLive(const CValidatedObject* object);
    // Tests: how many checked objects are alive.
    static size_t LiveCount();

private:
    uint32_t validationStamp;
};

// The check for a pointer that may dangle: null, the freed pattern and an address where no
// checked object lives fail with validateRawPointer's messages; a live object is checked by its
// stamp.
bool ValidateObjectPointer(const CValidatedObject* object, const char* file, int line);

template <class T> bool ValidatePointer(const T* object, const char* file, int line) {
    // Converting to the base only adjusts the address; nothing is read through it.
    return ValidateObjectPointer(static_cast<const CValidatedObject*>(object), file, line);
}

#define VALIDATE_POINTER(p) ValidatePointer((p), __FILE__, __LINE__)
