// verdata.mul parsing: the entries, the bucket lookups and every whole-table patch decoder.
#include "app/Verdata.h"
#include "app/KVReport.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        KVReport::SetObserver([](const std::string&, const std::string&) {});
        return true;
    }();
    (void)quiet;
    std::vector<uint8_t> image(data, data + size);
    Verdata::loadFromMemory(image.data(), image.size());
    for (int file = 0; file < Verdata::NUM_PATCH_FILES; ++file) {
        for (int item : {0, 1, 1023, 1024, 0x4000}) {
            if (const Verdata::Patch* p = Verdata::find(file, item)) {
                volatile uint8_t sink = p->length > 0 ? p->data[p->length - 1] : 0;
                (void)sink;
            }
        }
    }
    Verdata::applyTileDataPatches([](int, const Verdata::LandTileFields&) {},
                                  [](int, const Verdata::ItemTileFields&) {});
    Verdata::applyAnimDataPatches([](int, const Verdata::AnimDataFields&) {});
    // The hue table is only written to; one for the whole run spares a large allocation per input.
    static std::vector<uint16_t> hues(Verdata::NUM_HUES * Verdata::HUE_WORDS);
    Verdata::applyHuePatches(hues);
    Verdata::applyFontPatches([](int, const std::vector<Verdata::FontGlyph>&) {});
    Verdata::release();
    return 0;
}
