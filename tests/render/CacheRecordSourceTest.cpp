/*
 * Checks that art items stored at odd offsets come back as records at even addresses, and that
 * kHeldRecords of them stay readable at once. Serve builds index and data images in memory and
 * starts the cache on them; the test then reads through the shared CacheRecordSource::Art(). The
 * parameter runs it in both serving modes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "RenderTestSupport.h"
#include "app/CDHDCache.h"
#include "app/Settings.h"
#include "render/CacheRecordSource.h"
#include "render/StaticArt.h"

namespace {

using rendertest::Put32;

class CacheRecordSourceTest : public rendertest::RenderTest, public ::testing::WithParamInterface<bool> {
protected:
    void TearDown() override {
        CDHDCache::ResetForTests();
        RenderTest::TearDown();
    }
    // Art items 0 to count - 1 in an art data file where each lies at an odd offset, served
    // in place or (with the parameter) through the block cache.
    void Serve(const std::vector<std::vector<uint8_t>>& items) {
        // One filler byte puts item 0 at offset 1. An item of 12 bytes then ends at 13, already
        // odd, while one of 11 bytes ends at 12 and needs a filler after it.
        data.assign(1, 0xEE);
        index.clear();
        for (const auto& item : items) {
            Put32(index, static_cast<uint32_t>(data.size()));
            Put32(index, static_cast<uint32_t>(item.size()));
            Put32(index, 0);
            data.insert(data.end(), item.begin(), item.end());
            if (data.size() % 2 == 0) {
                data.push_back(0xEE); // the next item at an odd offset too
            }
        }
        const uint8_t* images[CDHDCache::NUM_FILES] = {};
        size_t sizes[CDHDCache::NUM_FILES] = {};
        images[CDHDCache::ARTIDX] = index.data();
        sizes[CDHDCache::ARTIDX] = index.size();
        images[CDHDCache::ART] = data.data();
        sizes[CDHDCache::ART] = data.size();
        settings.UseVerData = false;
        CDHDCache::InitFromImages(images, sizes, GetParam(), 1);
    }
    std::vector<uint8_t> index;
    std::vector<uint8_t> data;
};

TEST_P(CacheRecordSourceTest, RecordsAtOddAddressesStayValidWhileTheCallerHoldsSeveral) {
    std::vector<std::vector<uint8_t>> items;
    for (int i = 0; i < kHeldRecords + 1; ++i) {
        // Item 0 gets the pixels 0x1111 and 0x1112. The checks below compare in int, so
        // kHeldRecords + 1 must not exceed 14: 0x1111 * 15 + 1 no longer fits 16 bits.
        const uint16_t colour = static_cast<uint16_t>(0x1111 * (i + 1));
        items.push_back(rendertest::MakeStaticArt(2, {{{0, {colour, static_cast<uint16_t>(colour + 1)}}}}));
    }
    Serve(items);
    CacheRecordSource& source = CacheRecordSource::Art();
    std::vector<DataRecord> held(kHeldRecords);
    for (int i = 0; i < kHeldRecords; ++i) {
        ASSERT_TRUE(source.Record(static_cast<uint32_t>(i), held[i])) << i;
        ASSERT_EQ(reinterpret_cast<uintptr_t>(held[i].data) & 1, 0u) << "pixels are read as 16-bit values";
        // Measuring art in between holds nothing.
        uint32_t extra = 1;
        // extra starts at 1, so a call that succeeds without writing it fails the next check.
        EXPECT_TRUE(source.Extra(static_cast<uint32_t>(i), extra));
        EXPECT_EQ(extra, 0u);
    }
    // Every record held still reads as its own art.
    for (int i = 0; i < kHeldRecords; ++i) {
        const ArtRecord art(held[i]);
        ASSERT_TRUE(art) << i;
        EXPECT_EQ(GetArtPixel(art, 0, 0), 0x1111 * (i + 1)) << i;
        EXPECT_EQ(GetArtPixel(art, 1, 0), 0x1111 * (i + 1) + 1) << i;
    }
    // This goes one past the number that may be held, so the held records are not read again
    // afterwards.
    DataRecord last;
    ASSERT_TRUE(source.Record(kHeldRecords, last));
    EXPECT_EQ(GetArtPixel(ArtRecord(last), 1, 0), 0x1111 * (kHeldRecords + 1) + 1);
}

INSTANTIATE_TEST_SUITE_P(Modes, CacheRecordSourceTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("BlockCache") : std::string("InPlace");
                         });

} // namespace
