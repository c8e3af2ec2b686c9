/*
 * Backs the allocation wrappers with a table of blocks keyed by address, and the pointer checks
 * with a separate set of live object addresses, each under its own mutex. GetMem enters a block,
 * and FreeMem releases memory only while its entry is still there, which is how foreign and
 * repeated frees are caught. CValidatedObject enters itself on construction and leaves on
 * destruction. ValidateObjectPointer asks that set before it reads a stamp, then leaves the
 * wording of the warning to validateRawPointer.
 */
#include "app/MemoryManager.h"

#include "app/KVReport.h"
#include "app/PointerSet.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

namespace {

struct Allocation {
    size_t size;
    // A copy, so the caller's text need not outlive the GetMem call; a null tag is stored as an
    // empty one.
    std::string tag;
};

struct MemoryState {
    bool started = false;
    std::mutex mutex;
    std::unordered_map<const void*, Allocation> blocks;
};

// Both registries outlive every object: they are never destroyed, so stops run from the exit
// list after static destruction has begun can still free memory and destroy objects.
MemoryState& Memory() {
    // Built on first use, so static objects constructed before main can already register; the
    // language runs this initialization once even when threads race to it.
    static MemoryState* state = new MemoryState;
    return *state;
}

struct LiveObjects {
    std::mutex mutex;
    PointerSet objects;
};

LiveObjects& Live() {
    static LiveObjects* live = new LiveObjects;
    return *live;
}

} // namespace

void MemoryManager::start() {
    KVReport::print("MemoryManager::start\n");
    MemoryState& m = Memory();
    if (!m.started) {
        m.started = true;
        KVReport::print("MemoryManager::started\n");
    }
}

// Frees no blocks and leaves the table as it is. GetMem and FreeMem do not consult the started
// flag, so both keep working after this call.
void MemoryManager::shutdown() {
    KVReport::print("MemoryManager::shutdown: stopping...\n");
    MemoryState& m = Memory();
    if (m.started) {
        KVReport::print("MemoryManager::report:\n");
        KVReport::print(" MemoryManager__OVERLOAD_GLOBAL_NEW_AND_DELETE not defined. nothing to report.\n");
        m.started = false;
        KVReport::print("MemoryManager::stopped.\n");
    }
}

void* MemoryManager::GetMem(ptrdiff_t size, const char* tag) {
    if (size <= 0) {
        KVReport::error("MemoryManager::GetMem: size <= 0\n");
        if (size < 0) {
            return nullptr; // a negative size is a caller's miscalculation, not a request
        }
    }
    // Size 0 gets this far after its error report and becomes one byte, so the caller still
    // receives a unique address that FreeMem can find.
    const size_t bytes = size > 0 ? static_cast<size_t>(size) : 1;
    void* m = std::calloc(1, bytes);
    if (m == nullptr) {
        KVReport::fatal("MemoryManager::GetMem: m == 0\n");
        return nullptr;
    }
    MemoryState& state = Memory();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.blocks[m] = Allocation{bytes, tag ? tag : ""};
    return m;
}

void MemoryManager::FreeMem(void* pointer) {
    if (pointer == nullptr || IsFreedPattern(pointer)) {
        return;
    }
    MemoryState& state = Memory();
    {
        // Look-up, erase and free share one lock, so of two threads freeing the same block only
        // one finds the entry. The braces end the lock before the error report below.
        std::lock_guard<std::mutex> lock(state.mutex);
        auto it = state.blocks.find(pointer);
        if (it != state.blocks.end()) {
            state.blocks.erase(it);
            std::free(pointer);
            return;
        }
    }
    KVReport::error("MemoryManager::FreeMem: pointer '%p' was not given out by GetMem or is freed already. "
                    "not freeing it.\n",
                    pointer);
}

bool MemoryManager::IsFreedPattern(const void* pointer) {
    const uintptr_t value = reinterpret_cast<uintptr_t>(pointer);
    // Where pointers have 32 bits the cast cuts the second constant to 0xDDDDDDDD, and both tests
    // become the same.
    return value == FREED_MEMORY_PATTERN || value == static_cast<uintptr_t>(0xDDDDDDDDDDDDDDDDull);
}

// Tests only the values passed in and never reads through the pointer, so it can be called with a
// stale address. The order decides which warning is printed: null, then the freed pattern, then
// the stamp.
bool MemoryManager::validateRawPointer(const void* pointer, uint32_t validationWord, const char* file,
                                       int line) {
    if (pointer == nullptr) {
        KVReport::warning("MemoryManager::validateRawPointer: p == 0, from file '%s', line '%d'\n", file,
                          line);
        return false;
    }
    if (IsFreedPattern(pointer)) {
        KVReport::warning("MemoryManager::validateRawPointer: p == 0xdddddddd, from file '%s', line '%d'\n",
                          file, line);
        return false;
    }
    if (validationWord == VALID_OBJECT_BIT_PATTERN) {
        return true;
    }
    KVReport::warning(
        "MemoryManager::validateRawPointer: validation_code != MemoryManager::VALID_OBJECT_BIT_PATTERN, "
        "from file '%s', line '%d'\n",
        file, line);
    return false;
}

size_t MemoryManager::OutstandingAllocations(const char* tag) {
    MemoryState& state = Memory();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!tag) {
        return state.blocks.size();
    }
    size_t count = 0;
    for (const auto& [pointer, block] : state.blocks) {
        // Compares the text, not the address, and adds 1 for a match. An empty tag therefore
        // counts the untagged blocks, while null counts them all.
        count += block.tag == tag;
    }
    return count;
}

void MemoryManager::ResetForTests() {
    MemoryState& state = Memory();
    std::lock_guard<std::mutex> lock(state.mutex);
    for (const auto& [pointer, block] : state.blocks) {
        std::free(const_cast<void*>(pointer));
    }
    state.blocks.clear();
    state.started = false;
}

CValidatedObject::CValidatedObject() : validationStamp(MemoryManager::VALID_OBJECT_BIT_PATTERN) {
    LiveObjects& live = Live();
    std::lock_guard<std::mutex> lock(live.mutex);
    live.objects.Insert(this);
}

// Delegates so that a copy gets a fresh stamp and its own entry in the live set; nothing is taken
// from the source object.
CValidatedObject::CValidatedObject(const CValidatedObject&) : CValidatedObject() {}

CValidatedObject::~CValidatedObject() {
    {
        // Derived destructors have already run by now, so the object counts as live throughout
        // them. The entry goes before the stamp is overwritten.
        LiveObjects& live = Live();
        std::lock_guard<std::mutex> lock(live.mutex);
        live.objects.Erase(this);
    }
    // Overwrite the stamp so that even a raw check of stale memory fails (a volatile store, so the
    // compiler keeps it although the object ends here).
    *static_cast<volatile uint32_t*>(&validationStamp) = MemoryManager::FREED_MEMORY_PATTERN;
}

bool CValidatedObject::IsLive(const CValidatedObject* object) {
    LiveObjects& live = Live();
    std::lock_guard<std::mutex> lock(live.mutex);
    return live.objects.Contains(object);
}

size_t CValidatedObject::LiveCount() {
    LiveObjects& live = Live();
    std::lock_guard<std::mutex> lock(live.mutex);
    return live.objects.Size();
}

bool ValidateObjectPointer(const CValidatedObject* object, const char* file, int line) {
    if (object == nullptr || MemoryManager::IsFreedPattern(object)) {
        return MemoryManager::validateRawPointer(object, MemoryManager::VALID_OBJECT_BIT_PATTERN, file, line);
    }
    // A stale address is passed on with the freed pattern as its stamp, which cannot equal the
    // valid one, so the stamp warning is printed without touching the memory.
    if (!CValidatedObject::IsLive(object)) {
        // Gone (or never one of ours): its memory is not read.
        return MemoryManager::validateRawPointer(object, MemoryManager::FREED_MEMORY_PATTERN, file, line);
    }
    return MemoryManager::validateRawPointer(object, object->ValidationWord(), file, line);
}
