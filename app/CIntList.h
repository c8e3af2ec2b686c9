#pragma once
// A small list of 32-bit integers with a cursor that cycles (the credits screen keeps its song
// list in one). The owner chooses the capacity; additions past it are refused.
#include <cstddef>
#include <cstdint>
#include <vector>

class CIntList {
public:
    explicit CIntList(size_t capacity) : items(capacity, 0) {}
    void Clear();
    // False (nothing stored) when the list is full.
    bool Add(int32_t value);
    // The item at the cursor (0 for an empty list).
    int32_t GetCurrent() const;
    // Advances the cursor, back to 0 at the count, and returns the item there.
    int32_t GetNext();
    size_t Count() const { return count; }

private:
    std::vector<int32_t> items;
    size_t count = 0;
    size_t cursor = 0;
};
