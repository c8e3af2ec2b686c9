/*
 * Runs one cursor tick at a time: a tick claims timerBusy under the mutex behind pBusyLock, lets
 * go of the mutex while it draws, then clears the flag under it again. Its result feeds the count
 * of quiet ticks, which rests the timer, and the cursor activity hook wakes it. Each start gives
 * its timer a new id and stores it in cursorTimerId, so a tick with another id draws nothing.
 */
#include "shell/MouseTimer.h"

#include "app/ShellState.h"
#include "gump/MouseManager.h"
#include "platform/Cursor.h"
#include "platform/DisplayLock.h"
#include "platform/Timer.h"
#include "shell/MainWindow.h"

#include <atomic>
#include <mutex>

namespace {
std::atomic<int> skipped{0};
platform::PeriodicTimer cursorTimer;
uint32_t nextTimerId = 1;
// Ticks in a row that found nothing to draw before the timer rests.
constexpr int QUIET_TICKS_BEFORE_REST = 2;
int quietTicks = 0; // the timer thread's
} // namespace

bool MouseTimerProc(uint32_t timerId, uint32_t userValue, const std::function<void(int&, int&)>& readCursor) {
    std::mutex* lock = pBusyLock;
    if (!lock) {
        return false;
    }
    {
        std::lock_guard<std::mutex> hold(*lock);
        // A busy tick gives up at once instead of waiting; its false result also keeps the timer
        // from resting.
        if (timerBusy) {
            ++skipped;
            return false;
        }
        timerBusy = true;
    }
    bool quiet = false;
    if (timerId == cursorTimerId && userValue == 1 && !timerDrawing && !quitting) {
        timerDrawing = true;
        int x = 0;
        int y = 0;
        if (readCursor) {
            readCursor(x, y);
        }
        int storedX = 0;
        int storedY = 0;
        MouseManager::GetMousePos(storedX, storedY);
        MouseManager::ChooseCursor();
        if (x != storedX || y != storedY || MouseManager::IsCursorChanged()) {
            MouseManager::SetMousePos(x, y);
            MouseManager::DrawCursor(1);
        } else {
            quiet = true;
        }
        timerDrawing = false;
    }
    std::lock_guard<std::mutex> hold(*lock);
    timerBusy = false;
    return quiet;
}

int SkippedMouseTicks() {
    return skipped;
}

void ResetMouseTimerForTests() {
    skipped = 0;
}

void StartCursorTimer() {
    if (cursorTimer.IsRunning()) {
        return;
    }
    uint32_t id = nextTimerId++;
    cursorTimerId = id;
    quietTicks = 0;
    platform::SetCursorActivityHook([] { cursorTimer.Wake(); });
    cursorTimer.Start(25, [id] {
        const bool quiet = MouseTimerProc(id, 1, [](int& x, int& y) {
            platform::Point p = platform::GetCursorPosition();
            x = p.x;
            y = p.y;
        });
        // Two quiet ticks in a row are needed: the results true, false, true, true rest the timer
        // at the fourth tick, because the false one sets the count back to 0.
        quietTicks = quiet ? quietTicks + 1 : 0;
        if (quietTicks >= QUIET_TICKS_BEFORE_REST) {
            quietTicks = 0;
            cursorTimer.Rest();
        }
    });
}

void KillCursorTimer() {
    std::lock_guard<platform::DisplayLock> hold(platform::GetDisplayLock());
    platform::SetCursorActivityHook(nullptr);
    if (cursorTimer.IsRunning()) {
        cursorTimer.Kill();
    }
    // Ids start at 1, so 0 stands for no timer.
    cursorTimerId = 0;
}

bool IsCursorTimerRunning() {
    return cursorTimer.IsRunning();
}
