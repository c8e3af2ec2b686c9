/*
 * Defines the shell's shared flags, starting cleared; the test reset leaves the busy lock pointer
 * as it is.
 */
#include "app/ShellState.h"

std::atomic<bool> quitting{false};
bool shutdownSequenceStarted = false;
bool inGameFlag = false;
bool timerBusy = false;
std::atomic<bool> timerDrawing{false};
std::atomic<std::mutex*> pBusyLock{nullptr};

void ResetShellStateForTests() {
    quitting = false;
    shutdownSequenceStarted = false;
    inGameFlag = false;
    timerBusy = false;
    timerDrawing = false;
}
