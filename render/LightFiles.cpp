/*
 * Holds one table of light maps, measured at load time so that a later look-up needs no size
 * check. startup fills it from the two mapped files, LoadFromMemory from copied bytes; both set
 * mapBase and mapSize and then run ReadIndex, which tests the records against mapSize. Map returns
 * a pointer straight into that memory, so a LightMap must not be kept past the next startup,
 * shutdown, LoadFromMemory or ResetForTests.
 */
#include "render/LightFiles.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/ByteReader.h"
#include "app/CMMF.h"
#include "app/FileManager.h"
#include "app/KVReport.h"

namespace {

constexpr const char* kIndexFileName = "lightidx.mul";
constexpr const char* kMapFileName = "light.mul";
constexpr uint32_t kNoRecord = 0xFFFFFFFF;

struct MapEntry {
    size_t offset = 0;
    int width = 0;
    int height = 0;
    bool valid = false;
};

// mapBase owns nothing: it points into maps after startup and into ownedMaps after LoadFromMemory,
// and each loader drops the other's storage.
struct LightFiles {
    std::unique_ptr<CMMF> index;
    std::unique_ptr<CMMF> maps;
    std::vector<uint8_t> ownedMaps; // LoadFromMemory's copy
    const uint8_t* mapBase = nullptr;
    size_t mapSize = 0;
    std::array<MapEntry, kLightIdCount> entries{};
};

LightFiles& Files() {
    static LightFiles files;
    return files;
}

// Reads the index records and keeps the maps that lie wholly inside light.mul.
void ReadIndex(const uint8_t* index, size_t indexSize, const char* caller) {
    LightFiles& f = Files();
    // Cleared first, so an index that ends early leaves no entry of an earlier load pointing into
    // freed memory.
    f.entries = {};
    ByteReader reader(index, indexSize);
    for (int id = 0; id < kLightIdCount; ++id) {
        const uint32_t offset = reader.U32LE();
        const uint32_t length = reader.U32LE();
        const int width = reader.U16LE();
        const int height = reader.U16LE();
        if (!reader.Ok()) {
            break; // a short index: the lights past its end have no map
        }
        if (offset == kNoRecord || length == kNoRecord || length == 0 || width == 0 || height == 0) {
            continue;
        }
        const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height);
        // The offset is tested before the subtraction, which would wrap for an offset past the
        // end. With 1000 bytes of maps and offset 900, a 10 x 10 map just fits and a 10 x 11 map
        // is refused.
        if (bytes > length || offset > f.mapSize || bytes > f.mapSize - offset) {
            KVReport::warning("%s: light %d (%d x %d at %u) does not fit in light.mul; it casts no light.\n",
                              caller, id, width, height, offset);
            continue;
        }
        f.entries[id] = MapEntry{offset, width, height, true};
    }
}

} // namespace

void thelightthingie::startup() {
    KVReport::print("thelightthingie::startup:\n");
    // Starting again drops the old maps, and each early return below leaves an empty table.
    shutdown();
    LightFiles& f = Files();
    const auto indexPath = FileManager::findFile(kIndexFileName);
    const auto mapPath = FileManager::findFile(kMapFileName);
    if (!indexPath || !mapPath) {
        KVReport::warning("thelightthingie::startup: cannot find '%s' or '%s'; only the darkness is drawn.\n",
                          kIndexFileName, kMapFileName);
        return;
    }
    f.index = std::make_unique<CMMF>(indexPath->string().c_str());
    f.maps = std::make_unique<CMMF>(mapPath->string().c_str());
    // Both files or neither: mapBase is still null from shutdown, so Map gives empty maps.
    if (!f.index->open() || !f.maps->open()) {
        f.index.reset();
        f.maps.reset();
        return;
    }
    f.mapBase = f.maps->getBase();
    f.mapSize = f.maps->getSize();
    ReadIndex(f.index->getBase(), f.index->getSize(), "thelightthingie::startup");
}

void thelightthingie::shutdown() {
    LightFiles& f = Files();
    if (f.index || f.maps) {
        KVReport::print("thelightthingie::shutdown:\n");
    }
    f.entries = {};
    f.mapBase = nullptr;
    f.mapSize = 0;
    f.index.reset();
    f.maps.reset();
    f.ownedMaps.clear();
}

void thelightthingie::LoadFromMemory(const uint8_t* index, size_t indexSize, const uint8_t* maps,
                                     size_t mapsSize) {
    LightFiles& f = Files();
    f.index.reset();
    f.maps.reset();
    f.ownedMaps.clear();
    // Null or empty maps leave mapSize at 0, and ReadIndex then refuses whatever the index names.
    if (maps && mapsSize > 0) {
        f.ownedMaps.assign(maps, maps + mapsSize);
    }
    f.mapBase = f.ownedMaps.data();
    f.mapSize = f.ownedMaps.size();
    ReadIndex(index, index ? indexSize : 0, "thelightthingie::LoadFromMemory");
}

LightMap thelightthingie::Map(int lightId) {
    if (lightId < 0 || lightId >= kLightIdCount) {
        return {};
    }
    const LightFiles& f = Files();
    const MapEntry& e = f.entries[lightId];
    if (!e.valid || !f.mapBase) {
        return {};
    }
    // The bytes are read as signed: 0xFF is -1 and adds one level of darkness.
    return LightMap{reinterpret_cast<const int8_t*>(f.mapBase + e.offset), e.width, e.height};
}

void thelightthingie::ResetForTests() {
    LightFiles& f = Files();
    f.index.reset();
    f.maps.reset();
    f.ownedMaps.clear();
    f.mapBase = nullptr;
    f.mapSize = 0;
    f.entries = {};
}
