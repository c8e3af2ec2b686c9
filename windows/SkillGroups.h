#pragma once
// The player's own skill groups: up to 12 named groups (group 0, "Miscellaneous", always there)
// and the group of each skill number. The server never sees them; they are kept per character
// in "skillgrp.mul": a 32-bit little-endian group count N, the 17-byte names of groups 1 to
// N - 1, then the group of skills 0 to 49 as 32-bit little-endian numbers. Group 0's name is
// not stored.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

constexpr int kMaxSkillGroups = 12;
constexpr size_t kSkillGroupNameSize = 17; // with the terminator
constexpr size_t kSkillGroupNameLength = kSkillGroupNameSize - 1;
constexpr int kGroupedSkills = 50;

struct SkillGroupTable {
    int count = 1;
    char names[kMaxSkillGroups][kSkillGroupNameSize] = {"Miscellaneous"};
    int groupOfSkill[kGroupedSkills] = {};
};

extern SkillGroupTable skillGroups;

// The size of a file of `count` groups.
constexpr size_t SkillGroupFileSize(int count) {
    return 4 + kSkillGroupNameSize * static_cast<size_t>(count - 1) + 4 * kGroupedSkills;
}

// The file's bytes read into `table` (group 0's name set to the default). False, with a log
// line and `table` untouched, for a file that is short or whose count lies outside 1 to 12. A
// name without its terminator is cut to 16 characters; a skill whose group does not exist goes
// to group 0. Bytes after the table are ignored.
bool ParseSkillGroups(std::span<const uint8_t> bytes, SkillGroupTable& table);
// The file's bytes for `table`.
std::string SerializeSkillGroups(const SkillGroupTable& table);

// Defaults (one group "Miscellaneous"), then the character's file, else the one in the user's
// folder, when one reads.
void LoadSkillGroups();
// Writes the table to the character's file, else the user's folder; false when neither could
// be written.
bool SaveSkillGroups();

// The operations the skills window drives; each saves the groups when it changed them.
// Adds "New Group"; false (with the message "Too many skill groups.") when 12 exist.
bool AddSkillGroup();
// A non-empty text (cut to 16 characters) becomes the group's name.
void RenameSkillGroup(int group, const char* text);
// Deletes a group above 0: its skills go to group 0, the groups above it move down one. False
// (with the message "Cannot delete this group.") for group 0 or a group that does not exist.
bool DeleteSkillGroup(int group);
void MoveSkillToGroup(int skill, int group);
// How many of the named skills (the skill count) the group holds.
int SkillsInGroup(int group);

void ResetSkillGroupsForTests();
