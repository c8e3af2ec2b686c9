#pragma once
// Process-wide flags and the busy lock of the application shell. They sit in this low library
// because managers of every layer read them.
#include <atomic>
#include <mutex>

// Set when the main window is destroyed: lost-connection handling, focus redraws and cursor
// drawing are skipped from then on.
extern std::atomic<bool> quitting;
// Set by the first stop at exit: the data-file cache and the music refuse work from then on.
extern bool shutdownSequenceStarted;
// The player has entered the world (cleared on the return to the main menu).
extern bool inGameFlag;

// The cursor timer's guard flags. timerBusy is taken under the busy lock by the cursor timer
// (which skips its tick when it is set) and by the audio code (which waits for it).
extern bool timerBusy;
extern std::atomic<bool> timerDrawing;
// The busy lock; it exists between CApp::startup and CApp::shutdown.
extern std::atomic<std::mutex*> pBusyLock;

// Tests: clears every flag.
void ResetShellStateForTests();
