/*
 * Turns an image of verdata.mul into two stores and serves lookups from them. loadFromMemory walks
 * the entries once: those for the numbered data files become records chained in hash buckets for
 * find, and the table entries go into a list that the apply functions decode. Patch data is not
 * copied, so both stores point into the image, which must outlive them. LoadVersionFile therefore
 * keeps its mapping in the shared state until release.
 */
#include "app/Verdata.h"

#include "app/ByteReader.h"
#include "app/CDHDCache.h"
#include "app/CMMF.h"
#include "app/KVReport.h"
#include "app/Settings.h"
#include "platform/Files.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace {

// An entry is five 4-byte words. Each group size below is a 4-byte header plus the records as the
// apply functions read them: a land record is 4 + 2 + 20 = 26 bytes, so 32 make a group of 836.
constexpr size_t kEntrySize = 20;
constexpr size_t kLandGroupSize = 4 + 32 * 26;
constexpr size_t kItemGroupSize = 4 + 32 * 37;
constexpr size_t kAnimGroupSize = 4 + 8 * 68;
constexpr size_t kHueGroupSize = 4 + 8 * 88;

struct PatchRecord {
    Verdata::Patch patch;
    // Index in State::records of the older record in the same bucket, -1 at the chain's end. An
    // index stays right when the vector moves its storage as it grows; a pointer would not.
    int32_t next = -1;
};

struct State {
    std::unique_ptr<CMMF> mapping;
    const uint8_t* base = nullptr;
    size_t size = 0;
    bool loaded = false;
    std::vector<PatchRecord> records;
    // One row of NUM_BUCKETS chain heads per file, laid flat; each holds the index of the newest
    // record in its bucket, or -1.
    std::vector<int32_t> buckets = std::vector<int32_t>(Verdata::NUM_PATCH_FILES * Verdata::NUM_BUCKETS, -1);
    std::vector<Verdata::TablePatch> tables;
};

State& S() {
    static State state;
    return state;
}

// Every bucket empty (-1, all bits set) in one memset: the patches are released and reloaded
// thousands of times a second under the fuzz targets.
void EmptyBuckets(std::vector<int32_t>& buckets) {
    std::memset(buckets.data(), 0xFF, buckets.size() * sizeof(int32_t));
}

// The record size of a file served by record number, 0 for the item files.
int FixedRecordSize(int file) {
    if (file >= CDHDCache::NUM_FILES) {
        return 0;
    }
    return CDHDCache::fileInfo(file).recordSize;
}

// Clearing all 21 bytes and copying at most 20 keeps the name terminated even when the field is
// full.
void CopyName(ByteReader& r, char (&name)[21]) {
    std::string s = r.FixedString(20);
    std::memset(name, 0, sizeof(name));
    std::memcpy(name, s.data(), std::min<size_t>(s.size(), 20));
}

// A table patch's group checked against its table; false (with a log line) when it lies outside
// or its data is too short.
// `block` is the entry's number as the file gives it (for messages), `group` its group within
// the table of `groups` groups.
bool GroupFits(int32_t block, int32_t group, size_t have, size_t need, int32_t groups, const char* what) {
    if (group < 0 || group >= groups) {
        KVReport::warning("LoadVersionFile(): %s patch of group %d is outside the table. ignoring it.\n",
                          what, block);
        return false;
    }
    if (have < need) {
        KVReport::warning("LoadVersionFile(): %s patch of group %d has %zu bytes, needs %zu. ignoring it.\n",
                          what, block, have, need);
        return false;
    }
    return true;
}

bool GroupFits(const Verdata::TablePatch& p, size_t need, int32_t groups, const char* what) {
    return GroupFits(p.block, p.block, p.data.size(), need, groups, what);
}

} // namespace

void Verdata::loadFromMemory(const uint8_t* data, size_t size) {
    State& s = S();
    // A second load replaces the first one's patches.
    s.records.clear();
    // The buckets hold indexes into the records just cleared, so they must be emptied along with
    // them.
    EmptyBuckets(s.buckets);
    s.tables.clear();
    s.base = data;
    s.size = data ? size : 0;
    s.loaded = true;
    ByteReader file(s.base, s.size);
    int32_t count = file.I32LE();
    // Returning when the count can't be read also keeps the subtraction below from wrapping for an
    // image under 4 bytes.
    if (!file.Ok() || count <= 0) {
        return;
    }
    // Whole entries that fit after the count word: a 110-byte image has room for (110 - 4) / 20 =
    // 5.
    size_t room = (s.size - 4) / kEntrySize;
    if (static_cast<size_t>(count) > room) {
        KVReport::warning("LoadVersionFile(): the file names %d patches but holds only %zu. reading those.\n",
                          count, room);
        count = static_cast<int32_t>(room);
    }
    for (int32_t i = 0; i < count; ++i) {
        int32_t fileNumber = file.I32LE();
        int32_t item = file.I32LE();
        uint32_t offset = file.U32LE();
        int32_t length = file.I32LE();
        uint32_t extra = file.U32LE();
        if (fileNumber < 0 || (fileNumber >= NUM_PATCH_FILES && fileNumber < TILEDATA) ||
            fileNumber > FONTS) {
            continue; // not a file this program patches
        }
        // Testing offset first keeps s.size - offset from wrapping. In a 1000-byte file an entry
        // at 990 may hold up to 10 bytes; 11 is refused.
        if (length < 0 || offset > s.size || static_cast<uint64_t>(length) > s.size - offset) {
            KVReport::warning(
                "LoadVersionFile(): patch %d (file %d, item %d) at %u, %d bytes lies outside the "
                "%zu-byte file. ignoring it.\n",
                i, fileNumber, item, offset, length, s.size);
            continue;
        }
        const uint8_t* bytes = length > 0 ? s.base + offset : nullptr;
        if (fileNumber < NUM_PATCH_FILES) {
            if (item < 0) {
                KVReport::warning("LoadVersionFile(): patch %d of file %d names item %d. ignoring it.\n", i,
                                  fileNumber, item);
                continue;
            }
            int recordSize = FixedRecordSize(fileNumber);
            // A length of 0 passes, since it hides the record, and longer data passes too. Only a
            // partly filled record is refused, so a reader of one whole record finds all its
            // bytes.
            if (recordSize > 0 && length > 0 && length < recordSize) {
                KVReport::warning(
                    "LoadVersionFile(): patch %d of file %d, record %d has %d bytes, a record has %d. "
                    "ignoring it.\n",
                    i, fileNumber, item, length, recordSize);
                continue;
            }
            PatchRecord rec;
            rec.patch = Patch{item, bytes, length, extra};
            // The new record goes to the front of its chain, so find meets the latest entry first.
            // Items 5 and 1029 of file 2 share bucket 2 * 1024 + 5 = 2053. The head is set before
            // the push, when the vector's size is the new record's index.
            int32_t& head = s.buckets[static_cast<size_t>(fileNumber * NUM_BUCKETS + item % NUM_BUCKETS)];
            rec.next = head;
            head = static_cast<int32_t>(s.records.size());
            s.records.push_back(rec);
        } else {
            s.tables.push_back(TablePatch{
                fileNumber, item, std::span<const uint8_t>(bytes, static_cast<size_t>(length)), extra});
        }
    }
}

void LoadVersionFile() {
    KVReport::print("LoadVersionFile(): begin.\n");
    if (!settings.UseVerData) {
        return;
    }
    // Dropping the old patches first means that a missing file or a failed mapping leaves nothing
    // loaded, and isLoaded then gives false.
    Verdata::release();
    std::string dir = CDHDCache::getHDFolder();
    auto found = platform::FindPathNoCase(dir, "verdata.mul");
    if (!found || !platform::IsRegularFile(*found)) {
        return;
    }
    std::string name = found->string();
    KVReport::print("LoadVersionFile(): mapping file '%s'.\n", name.c_str());
    State& s = S();
    s.mapping = std::make_unique<CMMF>(name.c_str());
    if (!s.mapping->open()) {
        s.mapping.reset();
        return;
    }
    Verdata::loadFromMemory(s.mapping->getBase(), s.mapping->getSize());
}

// Follows the bucket's chain from newest to oldest, comparing item numbers because different items
// share a bucket. The result points into the record list and is good only until the next load or
// release. Null means no patch, while a patch of length 0 means hidden.
const Verdata::Patch* Verdata::find(int file, int item) {
    State& s = S();
    if (file < 0 || file >= NUM_PATCH_FILES || item < 0 || s.records.empty()) {
        return nullptr;
    }
    for (int32_t i = s.buckets[static_cast<size_t>(file * NUM_BUCKETS + item % NUM_BUCKETS)]; i >= 0;
         i = s.records[static_cast<size_t>(i)].next) {
        const PatchRecord& r = s.records[static_cast<size_t>(i)];
        if (r.patch.item == item) {
            return &r.patch;
        }
    }
    return nullptr;
}

const std::vector<Verdata::TablePatch>& Verdata::tablePatches() {
    return S().tables;
}

void Verdata::applyTileDataPatches(const std::function<void(int, const LandTileFields&)>& land,
                                   const std::function<void(int, const ItemTileFields&)>& item) {
    for (const TablePatch& p : S().tables) {
        if (p.fileNumber != TILEDATA) {
            continue;
        }
        // Groups below 512 are land groups, the 512 after them item groups. The item group is
        // worked out only for a block past the land groups, so no number from the file can
        // overflow on the way.
        const bool isLand = p.block < 512;
        // Block 515 is item group 3 and covers items 96 to 127. A negative block counts as land,
        // and GroupFits then refuses it.
        const int32_t group = isLand ? p.block : p.block - 512;
        if (!GroupFits(p.block, group, p.data.size(), isLand ? kLandGroupSize : kItemGroupSize, 512,
                       "tile data")) {
            continue;
        }
        ByteReader r(p.data);
        r.Skip(4); // the group's header word
        for (int i = 0; i < 32; ++i) {
            if (isLand) {
                LandTileFields f;
                f.flags = r.U32LE();
                f.texture = r.U16LE();
                CopyName(r, f.name);
                if (land) {
                    land(group * 32 + i, f);
                }
            } else {
                ItemTileFields f;
                f.flags = r.U32LE();
                f.weight = r.U8();
                f.quality = r.U8();
                f.miscValue = r.U32LE();
                f.animId = r.U16LE();
                f.hueValue = r.U16LE();
                f.tileValue = r.U16LE();
                f.height = r.U8();
                CopyName(r, f.name);
                if (item) {
                    item(group * 32 + i, f);
                }
            }
        }
    }
}

void Verdata::applyAnimDataPatches(const std::function<void(int, const AnimDataFields&)>& record) {
    for (const TablePatch& p : S().tables) {
        if (p.fileNumber != ANIMDATA ||
            !GroupFits(p, kAnimGroupSize, NUM_ANIMDATA_RECORDS / 8, "animation data")) {
            continue;
        }
        ByteReader r(p.data);
        r.Skip(4);
        for (int i = 0; i < 8; ++i) {
            AnimDataFields f;
            for (int8_t& frame : f.frames) {
                frame = r.I8();
            }
            f.startFrame = r.U8();
            // Capped at the size of frames, so that a count from the file can't lead a user past
            // the array.
            f.frameCount = std::min<uint8_t>(r.U8(), 64);
            f.interval = r.U8();
            f.startDelay = r.U8();
            if (record) {
                record(p.block * 8 + i, f);
            }
        }
    }
}

void Verdata::applyHuePatches(std::span<uint16_t> hueTable) {
    // A table shorter than NUM_HUES is allowed: only whole hues that fit in it are written, and
    // the others are decoded and dropped.
    const size_t hues = hueTable.size() / HUE_WORDS;
    for (const TablePatch& p : S().tables) {
        if (p.fileNumber != HUES || !GroupFits(p, kHueGroupSize, NUM_HUES / 8, "hue")) {
            continue;
        }
        ByteReader r(p.data);
        r.Skip(4);
        for (int i = 0; i < 8; ++i) {
            size_t hue = static_cast<size_t>(p.block) * 8 + static_cast<size_t>(i);
            uint16_t words[HUE_WORDS];
            for (uint16_t& w : words) {
                w = r.U16LE();
            }
            // Words are little-endian, so the high byte of the last one is the name's 20th; the
            // mask keeps the 19th in the low byte.
            words[HUE_WORDS - 1] &= 0x00FF; // the name's 20th byte ends it
            if (hue < hues) {
                std::copy(std::begin(words), std::end(words),
                          hueTable.begin() + static_cast<ptrdiff_t>(hue * HUE_WORDS));
            }
        }
    }
}

// Glyph sizes vary, so no fixed length can be checked up front; each font is decoded whole and
// handed over only when all 224 glyphs were read.
void Verdata::applyFontPatches(const std::function<void(int, const std::vector<FontGlyph>&)>& font) {
    for (const TablePatch& p : S().tables) {
        if (p.fileNumber != FONTS) {
            continue;
        }
        if (p.block < 0 || p.block >= NUM_FONTS) {
            KVReport::warning("LoadVersionFile(): font patch of font %d is outside the table. ignoring it.\n",
                              p.block);
            continue;
        }
        ByteReader r(p.data);
        std::vector<FontGlyph> glyphs(224);
        for (FontGlyph& g : glyphs) {
            g.width = r.U8();
            g.height = r.U8();
            g.yOffset = r.U8();
            size_t n = static_cast<size_t>(g.width) * g.height;
            // The check comes before the resize, so pixels are allocated only for data that is
            // there: a 10 by 12 glyph needs 240 bytes. The failing skip matters, because breaking
            // out alone would leave the reader Ok and pass a half-read font on.
            if (!r.Has(2 * n)) {
                r.Skip(2 * n); // fails the reader
                break;
            }
            g.pixels.resize(n);
            for (uint16_t& px : g.pixels) {
                px = r.U16LE();
            }
        }
        if (!r.Ok()) {
            KVReport::warning(
                "LoadVersionFile(): font patch of font %d ends inside its glyphs. ignoring it.\n", p.block);
            continue;
        }
        if (font) {
            font(p.block, glyphs);
        }
    }
}

int Verdata::getNumFiledPatches() {
    return static_cast<int>(S().records.size());
}

bool Verdata::isLoaded() {
    return S().loaded;
}

// Pointers from find and spans from tablePatches are invalid afterwards. An image given to
// loadFromMemory directly is only forgotten; its memory stays the caller's.
void Verdata::release() {
    State& s = S();
    s.records.clear();
    EmptyBuckets(s.buckets);
    s.tables.clear();
    s.mapping.reset();
    s.base = nullptr;
    s.size = 0;
    s.loaded = false;
}
