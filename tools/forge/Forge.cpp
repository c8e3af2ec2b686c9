/*
 * Collects the registered writers, runs them over one in-memory Install and saves the result to
 * disk. Registrars fill the list during static initialisation, RunWriters sorts and calls it, and
 * WriteTo comes last, since nothing reaches the disk before it. The current writer's name, held by
 * the Install, lets IndexedFile::Put say who wrote a record first. Only Put detects double writes;
 * plain files are shared byte vectors that later writers may patch.
 */
#include "Forge.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <tuple>

namespace forge {
namespace {

struct Entry {
    std::string name;
    int order;
    WriterFunction fn;
};

// A function-local static is built on first use, so registrars in other source files can add to it
// whatever order static initialisation takes.
std::vector<Entry>& Writers() {
    static std::vector<Entry> writers;
    return writers;
}

bool Save(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    // The error code is not examined: if the folder cannot be made, opening the file fails and the
    // check on the stream reports it.
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    // Truncation matters to the seeks below: old bytes would otherwise survive in the skipped
    // ranges.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // Long runs of zero bytes (the empty parts of the world map) are skipped with a seek, so the
    // file system may keep them as holes; the bytes read back are the same.
    constexpr size_t kHole = 64 * 1024;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = std::min(bytes.size(), at + kHole);
        bool zero = end - at == kHole && std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                                     bytes.begin() + static_cast<std::ptrdiff_t>(end),
                                                     [](uint8_t b) { return b == 0; });
        // The last chunk is written even when zero, which gives the file its full length: of
        // 131072 zero bytes, the first 65536 are skipped and the rest written.
        if (zero && end < bytes.size()) {
            out.seekp(static_cast<std::streamoff>(end));
        } else {
            out.seekp(static_cast<std::streamoff>(at));
            out.write(reinterpret_cast<const char*>(bytes.data() + at),
                      static_cast<std::streamsize>(end - at));
        }
        at = end;
    }
    if (!out) {
        std::fprintf(stderr, "forge: cannot write '%s'\n", path.string().c_str());
        return false;
    }
    return true;
}

} // namespace

Registrar::Registrar(const char* name, int order, WriterFunction fn) {
    Writers().push_back({name, order, fn});
}

bool RunWriters(Install& install) {
    std::vector<Entry> sorted = Writers();
    std::sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) {
        return std::tie(a.order, a.name) < std::tie(b.order, b.name);
    });
    for (const Entry& e : sorted) {
        install.BeginWriter(e.name);
        e.fn(install);
    }
    install.BeginWriter("");
    for (const std::string& line : install.Conflicts()) {
        std::fprintf(stderr, "forge: %s\n", line.c_str());
    }
    return install.Conflicts().empty();
}

void IndexedFile::Put(uint32_t index, std::vector<uint8_t> bytes, uint32_t extra) {
    const std::string writer = owner ? owner->CurrentWriter() : std::string();
    auto it = records.find(index);
    if (it != records.end()) {
        if (owner) {
            owner->AddConflict(indexName + " id " + std::to_string(index) + ": written by " +
                               it->second.writer + " and again by " + writer);
        }
        return; // the first writer's record stays
    }
    records[index] = Record{std::move(bytes), extra, writer};
    // The count only grows, so a larger minimum set by a writer stays.
    if (index + 1 > entryCount) {
        entryCount = index + 1;
    }
}

IndexedFile& Install::Indexed(const std::string& indexName, const std::string& dataName) {
    // Map nodes do not move, so references held by writers survive later insertions.
    IndexedFile& f = indexed[indexName];
    f.indexName = indexName;
    f.dataName = dataName;
    f.owner = this;
    return f;
}

bool Install::WriteTo(const std::filesystem::path& dir) const {
    if (!conflicts.empty()) {
        std::fprintf(stderr, "forge: %zu records were written twice; nothing written\n", conflicts.size());
        return false;
    }
    bool ok = true;
    for (const auto& [name, bytes] : files) {
        // Save stands left of && so that one failure does not stop the remaining files.
        ok = Save(dir / name, bytes) && ok;
    }
    for (const auto& [name, f] : indexed) {
        Bytes index;
        Bytes data;
        for (uint32_t i = 0; i < f.entryCount; ++i) {
            auto it = f.records.find(i);
            if (it == f.records.end()) {
                index.i32(-1).i32(-1).u32(0);
                continue;
            }
            // The offset is taken before the append: records of 10 and 6 bytes get offsets 0 and
            // 10.
            index.u32(static_cast<uint32_t>(data.size()))
                .u32(static_cast<uint32_t>(it->second.bytes.size()))
                .u32(it->second.extra);
            data.append(it->second.bytes);
        }
        ok = Save(dir / f.indexName, index.data) && ok;
        ok = Save(dir / f.dataName, data.data) && ok;
    }
    return ok;
}

} // namespace forge
