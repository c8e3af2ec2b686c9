// The overhead texts of deleted objects, kept for a few seconds so that they come back when the
// server describes the object again (as it does when an object is re-sent).
#include "world/CObjectManager.h"
#include "world/CPlayerMobile.h"
#include "world/WorldActionHooks.h"
#include "world/WorldHooks.h"

#include <list>
#include <string>

CObjectManager::Counters& ObjectManagerCounters();

namespace {

// A text waits between four and five seconds for its object.
constexpr int kMaxSavedAge = 4;
// A deleted object keeps at most this many texts (an object never shows more).
constexpr size_t kMaxSavedPerObject = 64;

struct SavedBark {
    uint32_t serial = 0;
    std::string text;
    int16_t hue = 0;
    int16_t font = 0;
    uint8_t age = 0;
    uint32_t startTime = 0;
    uint32_t lifetime = 0;
};

std::list<SavedBark> saved;

} // namespace

void CObjectManager::SaveBarks(CObj* obj) {
    if (!obj || !obj->IsDynamic()) {
        return;
    }
    const WorldActionHooks& hooks = GetWorldActionHooks();
    const auto& next = GetWorldHooks().NextBark;
    if (!hooks.DescribeBark) {
        return;
    }
    const uint32_t serial = static_cast<CDynamicObj*>(obj)->serial;
    size_t count = 0;
    for (CBarkGump* b = obj->pBarks; b && count < kMaxSavedPerObject; b = next ? next(b) : nullptr, ++count) {
        BarkDescription d;
        if (!hooks.DescribeBark(b, d)) {
            continue;
        }
        saved.push_back(SavedBark{serial, d.text, d.hue, d.font, 0, d.startTime, d.lifetime});
    }
}

void CObjectManager::RestoreBarks(CObj* obj) {
    if (!obj || !obj->IsDynamic() || saved.empty()) {
        return;
    }
    const uint32_t serial = static_cast<CDynamicObj*>(obj)->serial;
    const WorldActionHooks& hooks = GetWorldActionHooks();
    for (auto it = saved.end(); it != saved.begin();) {
        --it;
        if (it->serial != serial) {
            continue;
        }
        if (hooks.SuppressJournal) {
            hooks.SuppressJournal(true);
        }
        CBarkGump* b = obj->AddBark(it->text.c_str(), it->hue, it->font, nullptr, false);
        if (hooks.SuppressJournal) {
            hooks.SuppressJournal(false);
        }
        if (b && hooks.SetBarkTiming) {
            hooks.SetBarkTiming(b, it->startTime, it->lifetime);
        }
        it = saved.erase(it);
    }
}

void CObjectManager::ExpireSavedBarks() {
    ++ObjectManagerCounters().expireSavedBarks;
    for (auto it = saved.begin(); it != saved.end();) {
        if (++it->age > kMaxSavedAge) {
            it = saved.erase(it);
        } else {
            ++it;
        }
    }
}

size_t CObjectManager::SavedBarkCount() {
    return saved.size();
}

void ResetSavedBarksForTests() {
    saved.clear();
}
