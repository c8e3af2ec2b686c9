#pragma once
// The deaths being shown: which corpse a dying mobile falls onto, its facing and fall flag.
// The table grows by one record per death and shrinks as the deaths complete.
#include <cstdint>
#include <vector>

class CObj;

struct DeathRecord {
    uint32_t corpseSerial = 0;
    uint32_t dyingSerial = 0; // the mobile's serial with bit 31 set
    uint32_t direction = 0;
    uint32_t fallFlag = 0;
};

// Adds a record unless one for the same corpse exists.
void AddDeathRecord(uint32_t corpseSerial, uint32_t dyingSerial, uint32_t direction, uint32_t fallFlag);
// The corpse a dying mobile falls onto, or null.
CObj* FindCorpseOfDying(uint32_t dyingSerial);
bool IsDeathPending(uint32_t corpseSerial, uint32_t dyingSerial);
// Removes the records of this death: the corpse turns to the dead mobile's facing; unless
// keepMobile, the dying mobile is released.
void CompleteDeath(uint32_t corpseSerial, uint32_t dyingSerial, bool keepMobile);
const std::vector<DeathRecord>& DeathRecords();
void ResetDeathTableForTests();

// Finds the object of a serial: the player first, then the dynamic objects.
class CDynamicObj;
CDynamicObj* FindObjectBySerial(uint32_t serial);
