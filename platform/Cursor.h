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

// The longest time between the two presses of a double click, in milliseconds (the desktop's
// setting when SDL knows it, else 500).
uint32_t DoubleClickTime();

} // namespace platform
