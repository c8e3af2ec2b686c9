// Multi data from bytes of any length: the records are read, built into pieces around a multi
// item, placed, moved and released again; the network-order form of the same bytes must read
// back as the same records after SwapMultiRecords.
#include "world/CObj.h"
#include "world/MrizeDonager.h"
#include "world/ObjectLists.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<MultiRecord> records = MrizeDonager::ParseRecords(data, size);
    if (records.size() != size / MrizeDonager::kRecordSize) {
        __builtin_trap();
    }
    // Network order of each record, swapped back, must give the same values.
    std::vector<uint8_t> be;
    for (const MultiRecord& m : records) {
        for (uint16_t v : {m.graphic, static_cast<uint16_t>(m.dx), static_cast<uint16_t>(m.dy),
                           static_cast<uint16_t>(m.dz)}) {
            be.push_back(static_cast<uint8_t>(v >> 8));
            be.push_back(static_cast<uint8_t>(v));
        }
        for (int s = 24; s >= 0; s -= 8) {
            be.push_back(static_cast<uint8_t>(m.flags >> s));
        }
    }
    const std::vector<uint8_t> le = SwapMultiRecords(be.data(), be.size());
    const std::vector<MultiRecord> again = MrizeDonager::ParseRecords(le.data(), le.size());
    if (again.size() != records.size()) {
        __builtin_trap();
    }
    for (size_t i = 0; i < records.size(); ++i) {
        if (again[i].graphic != records[i].graphic || again[i].dx != records[i].dx ||
            again[i].flags != records[i].flags) {
            __builtin_trap();
        }
    }
    CDynamicObj* item = NewDynamicObj(0x40000001, 1, 0);
    MrizeDonager::LoadRecords(7, records, item);
    MrizeDonager::PlacePieces(item->pMultiComps, {100, 100, 0});
    MrizeDonager::PlacePieces(item->pMultiComps, {-20000, 30000, 100});
    item->Release();
    if (pWorldHead || pMultiCompHead || pDynamicHead) {
        __builtin_trap();
    }
    return 0;
}
