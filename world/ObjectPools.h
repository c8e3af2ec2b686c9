#pragma once
// The pools statics, plain items and land cells come from. Each grows by whole blocks that are
// never returned, so walking allocates nothing once the pools have grown. An object is built
// in its slot when it is handed out and destroyed when it comes back, so a pooled object that
// was released is no longer a live object (and, under AddressSanitizer, its slot is poisoned
// until it is handed out again).
#include <cstddef>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define KORVANE_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVANE_POOL_ASAN 1
#endif
#endif
#ifdef KORVANE_POOL_ASAN
#include <sanitizer/asan_interface.h>
#endif

template <class T, int N> class ObjectPool {
public:
    static constexpr int kPerBlock = N;

    ObjectPool() = default;
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;
    ~ObjectPool() {
        for (void* b : blocks) {
            Unpoison(b, sizeof(T) * N);
            ::operator delete(b, std::align_val_t(alignof(T)));
        }
    }

    // A new object in the next free slot (address order within a fresh block).
    T* Take() {
        if (freeList.empty()) {
            Grow();
        }
        void* slot = freeList.back();
        freeList.pop_back();
        Unpoison(slot, sizeof(T));
        ++inUse;
        return new (slot) T();
    }
    // Destroys the object and keeps its slot for the next Take.
    void Give(T* object) {
        object->~T();
        Poison(object, sizeof(T));
        freeList.push_back(object);
        --inUse;
    }
    bool Owns(const void* p) const {
        for (void* b : blocks) {
            const char* c = static_cast<const char*>(b);
            if (p >= c && p < c + sizeof(T) * N) {
                return true;
            }
        }
        return false;
    }
    int InUse() const { return inUse; }
    int Allocated() const { return allocated; }
    size_t FreeCount() const { return freeList.size(); }

private:
    void Grow() {
        void* block = ::operator new(sizeof(T) * N, std::align_val_t(alignof(T)));
        blocks.push_back(block);
        allocated += N;
        T* slots = static_cast<T*>(block);
        for (int i = N - 1; i >= 0; --i) {
            freeList.push_back(slots + i);
        }
        Poison(block, sizeof(T) * N);
    }
    static void Poison([[maybe_unused]] void* p, [[maybe_unused]] size_t n) {
#ifdef KORVANE_POOL_ASAN
        ASAN_POISON_MEMORY_REGION(p, n);
#endif
    }
    static void Unpoison([[maybe_unused]] void* p, [[maybe_unused]] size_t n) {
#ifdef KORVANE_POOL_ASAN
        ASAN_UNPOISON_MEMORY_REGION(p, n);
#endif
    }

    std::vector<void*> blocks;
    std::vector<void*> freeList;
    int inUse = 0;
    int allocated = 0;
};

class CObj;
class CDynamicObj;
class CLandTile;
class CStretchedLandTile;

class ObjectPools {
public:
    static constexpr int kStaticsPerBlock = 512;
    static constexpr int kDynamicsPerBlock = 64;
    static constexpr int kLandPerBlock = 128;

    struct Counts {
        int inUse = 0;
        int allocated = 0;
    };
    static Counts Statics();
    static Counts Dynamics();
    static Counts Land();
    static Counts StretchedLand();

    static CObj* TakeStatic();
    static CDynamicObj* TakeDynamic();
    static CLandTile* TakeLand();
    static CStretchedLandTile* TakeStretchedLand();
    static void Give(CObj* object);
    static void Give(CDynamicObj* object);
    static void Give(CLandTile* tile);
    static void Give(CStretchedLandTile* tile);
};
