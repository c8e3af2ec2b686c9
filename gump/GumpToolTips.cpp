// The tooltip texts of gumps: the language sections of the user's language, each holding the
// texts of a range of tooltip ids.
#include "app/CUnicodeString.h"
#include "app/LanguageManager.h"
#include "app/LanguageSection.h"
#include "gump/CGumpManager.h"

#include <map>
#include <string>

namespace {

// Ids from 100000 on are the program's own texts; below, each id belongs to the first section
// whose base it reaches.
constexpr int kOwnToolTipBase = 100000;
const char* const kOwnToolTipSection = "tooltips";
struct ToolTipRange {
    int base;
    const char* section;
};
constexpr ToolTipRange kToolTipRanges[] = {{5400, "gt_5400"}, {5000, "gt_5000"}, {4000, "gt_4000"},
                                           {2400, "gt_2400"}, {2310, "gt_2310"}, {2000, "gt_2000"},
                                           {1010, "gt_1010"}, {0, "gt_0000"}};

CGumpManager::ToolTipLookup lookup;

// The user's language files, loaded once on first use.
const CUnicodeString* LanguageFileLookup(const char* sectionName, int index) {
    static std::map<std::string, LanguageSection*> sections;
    static bool loaded = false;
    if (!loaded) {
        loaded = true;
        for (const ToolTipRange& r : kToolTipRanges) {
            sections[r.section] = LanguageManager::loadSection(
                r.section, static_cast<const LanguageCode*>(nullptr), r.section, false, false, false);
        }
        sections[kOwnToolTipSection] =
            LanguageManager::loadSection(kOwnToolTipSection, static_cast<const LanguageCode*>(nullptr),
                                         kOwnToolTipSection, false, false, false);
    }
    auto found = sections.find(sectionName);
    if (found == sections.end() || !found->second || index < 0 || index >= found->second->getCount()) {
        return nullptr;
    }
    return found->second->getStr(index, true);
}

} // namespace

void CGumpManager::SetToolTipLookup(ToolTipLookup newLookup) {
    lookup = std::move(newLookup);
}

const CUnicodeString* CGumpManager::GetToolTipText(int id) {
    if (id < 0) {
        return nullptr;
    }
    const ToolTipLookup& find = lookup ? lookup : ToolTipLookup(LanguageFileLookup);
    if (id >= kOwnToolTipBase) {
        return find(kOwnToolTipSection, id - kOwnToolTipBase);
    }
    for (const ToolTipRange& r : kToolTipRanges) {
        if (id >= r.base) {
            return find(r.section, id - r.base);
        }
    }
    return nullptr;
}
