#pragma once
// The data-file cache: serves items (through an index file of 12-byte records) and fixed-size
// records of the 17 large data files by number. In the MaxHD install mode every file is mapped
// from the install folder and served in place. In the cached-CD mode a file found in the install
// folder is served in place too, and a file found only in the CD folder is copied in blocks into
// a block cache kept in a mapped cache file, reused least recently used first. Patches from
// verdata.mul are looked up before either.
//
// Every offset and length read from an index file is checked against the size of its file: an
// entry that points outside it reads as missing (with a log line), never as memory.
#include <cstddef>
#include <cstdint>
#include <string>

// The settings the cache uses, gathered in one place: the install mode (`HdUsage`), the cache
// size (`CacheSize`), the use of verdata.mul (`UseVerData`) and the two folders the files are
// looked for in (empty: the file manager's install and CD paths). The three settings live in the
// program's settings; this is a view of them.
struct CDHDCacheSettings {
    bool maxHD = true;
    int cacheSize = 0;
    bool useVerData = true;
    std::string hdPath;
    std::string cdPath;
};

class CDHDCache {
public:
    static constexpr int NUM_FILES = 17;
    // The file numbers, the index into every per-file table.
    enum FileNumber {
        MAP0 = 0,
        STAIDX0 = 1,
        STATICS0 = 2,
        ARTIDX = 3,
        ART = 4,
        ANIMIDX = 5,
        ANIM = 6,
        SOUNDIDX = 7,
        SOUND = 8,
        TEXIDX = 9,
        TEXMAPS = 10,
        GUMPIDX = 11,
        GUMPART = 12,
        MULTIIDX = 13,
        MULTI = 14,
        SKILLSIDX = 15,
        SKILLS = 16,
    };
    struct DataFileInfo {
        const char* name;
        int recordsPerBlock;
        int recordSize; // 0 for the data files whose items are sized by their index
    };
    static const DataFileInfo& fileInfo(int file);

    // The smallest and largest cache sizes (millions of bytes) the block cache is made with; a
    // `CacheSize` outside them is raised or lowered with a log line.
    static constexpr int MIN_CACHE_SIZE = 1;
    static constexpr int MAX_CACHE_SIZE = 2000;

    // The install and CD folders the files are looked for in; empty ones (the default) mean the
    // file manager's install and CD paths. The install mode, the cache size and the use of
    // verdata.mul come from the settings `HdUsage`, `CacheSize` and `UseVerData`.
    static void setFolders(const std::string& hdPath, const std::string& cdPath);
    // The settings view: getSettings reads the three settings and the folders, setSettings
    // writes them.
    static CDHDCacheSettings getSettings();
    static void setSettings(const CDHDCacheSettings& cacheSettings);
    static std::string getHDFolder();
    static std::string getCDFolder();

    // Chooses the cache file name and empties the tables.
    static void startup();
    // Maps the 17 files and creates the block cache (the first call only).
    static void Init();
    // Unmaps everything, frees the patches and deletes the cache file.
    static void shutdown();

    // How long an answer stays valid. Bytes served in place (a file in the install folder, a
    // verdata patch) stay valid until shutdown. Bytes served from the block cache stay valid
    // while the caller makes up to HELD_RECORDS - 1 further calls of GetCacheItem or GetRecord:
    // the blocks of the last HELD_RECORDS answers are never evicted, so a caller may hold that
    // many records at once (picking and the rotated blitters hold two). When every other block
    // has gone and an item still finds no room, it is refused with a log line instead.
    // CopyRecord does not count as an answer.
    static constexpr int HELD_RECORDS = 4;

    // The bytes of item `item` of data file `dataFile` through index file `indexFile`, with its
    // length and its index record's extra value; null with length 0 when the item is missing.
    static const uint8_t* GetCacheItem(int indexFile, int dataFile, int item, int* length, uint32_t* extra);
    // A fixed-size record (a map block of file 0, an index record); null when it is missing.
    static const uint8_t* GetRecord(int file, int record);
    // Copies a fixed-size record into out (the file's record size, 12 bytes for an index);
    // false when it is missing. Nothing is held for the caller.
    static bool CopyRecord(int file, int record, uint8_t* out, size_t outSize);
    // Replaces an item (or a fixed-size record of the map) in memory only, as the world-editing
    // packets do; from then on it is served instead of the files' own. A record of the wrong size
    // is refused with a log line. The install files are never written.
    static bool AddVersionedItem(int dataFile, int item, uint32_t extra, const uint8_t* data, size_t length);

    // Set by the exit sequence; from then on no item is served.
    static void setShutdownSequenceStarted(bool started);

    // Where the files are and how the cache stands (tests and reports).
    static bool isInitialised();
    static bool isOnHardDisk(int file);
    static size_t getFileSize(int file);
    static bool hasBlockCache();
    static std::string getCacheFileName();
    // True when the block of `key` of `file` is in the block cache.
    static bool isCached(int file, int key);
    struct CacheStats {
        int usedBlocks = 0;
        int freeBlocks = 0;
        int spareBlocks = 0;
        int64_t usedBytes = 0;
        int64_t freeBytes = 0;
        int64_t dataAreaBytes = 0;
    };
    static CacheStats getCacheStats();

    // Fuzzing and tests: serves the 17 files from images in memory (each valid until shutdown)
    // instead of mapped files; with `cached` the images count as CD files read through a block
    // cache of `cacheSize` millions of bytes held in memory.
    static void InitFromImages(const uint8_t* const images[NUM_FILES], const size_t sizes[NUM_FILES],
                               bool cached, int cacheSize);

    // Tests: shuts down and forgets everything; the folders and the three settings go back to
    // their defaults.
    static void ResetForTests();

private:
    // GetRecord, holding the answer's block for the caller or not (the index record that
    // GetCacheItem reads for itself is not an answer).
    static const uint8_t* LookUpRecord(int file, int record, bool hold);
    static uint8_t* CacheIn(int file, int record);
    static int GetCacheSpace(int file, int key, int size, int pinnedBlock);
    static int ReleaseSpace(int block);
    static void TouchBlock(int block);
};
