#pragma once
// Statics and items whose graphic has the animated tile flag step their graphic increment
// through their animdata record, once per world tick.
#include <cstdint>

// Whether objects of a graphic step at a tick: interval non-zero and (tick + start delay) a
// multiple of it.
bool AnimDataStepsAt(int graphic, uint32_t tick);
// Advances the graphic's record once per tick (later calls in the same tick do nothing; the
// frame wraps to 0 at the frame count and a count of 0 keeps frame 0) and gives the graphic
// increment of the current frame.
int AdvanceAnimData(int graphic, uint32_t tick);

class animCrap {
public:
    static void Update();
    static uint32_t Tick();
    static void ResetForTests();
};
