/*
 * Hands art and gump records to the renderer from the disk cache, with verdata patches taking
 * precedence when they are switched on. Extra answers from the patch or the index alone, so a
 * picture can be measured without loading it, while Record fetches the bytes themselves. The two
 * readers at the end load whole files, through a hook when one is set.
 */
#include "render/CacheRecordSource.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/CDHDCache.h"
#include "app/FileManager.h"
#include "app/KVReport.h"
#include "app/Settings.h"
#include "app/Verdata.h"
#include "render/RenderHooks.h"

namespace {

// Larger files than this are not data files the rendering layer reads whole.
constexpr long long kMaxWholeFile = 64ll * 1024 * 1024;

// Lowest byte first, at any alignment: the bytes 01 02 00 00 give 513.
uint32_t Load32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

static_assert(kHeldRecords == CDHDCache::HELD_RECORDS,
              "a record source holds as many records as the cache under it");

} // namespace

bool CacheRecordSource::Extra(uint32_t id, uint32_t& extra) {
    // Larger ids would turn negative in the cast to int.
    if (id > 0x7FFFFFFFu) {
        return false;
    }
    const int item = static_cast<int>(id);
    if (settings.UseVerData) {
        if (const Verdata::Patch* patch = Verdata::find(dataFile, item)) {
            extra = patch->extra;
            // A patch of length zero removes the record, so the index is not asked.
            return patch->length > 0;
        }
    }
    // A copy of the index record: measuring art holds nothing in the cache.
    uint8_t record[12];
    // An offset of all ones marks an absent record; the extra word is at byte 8 of the 12.
    if (!CDHDCache::CopyRecord(indexFile, item, record, sizeof(record)) || Load32(record) == 0xFFFFFFFFu) {
        return false;
    }
    extra = Load32(record + 8);
    return true;
}

bool CacheRecordSource::Record(uint32_t id, DataRecord& out) {
    if (id > 0x7FFFFFFFu) {
        return false;
    }
    if (settings.UseVerData) {
        const Verdata::Patch* patch = Verdata::find(dataFile, static_cast<int>(id));
        if (patch && patch->length == 0) {
            // Tells a record removed by a patch from one that is simply not there.
            out.hidden = true;
            return false;
        }
    }
    int length = 0;
    uint32_t extra = 0;
    const uint8_t* data = CDHDCache::GetCacheItem(indexFile, dataFile, static_cast<int>(id), &length, &extra);
    if (!data || length <= 0) {
        return false;
    }
    // Records are read as 16-bit words, so data at an odd address is copied to an aligned buffer.
    // Five bytes take three words, the last padded with zero. The slots are used in turn, and a
    // copy lasts until the kHeldRecords-th later copy reuses its slot.
    if ((reinterpret_cast<uintptr_t>(data) & 1) != 0) {
        std::vector<uint16_t>& copy = aligned[nextAligned];
        nextAligned = (nextAligned + 1) % kHeldRecords;
        copy.assign((static_cast<size_t>(length) + 1) / 2, 0);
        std::memcpy(copy.data(), data, static_cast<size_t>(length));
        data = reinterpret_cast<const uint8_t*>(copy.data());
    }
    out.data = data;
    out.length = static_cast<size_t>(length);
    out.extra = extra;
    return true;
}

CacheRecordSource& CacheRecordSource::Art() {
    static CacheRecordSource source(CDHDCache::ARTIDX, CDHDCache::ART);
    return source;
}

CacheRecordSource& CacheRecordSource::GumpArt() {
    static CacheRecordSource source(CDHDCache::GUMPIDX, CDHDCache::GUMPART);
    return source;
}

bool ReadInstallFile(const std::string& name, std::vector<uint8_t>& out) {
    FILE* stream = FileManager::open(name.c_str(), "rb");
    // A file that does not open leaves out as it was; a failed size check or a short read empties
    // it.
    if (!stream) {
        return false;
    }
    const long long size = FileManager::getOpenFileSize(stream);
    bool ok = size >= 0 && size <= kMaxWholeFile;
    if (ok) {
        out.assign(static_cast<size_t>(size), 0);
        ok = FileManager::read(out.data(), 1, out.size(), stream) == out.size();
    }
    if (!ok) {
        KVReport::error("ReadInstallFile: could not read '%s'.\n", name.c_str());
        out.clear();
    }
    FileManager::close(stream);
    return ok;
}

bool ReadDataFile(const std::string& name, std::vector<uint8_t>& out) {
    // When a hook is set its answer is final: a false is not followed by a try at the install
    // file.
    const auto& read = Hooks().ReadDataFile;
    return read ? read(name, out) : ReadInstallFile(name, out);
}
