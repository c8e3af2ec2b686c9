#include "world/PathManager.h"

#include "app/KVReport.h"

namespace {
bool started = false;
}

void PathManager::startup() {
    KVReport::message("PathManager::startup: begin.\n");
    started = true;
}

void PathManager::shutdown() {
    started = false;
}

bool PathManager::IsStarted() {
    return started;
}
