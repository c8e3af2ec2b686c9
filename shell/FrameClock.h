#pragma once
// The fixed frame clock of the main loop: one tick per interval, keeping its phase while at most
// one interval late, and resynchronising (dropping the missed time) when further behind.
#include <cstdint>

struct FrameClockStep {
    int catchUpTicks = 0; // ticks without drawing, run first
    int normalTicks = 0;
};

// Decides the ticks for the tick count now and moves the reference. Elapsed time is taken with
// unsigned subtraction, so a tick count that wraps past 2^32 still measures right.
FrameClockStep AdvanceFrameClock(uint32_t now, uint32_t& reference, uint32_t interval, bool frameSkipping);

// Milliseconds until the next tick is due (0 when one is due now).
uint32_t FrameClockWait(uint32_t now, uint32_t reference, uint32_t interval);
