#include "gump/CGumpManager.h"

#include "app/KVReport.h"
#include "render/BackBuffer.h"

CGump* CGumpManager::pFocus = nullptr;

namespace {
CGumpManager::Counters counters;
} // namespace

void CGumpManager::startup() {
    KVReport::message("CGumpManager::startup(): begin.\n");
    pFocus = nullptr;
}

void CGumpManager::shutdown() {
    KVReport::message("CGumpManager::shutdown(): begin.\n");
    pFocus = nullptr;
}

void CGumpManager::Update() {
    ++counters.update;
}

void CGumpManager::SaveDesktop() {
    ++counters.saveDesktop;
}

void CGumpManager::RecreateMemoryDC() {
    ++counters.recreateMemoryDC;
    CreateBackBuffer();
}

CGump* CGumpManager::OpenGump(CObj*, int kind, CGump*, bool) {
    ++counters.openGump;
    counters.lastOpenedKind = kind;
    return nullptr; // no window kinds exist yet
}

bool CGumpManager::IsReopenQueueActive() {
    return false;
}

void CGumpManager::UpdateReopenQueue() {
    ++counters.updateReopenQueue;
}

const CGumpManager::Counters& CGumpManager::GetCounters() {
    return counters;
}

void CGumpManager::ResetForTests() {
    counters = {};
    pFocus = nullptr;
}
