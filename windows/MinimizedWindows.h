#pragma once
// Minimized windows and the slots their small forms take. With AutoArrangeMinimized on, a
// window minimized for the first time takes the first free slot of a grid from the top-left
// corner of the screen (columns 96 pixels apart, rows 64), column by column. The registry
// records which window holds each slot, so a window only ever gives back its own.
#include <cstddef>

class CGump;

inline constexpr int kSlotOrigin = 16;
inline constexpr int kSlotColumnStep = 96;
inline constexpr int kSlotRowStep = 64;
inline constexpr int kSlotRightMargin = 112;
inline constexpr int kSlotBottomMargin = 80;

// The first free slot for the owner, which is recorded as its holder; false (x and y unchanged)
// when the screen is too narrow or every slot is taken.
bool FindFreeMinimizedSlot(const CGump* owner, int& x, int& y);
// Gives back the slot at (x, y) when the owner holds it; nothing otherwise.
void ReleaseMinimizedSlot(const CGump* owner, int x, int y);
// Every slot the owner holds (its destruction).
void ReleaseMinimizedSlotsOf(const CGump* owner);
size_t MinimizedSlotCount();

// The window's small form: takes a slot the first time (with the setting on) and moves there.
void MinimizeWindow(CGump* window);
// Back to where the window stood; its slot is given back but remembered, so the next minimize
// returns to where the small form stood last.
void RestoreWindow(CGump* window);
// The status window's minimize button: clears the small-form picture (frame 2), then minimizes.
void MinimizeGumpCallback(CGump* window);

// Wires the release of a destroyed window's slot into the gump framework (start-up and tests).
void InstallMinimizedSlotHooks();
// Tests: an empty registry.
void ResetMinimizedSlotsForTests();
