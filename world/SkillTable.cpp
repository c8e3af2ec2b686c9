/*
 * Loads the skill names and usable flags through an item source, then builds the list of skill
 * numbers in name order. LoadSkillTable supplies the data-file cache as that source.
 */
#include "world/SkillTable.h"

#include "app/ByteReader.h"
#include "app/CDHDCache.h"

#include <cstring>

int SkillCount = 0;
uint8_t SkillUsable[kSkillSlots] = {};
char SkillNames[kSkillSlots][kSkillNameSize] = {};
uint8_t SkillSortOrder[kSkillsRead] = {};

void LoadSkillTableFrom(const SkillItemSource& item) {
    SkillCount = 0;
    std::memset(SkillUsable, 0, sizeof(SkillUsable));
    std::memset(SkillNames, 0, sizeof(SkillNames));
    for (int i = 0; i < kSkillsRead; ++i) {
        int length = 0;
        const uint8_t* data = item ? item(i, &length) : nullptr;
        // An item needs at least its flags byte; a shorter one counts as missing.
        if (data && length >= 1) {
            ByteReader r(data, static_cast<size_t>(length));
            SkillUsable[i] = r.U8();
            // One byte is kept for the terminator: an item of 100 bytes leaves 99 after the flags,
            // of which 79 are copied.
            const size_t nameLength = r.Remaining() < kSkillNameSize - 1 ? r.Remaining() : kSkillNameSize - 1;
            r.Bytes(SkillNames[i], nameLength);
            SkillNames[i][nameLength] = 0;
        }
        // Missing items count too, so an index stays equal to its skill number.
        ++SkillCount;
    }
    for (int i = 0; i < kSkillsRead; ++i) {
        SkillSortOrder[i] = static_cast<uint8_t>(i);
    }
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int i = 0; i + 1 < SkillCount; ++i) {
            // Only a strictly greater name is swapped, so equal names keep number order and the
            // loop ends. Missing skills have empty names and sort first.
            if (std::strcmp(SkillNames[SkillSortOrder[i]], SkillNames[SkillSortOrder[i + 1]]) > 0) {
                const uint8_t t = SkillSortOrder[i];
                SkillSortOrder[i] = SkillSortOrder[i + 1];
                SkillSortOrder[i + 1] = t;
                swapped = true;
            }
        }
    }
}

void LoadSkillTable() {
    LoadSkillTableFrom([](int skill, int* length) {
        uint32_t extra = 0;
        return CDHDCache::GetCacheItem(CDHDCache::SKILLSIDX, CDHDCache::SKILLS, skill, length, &extra);
    });
}
