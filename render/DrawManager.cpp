#include "render/DrawManager.h"

namespace {
int resetCount = 0;
bool started = false;
} // namespace

void DrawManager::Reset() {
    ++resetCount;
}

void DrawManager::startup() {
    started = true;
}

int DrawManager::ResetCount() {
    return resetCount;
}

bool DrawManager::IsStarted() {
    return started;
}

void DrawManager::ResetForTests() {
    resetCount = 0;
    started = false;
}
