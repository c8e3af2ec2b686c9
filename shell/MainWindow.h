#pragma once
// The main window: its creation, its title and placement, and the process-wide state of the
// window procedure.
#include <atomic>
#include <cstdint>
#include <string>

namespace platform {
class Window;
}

// Client area size in pixels (the back buffer's size).
extern int clientWidth;
extern int clientHeight;
// View scroll offsets, never below 0.
extern int viewScrollX;
extern int viewScrollY;
extern bool systemCursorShown;
extern bool fullScreenSwitchInProgress;
// The cursor timer's id (0 when no timer runs).
extern std::atomic<uint32_t> cursorTimerId;
// The last raw key and its flags in the old key-flags layout, and the modifier states of the
// last key press (the options window's key capture reads them).
extern int lastRawKey;
extern uint32_t lastRawKeyFlags;
extern bool keyCtrlDown;
extern bool keyShiftDown;
extern bool keyAltDown;

// Clears the cursor-timer id and the full-screen-switch flag (start-up).
void ResetMainWindowFlags();

// Creates and shows the main window; false when no window could be made.
bool CreateMainWindow();
// Hides the system cursor when the window procedure has shown it.
void HideSystemCursorIfShown();
// The close command: destroys the window, which saves the layout and posts the quit message.
void DestroyMainWindow();
// The window's create and destroy messages: the cursor timer starts; outside a full-screen
// switch the layout is saved, quitting is set and the quit message posted.
void OnMainWindowCreated();
void OnMainWindowDestroyed();
// Shows the front image when it changed.
void PresentMainWindow();
void MarkFrontImageDirty();
std::string MainWindowTitle();
// Frees what is left of the window after the main loop (nothing when it is already gone).
void ReleaseMainWindow();
// "Korvane", or "Korvane - " and the text.
void SetWindowTitle(const char* text);
std::string BuildWindowTitle(const char* text);
// Places the window so that its client area has this size.
void SetMainWindowRect(int x, int y, int width, int height);
void GetMainWindowPos(int& left, int& top);
void MaximizeMainWindow();
bool IsMainWindowMaximized();
// Sends command 40089 to the main window.
void RequestFullScreenToggle();
// The window, or null before CreateMainWindow and after the loop.
platform::Window* GetMainWindow();
