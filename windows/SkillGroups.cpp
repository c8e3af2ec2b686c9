/*
 * Keeps the player's skill groups in one global table, reads them from a small binary file and
 * writes them back. Loading sets the default group first and then lets the parser replace the
 * table when the file is acceptable. The editing functions change the table in memory and save the
 * whole of it at once, so the file follows each accepted edit. Group numbers are positions in the
 * name array, which is why deleting a group renumbers the ones above it.
 */
#include "windows/SkillGroups.h"

#include "app/ByteReader.h"
#include "app/CharacterFolder.h"
#include "app/FileManager.h"
#include "app/KVReport.h"
#include "gump/CGumpManager.h"
#include "platform/Files.h"
#include "platform/UserFolders.h"
#include "windows/TextManager.h"
#include "world/SkillTable.h"

#include <cstring>

SkillGroupTable skillGroups;

namespace {

constexpr const char* kFileName = "skillgrp.mul";
constexpr const char* kDefaultGroupName = "Miscellaneous";
constexpr const char* kNewGroupName = "New Group";
constexpr const char* kTooManyGroups = "Too many skill groups.";
constexpr const char* kCannotDelete = "Cannot delete this group.";
constexpr const char* kSkillsMoved = "Skills moved to Miscellaneous.";
constexpr int kMovedMessageHue = 0;
constexpr int kMovedMessageFont = 3;
// Anything longer than the largest table is not a skill-groups file.
constexpr size_t kMaxFileBytes = 4096;

// Clearing the whole slot first guarantees the terminator and leaves no old characters to reach
// the file, which stores all 17 bytes. The text must not point into the same slot, as it would be
// wiped before the copy.
void SetName(char (&slot)[kSkillGroupNameSize], const char* text) {
    std::memset(slot, 0, sizeof(slot));
    std::memcpy(slot, text, strnlen(text, kSkillGroupNameLength));
}

void SetDefaults(SkillGroupTable& table) {
    table.count = 1;
    SetName(table.names[0], kDefaultGroupName);
}

void ShowMessage(const char* text) {
    CGumpManager::OpenMessageGump(text, nullptr, false, false, false);
}

// A missing path counts as a failed write, which lets the caller go on to its next choice.
bool WriteTo(const std::optional<std::filesystem::path>& path, const std::string& bytes) {
    return path &&
           platform::WriteUserFile(platform::ConfigDir(), *path, bytes) == platform::WriteStatus::Written;
}

} // namespace

bool ParseSkillGroups(std::span<const uint8_t> bytes, SkillGroupTable& table) {
    ByteReader in(bytes);
    const uint32_t count = in.U32LE();
    // The count is limited before it is used as a size or an index, so a damaged number cannot
    // reach past the name array.
    if (!in.Ok() || count < 1 || count > kMaxSkillGroups) {
        KVReport::warning("LoadSkillGroups: file '%s' holds no group count from 1 to %d; it is ignored.\n",
                          kFileName, kMaxSkillGroups);
        return false;
    }
    const int groups = static_cast<int>(count);
    // Three groups need 4 + 2 * 17 + 50 * 4 = 238 bytes.
    if (bytes.size() < SkillGroupFileSize(groups)) {
        KVReport::warning("LoadSkillGroups: file '%s' of %zu bytes is shorter than its %d groups need; it is "
                          "ignored.\n",
                          kFileName, bytes.size(), groups);
        return false;
    }
    // Everything is read into a local table and copied over at the end, so a refused file changes
    // nothing for the caller.
    SkillGroupTable read;
    SetDefaults(read);
    read.count = groups;
    for (int g = 1; g < groups; ++g) {
        char slot[kSkillGroupNameSize];
        in.Bytes(slot, kSkillGroupNameSize);
        // Only the text before the terminator is kept; an unterminated slot keeps 16 characters.
        slot[kSkillGroupNameLength] = 0;
        SetName(read.names[g], slot);
    }
    int misplaced = 0;
    for (int& group : read.groupOfSkill) {
        const uint32_t value = in.U32LE();
        // The value is unsigned, so a negative number in the file shows up as a very large one and
        // is caught here too.
        if (value >= count) {
            ++misplaced;
            group = 0;
        } else {
            group = static_cast<int>(value);
        }
    }
    if (!in.Ok()) {
        return false; // not reached: the size was checked
    }
    if (misplaced > 0) {
        KVReport::warning(
            "LoadSkillGroups: %d skills of file '%s' name a group that does not exist; they are "
            "put in the first group.\n",
            misplaced, kFileName);
    }
    table = read;
    return true;
}

std::string SerializeSkillGroups(const SkillGroupTable& table) {
    std::string out;
    auto put32 = [&](uint32_t v) {
        // The lowest byte goes first whatever the machine's own order: 258 is written as 2, 1, 0,
        // 0.
        for (int shift = 0; shift < 32; shift += 8) {
            out.push_back(static_cast<char>((v >> shift) & 0xFF));
        }
    };
    // The count is clamped so that the loop over names stays inside the array and the header
    // agrees with the number of names written.
    const int count = table.count < 1 ? 1 : (table.count > kMaxSkillGroups ? kMaxSkillGroups : table.count);
    put32(static_cast<uint32_t>(count));
    for (int g = 1; g < count; ++g) {
        out.append(table.names[g], kSkillGroupNameSize);
    }
    for (int group : table.groupOfSkill) {
        put32(static_cast<uint32_t>(group));
    }
    return out;
}

void LoadSkillGroups() {
    SetDefaults(skillGroups);
    std::optional<std::filesystem::path> path = CharacterFolder::path(kFileName);
    // The fallback is chosen when the character's file is absent, not when it is unreadable or
    // refused; in those cases the second file is not tried.
    if (!path || !platform::IsRegularFile(*path)) {
        path = FileManager::findFile(kFileName);
    }
    if (!path) {
        return; // no file: the defaults stay
    }
    const auto bytes = platform::ReadWholeFile(*path, kMaxFileBytes);
    if (!bytes) {
        KVReport::warning("LoadSkillGroups: cannot read file '%s'; the default groups are used.\n",
                          kFileName);
        return;
    }
    // The result can be ignored: a refused file is logged by the parser and leaves the defaults
    // set above.
    ParseSkillGroups(*bytes, skillGroups);
}

bool SaveSkillGroups() {
    const std::string bytes = SerializeSkillGroups(skillGroups);
    // The second write is attempted just when the first one fails, so a successful save touches a
    // single file.
    if (WriteTo(CharacterFolder::pathForWriting(kFileName), bytes) ||
        WriteTo(FileManager::userPath(kFileName), bytes)) {
        return true;
    }
    // The groups stay in memory; losing the file is no reason to end the game.
    KVReport::warning("SaveSkillGroups: cannot open file 'skillgump.mul' for writing.\n");
    return false;
}

bool AddSkillGroup() {
    if (skillGroups.count >= kMaxSkillGroups) {
        ShowMessage(kTooManyGroups);
        return false;
    }
    // The old count is the index of the first free slot; the limit test above keeps it inside the
    // array. True means the group was added in memory, even if the save then fails.
    SetName(skillGroups.names[skillGroups.count], kNewGroupName);
    ++skillGroups.count;
    SaveSkillGroups();
    return true;
}

void RenameSkillGroup(int group, const char* text) {
    if (group < 0 || group >= skillGroups.count || !text || !*text) {
        return;
    }
    SetName(skillGroups.names[group], text);
    SaveSkillGroups();
}

// Group 0 is refused because it takes in the skills of deleted groups.
bool DeleteSkillGroup(int group) {
    if (group <= 0 || group >= skillGroups.count) {
        ShowMessage(kCannotDelete);
        return false;
    }
    bool moved = false;
    // Moving and renumbering happen in one pass. Deleting group 2 of 0 to 3 sends its skills to 0,
    // turns 3 into 2 and leaves 0 and 1 alone.
    for (int& g : skillGroups.groupOfSkill) {
        if (g == group) {
            g = 0;
            moved = true;
        } else if (g > group) {
            --g;
        }
    }
    // The names shift down in step with the numbers, so each remaining skill keeps its group's
    // name.
    for (int g = group; g + 1 < skillGroups.count; ++g) {
        std::memcpy(skillGroups.names[g], skillGroups.names[g + 1], kSkillGroupNameSize);
    }
    --skillGroups.count;
    // After the decrement, count is the index of the vacated last slot.
    std::memset(skillGroups.names[skillGroups.count], 0, kSkillGroupNameSize);
    if (moved) {
        TextManager::SystemMessage(kMovedMessageHue, kMovedMessageFont, kSkillsMoved);
    }
    SaveSkillGroups();
    return true;
}

// Numbers out of range are ignored without a message, and nothing is saved for them.
void MoveSkillToGroup(int skill, int group) {
    if (skill < 0 || skill >= kGroupedSkills || group < 0 || group >= skillGroups.count) {
        return;
    }
    skillGroups.groupOfSkill[skill] = group;
    SaveSkillGroups();
}

int SkillsInGroup(int group) {
    int n = 0;
    // Both limits are needed: SkillCount may differ from the 50 entries the table holds, and the
    // loop must stay inside them.
    for (int i = 0; i < SkillCount && i < kGroupedSkills; ++i) {
        if (skillGroups.groupOfSkill[i] == group) {
            ++n;
        }
    }
    return n;
}

void ResetSkillGroupsForTests() {
    skillGroups = SkillGroupTable{};
    SetDefaults(skillGroups);
}
