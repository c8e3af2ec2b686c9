#pragma once
// Where the art and gump-art readers get their records: an index/data pair by id, giving the
// index entry's extra word and the record bytes. The data-file cache provides the real source;
// tests and tools use the in-memory ones below.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <vector>

struct DataRecord {
    const uint8_t* data = nullptr;
    size_t length = 0;
    uint32_t extra = 0;
    // No record because a patch took the item out: the item is not to be shown at all (a record
    // that is simply missing leaves this false).
    bool hidden = false;
};

// How many records a caller may hold at once: a record's bytes stay valid while the caller
// makes up to kHeldRecords - 1 further Record calls, on this source or any other over the
// data-file cache (picking and the rotated blitters hold two). Extra calls do not count.
constexpr int kHeldRecords = 4;

class RecordSource {
public:
    virtual ~RecordSource() = default;
    // The index entry's extra word only (no data read). False when there is no record.
    virtual bool Extra(uint32_t id, uint32_t& extra) = 0;
    // The record; false when there is none (with out.hidden set when a patch took it out). The
    // bytes stay valid as kHeldRecords says (in memory: until the record is replaced or removed).
    virtual bool Record(uint32_t id, DataRecord& out) = 0;
};

// Records held in memory, by id. Record bytes are kept in 16-bit aligned storage.
class MemoryRecordSource : public RecordSource {
public:
    void Put(uint32_t id, const std::vector<uint8_t>& bytes, uint32_t extra = 0);
    void Remove(uint32_t id) { records.erase(id); }
    void Clear() { records.clear(); }
    bool Extra(uint32_t id, uint32_t& extra) override;
    bool Record(uint32_t id, DataRecord& out) override;

    // Loads every record of an index file (12-byte entries: offset, length, extra, little-
    // endian; offset 0xFFFFFFFF for none) and its data file. Entries that point outside the data
    // file are skipped. False when either file cannot be read.
    bool LoadIndexed(const std::filesystem::path& indexFile, const std::filesystem::path& dataFile);
    bool LoadIndexed(const uint8_t* index, size_t indexLength, const uint8_t* data, size_t dataLength);

private:
    struct Entry {
        std::vector<uint16_t> storage;
        size_t length = 0;
        uint32_t extra = 0;
    };
    std::map<uint32_t, Entry> records;
};

// The sources the readers use; with none set (null) they read through the data-file cache.
void SetArtRecordSource(RecordSource* source);
RecordSource* GetArtRecordSource();
void SetGumpArtRecordSource(RecordSource* source);
RecordSource* GetGumpArtRecordSource();
