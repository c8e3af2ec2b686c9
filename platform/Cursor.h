#pragma once
// The system mouse cursor and the mouse position.
#include "platform/Geometry.h"

#include <cstdint>

namespace platform {

// Shows or hides the system cursor over the main window (main thread).
void ShowSystemCursor(bool show);
bool IsSystemCursorShown();

// The mouse position in the main window's client coordinates, as of the last mouse event the
// main thread took; any thread may read it (the cursor timer does).
Point GetCursorPosition();
// Whether the mouse is over the main window's client area.
bool IsCursorInWindow();

// Something the software cursor's place or look depends on changed: the mouse moved (noted by
// the event translation) or the program changed the cursor's state. The hook runs on the thread
// that noticed (the shell's hook wakes the resting cursor timer).
using CursorActivityHook = void (*)();
void SetCursorActivityHook(CursorActivityHook hook);
void NoteCursorActivity();

// The longest time between the two presses of a double click, in milliseconds (the desktop's
// setting when SDL knows it, else 500).
uint32_t DoubleClickTime();

} // namespace platform
