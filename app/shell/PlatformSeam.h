#pragma once
// The shell's calls into the platform's window layer: the cursor timer, the screen, the system
// cursor and the message queue of the main window.
#include "app/shell/MainLoop.h"

#include <memory>

namespace shellplatform {

// Starts the 25 ms cursor timer (user value 1) and stores its id; kills it under the display
// lock.
void StartCursorTimer();
void KillCursorTimer();
bool IsCursorTimerRunning();
// The desktop's bits per pixel; 0 when the system cannot tell.
int DesktopBitsPerPixel();
void ScreenSize(int& width, int& height);
// The system's busy cursor while the program starts, and back.
void ShowStartingCursor(bool on);
void HideSystemCursorIfShown();
// The main loop's host over the main window's messages.
std::unique_ptr<LoopHost> MakeWindowLoopHost();

} // namespace shellplatform
