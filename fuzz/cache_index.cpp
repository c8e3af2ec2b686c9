// Index records from outside: the fuzz input is split into an art index and an art data file
// (and a map file), served both directly and through a small block cache, and every item and
// record the index names is read whole.
#include "app/ByteReader.h"
#include "app/CDHDCache.h"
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
    ByteReader r(data, size);
    const uint8_t mode = r.U8();
    const size_t indexSize = r.U16LE();
    const size_t mapSize = r.U8();
    std::vector<uint8_t> index(r.Current(), r.Current() + std::min(indexSize, r.Remaining()));
    r.Skip(index.size());
    std::vector<uint8_t> map(r.Current(), r.Current() + std::min(mapSize * 4, r.Remaining()));
    r.Skip(map.size());
    std::vector<uint8_t> art(r.Current(), r.Current() + r.Remaining());
    std::vector<uint8_t> filler(16, 0);

    const uint8_t* images[CDHDCache::NUM_FILES];
    size_t sizes[CDHDCache::NUM_FILES];
    for (int i = 0; i < CDHDCache::NUM_FILES; ++i) {
        images[i] = filler.data();
        sizes[i] = filler.size();
    }
    images[CDHDCache::ARTIDX] = index.data();
    sizes[CDHDCache::ARTIDX] = index.size();
    images[CDHDCache::ART] = art.data();
    sizes[CDHDCache::ART] = art.size();
    images[CDHDCache::MAP0] = map.data();
    sizes[CDHDCache::MAP0] = map.size();
    CDHDCache::InitFromImages(images, sizes, (mode & 1) != 0, 1);

    const int entries = static_cast<int>(index.size() / 12) + 2;
    for (int pass = 0; pass < 2; ++pass) {
        for (int n = -1; n < entries; ++n) {
            int length = 0;
            uint32_t extra = 0;
            const uint8_t* p = CDHDCache::GetCacheItem(CDHDCache::ARTIDX, CDHDCache::ART, n, &length, &extra);
            if (p && length > 0) {
                volatile uint8_t sink = static_cast<uint8_t>(p[0] ^ p[length - 1]);
                (void)sink;
            }
            if (const uint8_t* rec = CDHDCache::GetRecord(CDHDCache::ARTIDX, n)) {
                volatile uint8_t sink = rec[11];
                (void)sink;
            }
        }
        for (int b = 0; b < 3; ++b) {
            if (const uint8_t* block = CDHDCache::GetRecord(CDHDCache::MAP0, b)) {
                volatile uint8_t sink = block[195];
                (void)sink;
            }
        }
    }
    // The next input's set-up shuts this cache down; nothing else needs undoing.
    return 0;
}
