#include "app/PointerSet.h"

namespace {

constexpr size_t kFirstSize = 1024;
constexpr uint64_t kGoldenRatio = 0x9E3779B97F4A7C15ull;

} // namespace

size_t PointerSet::Home(uintptr_t key) const {
    // Fibonacci hashing of the address without its always-zero low bits.
    return static_cast<size_t>((static_cast<uint64_t>(key >> 3) * kGoldenRatio) >> shift);
}

void PointerSet::Grow() {
    std::vector<uintptr_t> old;
    old.swap(slots);
    const size_t size = old.empty() ? kFirstSize : old.size() * 2;
    slots.assign(size, 0);
    shift = 64;
    for (size_t s = size; s > 1; s >>= 1) {
        --shift;
    }
    count = 0;
    for (uintptr_t key : old) {
        if (key != 0) {
            Insert(reinterpret_cast<const void*>(key));
        }
    }
}

bool PointerSet::Insert(const void* p) {
    const uintptr_t key = reinterpret_cast<uintptr_t>(p);
    if (key == 0) {
        return false;
    }
    // At most half full, so every run stays short.
    if ((count + 1) * 2 > slots.size()) {
        Grow();
    }
    const size_t mask = slots.size() - 1;
    for (size_t i = Home(key);; i = (i + 1) & mask) {
        if (slots[i] == key) {
            return false;
        }
        if (slots[i] == 0) {
            slots[i] = key;
            ++count;
            return true;
        }
    }
}

bool PointerSet::Contains(const void* p) const {
    const uintptr_t key = reinterpret_cast<uintptr_t>(p);
    if (key == 0 || slots.empty()) {
        return false;
    }
    const size_t mask = slots.size() - 1;
    for (size_t i = Home(key);; i = (i + 1) & mask) {
        if (slots[i] == key) {
            return true;
        }
        if (slots[i] == 0) {
            return false;
        }
    }
}

bool PointerSet::Erase(const void* p) {
    const uintptr_t key = reinterpret_cast<uintptr_t>(p);
    if (key == 0 || slots.empty()) {
        return false;
    }
    const size_t mask = slots.size() - 1;
    size_t i = Home(key);
    while (slots[i] != key) {
        if (slots[i] == 0) {
            return false;
        }
        i = (i + 1) & mask;
    }
    // Backward shift: each later entry of the run that may sit in the hole moves into it.
    for (size_t j = (i + 1) & mask; slots[j] != 0; j = (j + 1) & mask) {
        const size_t home = Home(slots[j]);
        // The entry at j may move to i when its home does not lie cyclically in (i, j].
        const bool homeBetween = i <= j ? (home > i && home <= j) : (home > i || home <= j);
        if (!homeBetween) {
            slots[i] = slots[j];
            i = j;
        }
    }
    slots[i] = 0;
    --count;
    return true;
}
