// The data-file cache over the forge's install folder and over small hand-made installs, in both
// install modes: served bytes match the files, missing and corrupt entries read as nothing, and a
// small block cache reuses the least recently used block first.
#include "app/CDHDCache.h"
#include "app/KVReport.h"
#include "app/Settings.h"
#include "app/Verdata.h"
#include "platform/MessageBox.h"
#include "tests/support/ReportLog.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

namespace {

// Reads count bytes at offset of a file (the map is too large to read whole in every test).
Bytes ReadAt(const fs::path& path, uint64_t offset, size_t count) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    Bytes b(count);
    in.read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(count));
    b.resize(static_cast<size_t>(in.gcount()));
    return b;
}

uint32_t Le32(const Bytes& b, size_t at) {
    return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
           (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

void PutLe32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    }
}

// The bytes of item n of a data file through its index, read straight from the files.
Bytes ItemFromFiles(const fs::path& dir, const char* index, const char* data, int n,
                    uint32_t* extra = nullptr) {
    Bytes rec = ReadAt(dir / index, static_cast<uint64_t>(n) * 12, 12);
    if (rec.size() < 12 || static_cast<int32_t>(Le32(rec, 0)) < 0) {
        return {};
    }
    if (extra) {
        *extra = Le32(rec, 8);
    }
    return ReadAt(dir / data, Le32(rec, 0), Le32(rec, 4));
}

Bytes Served(const uint8_t* p, int length) {
    return p ? Bytes(p, p + length) : Bytes{};
}

// Collects every report line while a test runs.
using testsupport::ReportLog;

enum class Mode { MaxHD, CachedCD };

std::string ModeName(const testing::TestParamInfo<Mode>& info) {
    return info.param == Mode::MaxHD ? "MaxHD" : "CachedCD";
}

// Art item numbers of the forge's install.
constexpr int kLandGrass = 1;
constexpr int kSign = 0x4000 + 0x00A0;
constexpr int kCrate = 0x4000 + 0x00A1;
constexpr int kBanner = 0x4000 + 0x00E0;
constexpr int kEmptyArt = 0x4000 + 0x0002;
// The map block of the start point (1496, 1624), and the north-west block of its landscape.
constexpr int kStartBlock = (1496 >> 3) * 512 + (1624 >> 3);
constexpr int kPatchedBlock = ((1496 - 32) >> 3) * 512 + ((1624 - 32) >> 3);

class CacheOnForge : public testing::TestWithParam<Mode> {
protected:
    void Start(bool useVerData) {
        settings.UseVerData = useVerData;
        settings.HdUsage =
            GetParam() == Mode::MaxHD ? KVSettings::HD_USAGE_MAX_HD : KVSettings::HD_USAGE_CACHED_CD;
        settings.CacheSize = 4;
        // In the cached mode nothing is in the install folder: every file comes from the "CD"
        // through the cache.
        const std::string hd = GetParam() == Mode::MaxHD ? fixture.string() : emptyInstall.Path().string();
        const std::string cd = GetParam() == Mode::MaxHD ? std::string() : fixture.string();
        CDHDCache::setFolders(hd, cd);
        CDHDCache::startup();
        CDHDCache::Init();
        if (useVerData) {
            // The patch file is read from the install folder.
            CDHDCache::setFolders(fixture.string(), cd);
            LoadVersionFile();
            CDHDCache::setFolders(hd, cd);
        }
    }
    void TearDown() override {
        CDHDCache::ResetForTests();
        ResetSettingsForTests();
    }

    testsupport::ScopedUserFolders folders;
    testsupport::TempDir emptyInstall;
    ReportLog log;
    const fs::path fixture = testsupport::FixtureDir();
};

TEST_P(CacheOnForge, ServesItemsAndRecordsAsTheFilesHoldThem) {
    Start(false);
    ASSERT_TRUE(CDHDCache::isInitialised());
    EXPECT_EQ(CDHDCache::isOnHardDisk(CDHDCache::ART), GetParam() == Mode::MaxHD);
    EXPECT_EQ(CDHDCache::hasBlockCache(), GetParam() == Mode::CachedCD);

    struct Case {
        int index;
        int data;
        const char* indexName;
        const char* dataName;
        int item;
    };
    const Case cases[] = {
        {CDHDCache::ARTIDX, CDHDCache::ART, "artidx.mul", "art.mul", kLandGrass},
        {CDHDCache::ARTIDX, CDHDCache::ART, "artidx.mul", "art.mul", kSign},
        {CDHDCache::GUMPIDX, CDHDCache::GUMPART, "gumpidx.mul", "gumpart.mul", 0x0400},
        {CDHDCache::ANIMIDX, CDHDCache::ANIM, "anim.idx", "anim.mul", 35000},
        {CDHDCache::SOUNDIDX, CDHDCache::SOUND, "soundidx.mul", "sound.mul", 81},
        {CDHDCache::TEXIDX, CDHDCache::TEXMAPS, "texidx.mul", "texmaps.mul", 4},
        {CDHDCache::MULTIIDX, CDHDCache::MULTI, "multi.idx", "multi.mul", 0},
        {CDHDCache::SKILLSIDX, CDHDCache::SKILLS, "skills.idx", "skills.mul", 0},
        {CDHDCache::STAIDX0, CDHDCache::STATICS0, "staidx0.mul", "statics0.mul", kStartBlock},
    };
    for (const Case& c : cases) {
        uint32_t wantExtra = 0;
        Bytes want = ItemFromFiles(fixture, c.indexName, c.dataName, c.item, &wantExtra);
        ASSERT_FALSE(want.empty()) << c.dataName << " " << c.item;
        // Twice: the second read is a hit in the cached mode.
        for (int pass = 0; pass < 2; ++pass) {
            int length = -1;
            uint32_t extra = 0;
            const uint8_t* p = CDHDCache::GetCacheItem(c.index, c.data, c.item, &length, &extra);
            EXPECT_EQ(Served(p, length), want) << c.dataName << " " << c.item;
            EXPECT_EQ(extra, wantExtra) << c.dataName << " " << c.item;
        }
        if (GetParam() == Mode::CachedCD) {
            EXPECT_TRUE(CDHDCache::isCached(c.data, c.item));
            EXPECT_TRUE(CDHDCache::isCached(c.index, c.item - c.item % 4096));
        }
    }
    const uint8_t* block = CDHDCache::GetRecord(CDHDCache::MAP0, kStartBlock);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Bytes(block, block + 196), ReadAt(fixture / "map0.mul", uint64_t{kStartBlock} * 196, 196));
    const uint8_t* index = CDHDCache::GetRecord(CDHDCache::ARTIDX, kSign);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(Bytes(index, index + 12), ReadAt(fixture / "artidx.mul", uint64_t{kSign} * 12, 12));
    // Records past the end of their file are missing.
    EXPECT_EQ(CDHDCache::GetRecord(CDHDCache::MAP0, 768 * 512), nullptr);
    EXPECT_EQ(CDHDCache::GetRecord(CDHDCache::SKILLSIDX, 50), nullptr);
    EXPECT_EQ(CDHDCache::GetRecord(CDHDCache::ART, 0), nullptr); // not a file of records
}

TEST_P(CacheOnForge, AnEmptyEntryIsNullWithLengthZero) {
    Start(true);
    const std::pair<int, int> empties[] = {
        {CDHDCache::ARTIDX, kEmptyArt}, {CDHDCache::GUMPIDX, 0x0002},    {CDHDCache::SKILLSIDX, 49},
        {CDHDCache::MULTIIDX, 1},       {CDHDCache::STAIDX0, 0},         {CDHDCache::SOUNDIDX, 0},
        {CDHDCache::ARTIDX, 0x7FFF},    {CDHDCache::ARTIDX, 0x7FFFFFFF}, {CDHDCache::ARTIDX, -1},
    };
    for (const auto& [index, item] : empties) {
        int length = 99;
        EXPECT_EQ(CDHDCache::GetCacheItem(index, index + 1, item, &length, nullptr), nullptr)
            << index << " " << item;
        EXPECT_EQ(length, 0);
    }
    EXPECT_EQ(log.CountText("returning 0 instead"), 0);
}

TEST_P(CacheOnForge, VerdataPatchesComeFirst) {
    Start(true);
    ASSERT_TRUE(Verdata::isLoaded());
    // The sign has two patches: the later one wins over the earlier one and over art.mul.
    const Bytes verdata = testsupport::ReadFileBytes(fixture / "verdata.mul");
    std::vector<Bytes> signPatches;
    for (uint32_t i = 0; i < Le32(verdata, 0); ++i) {
        size_t at = 4 + 20 * i;
        if (Le32(verdata, at) == 4 && Le32(verdata, at + 4) == static_cast<uint32_t>(kSign)) {
            uint32_t offset = Le32(verdata, at + 8);
            signPatches.emplace_back(verdata.begin() + offset,
                                     verdata.begin() + offset + Le32(verdata, at + 12));
        }
    }
    ASSERT_EQ(signPatches.size(), 2u);
    ASSERT_NE(signPatches[0], signPatches[1]);
    int length = 0;
    const uint8_t* p = CDHDCache::GetCacheItem(CDHDCache::ARTIDX, CDHDCache::ART, kSign, &length, nullptr);
    EXPECT_EQ(Served(p, length), signPatches[1]);
    EXPECT_NE(Served(p, length), ItemFromFiles(fixture, "artidx.mul", "art.mul", kSign));

    // The crate is in art.mul, but a patch of length 0 hides it.
    ASSERT_FALSE(ItemFromFiles(fixture, "artidx.mul", "art.mul", kCrate).empty());
    length = 99;
    EXPECT_EQ(CDHDCache::GetCacheItem(CDHDCache::ARTIDX, CDHDCache::ART, kCrate, &length, nullptr), nullptr);
    EXPECT_EQ(length, 0);

    // The banner exists only as a patch; a map block is patched through GetRecord.
    EXPECT_NE(CDHDCache::GetCacheItem(CDHDCache::ARTIDX, CDHDCache::ART, kBanner, &length, nullptr), nullptr);
    EXPECT_GT(length, 0);
    const uint8_t* block = CDHDCache::GetRecord(CDHDCache::MAP0, kPatchedBlock);
    ASSERT_NE(block, nullptr);
    EXPECT_NE(Bytes(block, block + 196), ReadAt(fixture / "map0.mul", uint64_t{kPatchedBlock} * 196, 196));
}

TEST_P(CacheOnForge, WithUseVerDataOffNoPatchIsRead) {
    Start(false);
    LoadVersionFile();
    EXPECT_FALSE(Verdata::isLoaded());
    EXPECT_EQ(Verdata::getNumFiledPatches(), 0);
    EXPECT_TRUE(Verdata::tablePatches().empty());
    EXPECT_EQ(log.CountText("LoadVersionFile(): mapping"), 0);
    int length = 0;
    const uint8_t* p = CDHDCache::GetCacheItem(CDHDCache::ARTIDX, CDHDCache::ART, kSign, &length, nullptr);
    EXPECT_EQ(Served(p, length), ItemFromFiles(fixture, "artidx.mul", "art.mul", kSign));
    p = CDHDCache::GetCacheItem(CDHDCache::ARTIDX, CDHDCache::ART, kCrate, &length, nullptr);
    EXPECT_EQ(Served(p, length), ItemFromFiles(fixture, "artidx.mul", "art.mul", kCrate));
    EXPECT_EQ(CDHDCache::GetCacheItem(CDHDCache::ARTIDX, CDHDCache::ART, kBanner, &length, nullptr), nullptr);
}

TEST_P(CacheOnForge, NothingIsServedOnceTheExitSequenceHasStarted) {
    Start(false);
    CDHDCache::setShutdownSequenceStarted(true);
    int length = 5;
    EXPECT_EQ(CDHDCache::GetCacheItem(CDHDCache::ARTIDX, CDHDCache::ART, kLandGrass, &length, nullptr),
              nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(log.CountText("'shutdownSequenceStarted'"), 1);
}

INSTANTIATE_TEST_SUITE_P(Modes, CacheOnForge, testing::Values(Mode::MaxHD, Mode::CachedCD), ModeName);

// A small install of the 17 files written by the test, so that entries can be made corrupt and
// items can be sized to fill a small cache.
class MiniInstall {
public:
    MiniInstall() {
        static const char* const names[CDHDCache::NUM_FILES] = {
            "map0.mul",    "staidx0.mul",  "statics0.mul", "artidx.mul", "art.mul",     "anim.idx",
            "anim.mul",    "soundidx.mul", "sound.mul",    "texidx.mul", "texmaps.mul", "gumpidx.mul",
            "gumpart.mul", "multi.idx",    "multi.mul",    "skills.idx", "skills.mul",
        };
        for (const char* n : names) {
            files[n] = Bytes(196, 0x11); // something in every file (an empty file cannot be mapped)
        }
    }
    // Appends an entry to an index; a data item of `size` bytes when offset is not given.
    void AddItem(const std::string& index, const std::string& data, size_t size, unsigned char fill) {
        Bytes& d = Fresh(data);
        AddEntry(index, static_cast<int32_t>(d.size()), static_cast<int32_t>(size), fill);
        d.insert(d.end(), size, fill);
    }
    void AddEntry(const std::string& index, int32_t offset, int32_t length, uint32_t extra) {
        Bytes& i = Fresh(index);
        PutLe32(i, static_cast<uint32_t>(offset));
        PutLe32(i, static_cast<uint32_t>(length));
        PutLe32(i, extra);
    }
    void Write(const fs::path& dir) const {
        for (const auto& [name, bytes] : files) {
            testsupport::WriteFileBytes(dir / name, bytes);
        }
    }
    std::map<std::string, Bytes> files;

private:
    Bytes& Fresh(const std::string& name) {
        if (touched.insert(name).second) {
            files[name].clear();
        }
        return files[name];
    }
    std::set<std::string> touched;
};

class CacheOnMiniInstall : public testing::TestWithParam<Mode> {
protected:
    void Start(int cacheSize = 1) {
        install.Write(dir.Path());
        settings.UseVerData = false;
        settings.HdUsage =
            GetParam() == Mode::MaxHD ? KVSettings::HD_USAGE_MAX_HD : KVSettings::HD_USAGE_CACHED_CD;
        settings.CacheSize = cacheSize;
        if (GetParam() == Mode::MaxHD) {
            CDHDCache::setFolders(dir.Path().string(), "");
        } else {
            CDHDCache::setFolders(emptyInstall.Path().string(), dir.Path().string());
        }
        CDHDCache::startup();
        CDHDCache::Init();
        ASSERT_TRUE(CDHDCache::isInitialised());
    }
    void TearDown() override {
        CDHDCache::ResetForTests();
        ResetSettingsForTests();
    }

    const uint8_t* Art(int n, int* length = nullptr) {
        int len = 0;
        const uint8_t* p = CDHDCache::GetCacheItem(CDHDCache::ARTIDX, CDHDCache::ART, n, &len, nullptr);
        if (length) {
            *length = len;
        }
        return p;
    }

    testsupport::ScopedUserFolders folders;
    testsupport::TempDir dir;
    testsupport::TempDir emptyInstall;
    MiniInstall install;
    ReportLog log;
};

TEST_P(CacheOnMiniInstall, CorruptIndexEntriesAreRefusedWithALogLine) {
    install.AddItem("artidx.mul", "art.mul", 8, 0xA1); // item 0: fine, data 0..8
    const int32_t artSize = 8;
    install.AddEntry("artidx.mul", artSize + 100, 4, 0);       // 1: offset past the end
    install.AddEntry("artidx.mul", 0, -5, 0);                  // 2: negative length
    install.AddEntry("artidx.mul", 4, artSize, 0);             // 3: runs past the end
    install.AddEntry("artidx.mul", -1, 8, 0);                  // 4: no item
    install.AddEntry("artidx.mul", -7, 8, 0);                  // 5: negative offset, no item
    install.AddEntry("artidx.mul", 0, 0x7FFFFFFF, 0);          // 6: huge length
    install.AddEntry("artidx.mul", 0x7FFFFFF0, 0x7FFFFFF0, 0); // 7: both huge
    install.AddEntry("artidx.mul", artSize, 0, 0);             // 8: empty item at the very end
    Start();
    int length = 0;
    const uint8_t* p = Art(0, &length);
    EXPECT_EQ(Served(p, length), Bytes(8, 0xA1));
    for (int n : {1, 2, 3, 6, 7}) {
        length = 99;
        EXPECT_EQ(Art(n, &length), nullptr) << n;
        EXPECT_EQ(length, 0) << n;
    }
    EXPECT_EQ(log.CountText("lies outside"), 5);
    for (int n : {4, 5, 8, 9, 1000}) {
        length = 99;
        EXPECT_EQ(Art(n, &length), nullptr) << n;
        EXPECT_EQ(length, 0) << n;
    }
    // Asking again logs nothing new: a bad entry read every frame does not flood the log.
    Art(1);
    Art(2);
    EXPECT_EQ(log.CountText("lies outside"), 5);
    // The good item is still served.
    p = Art(0, &length);
    EXPECT_EQ(Served(p, length), Bytes(8, 0xA1));
}

TEST_P(CacheOnMiniInstall, AShortLastIndexRecordIsMissing) {
    install.AddItem("artidx.mul", "art.mul", 8, 0xA1);
    install.files["artidx.mul"].resize(12 + 7); // half a second record
    Start();
    EXPECT_NE(Art(0), nullptr);
    EXPECT_EQ(Art(1), nullptr);
    EXPECT_EQ(CDHDCache::GetRecord(CDHDCache::ARTIDX, 1), nullptr);
}

using CacheOnMiniInstallDeathTest = CacheOnMiniInstall;

TEST_P(CacheOnMiniInstallDeathTest, AMissingDataFileStopsTheProgram) {
    install.files.erase("skills.mul");
    install.Write(dir.Path());
    settings.HdUsage =
        GetParam() == Mode::MaxHD ? KVSettings::HD_USAGE_MAX_HD : KVSettings::HD_USAGE_CACHED_CD;
    settings.CacheSize = 1;
    if (GetParam() == Mode::MaxHD) {
        CDHDCache::setFolders(dir.Path().string(), "");
    } else {
        CDHDCache::setFolders(emptyInstall.Path().string(), dir.Path().string());
    }
    CDHDCache::startup();
    EXPECT_EXIT(CDHDCache::Init(), ::testing::ExitedWithCode(1),
                GetParam() == Mode::MaxHD ? "Failed to open .*skills.mul' from HD using a maximum install"
                                          : "cannot open file 'skills.mul' from either HD or CD");
}

INSTANTIATE_TEST_SUITE_P(Modes, CacheOnMiniInstallDeathTest, testing::Values(Mode::MaxHD, Mode::CachedCD),
                         ModeName);

INSTANTIATE_TEST_SUITE_P(Modes, CacheOnMiniInstall, testing::Values(Mode::MaxHD, Mode::CachedCD), ModeName);

class SmallBlockCache : public CacheOnMiniInstall {};

// A one-million-byte cache has a data area of 903,976 bytes; the art index block takes 49,152 of
// them, so eight items of 100,000 bytes fit beside it and the ninth needs a block freed.
TEST_P(SmallBlockCache, EvictsTheLeastRecentlyUsedFirstAndSparesATouchedItem) {
    for (int i = 0; i < 12; ++i) {
        install.AddItem("artidx.mul", "art.mul", 100000, static_cast<unsigned char>(0x20 + i));
    }
    Start(1);
    for (int i = 0; i < 8; ++i) {
        ASSERT_NE(Art(i), nullptr);
    }
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(CDHDCache::isCached(CDHDCache::ART, i)) << i;
    }
    Art(0); // touched: now item 1 is the oldest
    int length = 0;
    const uint8_t* p = Art(8, &length);
    EXPECT_EQ(Served(p, length), Bytes(100000, 0x28));
    EXPECT_TRUE(CDHDCache::isCached(CDHDCache::ART, 0));
    EXPECT_FALSE(CDHDCache::isCached(CDHDCache::ART, 1));
    EXPECT_TRUE(CDHDCache::isCached(CDHDCache::ART, 2));
    Art(9);
    EXPECT_FALSE(CDHDCache::isCached(CDHDCache::ART, 2));
    EXPECT_TRUE(CDHDCache::isCached(CDHDCache::ART, 0));
    EXPECT_TRUE(CDHDCache::isCached(CDHDCache::ARTIDX, 0)); // the index block is in use all along
    // Every item still reads back whole, evicted ones again from the file.
    for (int i = 0; i < 12; ++i) {
        p = Art(i, &length);
        EXPECT_EQ(Served(p, length), Bytes(100000, static_cast<unsigned char>(0x20 + i))) << i;
    }
    CDHDCache::CacheStats st = CDHDCache::getCacheStats();
    EXPECT_EQ(st.usedBlocks + st.freeBlocks + st.spareBlocks, 4000);
}

TEST_P(SmallBlockCache, FreedNeighboursMergeIntoOneBlock) {
    // Blocks are carved from the end of the free range: [free | C | B | A | index]. Freeing A, then
    // C (which joins the free range), then B (between two free neighbours) leaves one free range.
    const int s = 100000;
    for (int i = 0; i < 3; ++i) {
        install.AddItem("artidx.mul", "art.mul", s, static_cast<unsigned char>(i + 1));
    }
    const int64_t dataArea = 903976;
    const int64_t firstFree = dataArea - 49152 - 3 * s;
    install.AddItem("artidx.mul", "art.mul", static_cast<size_t>(firstFree + s + 1), 9);
    Start(1);
    Art(0);
    Art(1);
    Art(2);
    Art(1); // B is now more recent than C and A
    // The caller lets go of the three: later answers (the index record, already in the cache)
    // take the places held for it.
    for (int i = 0; i < CDHDCache::HELD_RECORDS; ++i) {
        ASSERT_NE(CDHDCache::GetRecord(CDHDCache::ARTIDX, 0), nullptr);
    }
    int length = 0;
    const uint8_t* p = Art(3, &length);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(length, firstFree + s + 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(CDHDCache::isCached(CDHDCache::ART, i)) << i;
    }
    CDHDCache::CacheStats st = CDHDCache::getCacheStats();
    EXPECT_EQ(st.usedBlocks, 2); // the index block and the new item
    EXPECT_EQ(st.freeBlocks, 1);
    EXPECT_EQ(st.spareBlocks, 3997);
    EXPECT_EQ(st.freeBytes, 2 * s - 1);
}

TEST_P(SmallBlockCache, NeverEvictsTheBlockHoldingTheIndexRecord) {
    // 880,000 bytes fit the data area only if the index block were thrown out while its record
    // is in use; the item is refused instead and the index block stays.
    install.AddItem("artidx.mul", "art.mul", 880000, 0x44);
    install.AddItem("artidx.mul", "art.mul", 1000, 0x45);
    Start(1);
    int length = 99;
    EXPECT_EQ(Art(0, &length), nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(log.CountText("beside the block in use"), 1);
    EXPECT_TRUE(CDHDCache::isCached(CDHDCache::ARTIDX, 0));
    const uint8_t* p = Art(1, &length);
    EXPECT_EQ(Served(p, length), Bytes(1000, 0x45));
}

TEST_P(SmallBlockCache, TheLastAnswersStayValidWhileTheCallerHoldsThem) {
    // Two items of 400,000 bytes fill the data area beside the index block; a third needs one of
    // their blocks, which the least-recently-used rule would give it while the caller still
    // reads both.
    for (int i = 0; i < 3; ++i) {
        install.AddItem("artidx.mul", "art.mul", 400000, static_cast<unsigned char>(0x60 + i));
    }
    for (int i = 0; i < CDHDCache::HELD_RECORDS; ++i) {
        install.AddItem("artidx.mul", "art.mul", 100, static_cast<unsigned char>(0x70 + i));
    }
    Start(1);
    int lengthA = 0;
    int lengthB = 0;
    const uint8_t* a = Art(0, &lengthA);
    const uint8_t* b = Art(1, &lengthB);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    int length = 99;
    EXPECT_EQ(Art(2, &length), nullptr); // no room beside the two held answers
    EXPECT_EQ(length, 0);
    EXPECT_EQ(log.CountText("beside the block in use"), 1);
    EXPECT_EQ(Served(a, lengthA), Bytes(400000, 0x60));
    EXPECT_EQ(Served(b, lengthB), Bytes(400000, 0x61));
    // Measuring items (index records copied) holds nothing; after HELD_RECORDS more answers the
    // two are no longer held and the third item takes their room.
    uint8_t record[12];
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(CDHDCache::CopyRecord(CDHDCache::ARTIDX, i % 3, record, sizeof(record)));
    }
    EXPECT_EQ(Art(2, &length), nullptr);
    for (int i = 0; i < CDHDCache::HELD_RECORDS; ++i) {
        const uint8_t* small = Art(3 + i, &length);
        EXPECT_EQ(Served(small, length), Bytes(100, static_cast<unsigned char>(0x70 + i)));
    }
    const uint8_t* c = Art(2, &length);
    EXPECT_EQ(Served(c, length), Bytes(400000, 0x62));
}

TEST_P(SmallBlockCache, AnItemLargerThanTheWholeCacheIsRefused) {
    install.AddItem("artidx.mul", "art.mul", 950000, 0x46);
    Start(1);
    int length = 99;
    EXPECT_EQ(Art(0, &length), nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(log.CountText("do not fit in a cache"), 1);
}

TEST_P(SmallBlockCache, ACacheSizeOfZeroGetsAWorkingMinimum) {
    install.AddItem("artidx.mul", "art.mul", 5000, 0x47);
    Start(0);
    EXPECT_EQ(log.CountText("CacheSize 0 is too small"), 1);
    EXPECT_EQ(CDHDCache::getCacheStats().dataAreaBytes, 903976);
    int length = 0;
    const uint8_t* p = Art(0, &length);
    EXPECT_EQ(Served(p, length), Bytes(5000, 0x47));
}

TEST_P(SmallBlockCache, ManySmallItemsUseUpTheHeadersAndKeepTheListsWhole) {
    // 6,000 items of 50 bytes need more block headers than the 4,000 of a one-million-byte cache:
    // blocks are evicted to free headers, and the lists always account for every header and byte.
    const int count = 6000;
    for (int i = 0; i < count; ++i) {
        install.AddItem("artidx.mul", "art.mul", 50, static_cast<unsigned char>(i));
    }
    Start(1);
    uint32_t seed = 12345;
    for (int round = 0; round < 8000; ++round) {
        seed = seed * 1103515245u + 12345u;
        int n = static_cast<int>((seed >> 8) % count);
        int length = 0;
        const uint8_t* p = Art(n, &length);
        ASSERT_EQ(Served(p, length), Bytes(50, static_cast<unsigned char>(n))) << round;
    }
    CDHDCache::CacheStats st = CDHDCache::getCacheStats();
    EXPECT_EQ(st.usedBlocks + st.freeBlocks + st.spareBlocks, 4000);
    EXPECT_EQ(st.freeBytes + st.usedBytes, st.dataAreaBytes);
    EXPECT_GT(st.usedBlocks, 3000); // the headers, not the bytes, ran out
}

TEST_P(SmallBlockCache, TheCacheFileIsInTheUserCacheFolderAndGoesAtShutdown) {
    install.AddItem("artidx.mul", "art.mul", 10, 1);
    Start(1);
    fs::path file = CDHDCache::getCacheFileName();
    EXPECT_EQ(file.filename(), KVReport::getInstanceNumber() == 1 ? "cache1.kv" : "cache0.kv");
    EXPECT_EQ(file.parent_path(), folders.Root() / "cache");
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(fs::file_size(file), 1000000u);
    CDHDCache::shutdown();
    EXPECT_FALSE(fs::exists(file));
}

TEST_P(SmallBlockCache, TheSetUpLogsItsStepsInOrder) {
    Start(1);
    std::vector<std::string> expected = {
        "CDHDCache::Init(): begin.\n",
        "CDHDCache::Init(): making a cache of size 1000000 bytes.\n",
        "CDHDCache::Init(): creating cache...\n",
        "CDHDCache::Init(): opening cache...\n",
        "CDHDCache::Init(): re-interpreting cache memory...\n",
        "CDHDCache::Init(): copying data into cache memory...\n",
    };
    for (int step = 1; step <= 15; ++step) {
        expected.push_back(step == 12 ? "12. numBlockHeaders=4000\n" : std::to_string(step) + ".\n");
    }
    expected.push_back("CDHDCache::Init(): building cache lookup table...\n");
    expected.push_back("CDHDCache::Init(): memory-mapping CD files...\n");
    // Each of these lines once, in this order.
    std::vector<std::string> seen;
    for (const ReportLog::Line& entry : log.Lines()) {
        const std::string& line = entry.text;
        if (std::find(expected.begin(), expected.end(), line) != expected.end()) {
            seen.push_back(line);
        }
    }
    EXPECT_EQ(seen, expected);
}

class SmallBlockCacheDeathTest : public SmallBlockCache {};

TEST_P(SmallBlockCacheDeathTest, ACacheFileThatCannotBeWrittenOutStopsTheProgram) {
    // The cache file's name leads to a device that is always full.
    install.Write(dir.Path());
    settings.UseVerData = false;
    settings.HdUsage = KVSettings::HD_USAGE_CACHED_CD;
    settings.CacheSize = 1;
    CDHDCache::setFolders(emptyInstall.Path().string(), dir.Path().string());
    CDHDCache::startup();
    const fs::path file = CDHDCache::getCacheFileName();
    fs::create_directories(file.parent_path());
    fs::create_symlink("/dev/full", file);
    EXPECT_EXIT(CDHDCache::Init(), ::testing::ExitedWithCode(1), "cannot create cache file");
    fs::remove(file);
}

INSTANTIATE_TEST_SUITE_P(Cached, SmallBlockCache, testing::Values(Mode::CachedCD), ModeName);
INSTANTIATE_TEST_SUITE_P(Cached, SmallBlockCacheDeathTest, testing::Values(Mode::CachedCD), ModeName);

} // namespace

namespace {

TEST(CDHDCacheSettingsView, WritesAndReadsTheProgramSettings) {
    CDHDCacheSettings c;
    c.maxHD = false;
    c.cacheSize = 7;
    c.useVerData = false;
    c.hdPath = "/install";
    c.cdPath = "/cd";
    CDHDCache::setSettings(c);
    EXPECT_EQ(settings.HdUsage, KVSettings::HD_USAGE_CACHED_CD);
    EXPECT_EQ(settings.CacheSize, 7);
    EXPECT_FALSE(settings.UseVerData);
    settings.CacheSize = 9;
    CDHDCacheSettings back = CDHDCache::getSettings();
    EXPECT_FALSE(back.maxHD);
    EXPECT_EQ(back.cacheSize, 9);
    EXPECT_EQ(back.hdPath, "/install");
    EXPECT_EQ(back.cdPath, "/cd");
    CDHDCache::ResetForTests();
    EXPECT_EQ(settings.HdUsage, KVSettings::HD_USAGE_MAX_HD);
    EXPECT_TRUE(settings.UseVerData);
    EXPECT_EQ(CDHDCache::getSettings().hdPath, "");
}

} // namespace
