// radarcol.mul from bytes of any length: a short file is refused and leaves the table as it was,
// a whole one fills all 65,536 colours, and any colour is finished into a non-zero map pixel in
// every light.
#include "app/KVReport.h"
#include "windows/CRadarGump.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = [] {
        KVReport::SetObserver([](const std::string&, const std::string&) {});
        return true;
    }();
    (void)once;
    std::vector<uint16_t> table(CRadarGump::kColourCount, 0x1234);
    const bool taken = CRadarGump::ParseColours(data, size, table);
    if (table.size() != CRadarGump::kColourCount || (!taken && table[0] != 0x1234)) {
        __builtin_trap();
    }
    for (size_t i = 0; i + 1 < size && i < 64; i += 2) {
        const uint16_t c = static_cast<uint16_t>(data[i] | (data[i + 1] << 8));
        if (CRadarGump::FinishColour(c, data[i] - 100) == 0 || CRadarGump::FinishPixel(c, data[i + 1]) == 0) {
            __builtin_trap();
        }
    }
    return 0;
}
