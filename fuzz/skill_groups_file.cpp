// The skill-groups file from bytes of any length: a table read from it must hold 1 to 12 groups,
// terminated names and only groups that exist, and must be written back to bytes that read as
// the same table.
#include "app/KVReport.h"
#include "windows/SkillGroups.h"

#include <cstring>
#include <string>

namespace {

bool Sound(const SkillGroupTable& t) {
    if (t.count < 1 || t.count > kMaxSkillGroups) {
        return false;
    }
    for (const auto& name : t.names) {
        if (strnlen(name, kSkillGroupNameSize) >= kSkillGroupNameSize) {
            return false;
        }
    }
    for (int g : t.groupOfSkill) {
        if (g < 0 || g >= t.count) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        KVReport::SetObserver([](const std::string&, const std::string&) {});
        return true;
    }();
    (void)quiet;
    SkillGroupTable table;
    if (!ParseSkillGroups(std::span<const uint8_t>(data, size), table)) {
        return 0;
    }
    if (!Sound(table)) {
        __builtin_trap();
    }
    const std::string bytes = SerializeSkillGroups(table);
    if (bytes.size() != SkillGroupFileSize(table.count)) {
        __builtin_trap();
    }
    SkillGroupTable again;
    if (!ParseSkillGroups(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), again) ||
        again.count != table.count || std::memcmp(again.names, table.names, sizeof(table.names)) != 0 ||
        std::memcmp(again.groupOfSkill, table.groupOfSkill, sizeof(table.groupOfSkill)) != 0) {
        __builtin_trap();
    }
    return 0;
}
