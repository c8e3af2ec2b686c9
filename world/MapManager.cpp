#include "world/MapManager.h"

#include "app/KVReport.h"

namespace {
int invalidateCount = 0;
} // namespace

void MapManager::startup() {
    KVReport::message("MapManager::startup: begin.\n");
}

void MapManager::Invalidate() {
    ++invalidateCount;
}

int MapManager::InvalidateCount() {
    return invalidateCount;
}

void MapManager::ResetForTests() {
    invalidateCount = 0;
}
