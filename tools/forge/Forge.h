#pragma once
// The forge's model of an install folder: plain files and index/data file pairs, filled by the
// writers and saved in one go. Writers register themselves with FORGE_WRITER, one per data
// format, each in a file of its own; they run in order of (order, name), so output is the same
// on every run.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace forge {

// Little- and big-endian byte building.
class Bytes {
public:
    std::vector<uint8_t> data;

    Bytes& u8(uint32_t v) {
        data.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    Bytes& u16(uint32_t v) { return u8(v).u8(v >> 8); }
    Bytes& u32(uint32_t v) { return u16(v).u16(v >> 16); }
    Bytes& i16(int32_t v) { return u16(static_cast<uint32_t>(v)); }
    Bytes& i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
    Bytes& u16be(uint32_t v) { return u8(v >> 8).u8(v); }
    Bytes& u32be(uint32_t v) { return u16be(v >> 16).u16be(v); }
    Bytes& raw(const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        data.insert(data.end(), b, b + n);
        return *this;
    }
    Bytes& append(const std::vector<uint8_t>& other) { return raw(other.data(), other.size()); }
    // Text in a fixed-width zero-padded field.
    Bytes& text(const std::string& s, size_t width) {
        for (size_t i = 0; i < width; ++i) {
            u8(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
        }
        return *this;
    }
    Bytes& zeros(size_t n) {
        data.insert(data.end(), n, 0);
        return *this;
    }
    size_t size() const { return data.size(); }
    // Overwrites 4 bytes at an offset already written.
    void put32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            data[at + i] = static_cast<uint8_t>(v >> (8 * i));
        }
    }
};

class Install;

// An index file of 12-byte entries (offset, length, extra: little-endian, offset -1 for none)
// with its data file. Entries without a record are written as offset -1, length -1 and extra 0.
// Every record has one writer: a second Put of an index is filed as a conflict of the install,
// and the forge then writes nothing.
struct IndexedFile {
    struct Record {
        std::vector<uint8_t> bytes;
        uint32_t extra = 0;
        std::string writer; // the writer that put it
    };
    std::string indexName;
    std::string dataName;
    uint32_t entryCount = 0; // the index covers at least this many entries
    std::map<uint32_t, Record> records;
    Install* owner = nullptr;

    void Put(uint32_t index, std::vector<uint8_t> bytes, uint32_t extra = 0);
};

class Install {
public:
    // A plain file by its name in the install folder (sub-folders with "/").
    std::vector<uint8_t>& File(const std::string& name) { return files[name]; }
    bool Has(const std::string& name) const { return files.count(name) != 0; }
    // An index/data pair, created on first use.
    IndexedFile& Indexed(const std::string& indexName, const std::string& dataName);

    // Writes everything under dir. Returns false (with a line on stderr) on failure, and
    // writes nothing when two writers put the same record.
    bool WriteTo(const std::filesystem::path& dir) const;

    // The writer whose records are being put (RunWriters sets it before each writer).
    void BeginWriter(const std::string& name) { writer = name; }
    const std::string& CurrentWriter() const { return writer; }
    // One line per record put twice: "FILE id N: written by A and again by B".
    void AddConflict(std::string line) { conflicts.push_back(std::move(line)); }
    const std::vector<std::string>& Conflicts() const { return conflicts; }

private:
    std::string writer;
    std::vector<std::string> conflicts;
    std::map<std::string, std::vector<uint8_t>> files;
    std::map<std::string, IndexedFile> indexed;
};

using WriterFunction = void (*)(Install&);

struct Registrar {
    Registrar(const char* name, int order, WriterFunction fn);
};

// Runs every registered writer in order. False when two of them put the same record (each
// conflict is on stderr and in install.Conflicts()).
bool RunWriters(Install& install);

} // namespace forge

// FORGE_WRITER(name, order) { ... body using `install` ... }
// Lower orders run first; a writer that adds to another's files uses a higher order.
#define FORGE_WRITER(name, order)                                                                            \
    static void name(forge::Install& install);                                                               \
    static forge::Registrar name##_registrar(#name, order, name);                                            \
    static void name(forge::Install& install)
