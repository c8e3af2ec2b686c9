/*
 * Serves art and gump-art records from memory and decides which source the readers get. An index
 * and data pair is read whole from disk, cut into records and stored by Put; Record then hands out
 * pointers straight into that storage. Two file-level pointers hold the sources in use, and while
 * one is null its getter answers with the data-file cache instead. The pointers are borrowed, so a
 * source must outlive its time as the selected one.
 */
#include "render/RecordSource.h"

#include <cstring>
#include <fstream>

#include "app/ByteReader.h"
#include "app/KVReport.h"
#include "render/CacheRecordSource.h"

namespace {

RecordSource* artSource = nullptr;
RecordSource* gumpSource = nullptr;

// Learns the size by seeking to the end, then reads everything in one call. A failed tellg gives
// -1, which is caught before it could become a huge resize.
bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) {
        return false;
    }
    in.seekg(0, std::ios::beg);
    out.resize(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(out.data()), size);
    // A short read sets the stream's fail state and so returns false; an empty file counts as
    // read.
    return static_cast<bool>(in) || out.empty();
}

} // namespace

void MemoryRecordSource::Put(uint32_t id, const std::vector<uint8_t>& bytes, uint32_t extra) {
    Entry e;
    // Rounded up to whole 16-bit words: 5 bytes take 3 words, the spare byte staying 0, while
    // length still says 5.
    e.storage.assign((bytes.size() + 1) / 2, 0);
    if (!bytes.empty()) {
        std::memcpy(e.storage.data(), bytes.data(), bytes.size());
    }
    e.length = bytes.size();
    e.extra = extra;
    // Replacing an id frees its old storage, so pointers Record gave out for that id dangle. Other
    // ids keep theirs, because map nodes do not move.
    records[id] = std::move(e);
}

bool MemoryRecordSource::Extra(uint32_t id, uint32_t& extra) {
    auto it = records.find(id);
    if (it == records.end()) {
        return false;
    }
    extra = it->second.extra;
    return true;
}

// No bytes are copied: out points into the map entry. On a miss out is left untouched.
bool MemoryRecordSource::Record(uint32_t id, DataRecord& out) {
    auto it = records.find(id);
    if (it == records.end()) {
        return false;
    }
    out.data = reinterpret_cast<const uint8_t*>(it->second.storage.data());
    out.length = it->second.length;
    out.extra = it->second.extra;
    return true;
}

bool MemoryRecordSource::LoadIndexed(const std::filesystem::path& indexFile,
                                     const std::filesystem::path& dataFile) {
    std::vector<uint8_t> index;
    std::vector<uint8_t> data;
    if (!ReadWholeFile(indexFile, index) || !ReadWholeFile(dataFile, data)) {
        return false;
    }
    return LoadIndexed(index.data(), index.size(), data.data(), data.size());
}

// An entry's id is its position in the index, so skipped entries still use up a number. Nothing is
// cleared first: loaded records merge over those already present, and a skipped entry leaves an
// earlier record of that id in place. A tail shorter than 12 bytes is ignored.
bool MemoryRecordSource::LoadIndexed(const uint8_t* index, size_t indexLength, const uint8_t* data,
                                     size_t dataLength) {
    ByteReader reader(index, indexLength);
    for (uint32_t id = 0; reader.Has(12); ++id) {
        const uint32_t offset = reader.U32LE();
        const uint32_t length = reader.U32LE();
        const uint32_t extra = reader.U32LE();
        if (offset == 0xFFFFFFFFu || length == 0xFFFFFFFFu) {
            continue;
        }
        // Testing offset first keeps the subtraction from wrapping. Adding offset and length
        // instead could wrap in 32 bits: 0xFFFFFFF0 + 0x20 gives 0x10, which would pass. With 100
        // data bytes, offset 90 and length 20 fail because only 10 remain.
        if (!data || offset > dataLength || length > dataLength - offset) {
            KVReport::warning("MemoryRecordSource: entry %u points outside the data file.\n", id);
            continue;
        }
        Put(id, std::vector<uint8_t>(data + offset, data + offset + length), extra);
    }
    return true;
}

void SetArtRecordSource(RecordSource* source) {
    artSource = source;
}
RecordSource* GetArtRecordSource() {
    return artSource ? artSource : &CacheRecordSource::Art();
}
void SetGumpArtRecordSource(RecordSource* source) {
    gumpSource = source;
}
RecordSource* GetGumpArtRecordSource() {
    return gumpSource ? gumpSource : &CacheRecordSource::GumpArt();
}
