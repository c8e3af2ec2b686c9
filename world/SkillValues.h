#pragma once
// The player's skill values beside the skill names: per skill number the modified value and the
// base value (tenths of a point) and the lock state (0 up, 1 down, 2 locked). The skill-list
// packet fills them; the skills window and the text manager read them.
#include "world/SkillTable.h"

#include <cstdint>

extern uint16_t SkillValues[kSkillSlots];
extern uint16_t SkillBaseValues[kSkillSlots];
extern uint8_t skillLock[kSkillSlots];

// All three tables to 0.
void ClearSkillValues();
