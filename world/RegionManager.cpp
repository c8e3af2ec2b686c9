/*
 * Loads the region table from disk and answers look-ups by region number. startup empties the
 * table, reads the whole file into a byte buffer and parses it record by record; each record
 * carries its own number, which picks its slot, so file order matters only for duplicates. The
 * table owns its records: a pointer from Region is good until Clear, shutdown or a later parse
 * that replaces that record.
 */
#include "world/RegionManager.h"

#include "app/ByteReader.h"
#include "app/KVReport.h"
#include "render/CacheRecordSource.h"

#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr const char* kRegionsFile = "regions.mul";
constexpr size_t kNameWidth = 40;

std::array<std::unique_ptr<RegionRecord>, RegionManager::kMaxRegions> regionTable;

// Zeroing first and copying at most 40 of the 41 bytes leaves a closing zero even when a name
// fills its whole field.
void CopyText(char (&out)[41], const std::string& text) {
    std::memset(out, 0, sizeof(out));
    std::memcpy(out, text.data(), text.size() < kNameWidth ? text.size() : kNameWidth);
}

} // namespace

void RegionManager::startup() {
    Clear();
    readRegionsIntoMemory();
}

void RegionManager::shutdown() {
    Clear();
}

void RegionManager::Clear() {
    for (auto& r : regionTable) {
        r.reset();
    }
}

void RegionManager::readRegionsIntoMemory() {
    std::vector<uint8_t> bytes;
    if (!ReadDataFile(kRegionsFile, bytes)) {
        KVReport::warning("RegionManager::readRegionsIntoMemory: cannot open file '%s'.\n", kRegionsFile);
        return;
    }
    KVReport::message("RegionManager::readRegionsIntoMemory: ???.\n");
    readRegionsFromMemory(bytes.data(), bytes.size());
}

void RegionManager::readRegionsFromMemory(const uint8_t* data, size_t size) {
    ByteReader file(data, size);
    const uint16_t version = file.U16LE();
    if (!file.Ok()) {
        return;
    }
    size_t recordSize = kShortRecord;
    // A first word below the marker belongs to the first record's name, so reading goes back to
    // the start and takes the short layout.
    if (version < kVersionWord) {
        file.Seek(0);
    } else {
        recordSize = version == kVersionWord ? kMiddleRecord : kLongRecord;
    }
    for (int n = 0; n < kMaxRegions; ++n) {
        ByteReader r = file.Sub(recordSize);
        // A cut-off last record ends the parse; the records before it stay.
        if (!r.Ok()) {
            break;
        }
        auto record = std::make_unique<RegionRecord>();
        CopyText(record->name, r.FixedString(kNameWidth));
        const uint16_t number = r.U16LE();
        for (int16_t& v : record->values) {
            v = r.I16LE();
        }
        record->value32 = r.U32LE();
        // The short layout ends here: 40 + 2 + 12 + 4 = 58 bytes.
        if (recordSize >= kMiddleRecord) {
            CopyText(record->secondName, r.FixedString(kNameWidth));
            record->trailing1 = r.I16LE();
            record->trailing2 = r.I16LE();
            if (recordSize == kMiddleRecord) {
                record->trailing3 = r.U8();
            } else {
                record->trailing3 = r.I16LE();
                record->trailing4 = r.U8();
                record->trailing5 = r.I16LE();
            }
        }
        // A number of 8192 or more drops the record; a repeated number frees the earlier record
        // and keeps the later one.
        if (number < kMaxRegions) {
            regionTable[number] = std::move(record);
        }
    }
}

const RegionRecord* RegionManager::Region(int number) {
    if (number < 0 || number >= kMaxRegions) {
        return nullptr;
    }
    return regionTable[static_cast<size_t>(number)].get();
}

int RegionManager::Count() {
    int n = 0;
    for (const auto& r : regionTable) {
        n += r != nullptr;
    }
    return n;
}
