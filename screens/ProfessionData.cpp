/*
 * Turns the text of the profession file into a list of records that can be offered at character
 * creation. The parser cuts the text into lines, fills one working record between a Begin and an
 * End line, and keeps it only if the range checks find no fault. Once the whole list stands, the
 * child names in each category are resolved into parent indices. Those indices are positions in
 * the list, so reordering or removing records makes them stale until LinkProfessionParents runs
 * again. The skill name helpers share one table, whose positions are the skill numbers.
 */
#include "screens/ProfessionData.h"

#include "app/FileManager.h"
#include "app/KVReport.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// The creation skill list, in skill-number order.
constexpr std::array<const char*, kStartingSkillCount> kSkillNames = {
    "Alchemy",
    "Anatomy",
    "AnimalLore",
    "ItemID",
    "ArmsLore",
    "Parrying",
    "Begging",
    "Blacksmith",
    "Bowcraft",
    "Peacemaking",
    "Camping",
    "Carpentry",
    "Cartography",
    "Cooking",
    "DetectHidden",
    "Enticement",
    "EvaluateIntelligence",
    "Healing",
    "Fishing",
    "ForensicEvaluation",
    "Herding",
    "Hiding",
    "Provocation",
    "Inscription",
    "Lockpicking",
    "Magery",
    "ResistingSpells",
    "Tactics",
    "Snooping",
    "Musicianship",
    "Poisoning",
    "Archery",
    "SpiritSpeak",
    "Stealing",
    "Tailoring",
    "AnimalTaming",
    "TasteIdentification",
    "Tinkering",
    "Tracking",
    "Veterinary",
    "Swordsmanship",
    "MaceFighting",
    "Fencing",
    "Wrestling",
    "Lumberjacking",
    "Mining",
    "Meditation",
    "Stealth",
    "Disarm",
};

// Skills never offered to a new character.
constexpr std::array<const char*, 3> kRefusedStartingSkills = {"stealth", "remove trap", "necromancy"};

constexpr size_t kMaxLineCharacters = 254;
constexpr int kMaxStatValue = 100;
constexpr int kMaxSkillValue = 100;
constexpr int32_t kMaxDescription = 10000;
constexpr int32_t kMaxGumpArt = 0xFFFE; // the pressed picture is one higher

// The casts to unsigned char are needed because tolower is undefined for negative char values,
// which bytes above 127 can be.
bool SameNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Splits off the next token of the text at any of the separators; empty at the end.
std::string_view NextToken(std::string_view& rest, std::string_view separators) {
    // Leading separators are skipped as a run, so repeated blanks or commas never give an empty
    // token. An empty result therefore means the text is used up, which is what loops over a list
    // test for.
    const size_t start = rest.find_first_not_of(separators);
    if (start == std::string_view::npos) {
        rest = {};
        return {};
    }
    rest.remove_prefix(start);
    // With no further separator the search gives npos, and the minimum turns that into the end of
    // the text.
    const size_t end = std::min(rest.find_first_of(separators), rest.size());
    std::string_view token = rest.substr(0, end);
    rest.remove_prefix(end);
    return token;
}

// The number at the start of a token (atoi's reading, held to a 32-bit range).
int32_t Number(std::string_view token) {
    // Eleven characters are enough for the longest 32-bit value, -2147483648. The copy gives
    // strtol the terminating null that a string_view lacks. Text without leading digits reads as
    // 0.
    const std::string text(token.substr(0, std::min<size_t>(token.size(), 11)));
    const long v = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long>(v, INT32_MIN, INT32_MAX));
}

constexpr std::string_view kKeywordSeparators = " \t\r\n";
// The quote counts as a separator here, so a quoted name loses its quotes but also ends at its
// first blank: "Foo Bar" gives Foo. Child names are split at blanks too.
constexpr std::string_view kNameSeparators = " \t\n\r\"";
constexpr std::string_view kListSeparators = " ,.\t\r\n\"";

// Keywords match without regard to case, and an unknown one is ignored. A repeated single-value
// field replaces the earlier value, while Children and Skill lines add to their lists.
void ReadField(ProfessionRecord& r, std::string_view line) {
    std::string_view rest = line;
    const std::string_view keyword = NextToken(rest, kKeywordSeparators);
    if (SameNoCase(keyword, "Name")) {
        r.Name = std::string(NextToken(rest, kNameSeparators)).substr(0, 127);
    } else if (SameNoCase(keyword, "TrueName")) {
        // The text between the double quotes after the keyword and one separator.
        const size_t open = rest.find('"');
        // Without an opening quote the old value stays; without a closing quote the rest of the
        // line is taken.
        if (open != std::string_view::npos) {
            const size_t close = rest.find('"', open + 1);
            r.TrueName =
                std::string(rest.substr(open + 1, close == std::string_view::npos ? std::string_view::npos
                                                                                  : close - open - 1))
                    .substr(0, 127);
        }
    } else if (SameNoCase(keyword, "Desc")) {
        r.Desc = Number(NextToken(rest, kKeywordSeparators));
    } else if (SameNoCase(keyword, "TopLevel")) {
        r.topLevel = SameNoCase(NextToken(rest, kKeywordSeparators), "true") ? 1 : 0;
    } else if (SameNoCase(keyword, "Gump")) {
        r.Gump = Number(NextToken(rest, kKeywordSeparators));
    } else if (SameNoCase(keyword, "Type")) {
        r.category = SameNoCase(NextToken(rest, kKeywordSeparators), "Category") ? 1 : 0;
    } else if (SameNoCase(keyword, "Children")) {
        for (std::string_view child = NextToken(rest, kListSeparators); !child.empty();
             child = NextToken(rest, kListSeparators)) {
            r.children.emplace_back(std::string(child).substr(0, 127));
        }
    } else if (SameNoCase(keyword, "Skill")) {
        const std::string_view name = NextToken(rest, kListSeparators);
        const std::string_view value = NextToken(rest, kListSeparators);
        // An unknown skill name is stored as -1 and left for RecordFault to judge. The value is
        // clamped before it is narrowed, because a plain cast would wrap 65586 to 50, which would
        // then pass the range check; clamped to 32767, it is refused.
        r.skills.push_back({static_cast<int16_t>(SkillNameToIndex(name)),
                            static_cast<int16_t>(std::clamp(Number(value), -32768, 32767))});
    } else if (SameNoCase(keyword, "Stat")) {
        const std::string_view stat = NextToken(rest, kListSeparators);
        const auto value =
            static_cast<int16_t>(std::clamp(Number(NextToken(rest, kListSeparators)), -32768, 32767));
        if (SameNoCase(stat, "Str")) {
            r.Str = value;
        } else if (SameNoCase(stat, "Dex")) {
            r.Dex = value;
        } else if (SameNoCase(stat, "Int")) {
            r.Int = value;
        }
    }
}

// Why a record cannot be offered, or null when it can.
const char* RecordFault(const ProfessionRecord& r) {
    if (r.Name.empty()) {
        return "it has no name";
    }
    if (r.Desc < 0 || r.Desc > kMaxDescription) {
        return "a description number out of range";
    }
    if (r.Gump < 0 || r.Gump > kMaxGumpArt) {
        return "a picture out of range";
    }
    // A category needs only children; its skills and stats are not looked at.
    if (r.category) {
        return r.children.empty() ? "a category without children" : nullptr;
    }
    if (r.skills.size() < static_cast<size_t>(kChosenSkillCount)) {
        return "fewer than three skills";
    }
    // Only the first kChosenSkillCount skills are checked. Any further ones stay in the record
    // unchecked, so a reader of the list must not rely on their ranges.
    for (int k = 0; k < kChosenSkillCount; ++k) {
        const ProfessionSkill& s = r.skills[static_cast<size_t>(k)];
        if (s.skill < 0 || s.skill >= kStartingSkillCount) {
            return "an unknown skill";
        }
        if (s.value < 0 || s.value > kMaxSkillValue) {
            return "a skill value out of range";
        }
    }
    for (int v : {r.Str, r.Dex, r.Int}) {
        if (v < 0 || v > kMaxStatValue) {
            return "a stat out of range";
        }
    }
    return nullptr;
}

} // namespace

// Returns the table position, or -1 for an unknown name. The names hold no blanks, so "Animal
// Lore" does not match AnimalLore.
int SkillNameToIndex(std::string_view name) {
    for (size_t i = 0; i < kSkillNames.size(); ++i) {
        if (SameNoCase(name, kSkillNames[i])) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Any number outside the table gives an empty string, never null.
const char* StartingSkillName(int skill) {
    return skill >= 0 && skill < kStartingSkillCount ? kSkillNames[static_cast<size_t>(skill)] : "";
}

// Returns true when the skill may be offered. The whole name must match, ignoring case.
bool FilterStartingSkillName(std::string_view skillName) {
    for (const char* refused : kRefusedStartingSkills) {
        if (SameNoCase(skillName, refused)) {
            return false;
        }
    }
    return true;
}

std::vector<ProfessionRecord> ParseProfessionFile(const uint8_t* bytes, size_t size) {
    std::vector<ProfessionRecord> records;
    ProfessionRecord current;
    bool inRecord = false;
    // A null pointer gives an empty text whatever the size says, and so an empty list.
    const std::string_view text(reinterpret_cast<const char*>(bytes), bytes ? size : 0);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        // Only the first 254 characters of a line are read. The position moves past the real line
        // end, so the cut-off tail is dropped and not taken for a new line.
        std::string_view line = text.substr(pos, std::min(end - pos, kMaxLineCharacters));
        pos = end + 1;
        if (line.find('\0') != std::string_view::npos) {
            line = line.substr(0, line.find('\0'));
        }
        // Begin and End are case-sensitive and match anywhere in the line, so indentation does not
        // matter. Begin also discards whatever an unfinished record had gathered.
        if (line.find("Begin") != std::string_view::npos) {
            current = ProfessionRecord{};
            inRecord = true;
        } else if (line.find("End") != std::string_view::npos) {
            if (!inRecord) {
                continue;
            }
            // A refused record is reported and left out, and parsing goes on. A category that
            // lists it will find no match for that child.
            if (const char* fault = RecordFault(current)) {
                KVReport::warning("ReadProfessionFile: profession '%s' refused: %s.\n", current.Name.c_str(),
                                  fault);
            } else {
                records.push_back(current);
            }
        } else if (inRecord) {
            ReadField(current, line);
        }
    }
    // Linking waits for the full list because a category may name children that come later in the
    // file.
    LinkProfessionParents(records);
    return records;
}

std::vector<ProfessionRecord> ReadProfessionFile() {
    std::vector<uint8_t> bytes;
    if (FileManager::load(kProfessionFileName, bytes) == 0 && bytes.empty()) {
        KVReport::error("ReadProfessionFile: cannot open file '%s'.\n", kProfessionFileName);
        return {};
    }
    return ParseProfessionFile(bytes.data(), bytes.size());
}

// Clearing every parent first lets this run again on a changed list. When several categories list
// the same child, the last one that does not close a loop becomes its parent; names that match no
// record are skipped.
void LinkProfessionParents(std::vector<ProfessionRecord>& records) {
    for (ProfessionRecord& r : records) {
        r.parent = -1;
    }
    for (size_t i = 0; i < records.size(); ++i) {
        for (const std::string& child : records[i].children) {
            const int found = FindProfession(records, child);
            // A record never becomes its own ancestor: the way up always ends at the top.
            if (found >= 0 && static_cast<size_t>(found) != i) {
                // Climbs from the category towards the top; meeting the child on the way means the
                // link would close a circle. If A lists B and B lists A, B gets A as parent first,
                // then the climb from B reaches A, so A stays at the top. The step limit bounds
                // the climb by the list size.
                int up = static_cast<int>(i);
                bool loop = false;
                for (size_t steps = 0; up >= 0 && steps <= records.size(); ++steps) {
                    if (up == found) {
                        loop = true;
                        break;
                    }
                    up = records[static_cast<size_t>(up)].parent;
                }
                if (!loop) {
                    records[static_cast<size_t>(found)].parent = static_cast<int>(i);
                }
            }
        }
    }
}

// The first match wins, so of two records with the same name the later one is never found.
int FindProfession(const std::vector<ProfessionRecord>& records, std::string_view name) {
    for (size_t i = 0; i < records.size(); ++i) {
        if (SameNoCase(records[i].Name, name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}
