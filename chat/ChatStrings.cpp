/*
 * Looks up chat texts by number in a language section and fills in their two parameters.
 * FormatChatString passes what the lookup returns straight on to FormatChatText, which accepts
 * null, so a missing text ends as an empty output with both indexes at -1.
 */
#include "chat/ChatStrings.h"

#include "app/CUnicodeString.h"
#include "app/LanguageManager.h"
#include "app/LanguageSection.h"

namespace {

constexpr const char* kSectionName = "chat";

} // namespace

const char16_t* GetChatString(int n) {
    // The section found is kept until the loaded sections or the language change; a missing
    // section is looked for again on every call, as its file may come later.
    static LanguageSection* kept = nullptr;
    static uint64_t keptVersion = 0;
    LanguageSection* section = kept;
    if (!section || keptVersion != LanguageManager::getSectionsVersion()) {
        section = LanguageManager::loadSection(kSectionName, LanguageManager::getUserLanguageCode(),
                                               kSectionName, false, false, false);
        kept = section;
        // Read after the load, so that a version change made by the load itself does not force
        // another load on the next call.
        keptVersion = LanguageManager::getSectionsVersion();
    }
    if (!section) {
        return nullptr;
    }
    const CUnicodeString* s = section->getStr(n, true);
    return s ? s->GetBuffer() : nullptr;
}

void FormatChatText(const char16_t* text, std::u16string& out, const std::u16string& param1,
                    const std::u16string& param2, int* start, int* end, size_t maxUnits) {
    out.clear();
    if (start) {
        *start = -1;
    }
    if (end) {
        *end = -1;
    }
    if (!text) {
        return;
    }
    for (const char16_t* p = text; *p && out.size() < maxUnits; ++p) {
        // A "%" that ends the text is copied as it stands, which also keeps the step below from
        // running past the terminator.
        if (*p != u'%' || p[1] == 0) {
            out.push_back(*p);
            continue;
        }
        ++p;
        if (*p == u'1') {
            const size_t first = out.size();
            out.append(param1, 0, maxUnits - out.size());
            // "Hi %1!" with param1 "Bob" gives start 3 and end 5. An empty param1 leaves both
            // unset, and of several "%1" the last one put in counts.
            if (!param1.empty() && out.size() > first) {
                if (start) {
                    *start = static_cast<int>(first);
                }
                if (end) {
                    *end = static_cast<int>(out.size()) - 1;
                }
            }
        } else {
            out.append(param2, 0, maxUnits - out.size());
        }
    }
}

void FormatChatString(int n, std::u16string& out, const std::u16string& param1, const std::u16string& param2,
                      int* start, int* end, size_t maxUnits) {
    FormatChatText(GetChatString(n), out, param1, param2, start, end, maxUnits);
}
