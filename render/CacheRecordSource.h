#pragma once
// Record sources over the data-file cache: item art (index file 3, data file 4) and gump art
// (index file 11, data file 12). They are the sources the readers use when none is set.
#include <string>
#include <vector>

#include "render/RecordSource.h"

class CacheRecordSource : public RecordSource {
public:
    CacheRecordSource(int indexFile, int dataFile) : indexFile(indexFile), dataFile(dataFile) {}
    // Reads the index entry only (or the patch that replaces the item).
    bool Extra(uint32_t id, uint32_t& extra) override;
    bool Record(uint32_t id, DataRecord& out) override;

    static CacheRecordSource& Art();
    static CacheRecordSource& GumpArt();

private:
    int indexFile;
    int dataFile;
    // Items the cache hands out at an odd address are copied into the next of these, so that
    // their pixels can be read as 16-bit values; a copy lasts as long as the cache holds an
    // answer (kHeldRecords look-ups).
    std::vector<uint16_t> aligned[kHeldRecords];
    int nextAligned = 0;
};

// Reads a whole data file of the install through the file manager ("rb"); false when it cannot
// be opened.
bool ReadInstallFile(const std::string& name, std::vector<uint8_t>& out);
// A data file read whole by name: through the ReadDataFile hook when one is set, else from the
// install. False when it is missing.
bool ReadDataFile(const std::string& name, std::vector<uint8_t>& out);
