/*
 * Serves items and fixed-size records of the game's data files, either straight from memory maps
 * or through a block cache holding copies of what was read from the CD folder. A request tries the
 * in-memory replacements first, then Verdata when enabled, then the files; an item is located
 * through its index record. Cached blocks are found by a hash table, kept in order of last use,
 * and carved from and merged back into a free list that lives inside the cache memory. All state
 * sits in one static State without a lock, so calls must not overlap. Init runs startup when
 * needed, and shutdown undoes both.
 */
#include "app/CDHDCache.h"

#include "app/CMMF.h"
#include "app/FileManager.h"
#include "app/KVReport.h"
#include "app/Settings.h"
#include "app/Verdata.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/UserFolders.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

namespace {

// Name, records per cache block and record size, in the order of the file numbers. A record size
// of 0 marks a file of variable-length items that can only be reached through an index; 12 marks
// an index file.
const CDHDCache::DataFileInfo kFiles[CDHDCache::NUM_FILES] = {
    {"map0.mul", 1, 196},  {"staidx0.mul", 4096, 12}, {"statics0.mul", 1, 0}, {"artidx.mul", 4096, 12},
    {"art.mul", 1, 0},     {"anim.idx", 4096, 12},    {"anim.mul", 1, 0},     {"soundidx.mul", 4096, 12},
    {"sound.mul", 1, 0},   {"texidx.mul", 4096, 12},  {"texmaps.mul", 1, 0},  {"gumpidx.mul", 4096, 12},
    {"gumpart.mul", 1, 0}, {"multi.idx", 4096, 12},   {"multi.mul", 1, 0},    {"skills.idx", 256, 12},
    {"skills.mul", 1, 0},
};

// Buckets per file. A power of two, because Bucket masks the key with kBuckets - 1.
constexpr int kBuckets = 4096;
constexpr int kHeaderSize = 24;      // the cache header: six block indices
constexpr int kBlockHeaderSize = 24; // size, file, data offset, next, previous, key
// Block headers per million bytes of cache. This fixes how many blocks can exist at once, however
// small they are.
constexpr int kBlocksPerMillion = 4000;
constexpr int kIndexRecordSize = 12;

// A cache of n millions of bytes: the block headers come right after the cache header and the
// data area takes the rest of the file.
constexpr int32_t DataAreaOffset(int n) {
    // For n = 1 this is 4000 * 24 + 24 = 96024, the offset of the first data byte.
    return n * kBlocksPerMillion * kBlockHeaderSize + kHeaderSize;
}
constexpr int32_t DataAreaSize(int n) {
    return n * 1000000 - DataAreaOffset(n);
}
static_assert(DataAreaOffset(1) == 96000 + 24 && DataAreaSize(1) == 904000 - 24);
// The largest size checked here, 2000 million bytes, still fits a signed 32-bit offset, whose
// limit is 2147483647.
static_assert(DataAreaOffset(2000) + DataAreaSize(2000) == 2000000000);

// Fields of a block header, in order.
enum Field { SIZE = 0, FILE_NUMBER = 1, DATA_OFFSET = 2, NEXT = 3, PREV = 4, KEY = 5 };
// The cache header's list ends.
enum List { USED_HEAD = 0, USED_TAIL = 1, FREE_HEAD = 2, FREE_TAIL = 3, SPARE_HEAD = 4, SPARE_TAIL = 5 };

// Built byte by byte, so the result depends neither on the alignment of p nor on the byte order of
// the machine.
int32_t Load32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

void Store32(uint8_t* p, int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// One entry of the hash table that leads from (file, key) to a cache block. Nodes refer to each
// other by index into State::nodes, with -1 for none; a node with prev -1 is the first of its
// bucket. Unused nodes are chained through next alone, starting at State::freeNodes.
struct LookupNode {
    int32_t file = -1;
    int32_t key = -1;
    int32_t block = -1;
    int32_t next = -1;
    int32_t prev = -1;
};

// Everything the cache remembers between calls. The base pointers belong to the mappings in files,
// or to the caller after InitFromImages. The replacements in versioned outlive startup and
// shutdown; only ResetForTests empties them.
struct State {
    std::string hdFolder;
    std::string cdFolder;
    bool started = false;
    bool initialised = false;
    bool shutdownSequenceStarted = false;
    std::string cacheFileName;

    std::unique_ptr<CMMF> files[CDHDCache::NUM_FILES];
    const uint8_t* base[CDHDCache::NUM_FILES] = {};
    size_t size[CDHDCache::NUM_FILES] = {};
    bool onHardDisk[CDHDCache::NUM_FILES] = {};

    // The block cache (cached-CD mode only).
    std::unique_ptr<CMMF_Wr> cacheFile;
    std::vector<uint8_t> memoryCache; // the cache of InitFromImages
    // Points into cacheFile's mapping or memoryCache and owns neither. Null means there is no
    // block cache, as when all files are read directly.
    uint8_t* cache = nullptr;
    int numBlocks = 0;
    std::vector<LookupNode> nodes;
    int32_t freeNodes = -1;
    std::vector<int32_t> buckets;   // NUM_FILES * kBuckets heads
    std::vector<int32_t> blockNode; // the lookup node of each used block
    // The blocks of the last answers, oldest first from heldNext on; -1 for none. They are
    // never evicted.
    int32_t held[CDHDCache::HELD_RECORDS] = {-1, -1, -1, -1};
    int heldNext = 0;

    // Corrupt index entries already reported, so a bad entry asked for every frame logs once.
    std::unordered_set<uint64_t> reported;

    // Items and records the server replaced in memory, by (data file, item); they win over
    // verdata.mul and the files.
    struct Versioned {
        std::vector<uint8_t> bytes;
        uint32_t extra = 0;
    };
    std::map<std::pair<int, int>, Versioned> versioned;
};

// Returns null when there is no replacement. A replacement with no bytes is still found, which
// lets callers tell a removed item from an untouched one.
const State::Versioned* FindVersioned(const State& s, int file, int item) {
    if (s.versioned.empty()) {
        return nullptr;
    }
    auto found = s.versioned.find({file, item});
    return found == s.versioned.end() ? nullptr : &found->second;
}

State& S() {
    static State state;
    return state;
}

// Block numbers mean nothing once the cache is formatted anew, so stale ones must not shield
// unrelated blocks from eviction.
void ForgetHeldBlocks() {
    State& s = S();
    for (int32_t& b : s.held) {
        b = -1;
    }
    s.heldNext = 0;
}

// An answer's block is held for the caller until HELD_RECORDS later answers.
void HoldBlock(int block) {
    State& s = S();
    // Overwrites the oldest entry of the ring, which makes that block evictable again unless it is
    // also held in another slot. The same block may fill several slots.
    s.held[s.heldNext] = block;
    s.heldNext = (s.heldNext + 1) % CDHDCache::HELD_RECORDS;
}

bool IsHeld(int block) {
    for (int32_t b : S().held) {
        if (b == block) {
            return true;
        }
    }
    return false;
}

// Block header and cache header access, field by field in the cache file's little-endian layout.
int32_t Get(int block, Field f) {
    // The cache header is skipped first: block 2's KEY is at 24 + 2 * 24 + 5 * 4 = 92.
    return Load32(S().cache + kHeaderSize + static_cast<size_t>(block) * kBlockHeaderSize + f * 4);
}
void Put(int block, Field f, int32_t v) {
    Store32(S().cache + kHeaderSize + static_cast<size_t>(block) * kBlockHeaderSize + f * 4, v);
}
// The list ends are the first six 32-bit values of the cache, so FREE_HEAD is at byte 8.
int32_t Head(List l) {
    return Load32(S().cache + l * 4);
}
void SetHead(List l, int32_t v) {
    Store32(S().cache + l * 4, v);
}

bool ValidFile(int file) {
    return file >= 0 && file < CDHDCache::NUM_FILES;
}

bool IsIndexFile(int file) {
    return ValidFile(file) && kFiles[file].recordSize == kIndexRecordSize;
}

// Unlinks a block from a doubly linked list given by its two ends.
void Unlink(int b, List head, List tail) {
    // Both links are read before anything is written, since the block's own links are cleared at
    // the end. The caller must name the list the block is really in: a block at an end rewrites
    // that list's head or tail.
    int32_t next = Get(b, NEXT);
    int32_t prev = Get(b, PREV);
    if (prev >= 0) {
        Put(prev, NEXT, next);
    } else {
        SetHead(head, next);
    }
    if (next >= 0) {
        Put(next, PREV, prev);
    } else {
        SetHead(tail, prev);
    }
    Put(b, NEXT, -1);
    Put(b, PREV, -1);
}

// Links a block in between prev and next (either -1 for an end) of the list given by its ends.
void LinkBetween(int b, int32_t prev, int32_t next, List head, List tail) {
    Put(b, PREV, prev);
    Put(b, NEXT, next);
    if (prev >= 0) {
        Put(prev, NEXT, b);
    } else {
        SetHead(head, b);
    }
    if (next >= 0) {
        Put(next, PREV, b);
    } else {
        SetHead(tail, b);
    }
}

void PushFront(int b, List head, List tail) {
    LinkBetween(b, -1, Head(head), head, tail);
}

// A spare header: it describes nothing.
void MakeSpare(int b) {
    Put(b, SIZE, 0);
    Put(b, FILE_NUMBER, -1);
    Put(b, DATA_OFFSET, -1);
    Put(b, KEY, -1);
    PushFront(b, SPARE_HEAD, SPARE_TAIL);
}

int32_t& Bucket(int file, int key) {
    // Each file has its own run of 4096 buckets. File 2 with key 5000 lands in 2 * 4096 + (5000 &
    // 4095) = 8192 + 904 = 9096. Files whose block keys are multiples of 4096 put all their blocks
    // in the first bucket of their run.
    return S().buckets[static_cast<size_t>(file * kBuckets + (key & (kBuckets - 1)))];
}

// Walks one bucket's chain and compares the full key, since keys that differ by a multiple of 4096
// share a bucket.
int FindNode(int file, int key) {
    State& s = S();
    for (int32_t n = Bucket(file, key); n >= 0; n = s.nodes[static_cast<size_t>(n)].next) {
        const LookupNode& node = s.nodes[static_cast<size_t>(n)];
        if (node.file == file && node.key == key) {
            return n;
        }
    }
    return -1;
}

// Takes a node from the free chain and puts it at the front of its bucket. It doesn't look for an
// existing entry, so callers add a pair only after FindNode has missed.
void AddNode(int file, int key, int block) {
    State& s = S();
    int32_t n = s.freeNodes;
    if (n < 0) {
        return; // cannot happen: there is a node for every block header
    }
    LookupNode& node = s.nodes[static_cast<size_t>(n)];
    // The free chain must move on before the node is overwritten, because its next field holds the
    // rest of that chain.
    s.freeNodes = node.next;
    int32_t& head = Bucket(file, key);
    node = LookupNode{file, key, block, head, -1};
    if (head >= 0) {
        s.nodes[static_cast<size_t>(head)].prev = n;
    }
    head = n;
    // The way back from block to node lets eviction drop the lookup entry without searching for
    // it.
    s.blockNode[static_cast<size_t>(block)] = n;
}

void RemoveNode(int n) {
    State& s = S();
    LookupNode& node = s.nodes[static_cast<size_t>(n)];
    if (node.prev >= 0) {
        s.nodes[static_cast<size_t>(node.prev)].next = node.next;
    } else {
        // The node is the first of its bucket, so the bucket itself has to be moved on. This needs
        // the node's file and key and must come before the reset below.
        Bucket(node.file, node.key) = node.next;
    }
    if (node.next >= 0) {
        s.nodes[static_cast<size_t>(node.next)].prev = node.prev;
    }
    if (node.block >= 0) {
        s.blockNode[static_cast<size_t>(node.block)] = -1;
    }
    node = LookupNode{};
    node.next = s.freeNodes;
    s.freeNodes = n;
}

uint8_t* BlockData(int block) {
    // The offset counts from the start of the cache, not from the start of the data area.
    return S().cache + Get(block, DATA_OFFSET);
}

// Reports a bad index entry once per file and item.
void ReportBadEntry(int indexFile, int dataFile, int item, int32_t offset, int32_t length) {
    State& s = S();
    // Packs the three numbers into separate bits: the item in the low 32, the data file from bit
    // 32 and the index file from bit 40. File numbers are below 256, so they can't run into each
    // other.
    uint64_t id = (static_cast<uint64_t>(indexFile) << 40) | (static_cast<uint64_t>(dataFile) << 32) |
                  static_cast<uint32_t>(item);
    if (!s.reported.insert(id).second) {
        return;
    }
    KVReport::error(
        "CDHDCache::GetCacheItem: entry %d of '%s' (offset %d, length %d) lies outside the %zu bytes of "
        "'%s'. returning 0 instead.\n",
        item, kFiles[indexFile].name, offset, length, s.size[dataFile], kFiles[dataFile].name);
}

// An index record's offset and length checked against the data file: true when the item is
// there and wholly inside it.
bool ItemInFile(int indexFile, int dataFile, int item, int32_t offset, int32_t length) {
    if (offset < 0) {
        return false; // no item
    }
    size_t fileSize = S().size[dataFile];
    // The length is compared with what is left after the offset, so no sum can overflow. In a file
    // of 1000 bytes, offset 900 with length 200 fails because 200 > 100.
    if (length < 0 || static_cast<uint64_t>(offset) > fileSize ||
        static_cast<uint64_t>(length) > fileSize - static_cast<uint64_t>(offset)) {
        ReportBadEntry(indexFile, dataFile, item, offset, length);
        return false;
    }
    // A zero length within the file counts as no item and isn't reported.
    return length > 0;
}

// Uses the path found by the lookup that ignores case, or else the plain joined path, so that
// callers always have a name to try and to put in their messages.
std::string JoinPath(const std::string& dir, const char* name) {
    auto found = platform::FindPathNoCase(dir, name);
    if (found) {
        return found->string();
    }
    return (std::filesystem::path(dir) / name).string();
}

bool CanRead(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        return false;
    }
    std::fclose(f);
    return true;
}

// Opens the mapping and publishes its base and size. On failure the slot is left without a mapping
// object, and base, size and the hard disk flag are not touched.
bool MapFile(int file, const std::string& path, bool hardDisk) {
    State& s = S();
    s.files[file] = std::make_unique<CMMF>(path.c_str());
    if (!s.files[file]->open()) {
        s.files[file].reset();
        return false;
    }
    s.base[file] = s.files[file]->getBase();
    s.size[file] = s.files[file]->getSize();
    s.onHardDisk[file] = hardDisk;
    return true;
}

void UnmapFiles() {
    State& s = S();
    for (int i = 0; i < CDHDCache::NUM_FILES; ++i) {
        // Dropping the mapping leaves pointers into it dangling, so base is cleared with it;
        // lookups treat a null base as a file that isn't there.
        s.files[i].reset();
        s.base[i] = nullptr;
        s.size[i] = 0;
        s.onHardDisk[i] = false;
    }
}

int ClampCacheSize(int n) {
    if (n < CDHDCache::MIN_CACHE_SIZE) {
        KVReport::warning("CDHDCache::Init(): CacheSize %d is too small for the cache. using %d.\n", n,
                          CDHDCache::MIN_CACHE_SIZE);
        return CDHDCache::MIN_CACHE_SIZE;
    }
    if (n > CDHDCache::MAX_CACHE_SIZE) {
        KVReport::warning("CDHDCache::Init(): CacheSize %d is too large for the cache. using %d.\n", n,
                          CDHDCache::MAX_CACHE_SIZE);
        return CDHDCache::MAX_CACHE_SIZE;
    }
    return n;
}

// The lookup table and node pool for a cache of n millions of bytes.
void MakeLookupTable(int n) {
    State& s = S();
    // The pool has as many nodes as there are block headers. A used block has at most one node, so
    // the pool lasts as long as eviction returns the node together with the block.
    s.numBlocks = n * kBlocksPerMillion;
    s.nodes.assign(static_cast<size_t>(s.numBlocks), LookupNode{});
    for (int i = 0; i < s.numBlocks; ++i) {
        // Chains the pool in order: 0 leads to 1, and the last node ends the chain with -1.
        s.nodes[static_cast<size_t>(i)].next = i + 1 < s.numBlocks ? i + 1 : -1;
    }
    s.freeNodes = 0;
    // Every bucket empty (-1, all bits set): one memset, as the table is set up afresh on every
    // start and the tests start it thousands of times.
    s.buckets.resize(static_cast<size_t>(CDHDCache::NUM_FILES * kBuckets));
    std::memset(s.buckets.data(), 0xFF, s.buckets.size() * sizeof(int32_t));
    s.blockNode.assign(static_cast<size_t>(s.numBlocks), -1);
    ForgetHeldBlocks();
}

// An empty cache in s.cache: one free block over the whole data area, every other header spare.
void FormatCache(int n) {
    State& s = S();
    // The numbered progress lines of the set-up; the twelfth also gives the header count.
    auto progress = [](int from, int to) {
        for (int step = from; step <= to; ++step) {
            KVReport::print("%d.\n", step);
        }
    };
    progress(1, 3);
    SetHead(USED_HEAD, -1);
    SetHead(USED_TAIL, -1);
    progress(4, 6);
    SetHead(FREE_HEAD, 0);
    SetHead(FREE_TAIL, 0);
    SetHead(SPARE_HEAD, -1);
    SetHead(SPARE_TAIL, -1);
    progress(7, 11);
    // Block 0 starts as the single free range. With n = 1 it covers 903976 bytes from offset
    // 96024, which reaches exactly the end of the cache at 1000000.
    Put(0, SIZE, DataAreaSize(n));
    Put(0, FILE_NUMBER, -1);
    Put(0, DATA_OFFSET, DataAreaOffset(n));
    Put(0, NEXT, -1);
    Put(0, PREV, -1);
    Put(0, KEY, -1);
    KVReport::print("12. numBlockHeaders=%d\n", s.numBlocks);
    // Every other header is spare, linked in order: the list MakeSpare would build pushing them
    // from the last down, written in one pass.
    for (int b = 1; b < s.numBlocks; ++b) {
        // Header addresses are worked out directly here, which avoids the four list updates a
        // PushFront would make for each of the n * 4000 headers.
        uint8_t* header = s.cache + kHeaderSize + static_cast<size_t>(b) * kBlockHeaderSize;
        Store32(header + SIZE * 4, 0);
        Store32(header + FILE_NUMBER * 4, -1);
        Store32(header + DATA_OFFSET * 4, -1);
        Store32(header + NEXT * 4, b + 1 < s.numBlocks ? b + 1 : -1);
        Store32(header + PREV * 4, b > 1 ? b - 1 : -1);
        Store32(header + KEY * 4, -1);
    }
    if (s.numBlocks > 1) {
        SetHead(SPARE_HEAD, 1);
        SetHead(SPARE_TAIL, s.numBlocks - 1);
    }
    progress(13, 15);
}

// Sets up the lookup table, writes the cache file at full size, maps it and formats it. Returns
// false after reporting the reason; Init then stops before mapping any data file.
bool CreateBlockCache() {
    State& s = S();
    int n = ClampCacheSize(settings.CacheSize);
    const int bytes = n * 1000000;
    MakeLookupTable(n);
    KVReport::print("CDHDCache::Init(): making a cache of size %d bytes.\n", bytes);

    std::error_code ec;
    // A failure here is not checked on its own: if the folder is missing, the fopen below fails
    // and reports it.
    std::filesystem::create_directories(std::filesystem::path(s.cacheFileName).parent_path(), ec);
    FILE* f = std::fopen(s.cacheFileName.c_str(), "wb");
    if (!f) {
        KVReport::fatal("CDHDCache::Init(): cannot create cache file '%s'.\n", s.cacheFileName.c_str());
        return false;
    }
    // The file is written out whole so that its blocks exist on disk: a short file (a full disk)
    // would be extended without them, and writing through the mapping could then fault.
    std::vector<uint8_t> zeros(64 * 1024, 0);
    bool written = true;
    // The last piece may be short. For 1000000 bytes, 15 full pieces make 983040 and the last one
    // writes 16960; left then drops below zero and ends the loop.
    for (int left = bytes; left > 0 && written; left -= static_cast<int>(zeros.size())) {
        const size_t piece = std::min<size_t>(zeros.size(), static_cast<size_t>(left));
        written = std::fwrite(zeros.data(), 1, piece, f) == piece;
    }
    // fclose stands first so that the file is closed even after a failed write. It also flushes,
    // so a disk that fills up only at this point is still noticed.
    written = std::fclose(f) == 0 && written;
    if (!written) {
        KVReport::fatal("CDHDCache::Init(): cannot create cache file '%s'.\n", s.cacheFileName.c_str());
        return false;
    }
    KVReport::print("CDHDCache::Init(): creating cache...\n");
    // The file has to be closed and at its full length before it is mapped with the same byte
    // count.
    s.cacheFile = std::make_unique<CMMF_Wr>(s.cacheFileName.c_str(), bytes);
    KVReport::print("CDHDCache::Init(): opening cache...\n");
    s.cache = static_cast<uint8_t*>(s.cacheFile->Open());
    if (!s.cache) {
        s.cacheFile.reset();
        KVReport::fatal("CDHDCache::Init(): cannot map cache file '%s'.\n", s.cacheFileName.c_str());
        return false;
    }
    KVReport::print("CDHDCache::Init(): re-interpreting cache memory...\n");
    KVReport::print("CDHDCache::Init(): copying data into cache memory...\n");
    FormatCache(n);
    KVReport::print("CDHDCache::Init(): building cache lookup table...\n");
    return true;
}

} // namespace

const CDHDCache::DataFileInfo& CDHDCache::fileInfo(int file) {
    // A number out of range gets the entry of file 0 instead of a read outside the table.
    return kFiles[ValidFile(file) ? file : 0];
}

// Only stores the names. Files that are already mapped stay as they are, and the new folders count
// from the next Init. An empty name selects FileManager's path.
void CDHDCache::setFolders(const std::string& hdPath, const std::string& cdPath) {
    S().hdFolder = hdPath;
    S().cdFolder = cdPath;
}

CDHDCacheSettings CDHDCache::getSettings() {
    // The folders are returned as set, possibly empty, and not as the paths that getHDFolder and
    // getCDFolder would resolve them to.
    CDHDCacheSettings c;
    c.maxHD = settings.HdUsage == KVSettings::HD_USAGE_MAX_HD;
    c.cacheSize = settings.CacheSize;
    c.useVerData = settings.UseVerData;
    c.hdPath = S().hdFolder;
    c.cdPath = S().cdFolder;
    return c;
}

void CDHDCache::setSettings(const CDHDCacheSettings& c) {
    // HdUsage and CacheSize are read when Init builds the cache, so a change has no effect on one
    // that is already set up. UseVerData is read on each lookup and takes effect at once.
    settings.HdUsage = c.maxHD ? KVSettings::HD_USAGE_MAX_HD : KVSettings::HD_USAGE_CACHED_CD;
    settings.CacheSize = c.cacheSize;
    settings.UseVerData = c.useVerData;
    setFolders(c.hdPath, c.cdPath);
}

std::string CDHDCache::getHDFolder() {
    const State& s = S();
    return s.hdFolder.empty() ? std::string(FileManager::getHDPath()) : s.hdFolder;
}

std::string CDHDCache::getCDFolder() {
    const State& s = S();
    return s.cdFolder.empty() ? std::string(FileManager::getCDPath()) : s.cdFolder;
}

void CDHDCache::startup() {
    KVReport::message("CDHDCache::startup(): begin.\n");
    State& s = S();
    // Whatever a previous run left is dropped first, so startup can be called again without a
    // shutdown in between.
    UnmapFiles();
    s.cacheFile.reset();
    s.cache = nullptr;
    s.nodes.clear();
    s.buckets.clear();
    s.blockNode.clear();
    s.freeNodes = -1;
    s.numBlocks = 0;
    s.reported.clear();
    Verdata::release();
    // Instance 1 gets a file name of its own, so that it doesn't share a cache file with instance
    // 0.
    const char* name = KVReport::getInstanceNumber() == 1 ? "cache1.kv" : "cache0.kv";
    s.cacheFileName = (platform::CacheDir() / name).string();
    s.initialised = false;
    s.shutdownSequenceStarted = false;
    s.started = true;
}

void CDHDCache::Init() {
    State& s = S();
    if (s.initialised) {
        return;
    }
    if (!s.started) {
        startup();
    }
    KVReport::print("CDHDCache::Init(): begin.\n");
    const std::string hd = getHDFolder();
    // In this mode all files are used straight from their mappings and no block cache is made.
    // s.cache stays null.
    if (settings.HdUsage == KVSettings::HD_USAGE_MAX_HD) {
        KVReport::print("CDHDCache::Init(): CApp::hdConfig == MaxHD.\n");
        for (int i = 0; i < NUM_FILES; ++i) {
            std::string path = JoinPath(hd, kFiles[i].name);
            // The whole set is probed before the first file is mapped, so a missing file ends Init
            // with nothing mapped.
            if (!CanRead(path)) {
                KVReport::error("CDHDCache::Init(): cannot open file '%s'.\n", path.c_str());
                KVReport::fatal(
                    "Failed to open '%s' from HD using a maximum install. Either this file is not "
                    "readable, your system needs to be rebooted, or the file does not exist and you "
                    "either need to reinstall or switch to a non-maximum install.\n",
                    path.c_str());
                return;
            }
        }
        for (int i = 0; i < NUM_FILES; ++i) {
            MapFile(i, JoinPath(hd, kFiles[i].name), true);
        }
        s.initialised = true;
        return;
    }
    if (!CreateBlockCache()) {
        return;
    }
    KVReport::print("CDHDCache::Init(): memory-mapping CD files...\n");
    const std::string cd = getCDFolder();
    // Each file is looked for in the hard disk folder first and in the CD folder second, so one
    // run can mix both. onHardDisk records which way it went and decides whether requests for that
    // file go through the cache.
    for (int i = 0; i < NUM_FILES; ++i) {
        std::string path = JoinPath(hd, kFiles[i].name);
        KVReport::print("CDHDCache::Init(): trying to open '%s', with mode 'rb'\n", path.c_str());
        if (CanRead(path) && MapFile(i, path, true)) {
            continue;
        }
        path = cd.empty() ? std::string() : JoinPath(cd, kFiles[i].name);
        if (!path.empty()) {
            KVReport::print("CDHDCache::Init(): trying to open '%s', with mode 'rb'\n", path.c_str());
        }
        if (!path.empty() && CanRead(path) && MapFile(i, path, false)) {
            continue;
        }
        // One missing file undoes all the mappings made so far, and initialised stays false.
        UnmapFiles();
        KVReport::fatal(
            "CDHDCache::Init(): cannot open file '%s' from either HD or CD. Please insert the Korvane "
            "CD and try again. If the problem persists, re-install the game. If that does not help, "
            "write to support@korvane.example.\n",
            kFiles[i].name);
        return;
    }
    s.initialised = true;
}

void CDHDCache::shutdown() {
    State& s = S();
    KVReport::print("CDHDCache::shutdown: shutting down...\n");
    s.nodes.clear();
    s.buckets.clear();
    s.blockNode.clear();
    s.freeNodes = -1;
    // Noted before the reset, because it decides below whether there is a file to delete. In
    // direct mode and after InitFromImages no cache file was mapped, so none is removed.
    bool hadCache = s.cacheFile != nullptr;
    s.cacheFile.reset();   // flushes and unmaps
    s.memoryCache.clear(); // its memory is kept for the next in-memory set-up (tests only)
    s.cache = nullptr;
    s.numBlocks = 0;
    UnmapFiles();
    Verdata::release();
    if (!s.cacheFileName.empty()) {
        KVReport::print("CDHDCache::shutdown: removing cache file '%s'\n", s.cacheFileName.c_str());
        if (hadCache) {
            std::remove(s.cacheFileName.c_str());
        }
    }
    s.initialised = false;
    // Clearing this makes the next Init run startup again, which picks the cache file name anew.
    s.started = false;
    s.reported.clear();
    KVReport::print("CDHDCache::shutdown: shut down\n");
}

// Finds item n of data file d through index file i. Returns null with a length of 0 when there is
// no such item. A pointer into the block cache stays good until HELD_RECORDS later answers have
// pushed its block out of the ring; one into a mapping lasts until the file is unmapped.
const uint8_t* CDHDCache::GetCacheItem(int i, int d, int n, int* length, uint32_t* extra) {
    State& s = S();
    int dummyLength = 0;
    uint32_t dummyExtra = 0;
    // Callers may pass null for either result; the dummies spare the rest of the function those
    // checks. The length is zeroed up front, while extra is written only once a record or
    // replacement is found.
    int& len = length ? *length : dummyLength;
    uint32_t& ext = extra ? *extra : dummyExtra;
    len = 0;
    if (s.shutdownSequenceStarted) {
        KVReport::error(
            "CDHDCache::GetCacheItem: 'shutdownSequenceStarted'. program would probably crash if we did "
            "not set '*size = 0' and 'return NULL'!");
        return nullptr;
    }
    // The first file must be an index and the second must hold indexed items. MAP0 is refused
    // because it consists of fixed records without an index and is read through GetRecord.
    if (!IsIndexFile(i) || !ValidFile(d) || IsIndexFile(d) || d == MAP0 || n < 0) {
        return nullptr;
    }
    // Replacements are looked up before the initialised check, so they are served even when no
    // files are mapped. An empty one hides the item in the files instead of falling through to it.
    if (const State::Versioned* v = FindVersioned(s, d, n)) {
        len = static_cast<int>(v->bytes.size());
        ext = v->extra;
        return v->bytes.empty() ? nullptr : v->bytes.data();
    }
    if (settings.UseVerData) {
        // A patch for the data file's item replaces the index lookup as well, since it brings its
        // own length and extra value.
        if (const Verdata::Patch* p = Verdata::find(d, n)) {
            len = p->length;
            ext = p->extra;
            return p->length > 0 ? p->data : nullptr;
        }
    }
    if (!s.initialised || !s.base[i] || !s.base[d]) {
        return nullptr;
    }
    int32_t offset;
    int32_t itemLength;
    int blockOfRecord = -1;
    // With both files mapped from the hard disk the record is read in place: item 10 is at bytes
    // 120 to 131 of the index. The sum is done in 64 bits so that a large n can't wrap around.
    if (s.onHardDisk[i] && s.onHardDisk[d]) {
        uint64_t at = static_cast<uint64_t>(n) * kIndexRecordSize;
        if (at + kIndexRecordSize > s.size[i]) {
            return nullptr;
        }
        const uint8_t* rec = s.base[i] + at;
        offset = Load32(rec);
        itemLength = Load32(rec + 4);
        ext = static_cast<uint32_t>(Load32(rec + 8));
    } else {
        // An item past the end of its index is simply missing, as in the direct path.
        if ((static_cast<uint64_t>(n) + 1) * kIndexRecordSize > s.size[i] &&
            !(settings.UseVerData && Verdata::find(i, n))) {
            return nullptr;
        }
        // Asked for without a hold, so that the index block doesn't use up a slot of the ring
        // meant for answers given to the caller.
        const uint8_t* rec = LookUpRecord(i, n, false);
        if (!rec) {
            KVReport::warning("CDHDCache::GetCacheItem(2): code would have crashed. returning 0 instead.\n");
            return nullptr;
        }
        // The record's fields are read before any block is taken, and its block is kept while
        // the item's block is found, so an eviction never pulls the record away.
        offset = Load32(rec);
        itemLength = Load32(rec + 4);
        ext = static_cast<uint32_t>(Load32(rec + 8));
        if (!s.onHardDisk[i] && s.cache) {
            // Index records are cached in whole blocks under the number of their first record:
            // with 4096 per block, record 5000 is found under key 4096. The node can be missing
            // when the record came from Verdata, and then there is nothing to pin.
            int key = n - n % kFiles[i].recordsPerBlock;
            int node = FindNode(i, key);
            blockOfRecord = node >= 0 ? s.nodes[static_cast<size_t>(node)].block : -1;
        }
    }
    // Checked before the data file is touched, because the offset and length come from the index
    // and may point anywhere.
    if (!ItemInFile(i, d, n, offset, itemLength)) {
        return nullptr;
    }
    // The data file may be on the hard disk although its index is on the CD, and then no copy is
    // needed.
    if (s.onHardDisk[d]) {
        len = itemLength;
        return s.base[d] + offset;
    }
    if (!s.cache) {
        return nullptr;
    }
    int node = FindNode(d, n);
    if (node >= 0) {
        int block = s.nodes[static_cast<size_t>(node)].block;
        // Marks the block as the most recently used, so that it is the last to be considered for
        // eviction.
        TouchBlock(block);
        HoldBlock(block);
        len = itemLength;
        return BlockData(block);
    }
    // The index block is passed along as pinned so that making room doesn't evict it. The next
    // item of the same file will probably need it again.
    int block = GetCacheSpace(d, n, itemLength, blockOfRecord);
    if (block < 0) {
        return nullptr;
    }
    uint8_t* data = BlockData(block);
    std::memcpy(data, s.base[d] + offset, static_cast<size_t>(itemLength));
    // Added after GetCacheSpace and not before, because that call may evict blocks and so change
    // the bucket chains and the pool.
    AddNode(d, n, block);
    HoldBlock(block);
    len = itemLength;
    return data;
}

// Stores a copy of the bytes that later lookups prefer to any other source. Storing the same item
// again may move its bytes, so pointers from earlier answers for it must not be used afterwards.
bool CDHDCache::AddVersionedItem(int dataFile, int item, uint32_t extra, const uint8_t* data, size_t length) {
    // Null data is accepted with a length of 0, which hides the item. Index files are refused
    // because replacements are kept by data file and item.
    if (!ValidFile(dataFile) || IsIndexFile(dataFile) || item < 0 || (length > 0 && !data)) {
        KVReport::warning("CDHDCache::AddVersionedItem: item %d of file %d refused.\n", item, dataFile);
        return false;
    }
    const size_t recordSize = static_cast<size_t>(kFiles[dataFile].recordSize);
    // Records of a fixed size are read without a length, so a replacement must have exactly that
    // size. For map0.mul this is 196 bytes.
    if (recordSize > 0 && length != recordSize) {
        KVReport::warning("CDHDCache::AddVersionedItem: record %d of '%s' is %zu bytes, not %zu; refused.\n",
                          item, kFiles[dataFile].name, length, recordSize);
        return false;
    }
    State::Versioned& v = S().versioned[{dataFile, item}];
    v.bytes.assign(data, data + length);
    v.extra = extra;
    return true;
}

const uint8_t* CDHDCache::GetRecord(int f, int r) {
    // The caller gets a pointer, so the block is held for it. It shares the ring of HELD_RECORDS
    // slots with the answers of GetCacheItem.
    return LookUpRecord(f, r, true);
}

bool CDHDCache::CopyRecord(int f, int r, uint8_t* out, size_t outSize) {
    // No hold is needed, as the bytes are copied out before another lookup can evict the block.
    const uint8_t* record = LookUpRecord(f, r, false);
    if (!record || !out) {
        return false;
    }
    std::memcpy(out, record, std::min(outSize, static_cast<size_t>(kFiles[f].recordSize)));
    return true;
}

// The common path behind GetRecord, CopyRecord and the index reads of GetCacheItem. It asks the
// replacements, Verdata, the mapping and the cache in that order, and calls CacheIn on a miss.
// Files without a record size are refused. With hold false, the pointer is good only until the
// next request that may evict.
const uint8_t* CDHDCache::LookUpRecord(int f, int r, bool hold) {
    State& s = S();
    if (!ValidFile(f) || r < 0 || kFiles[f].recordSize == 0) {
        return nullptr;
    }
    if (const State::Versioned* v = FindVersioned(s, f, r)) {
        return v->bytes.data();
    }
    if (settings.UseVerData) {
        if (const Verdata::Patch* p = Verdata::find(f, r)) {
            return p->length > 0 ? p->data : nullptr;
        }
    }
    if (!s.initialised || !s.base[f]) {
        return nullptr;
    }
    const uint64_t recordSize = static_cast<uint64_t>(kFiles[f].recordSize);
    // A record that does not lie wholly within the file is missing in both modes.
    if ((static_cast<uint64_t>(r) + 1) * recordSize > s.size[f]) {
        return nullptr;
    }
    // Files on the hard disk are never copied into the cache, so their records need neither a
    // touch nor a hold.
    if (s.onHardDisk[f]) {
        return s.base[f] + static_cast<uint64_t>(r) * recordSize;
    }
    const int perBlock = kFiles[f].recordsPerBlock;
    const int key = r - r % perBlock;
    int node = FindNode(f, key);
    if (node >= 0) {
        int block = s.nodes[static_cast<size_t>(node)].block;
        TouchBlock(block);
        if (hold) {
            HoldBlock(block);
        }
        // The block starts at record key, so record 5000 of a block with key 4096 is 904 records
        // in.
        return BlockData(block) + static_cast<size_t>(r - key) * recordSize;
    }
    uint8_t* record = CacheIn(f, r);
    if (record && hold) {
        HoldBlock(Head(USED_HEAD)); // the block just made
    }
    return record;
}

// Loads the whole block around record r and returns the address of that record. The caller must
// have checked that r lies within the file and that its block isn't cached yet.
uint8_t* CDHDCache::CacheIn(int f, int r) {
    State& s = S();
    if (!s.cache) {
        KVReport::warning("CDHDCache::CacheIn: code would have crashed. returning 0 instead.\n");
        return nullptr;
    }
    const int perBlock = kFiles[f].recordsPerBlock;
    const size_t recordSize = static_cast<size_t>(kFiles[f].recordSize);
    const int key = r - r % perBlock;
    const size_t blockBytes = static_cast<size_t>(perBlock) * recordSize;
    // An index block of 4096 records takes 49152 bytes. Nothing is pinned here; blocks in the ring
    // are still kept.
    int block = GetCacheSpace(f, key, static_cast<int>(blockBytes), -1);
    if (block < 0) {
        return nullptr;
    }
    uint8_t* data = BlockData(block);
    // Copy what the file holds of the block; the rest of a short last block is zero.
    size_t from = static_cast<size_t>(key) * recordSize;
    // For an index of 100000 bytes, the block with key 8192 starts at byte 98304, so 1696 bytes
    // are copied and the other 47456 are zeroed.
    size_t have = from < s.size[f] ? std::min(blockBytes, s.size[f] - from) : 0;
    std::memcpy(data, s.base[f] + from, have);
    std::memset(data + have, 0, blockBytes - have);
    AddNode(f, key, block);
    return data + static_cast<size_t>(r - key) * recordSize;
}

// Returns a block of exactly size bytes, already at the front of the used list and labelled with
// file and key, but with its data unset and no lookup node. The caller fills it and then calls
// AddNode. Returns -1 when the size can't fit or when only pinned and held blocks are left to
// evict.
int CDHDCache::GetCacheSpace(int file, int key, int size, int pinnedBlock) {
    State& s = S();
    if (!s.cache) {
        KVReport::warning("CDHDCache::GetCacheSpace: code would have crashed. returning 0 instead.\n");
        return -1;
    }
    // The cache size in millions is recovered from the block count, which MakeLookupTable set to n
    // * 4000.
    const int32_t dataArea = DataAreaSize(s.numBlocks / kBlocksPerMillion);
    if (size <= 0 || size > dataArea) {
        KVReport::error(
            "CDHDCache::GetCacheSpace: %d bytes for item %d of '%s' do not fit in a cache of %lld "
            "bytes. returning 0 instead.\n",
            size, key, kFiles[file].name, static_cast<long long>(dataArea));
        return -1;
    }
    // Each pass either returns or evicts one block and tries again. Several small neighbours may
    // have to go before their merged range is large enough.
    for (;;) {
        // First fit, lowest data offset first.
        int b = Head(FREE_HEAD);
        while (b >= 0 && Get(b, SIZE) < size) {
            b = Get(b, NEXT);
        }
        int taken = -1;
        // An exact fit takes the free header itself, so it works even when no spare header is
        // left.
        if (b >= 0 && Get(b, SIZE) == size) {
            Unlink(b, FREE_HEAD, FREE_TAIL);
            taken = b;
        } else if (b >= 0 && Head(SPARE_HEAD) >= 0) {
            // Carve the block from the end of the free range.
            taken = Head(SPARE_HEAD);
            Unlink(taken, SPARE_HEAD, SPARE_TAIL);
            Put(taken, SIZE, size);
            // Asking an empty cache of one million bytes for 49152 gives offset 96024 + 903976 -
            // 49152 = 950848. The free block keeps its own offset and shrinks to 854824, so the
            // order of the free list doesn't change.
            Put(taken, DATA_OFFSET, Get(b, DATA_OFFSET) + Get(b, SIZE) - size);
            Put(b, SIZE, Get(b, SIZE) - size);
        }
        if (taken >= 0) {
            // New blocks enter at the front; LookUpRecord relies on this when it holds the head of
            // the used list after CacheIn.
            PushFront(taken, USED_HEAD, USED_TAIL);
            Put(taken, FILE_NUMBER, file);
            Put(taken, KEY, key);
            return taken;
        }
        // No room (or no spare header for a split): evict the least recently used block, but
        // never the one the caller is reading from nor one held for an earlier answer.
        int victim = Head(USED_TAIL);
        while (victim >= 0 && (victim == pinnedBlock || IsHeld(victim))) {
            // From the tail towards the head, that is from the least to the most recently used.
            victim = Get(victim, PREV);
        }
        if (victim < 0) {
            if (Head(USED_HEAD) < 0) {
                platform::ShowMessageBox("Caching Error",
                                         "Cache is entirely filled with versioned data.  Please "
                                         "increase your cache size, or buy an updated cd.");
                std::exit(1);
            }
            KVReport::error(
                "CDHDCache::GetCacheSpace: no room for %d bytes of item %d of '%s' beside the block in "
                "use. returning 0 instead.\n",
                size, key, kFiles[file].name);
            return -1;
        }
        // The lookup entry goes first, so that no later search can reach a block whose space is
        // about to be given to other data.
        int node = s.blockNode[static_cast<size_t>(victim)];
        if (node >= 0) {
            RemoveNode(node);
        }
        Unlink(victim, USED_HEAD, USED_TAIL);
        ReleaseSpace(victim);
    }
}

// Puts a block that is in no list back into the free list and merges it with free neighbours it
// touches. Returns the block that now covers the range, which may be the one before b. Merging
// leaves no two adjacent free ranges, so large requests can be met again after evictions.
int CDHDCache::ReleaseSpace(int b) {
    Put(b, FILE_NUMBER, -1);
    Put(b, KEY, -1);
    const int32_t start = Get(b, DATA_OFFSET);
    // Find b's neighbours in the free list, which is kept in order of data offset.
    int32_t prev = -1;
    int32_t next = Head(FREE_HEAD);
    while (next >= 0 && Get(next, DATA_OFFSET) < start) {
        prev = next;
        next = Get(next, NEXT);
    }
    int result;
    // The range before ends exactly where b starts. With 854824 free bytes from 96024 and b at
    // 950848, the two become one range of 903976 bytes and b's header turns spare.
    if (prev >= 0 && Get(prev, DATA_OFFSET) + Get(prev, SIZE) == start) {
        Put(prev, SIZE, Get(prev, SIZE) + Get(b, SIZE));
        MakeSpare(b);
        result = prev;
    } else {
        LinkBetween(b, prev, next, FREE_HEAD, FREE_TAIL);
        result = b;
    }
    // Tested on the merged result, so a block that closes the gap between two free ranges joins
    // all three into one.
    if (next >= 0 && Get(result, DATA_OFFSET) + Get(result, SIZE) == Get(next, DATA_OFFSET)) {
        // The size must be added before MakeSpare resets it to 0.
        Put(result, SIZE, Get(result, SIZE) + Get(next, SIZE));
        Unlink(next, FREE_HEAD, FREE_TAIL);
        MakeSpare(next);
    }
    return result;
}

// Expects a block in the used list and moves it to the front. The order of this list is what
// eviction goes by.
void CDHDCache::TouchBlock(int b) {
    if (Head(USED_HEAD) == b) {
        return;
    }
    Unlink(b, USED_HEAD, USED_TAIL);
    PushFront(b, USED_HEAD, USED_TAIL);
}

void CDHDCache::setShutdownSequenceStarted(bool started) {
    // While this is set, GetCacheItem returns null for every request; GetRecord and CopyRecord
    // don't look at it. startup and ResetForTests clear it.
    S().shutdownSequenceStarted = started;
}

bool CDHDCache::isInitialised() {
    return S().initialised;
}

bool CDHDCache::isOnHardDisk(int file) {
    return ValidFile(file) && S().onHardDisk[file];
}

size_t CDHDCache::getFileSize(int file) {
    return ValidFile(file) ? S().size[file] : 0;
}

bool CDHDCache::hasBlockCache() {
    return S().cache != nullptr;
}

std::string CDHDCache::getCacheFileName() {
    return S().cacheFileName;
}

// Only looks and doesn't touch the block, so asking doesn't alter the eviction order. For index
// files the key is the first record of a block, so record 5000 has to be asked for as 4096.
bool CDHDCache::isCached(int file, int key) {
    return ValidFile(file) && S().cache && FindNode(file, key) >= 0;
}

// Counts by walking the three lists, so the cost grows with the number of headers. A fresh cache
// of one million bytes shows 1 free block of 903976 bytes and 3999 spare ones. Without a cache the
// result is left at its defaults.
CDHDCache::CacheStats CDHDCache::getCacheStats() {
    CacheStats st;
    if (!S().cache) {
        return st;
    }
    for (int b = Head(USED_HEAD); b >= 0; b = Get(b, NEXT)) {
        ++st.usedBlocks;
        st.usedBytes += Get(b, SIZE);
    }
    for (int b = Head(FREE_HEAD); b >= 0; b = Get(b, NEXT)) {
        ++st.freeBlocks;
        st.freeBytes += Get(b, SIZE);
    }
    for (int b = Head(SPARE_HEAD); b >= 0; b = Get(b, NEXT)) {
        ++st.spareBlocks;
    }
    st.dataAreaBytes = DataAreaSize(S().numBlocks / kBlocksPerMillion);
    return st;
}

// Sets up from images in memory instead of files. The images are not copied, so they must stay
// alive until shutdown; a null image stands for a file that isn't there. With cached true, all of
// them are treated as CD files and go through a cache in memory.
void CDHDCache::InitFromImages(const uint8_t* const images[NUM_FILES], const size_t sizes[NUM_FILES],
                               bool cached, int cacheSize) {
    State& s = S();
    // The old set-up is taken down first, because shutdown would otherwise clear the bases and the
    // cache assigned below.
    if (s.started || s.initialised) {
        shutdown();
    }
    s.started = true;
    s.reported.clear();
    for (int i = 0; i < NUM_FILES; ++i) {
        s.base[i] = images[i];
        s.size[i] = images[i] ? sizes[i] : 0;
        s.onHardDisk[i] = !cached;
    }
    if (cached) {
        int n = ClampCacheSize(cacheSize);
        MakeLookupTable(n);
        s.memoryCache.assign(static_cast<size_t>(n) * 1000000, 0);
        s.cache = s.memoryCache.data();
        FormatCache(n);
    }
    s.initialised = true;
}

// Goes further than shutdown: it also clears the folders, the cache file name and the
// replacements, and resets the three settings used here.
void CDHDCache::ResetForTests() {
    State& s = S();
    if (s.started || s.initialised) {
        // Has to run while cacheFileName is still set, since shutdown needs the name to delete the
        // cache file.
        shutdown();
    }
    Verdata::release();
    s.hdFolder.clear();
    s.cdFolder.clear();
    const KVSettings defaults;
    settings.HdUsage = defaults.HdUsage;
    settings.CacheSize = defaults.CacheSize;
    settings.UseVerData = defaults.UseVerData;
    s.cacheFileName.clear();
    s.shutdownSequenceStarted = false;
    s.versioned.clear();
}
