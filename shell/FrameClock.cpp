/*
 * Splits elapsed time into ticks; the caller keeps the reference, which moves only when a tick is
 * granted.
 */
#include "shell/FrameClock.h"

FrameClockStep AdvanceFrameClock(uint32_t now, uint32_t& reference, uint32_t interval, bool frameSkipping) {
    FrameClockStep step;
    uint32_t elapsed = now - reference;
    if (elapsed < interval) {
        return step;
    }
    if (elapsed / 2 < interval) { // interval <= elapsed < 2 * interval, without overflow
        step.normalTicks = 1;
        // Carries lateness over: 70 ms into a 50 ms interval, the next tick is due in 30.
        reference += interval;
        return step;
    }
    // At 130 ms of 50, two ticks run at most and the rest is dropped.
    step.catchUpTicks = frameSkipping ? 1 : 0;
    step.normalTicks = 1;
    reference = now;
    return step;
}

uint32_t FrameClockWait(uint32_t now, uint32_t reference, uint32_t interval) {
    uint32_t elapsed = now - reference;
    return elapsed >= interval ? 0 : interval - elapsed;
}
