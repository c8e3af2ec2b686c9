/*
 * Checks the arithmetic of a frame clock with a 50 ms interval: which ticks are due, how far the
 * reference moves and how long the next wait is. Times are passed in as plain 32-bit counts, so
 * nothing sleeps and the wrap can be tried with numbers.
 */
#include "shell/FrameClock.h"

#include <gtest/gtest.h>

// Below two intervals the reference moves by exactly 50, keeping the remainder: 70 ms late leaves
// 20. From 100 ms on it jumps to now, and the catch-up tick is given only with frame skipping.
TEST(FrameClockTest, TicksCatchUpAndNewReference) {
    struct Case {
        uint32_t reference;
        uint32_t elapsed;
        bool frameSkipping;
        int catchUp;
        int normal;
        uint32_t newReference; // relative to the old one
    } cases[] = {
        {1000, 0, true, 0, 0, 0},
        {1000, 49, true, 0, 0, 0},
        {1000, 50, true, 0, 1, 50},
        {1000, 70, true, 0, 1, 50},
        {1000, 99, true, 0, 1, 50},
        {1000, 100, true, 1, 1, 100},
        {1000, 120, true, 1, 1, 120},
        {1000, 120, false, 0, 1, 120},
        {1000, 70, false, 0, 1, 50},
        // The tick count wraps past 2^32 between the reference and now.
        {0xFFFFFFF0u, 49, true, 0, 0, 0},
        {0xFFFFFFF0u, 70, true, 0, 1, 50},
        {0xFFFFFFF0u, 120, true, 1, 1, 120},
    };
    for (const Case& c : cases) {
        uint32_t reference = c.reference;
        // The unsigned sum wraps by itself: 0xFFFFFFF0 + 49 is 33.
        uint32_t now = c.reference + c.elapsed;
        FrameClockStep step = AdvanceFrameClock(now, reference, 50, c.frameSkipping);
        EXPECT_EQ(step.catchUpTicks, c.catchUp) << c.reference << " +" << c.elapsed;
        EXPECT_EQ(step.normalTicks, c.normal) << c.reference << " +" << c.elapsed;
        EXPECT_EQ(static_cast<uint32_t>(reference - c.reference), c.newReference)
            << c.reference << " +" << c.elapsed;
    }
}

TEST(FrameClockTest, PhaseIsKeptWhileAtMostOneIntervalLate) {
    uint32_t reference = 0;
    // Ticks arriving 70 ms apart keep the 50 ms grid until the lag reaches a whole interval.
    FrameClockStep step = AdvanceFrameClock(70, reference, 50, true);
    EXPECT_EQ(reference, 50u);
    step = AdvanceFrameClock(140, reference, 50, true);
    EXPECT_EQ(step.normalTicks, 1);
    EXPECT_EQ(reference, 100u);
    // The lag is now 210 - 100 = 110, so the grid is dropped.
    step = AdvanceFrameClock(210, reference, 50, true);
    EXPECT_EQ(step.catchUpTicks, 1);
    EXPECT_EQ(reference, 210u);
}

TEST(FrameClockTest, WaitRunsToTheNextDeadline) {
    EXPECT_EQ(FrameClockWait(1000, 1000, 50), 50u);
    EXPECT_EQ(FrameClockWait(1030, 1000, 50), 20u);
    EXPECT_EQ(FrameClockWait(1050, 1000, 50), 0u);
    // The elapsed time is 16 + 5 = 21 across the wrap, leaving 29.
    EXPECT_EQ(FrameClockWait(5, 0xFFFFFFF0u, 50), 29u);
}
