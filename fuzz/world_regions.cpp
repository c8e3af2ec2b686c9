// "regions.mul" from bytes of any length, in whichever layout its first word chooses: every
// region kept has a number inside the table and terminated texts.
#include "app/KVReport.h"
#include "world/RegionManager.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = [] {
        KVReport::SetObserver([](const std::string&, const std::string&) {});
        return true;
    }();
    (void)once;
    RegionManager::readRegionsFromMemory(data, size);
    for (int n = 0; n < RegionManager::kMaxRegions; ++n) {
        const RegionRecord* r = RegionManager::Region(n);
        if (r && (r->name[40] != 0 || r->secondName[40] != 0)) {
            __builtin_trap();
        }
    }
    RegionManager::Clear();
    return 0;
}
