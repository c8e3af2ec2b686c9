/*
 * Checks how raw animdata bytes become records looked up by graphic number. A load replaces the
 * table before it, and Record then reads single entries back. For the patch test the base table is
 * loaded first, then verdata, and the patches go on last. The table is static and shared, so each
 * test loads its own bytes before reading.
 */
#include "world/AnimData.h"
#include "app/Verdata.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kFire = 0x80;

std::vector<uint8_t> ForgeAnimData() {
    return testsupport::ReadFileBytes(testsupport::FixtureDir() / "animdata.mul");
}

TEST(AnimDataTest, TheForgedFireFlickersAndEverythingElseIsStill) {
    const auto bytes = ForgeAnimData();
    ASSERT_EQ(bytes.size(), AnimData::kFileSize);
    AnimData::LoadFromMemory(bytes.data(), bytes.size());
    EXPECT_EQ(AnimData::Record(kFire).frameCount, 4);
    EXPECT_EQ(AnimData::Record(kFire).interval, 3);
    EXPECT_EQ(AnimData::Record(kFire).startDelay, 1);
    EXPECT_EQ(AnimData::Record(kFire + 1).interval, 0);
    EXPECT_EQ(AnimData::Record(0x3FFF).interval, 0);
}

TEST(AnimDataTest, RecordsPastAShortFileStepEveryEightTicks) {
    const auto bytes = ForgeAnimData();
    // The first group and half of the second.
    AnimData::LoadFromMemory(bytes.data(), AnimData::kGroupSize + 4 + 4 * AnimData::kRecordSize + 10);
    // Records 0 to 7 fill the first group and 8 to 11 fit whole into the second. Record 12 has
    // just 10 of its bytes, so it counts as absent and gets the default interval.
    EXPECT_EQ(AnimData::Record(7).interval, 0);
    EXPECT_EQ(AnimData::Record(11).interval, 0);
    EXPECT_EQ(AnimData::Record(12).interval, AnimData::kDefaultInterval);
    AnimData::LoadFromMemory(nullptr, 0);
    EXPECT_EQ(AnimData::Record(kFire).interval, AnimData::kDefaultInterval);
    EXPECT_EQ(AnimData::Record(kFire).frameCount, 0);
}

TEST(AnimDataTest, AFrameCountPastTheOffsetsIsCut) {
    std::vector<uint8_t> bytes(AnimData::kGroupSize, 0);
    // The 4 skips the group's header; frames are signed bytes, so -2 has to come back negative.
    bytes[4 + 5] = static_cast<uint8_t>(-2); // record 0, frame 5
    bytes[4 + 65] = 200;                     // record 0's frame count
    AnimData::LoadFromMemory(bytes.data(), bytes.size());
    EXPECT_EQ(AnimData::Record(0).frameCount, AnimData::kMaxFrames);
    EXPECT_EQ(AnimData::Record(0).frames[5], -2);
}

TEST(AnimDataTest, TheVerdataPatchSpeedsTheFireUp) {
    const auto bytes = ForgeAnimData();
    AnimData::LoadFromMemory(bytes.data(), bytes.size());
    const auto verdata = testsupport::ReadFileBytes(testsupport::FixtureDir() / "verdata.mul");
    Verdata::loadFromMemory(verdata.data(), verdata.size());
    AnimData::ApplyVerdataPatches();
    EXPECT_EQ(AnimData::Record(kFire).interval, 2);
    EXPECT_EQ(AnimData::Record(kFire).frameCount, 4);
    EXPECT_EQ(AnimData::Record(kFire).startDelay, 0);
    Verdata::release();
    AnimData::Reset();
}

} // namespace
