/*
 * Lays the data kinds end to end by adding up their sizes, so a kind's first index plus an item
 * number gives one index across them. The table is filled at startup or by the first lookup.
 */
#include "net/VersionManager.h"

#include "app/KVReport.h"

namespace {

constexpr uint32_t kSizes[CVersionManager::kKinds - 1] = {299592, 65536, 1024, 2048, 128, 8192, 50, 8182};
uint32_t firstIndex[CVersionManager::kKinds] = {};

void FillTable() {
    uint32_t at = 0;
    for (int k = 0; k < CVersionManager::kKinds - 1; ++k) {
        firstIndex[k] = at;
        at += kSizes[k];
    }
    firstIndex[CVersionManager::kKinds - 1] = at;
}

// The versioned index goes nowhere.
void VersionHook(uint32_t) {}

} // namespace

void CVersionManager::startup() {
    KVReport::print("CVersionManager::startup: begin.\n");
    FillTable();
}

void CVersionManager::shutdown() {}

uint32_t CVersionManager::FirstIndex(VersionKind kind) {
    // The last entry holds the total, 384752, so zero there means the table is still unfilled.
    if (firstIndex[kKinds - 1] == 0) {
        FillTable();
    }
    return firstIndex[static_cast<int>(kind)];
}

uint32_t CVersionManager::Size(VersionKind kind) {
    int k = static_cast<int>(kind);
    return k < kKinds - 1 ? kSizes[k] : 0;
}

void CVersionManager::Touch(VersionKind kind, uint32_t item) {
    VersionHook(FirstIndex(kind) + item);
}
