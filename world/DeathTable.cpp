/*
 * Keeps the deaths in progress, each pairing a corpse serial with the dying mobile's, until
 * CompleteDeath turns the corpse and releases the mobile. Objects are looked up by serial at each
 * use, so either one may be gone by then.
 */
#include "world/DeathTable.h"

#include "world/CObj.h"
#include "world/CObjectManager.h"

namespace {
std::vector<DeathRecord> deaths;
}

CDynamicObj* FindObjectBySerial(uint32_t serial) {
    return CObjectManager::FindObject(serial);
}

void AddDeathRecord(uint32_t corpseSerial, uint32_t dyingSerial, uint32_t direction, uint32_t fallFlag) {
    for (const DeathRecord& d : deaths) {
        // The first record for a corpse wins; a repeat changes nothing.
        if (d.corpseSerial == corpseSerial) {
            return;
        }
    }
    deaths.push_back({corpseSerial, dyingSerial, direction, fallFlag});
}

CObj* FindCorpseOfDying(uint32_t dyingSerial) {
    for (const DeathRecord& d : deaths) {
        if (d.dyingSerial == dyingSerial) {
            return FindObjectBySerial(d.corpseSerial);
        }
    }
    return nullptr;
}

bool IsDeathPending(uint32_t corpseSerial, uint32_t dyingSerial) {
    for (const DeathRecord& d : deaths) {
        if (d.corpseSerial == corpseSerial || d.dyingSerial == dyingSerial) {
            return true;
        }
    }
    return false;
}

void CompleteDeath(uint32_t corpseSerial, uint32_t dyingSerial, bool keepMobile) {
    for (size_t i = 0; i < deaths.size();) {
        // A copy, since the erase below would invalidate a reference. After an erase the index
        // stays, as the next record has moved into its place.
        const DeathRecord d = deaths[i];
        if (d.corpseSerial != corpseSerial && d.dyingSerial != dyingSerial) {
            ++i;
            continue;
        }
        // A match on one serial supplies the other, so the release below finds the mobile even if
        // only the corpse serial matched.
        corpseSerial = d.corpseSerial;
        dyingSerial = d.dyingSerial;
        deaths.erase(deaths.begin() + static_cast<std::ptrdiff_t>(i));
        if (CDynamicObj* corpse = FindObjectBySerial(d.corpseSerial)) {
            // Direction 3 gives 0x83 when fallFlag is 0 and 0x03 otherwise.
            corpse->direction = static_cast<uint8_t>((d.fallFlag == 0 ? 0x80 : 0) | (d.direction & 7));
            if (corpse->inDrawList) {
                corpse->RemoveFromDrawList();
                corpse->AddToDrawList();
            }
        }
    }
    if (!keepMobile) {
        if (CDynamicObj* mobile = FindObjectBySerial(dyingSerial)) {
            mobile->Release();
        }
    }
}

const std::vector<DeathRecord>& DeathRecords() {
    return deaths;
}

void ResetDeathTableForTests() {
    deaths.clear();
}
