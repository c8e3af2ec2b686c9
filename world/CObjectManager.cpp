#include "world/CObjectManager.h"

#include "app/KVReport.h"

namespace {
CObjectManager::Counters counters;
} // namespace

void CObjectManager::startup() {
    KVReport::message("CObjectManager::startup: begin.\n");
}

void CObjectManager::shutdown() {}

void CObjectManager::ExpireSavedBarks() {
    ++counters.expireSavedBarks;
}

void CObjectManager::UpdateMovement() {
    ++counters.updateMovement;
}

void CObjectManager::ClearWorld() {
    ++counters.clearWorld;
}

const CObjectManager::Counters& CObjectManager::GetCounters() {
    return counters;
}

void CObjectManager::ResetForTests() {
    counters = {};
}
