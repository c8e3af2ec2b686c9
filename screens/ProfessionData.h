#pragma once
// The profession tree of character creation, read from "prof.txt": Begin/End blocks naming a
// record, its picture, its description number, whether it is a category or a top-level entry,
// the proposed stats and skills of a profession and the children of a category. The reader
// works on the file's bytes, so a damaged file is read within its size.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ProfessionSkill {
    int16_t skill = 0;
    int16_t value = 0;
};

struct ProfessionRecord {
    std::string Name;     // the key children refer to, compared ignoring case
    std::string TrueName; // stored, not shown
    int32_t Desc = 0;     // the record's number in the "professn" texts
    int32_t Gump = 0;     // its picture; the art one higher is the pressed form
    uint8_t category = 0;
    uint8_t topLevel = 0;
    int16_t Str = 0;
    int16_t Dex = 0;
    int16_t Int = 0;
    std::vector<ProfessionSkill> skills;
    std::vector<std::string> children;
    int parent = -1; // index of the category that lists this record, -1 at the top
};

inline constexpr int kStartingSkillCount = 49;
inline constexpr int kChosenSkillCount = 3;
inline constexpr const char* kProfessionFileName = "prof.txt";

// The position of a skill name in the creation skill list (ignoring case), or -1.
int SkillNameToIndex(std::string_view name);
// The creation skill list's name of a number, or "" outside it.
const char* StartingSkillName(int skill);
// False for the skills a new character may never start with.
bool FilterStartingSkillName(std::string_view skillName);

// Reads the records of a prof.txt held in memory, in file order, and links parents. A record
// without a name, with a description number outside 0 to 10000 or a picture outside the art ids
// is refused with a log line, as is a category without children and a profession that names an
// unknown skill, fewer than three skills, a skill value or a stat outside 0 to 100. Lines longer
// than 254 characters are cut there.
std::vector<ProfessionRecord> ParseProfessionFile(const uint8_t* bytes, size_t size);
// Finds and reads prof.txt through the file search paths; an error in the log and no records
// when it is missing.
std::vector<ProfessionRecord> ReadProfessionFile();
// For every record R and every child name C, the first record named C (ignoring case) gets R as
// its parent.
void LinkProfessionParents(std::vector<ProfessionRecord>& records);
// The first record with this name (ignoring case), or -1.
int FindProfession(const std::vector<ProfessionRecord>& records, std::string_view name);
