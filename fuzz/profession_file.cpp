// prof.txt of any bytes through the profession reader. Every record it keeps can be offered: a
// name, three known skills with values of 0 to 100 for a profession, children for a category,
// and a parent chain that ends at the top.
#include "screens/ProfessionData.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto records = ParseProfessionFile(data, size);
    for (const ProfessionRecord& r : records) {
        if (r.Name.empty() || r.Name.size() > 127) {
            std::abort();
        }
        if (r.category) {
            if (r.children.empty()) {
                std::abort();
            }
        } else {
            if (r.skills.size() < 3) {
                std::abort();
            }
            for (int k = 0; k < 3; ++k) {
                const ProfessionSkill& s = r.skills[static_cast<size_t>(k)];
                if (s.skill < 0 || s.skill >= kStartingSkillCount || s.value < 0 || s.value > 100) {
                    std::abort();
                }
            }
        }
        int up = r.parent;
        for (size_t steps = 0; up >= 0; ++steps) {
            if (steps > records.size() || static_cast<size_t>(up) >= records.size()) {
                std::abort();
            }
            up = records[static_cast<size_t>(up)].parent;
        }
    }
    return 0;
}
