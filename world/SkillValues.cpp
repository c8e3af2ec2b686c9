/*
 * Holds the three skill arrays and zeroes them together, including slots that no loaded skill
 * uses.
 */
#include "world/SkillValues.h"

#include <cstring>

uint16_t SkillValues[kSkillSlots] = {};
uint16_t SkillBaseValues[kSkillSlots] = {};
uint8_t skillLock[kSkillSlots] = {};

void ClearSkillValues() {
    std::memset(SkillValues, 0, sizeof(SkillValues));
    std::memset(SkillBaseValues, 0, sizeof(SkillBaseValues));
    std::memset(skillLock, 0, sizeof(skillLock));
}
