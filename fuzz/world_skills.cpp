// The skills data from bytes of any length: the input is cut into items by a length byte before
// each one (0xFF: the item is missing). Names must stay within their 80 bytes and the sorted
// order must be a sorted permutation.
#include "world/SkillTable.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    struct Item {
        const uint8_t* bytes = nullptr;
        int length = 0;
    };
    std::vector<Item> items(kSkillsRead);
    size_t at = 0;
    for (int i = 0; i < kSkillsRead && at < size; ++i) {
        const uint8_t n = data[at++];
        if (n == 0xFF) {
            continue;
        }
        const size_t take = n <= size - at ? n : size - at;
        items[static_cast<size_t>(i)] = {data + at, static_cast<int>(take)};
        at += take;
    }
    LoadSkillTableFrom([&](int skill, int* length) {
        *length = items[static_cast<size_t>(skill)].length;
        return items[static_cast<size_t>(skill)].bytes;
    });
    bool seen[kSkillsRead] = {};
    for (int i = 0; i < kSkillsRead; ++i) {
        if (strnlen(SkillNames[i], kSkillNameSize) >= kSkillNameSize || SkillSortOrder[i] >= kSkillsRead ||
            seen[SkillSortOrder[i]]) {
            __builtin_trap();
        }
        seen[SkillSortOrder[i]] = true;
        if (i > 0 && std::strcmp(SkillNames[SkillSortOrder[i - 1]], SkillNames[SkillSortOrder[i]]) > 0) {
            __builtin_trap();
        }
    }
    return 0;
}
