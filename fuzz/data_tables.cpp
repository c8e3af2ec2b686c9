// The small whole-file tables of the install folder read from bytes of any length: the palette,
// "animinfo.mul", "hues.mul" (every colour must come out drawable, whatever the file held) and an
// index/data file pair loaded into memory records (every record must lie inside its data).
#include "app/KVReport.h"
#include "render/GraphicManager.h"
#include "render/HueManager.h"
#include "render/RecordSource.h"
#include "render/RenderReset.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = [] {
        KVReport::SetObserver([](const std::string&, const std::string&) {});
        ResetRenderForTests();
        return true;
    }();
    (void)once;
    GraphicManager::LoadPalette(data, size);
    GraphicManager::LoadAnimInfo(data, size);
    HueManager::Load(data, size);
    for (int i = -1; i <= HueManager::kRecordCount; i += 7) {
        for (uint16_t c : HueManager::Record(i).colors) {
            if (c == 0 || c > 0x7FFF) {
                __builtin_trap();
            }
        }
    }

    // The first byte splits the rest into an index and a data file.
    if (size < 1) {
        return 0;
    }
    const size_t split = (static_cast<size_t>(data[0]) * 12 < size - 1) ? data[0] * 12u : size - 1;
    const std::vector<uint8_t> index(data + 1, data + 1 + split);
    const std::vector<uint8_t> file(data + 1 + split, data + size);
    MemoryRecordSource source;
    source.LoadIndexed(index.data(), index.size(), file.data(), file.size());
    for (uint32_t id = 0; id <= index.size() / 12; ++id) {
        DataRecord record;
        if (source.Record(id, record)) {
            if (record.length > file.size()) {
                __builtin_trap();
            }
            if (record.length > 0) {
                volatile uint8_t sink = static_cast<uint8_t>(record.data[0] ^ record.data[record.length - 1]);
                (void)sink;
            }
        }
    }
    return 0;
}
