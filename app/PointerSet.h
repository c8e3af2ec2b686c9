#pragma once
// A set of addresses in one open-addressed table: no allocation per entry, so that objects made
// and destroyed by the thousand (land cells when the view jumps) register cheaply. Linear
// probing; a removal shifts the entries of its run back, so the table never holds tombstones.
#include <cstddef>
#include <cstdint>
#include <vector>

class PointerSet {
public:
    // Adds the address; false when it was there already.
    bool Insert(const void* p);
    // Removes the address; false when it was not there.
    bool Erase(const void* p);
    bool Contains(const void* p) const;
    size_t Size() const { return count; }

private:
    size_t Home(uintptr_t key) const;
    void Grow();

    std::vector<uintptr_t> slots; // 0 marks a free slot (no object lives at address 0)
    size_t count = 0;
    int shift = 64;
};
