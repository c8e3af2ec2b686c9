// Animated statics: records step on their interval, once per tick for all objects of a graphic,
// with the current frame kept below the frame count.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "world/AnimData.h"
#include "world/AnimatedStatics.h"

namespace {

TEST(AnimatedStaticsTest, RecordsStepOnTheirIntervalAndShareOneFrame) {
    std::vector<uint8_t> file(AnimData::kFileSize, 0);
    // Graphic 9 (group 1, record 1): 3 frames, interval 3, start delay 1; graphic 10: count 0;
    // graphic 11: a count of 200 and a start frame past it.
    auto record = [&](int graphic) { return 4 * (graphic / 8 + 1) + 68 * static_cast<size_t>(graphic); };
    const size_t r9 = record(9);
    file[r9 + 0] = 0;
    file[r9 + 1] = 2;
    file[r9 + 2] = static_cast<uint8_t>(-1);
    file[r9 + 65] = 3;
    file[r9 + 66] = 3;
    file[r9 + 67] = 1;
    const size_t r10 = record(10);
    file[r10 + 66] = 1;
    const size_t r11 = record(11);
    file[r11 + 64] = 250;
    file[r11 + 65] = 200;
    file[r11 + 66] = 1;
    AnimData::LoadFromMemory(file.data(), file.size());
    std::vector<uint32_t> ticks;
    for (uint32_t t = 1; t <= 9; ++t) {
        if (AnimDataStepsAt(9, t)) {
            ticks.push_back(t);
        }
    }
    EXPECT_EQ(ticks, (std::vector<uint32_t>{2, 5, 8}));
    EXPECT_EQ(AdvanceAnimData(9, 2), 2);
    EXPECT_EQ(AdvanceAnimData(9, 2), 2); // a second object in the same tick
    EXPECT_EQ(AdvanceAnimData(9, 5), -1);
    EXPECT_EQ(AdvanceAnimData(9, 8), 0);
    EXPECT_EQ(AdvanceAnimData(10, 1), 0);
    EXPECT_EQ(AnimData::Record(10).frame, 0);
    EXPECT_EQ(AnimData::Record(11).frameCount, 64);
    AdvanceAnimData(11, 1);
    EXPECT_LT(AnimData::Record(11).frame, 64);
    // A short file leaves the rest stepping every 8 ticks through nothing.
    AnimData::LoadFromMemory(file.data(), 100);
    EXPECT_EQ(AnimData::Record(9).interval, 8);
    EXPECT_EQ(AdvanceAnimData(9, 1), 0);
    AnimData::Reset();
}

} // namespace
