#pragma once
// The 25 ms cursor timer: between frames it moves and draws the software cursor, skipping a
// tick while the audio code holds the busy flag. While the mouse and the cursor stay as they
// are the timer rests, and the next move or cursor change wakes it.
#include <cstdint>
#include <functional>

// The timer callback. readCursor gives the cursor position in client coordinates. True when
// the tick ran and found nothing to draw.
bool MouseTimerProc(uint32_t timerId, uint32_t userValue, const std::function<void(int&, int&)>& readCursor);

// Starts the 25 ms cursor timer (user value 1) and stores its id; kills it under the display
// lock.
void StartCursorTimer();
void KillCursorTimer();
bool IsCursorTimerRunning();

// Tests: ticks skipped because the busy flag was set.
int SkippedMouseTicks();
void ResetMouseTimerForTests();
