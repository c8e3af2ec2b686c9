#pragma once
// The skill names from the skills data (index file 15, data file 16): per skill a flags byte
// (bit 0 usable) then the name, and the skill numbers sorted by name.
#include <cstddef>
#include <cstdint>
#include <functional>

constexpr int kSkillsRead = 49;
constexpr int kSkillSlots = 50;
constexpr size_t kSkillNameSize = 80; // with the terminator

extern int SkillCount;
extern uint8_t SkillUsable[kSkillSlots];
extern char SkillNames[kSkillSlots][kSkillNameSize];
extern uint8_t SkillSortOrder[kSkillsRead];

// Reads the table from the data-file cache (once, at start-up).
void LoadSkillTable();
// The same from any item source: item(i, &length) gives the bytes of skill i or null.
using SkillItemSource = std::function<const uint8_t*(int skill, int* length)>;
void LoadSkillTableFrom(const SkillItemSource& item);
