// verdata.mul: the patch buckets (later entries win, length 0 hides), the whole-table patches of
// tile data, animation data, hues and fonts, and entries that point outside the file.
#include "app/Verdata.h"
#include "app/CDHDCache.h"
#include "app/KVReport.h"
#include "app/Settings.h"
#include "tests/support/ReportLog.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

namespace {

// Builds a verdata.mul image: entries first, data after them.
class VerdataImage {
public:
    // An entry with its own data.
    void Add(int32_t file, int32_t item, Bytes data, uint32_t extra = 0) {
        // The -1 offset marks an entry whose offset and length Build works out from its data.
        entries.push_back({file, item, -1, -1, extra, std::move(data)});
    }
    // An entry with a raw offset and length (for corrupt entries).
    void AddRaw(int32_t file, int32_t item, int64_t offset, int32_t length) {
        // With an offset of 0 or more, Build writes offset and length as given and appends no data
        // for the entry.
        entries.push_back({file, item, offset, length, 0, {}});
    }
    // Writes a 4-byte count, 20 bytes per entry (file, item, offset, length, extra) and then the
    // data in entry order. A count of 0 or more replaces the real number of entries, to imitate a
    // header that disagrees with its file.
    Bytes Build(int32_t count = -1) const {
        Bytes b;
        Put32(b, static_cast<uint32_t>(count >= 0 ? count : static_cast<int32_t>(entries.size())));
        // Data begins after the whole table: with two entries at 4 + 20 * 2 = 44.
        uint32_t dataAt = static_cast<uint32_t>(4 + 20 * entries.size());
        for (const Entry& e : entries) {
            Put32(b, static_cast<uint32_t>(e.file));
            Put32(b, static_cast<uint32_t>(e.item));
            Put32(b, e.offset >= 0 ? static_cast<uint32_t>(e.offset) : dataAt);
            Put32(b, static_cast<uint32_t>(e.offset >= 0 ? e.length : static_cast<int32_t>(e.data.size())));
            Put32(b, e.extra);
            // Raw entries own no bytes, so they must not shift the offsets of the entries after
            // them. The loop below skips them under the same condition, which keeps offsets and
            // data in step.
            if (e.offset < 0) {
                dataAt += static_cast<uint32_t>(e.data.size());
            }
        }
        for (const Entry& e : entries) {
            if (e.offset < 0) {
                b.insert(b.end(), e.data.begin(), e.data.end());
            }
        }
        return b;
    }
    // Lowest byte first: 0xDEADBEEF is written as EF BE AD DE.
    static void Put32(Bytes& b, uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }
    }
    static void Put16(Bytes& b, uint32_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    }

private:
    struct Entry {
        int32_t file;
        int32_t item;
        // Wide enough for -1 to mean "computed" while 0xFFFFFFF0 is still a raw offset; as an
        // int32_t that value would be negative too.
        int64_t offset;
        int32_t length;
        uint32_t extra;
        Bytes data;
    };
    std::vector<Entry> entries;
};

class VerdataTest : public testing::Test {
protected:
    // The members are destroyed only after this body, so image is still there while the cache and
    // settings are reset.
    ~VerdataTest() override {
        CDHDCache::ResetForTests();
        ResetSettingsForTests();
    }
    // Replacing image ends the life of the bytes loaded before, so patch pointers from an earlier
    // Load must not be used afterwards.
    void Load(const VerdataImage& v, int32_t count = -1) {
        image = v.Build(count);
        Verdata::loadFromMemory(image.data(), image.size());
    }
    int Logged(const std::string& part) const { return log.CountText(part); }
    Bytes image; // must outlive the patches, as the mapping does
    testsupport::ReportLog log;
};

// No patch and a patch without data both come out empty, so tests that care about the difference
// check the pointer itself.
Bytes Data(const Verdata::Patch* p) {
    return p && p->data ? Bytes(p->data, p->data + p->length) : Bytes{};
}

TEST_F(VerdataTest, TheLaterEntryForAnItemWins) {
    VerdataImage v;
    v.Add(4, 0x4010, {1, 1, 1}, 7);
    v.Add(4, 0x4010 + 1024, {9}); // the same bucket, another item
    v.Add(4, 0x4010, {2, 2}, 8);
    v.Add(12, 0x4010, {3}); // another file
    Load(v);
    const Verdata::Patch* p = Verdata::find(4, 0x4010);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Data(p), (Bytes{2, 2}));
    EXPECT_EQ(p->extra, 8u);
    EXPECT_EQ(Data(Verdata::find(4, 0x4010 + 1024)), Bytes{9});
    EXPECT_EQ(Data(Verdata::find(12, 0x4010)), Bytes{3});
    EXPECT_EQ(Verdata::find(4, 0x4011), nullptr);
    EXPECT_EQ(Verdata::find(6, 0x4010), nullptr);
    // The replaced entry for 0x4010 is still counted; find just prefers the later one.
    EXPECT_EQ(Verdata::getNumFiledPatches(), 4);
}

TEST_F(VerdataTest, ALengthOfZeroHidesTheItem) {
    VerdataImage v;
    v.Add(4, 5, {1, 2, 3});
    v.Add(4, 5, {});
    Load(v);
    const Verdata::Patch* p = Verdata::find(4, 5);
    // A hidden item is found, with null data, whereas an item without a patch gives nullptr.
    // Callers can thus tell "blanked" from "not patched".
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->length, 0);
    EXPECT_EQ(p->data, nullptr);
}

TEST_F(VerdataTest, EntriesOutsideTheFileOrOfUnknownFilesAreIgnored) {
    VerdataImage v;
    v.Add(4, 1, {1, 2, 3, 4});
    v.AddRaw(4, 2, 1 << 30, 4);         // data far past the end
    v.AddRaw(4, 3, 4, 1 << 30);         // data running past the end
    v.AddRaw(4, 4, 4, -8);              // negative length
    // In 32 bits 0xFFFFFFF0 + 0x20 comes to 0x10, which would look like an end well inside the
    // file.
    v.AddRaw(4, 5, 0xFFFFFFF0LL, 0x20); // offset + length wraps around 32 bits
    v.Add(-3, 6, {1});                  // negative file number
    v.Add(25, 7, {1});                  // between the data files and the tables
    v.Add(34, 8, {1});                  // past the tables
    v.Add(4, -9, {1});                  // negative item
    v.Add(0, 10, Bytes(100, 1));        // a map block patch shorter than a block
    v.Add(3, 11, Bytes(11, 1));         // an index record patch shorter than a record
    v.Add(0, 12, Bytes(196, 2));        // a whole map block
    Load(v);
    EXPECT_EQ(Data(Verdata::find(4, 1)), (Bytes{1, 2, 3, 4}));
    for (int item : {2, 3, 4, 5}) {
        EXPECT_EQ(Verdata::find(4, item), nullptr) << item;
    }
    // One line each for items 2 to 5; the entries with unknown file numbers or a negative item are
    // not logged with this text.
    EXPECT_EQ(Logged("lies outside"), 4);
    EXPECT_EQ(Verdata::find(0, 10), nullptr);
    EXPECT_EQ(Verdata::find(3, 11), nullptr);
    // The 100-byte map block and the 11-byte index record.
    EXPECT_EQ(Logged("a record has"), 2);
    EXPECT_NE(Verdata::find(0, 12), nullptr);
    // Only items 1 of file 4 and 12 of file 0 are left.
    EXPECT_EQ(Verdata::getNumFiledPatches(), 2);
    EXPECT_TRUE(Verdata::tablePatches().empty());
}

TEST_F(VerdataTest, ACountLargerThanTheFileReadsOnlyTheEntriesThere) {
    VerdataImage v;
    v.Add(4, 1, {1});
    v.Add(4, 2, {2});
    Bytes b = v.Build(1000000);
    // The header claims 1,000,000 entries, but 44 bytes leave room for (44 - 4) / 20 = 2.
    b.resize(4 + 20 * 2); // the entries, without their data
    image = b;
    Verdata::loadFromMemory(image.data(), image.size());
    EXPECT_EQ(Logged("holds only 2"), 1);
    // Both entries now point past the end of the cut file.
    EXPECT_EQ(Verdata::getNumFiledPatches(), 0);
    // No bytes at all, fewer bytes than the count needs, and a count with all bits set and no
    // entry behind it.
    for (const Bytes& tiny : {Bytes{}, Bytes{1, 0}, Bytes{0xFF, 0xFF, 0xFF, 0xFF}}) {
        // Released before image is overwritten, since loaded patches point into its bytes.
        Verdata::release();
        image = tiny;
        Verdata::loadFromMemory(image.data(), image.size());
        EXPECT_EQ(Verdata::getNumFiledPatches(), 0);
    }
}

// A group is a 4-byte header and 8 hues of 34 words plus a 20-byte name: 4 + 8 * 88 = 708 bytes.
// The words differ throughout the group, because w stays below the step of 100 between hues, so a
// misplaced hue or word shows up.
Bytes HueGroup(uint16_t base) {
    Bytes b;
    VerdataImage::Put32(b, 0xDEADBEEF); // the group header, skipped
    for (int h = 0; h < 8; ++h) {
        for (int w = 0; w < 34; ++w) {
            VerdataImage::Put16(b, static_cast<uint16_t>(base + h * 100 + w));
        }
        std::string name = "patched hue number " + std::to_string(h); // longer than 20
        for (int i = 0; i < 20; ++i) {
            b.push_back(static_cast<uint8_t>(name[static_cast<size_t>(i)]));
        }
    }
    return b;
}

TEST_F(VerdataTest, AHuePatchChangesExactlyItsEightHues) {
    VerdataImage v;
    // Group 2 covers hues 2 * 8 = 16 to 23.
    v.Add(32, 2, HueGroup(1000));
    // 375 * 8 is 3000, one past the last hue, so 374 is the last usable group.
    v.Add(32, 375, HueGroup(2000)); // past the 3,000 hues
    v.Add(32, 4, Bytes(100, 1));    // too short for a group
    Load(v);
    // The filler makes any word written outside the patched hues visible.
    std::vector<uint16_t> table(Verdata::NUM_HUES * Verdata::HUE_WORDS, 0x5555);
    Verdata::applyHuePatches(table);
    for (int hue = 0; hue < Verdata::NUM_HUES; ++hue) {
        const uint16_t* rec = &table[static_cast<size_t>(hue * Verdata::HUE_WORDS)];
        if (hue < 16 || hue >= 24) {
            for (int w = 0; w < Verdata::HUE_WORDS; ++w) {
                ASSERT_EQ(rec[w], 0x5555) << hue << " " << w;
            }
            continue;
        }
        int h = hue - 16;
        for (int w = 0; w < 34; ++w) {
            EXPECT_EQ(rec[w], 1000 + h * 100 + w);
        }
        char name[20];
        for (int i = 0; i < 20; ++i) {
            // Two characters share a word, low byte first: characters 0 and 1 both come from
            // rec[34].
            name[i] = static_cast<char>((rec[34 + i / 2] >> (8 * (i % 2))) & 0xFF);
        }
        // The name fills all 20 bytes of its field. The last one is given up for the terminator,
        // so the digit of h is lost and 19 characters remain.
        EXPECT_EQ(std::string(name, 19), ("patched hue number " + std::to_string(h)).substr(0, 19));
        EXPECT_EQ(name[19], 0); // the name is always terminated
    }
    EXPECT_EQ(Logged("hue patch"), 2);
}

TEST_F(VerdataTest, TileDataPatchesReplaceWholeGroups) {
    // A land record has 4 bytes of flags, 2 of texture and a 20-byte name, so the group takes 4 +
    // 32 * 26 = 836 bytes.
    Bytes land;
    VerdataImage::Put32(land, 0);
    for (int i = 0; i < 32; ++i) {
        VerdataImage::Put32(land, 0x40u + static_cast<uint32_t>(i));
        VerdataImage::Put16(land, static_cast<uint32_t>(i + 1));
        std::string name = "land" + std::to_string(i);
        name.resize(20, '\0');
        land.insert(land.end(), name.begin(), name.end());
    }
    // An item record takes 37 bytes including its name, so this group has 4 + 32 * 37 = 1188
    // bytes.
    Bytes item;
    VerdataImage::Put32(item, 0);
    for (int i = 0; i < 32; ++i) {
        VerdataImage::Put32(item, 0x200u);
        item.push_back(static_cast<uint8_t>(i)); // weight
        item.push_back(3);                       // quality
        VerdataImage::Put32(item, 0x12345678);
        VerdataImage::Put16(item, 400);
        VerdataImage::Put16(item, 33);
        VerdataImage::Put16(item, 44);
        item.push_back(9);         // height
        std::string name(20, 'x'); // no terminator within the 20 bytes
        item.insert(item.end(), name.begin(), name.end());
    }
    VerdataImage v;
    // Land group 3 starts at tile 3 * 32 = 96.
    v.Add(30, 3, land);
    // Groups from 512 on hold items. This is item group 511, the last one, with tiles 511 * 32 =
    // 0x3FE0 to 0x3FFF.
    v.Add(30, 512 + 511, item);
    v.Add(30, 1024, item);                             // past the item groups
    v.Add(30, 5, Bytes(land.begin(), land.end() - 1)); // a byte short
    v.Add(30, -1, land);                               // a negative group
    // With either extreme, multiplying the group by 32 before the range check would overflow an
    // int.
    v.Add(30, INT32_MIN, item);                        // the most negative group
    v.Add(30, INT32_MAX, item);                        // the largest group
    Load(v);
    std::map<int, Verdata::LandTileFields> lands;
    std::map<int, Verdata::ItemTileFields> items;
    Verdata::applyTileDataPatches([&](int n, const Verdata::LandTileFields& f) { lands[n] = f; },
                                  [&](int n, const Verdata::ItemTileFields& f) { items[n] = f; });
    ASSERT_EQ(lands.size(), 32u);
    EXPECT_EQ(lands.begin()->first, 96);
    // Record 7 was written with flags 0x40 + 7 and texture 7 + 1.
    EXPECT_EQ(lands[96 + 7].flags, 0x47u);
    EXPECT_EQ(lands[96 + 7].texture, 8);
    EXPECT_STREQ(lands[96 + 7].name, "land7");
    ASSERT_EQ(items.size(), 32u);
    EXPECT_EQ(items.begin()->first, 0x3FE0);
    EXPECT_EQ(items.rbegin()->first, 0x3FFF);
    const Verdata::ItemTileFields& last = items[0x3FFF];
    EXPECT_EQ(last.flags, 0x200u);
    EXPECT_EQ(last.weight, 31);
    EXPECT_EQ(last.quality, 3);
    EXPECT_EQ(last.miscValue, 0x12345678u);
    EXPECT_EQ(last.animId, 400);
    EXPECT_EQ(last.hueValue, 33);
    EXPECT_EQ(last.tileValue, 44);
    EXPECT_EQ(last.height, 9);
    // All 20 characters survive, so the name field keeps room for a terminator beyond them, unlike
    // the hue names, which are cut to 19.
    EXPECT_EQ(std::string(last.name), std::string(20, 'x'));
    // Group 1024, the short group, -1 and the two extremes.
    EXPECT_EQ(Logged("tile data patch"), 5);
}

TEST_F(VerdataTest, AnimationDataPatchesLimitTheFrameCount) {
    Bytes group;
    VerdataImage::Put32(group, 0);
    for (int r = 0; r < 8; ++r) {
        for (int f = 0; f < 64; ++f) {
            // Frame offsets are signed bytes: f = 0 stores 0xE0, which must read back as -32.
            group.push_back(static_cast<uint8_t>(f - 32));
        }
        group.push_back(1);
        // Only the first record claims more frames than the 64 it has; the others keep small
        // counts, which must come through unchanged.
        group.push_back(static_cast<uint8_t>(r == 0 ? 200 : r));
        group.push_back(5);
        group.push_back(6);
    }
    VerdataImage v;
    // 2047 * 8 = 16376 is the first record of the last group; the next group would begin at 16384.
    v.Add(31, 2047, group);
    v.Add(31, 2048, group); // past the 16,384 records
    Load(v);
    std::map<int, Verdata::AnimDataFields> records;
    Verdata::applyAnimDataPatches([&](int n, const Verdata::AnimDataFields& f) { records[n] = f; });
    ASSERT_EQ(records.size(), 8u);
    EXPECT_EQ(records.begin()->first, 16376);
    EXPECT_EQ(records[16376].frameCount, 64);
    EXPECT_EQ(records[16377].frameCount, 1);
    EXPECT_EQ(records[16377].frames[0], -32);
    EXPECT_EQ(records[16377].interval, 5);
    EXPECT_EQ(records[16377].startDelay, 6);
}

TEST_F(VerdataTest, AFontPatchIsTakenWholeOrNotAtAll) {
    // There is no group header here: each of the 224 glyphs has width, height and offset bytes,
    // then 2 * 3 pixels of two bytes, 15 bytes in all.
    Bytes font;
    for (int g = 0; g < 224; ++g) {
        font.push_back(2);
        font.push_back(3);
        font.push_back(1);
        for (int p = 0; p < 6; ++p) {
            VerdataImage::Put16(font, static_cast<uint32_t>(g));
        }
    }
    VerdataImage v;
    v.Add(33, 7, font);
    // Though 223 glyphs are complete, font 8 must not appear at all, so a font is checked to its
    // end before it is handed over.
    v.Add(33, 8, Bytes(font.begin(), font.end() - 1)); // the last pixel cut
    v.Add(33, 25, font);                               // no such font
    Load(v);
    std::map<int, std::vector<Verdata::FontGlyph>> fonts;
    Verdata::applyFontPatches([&](int n, const std::vector<Verdata::FontGlyph>& g) { fonts[n] = g; });
    ASSERT_EQ(fonts.size(), 1u);
    ASSERT_EQ(fonts[7].size(), 224u);
    EXPECT_EQ(fonts[7][223].width, 2);
    EXPECT_EQ(fonts[7][223].height, 3);
    EXPECT_EQ(fonts[7][223].yOffset, 1);
    EXPECT_EQ(fonts[7][223].pixels, std::vector<uint16_t>(6, 223));
    EXPECT_EQ(Logged("font patch"), 2);
}

TEST_F(VerdataTest, TheForgeFileLoadsWithEveryKindOfPatch) {
    CDHDCache::setFolders(testsupport::FixtureDir().string(), "");
    LoadVersionFile();
    ASSERT_TRUE(Verdata::isLoaded());
    EXPECT_EQ(Logged("LoadVersionFile(): mapping file"), 1);
    EXPECT_EQ(Logged("ignoring"), 0);
    EXPECT_EQ(Verdata::getNumFiledPatches(), 8);
    std::map<int, int> kinds;
    for (const Verdata::TablePatch& p : Verdata::tablePatches()) {
        ++kinds[p.fileNumber];
    }
    EXPECT_EQ(kinds, (std::map<int, int>{{30, 2}, {31, 1}, {32, 1}, {33, 1}}));
    int items = 0;
    Verdata::applyTileDataPatches(nullptr, [&](int n, const Verdata::ItemTileFields& f) {
        // 0xE0 is 7 * 32, the first tile of item group 7.
        if (n == 0xE0) {
            EXPECT_STREQ(f.name, "banner");
        }
        ++items;
    });
    // The two tile data patches bring one group of 32 items between them; no callback is given for
    // land tiles.
    EXPECT_EQ(items, 32);
    int fonts = 0;
    Verdata::applyFontPatches([&](int, const std::vector<Verdata::FontGlyph>&) { ++fonts; });
    EXPECT_EQ(fonts, 1);
}

TEST_F(VerdataTest, UseVerDataOffReadsNothing) {
    CDHDCache::setFolders(testsupport::FixtureDir().string(), "");
    // The folder is the one the previous test loads from, so the empty results below come from
    // this setting. The fixture's destructor puts it back.
    settings.UseVerData = false;
    LoadVersionFile();
    EXPECT_FALSE(Verdata::isLoaded());
    EXPECT_EQ(Logged("LoadVersionFile(): mapping file"), 0);
    EXPECT_EQ(Verdata::getNumFiledPatches(), 0);
    EXPECT_TRUE(Verdata::tablePatches().empty());
}

TEST_F(VerdataTest, AMissingFileLeavesNoPatches) {
    testsupport::TempDir empty;
    CDHDCache::setFolders(empty.Path().string(), "");
    // A missing file is an ordinary state: the call returns and leaves nothing loaded.
    LoadVersionFile();
    EXPECT_FALSE(Verdata::isLoaded());
    EXPECT_EQ(Verdata::getNumFiledPatches(), 0);
}

} // namespace
