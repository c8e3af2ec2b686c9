// The tooltip texts of gumps: the language sections of the user's language, each holding the
// texts of a range of tooltip ids.
#include "app/CUnicodeString.h"
#include "app/LanguageManager.h"
#include "app/LanguageSection.h"
#include "gump/CGumpManager.h"

#include <map>
#include <string>

namespace {

// An id's text is in the first section whose base it reaches and that holds the index; ids from
// 100000 on that no section holds are the program's own texts.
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
    // Each rule applies only when its section holds the index; otherwise the next one is tried.
    for (const ToolTipRange& r : kToolTipRanges) {
        if (id >= r.base) {
            if (const CUnicodeString* text = find(r.section, id - r.base)) {
                return text;
            }
        }
    }
    if (id >= kOwnToolTipBase) {
        return find(kOwnToolTipSection, id - kOwnToolTipBase);
    }
    return nullptr;
}
