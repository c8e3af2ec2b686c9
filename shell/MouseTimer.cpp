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
} // namespace

void MouseTimerProc(uint32_t timerId, uint32_t userValue, const std::function<void(int&, int&)>& readCursor) {
    std::mutex* lock = pBusyLock;
    if (!lock) {
        return;
    }
    {
        std::lock_guard<std::mutex> hold(*lock);
        if (timerBusy) {
            ++skipped;
            return;
        }
        timerBusy = true;
    }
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
        }
        timerDrawing = false;
    }
    std::lock_guard<std::mutex> hold(*lock);
    timerBusy = false;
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
    cursorTimer.Start(25, [id] {
        MouseTimerProc(id, 1, [](int& x, int& y) {
            platform::Point p = platform::GetCursorPosition();
            x = p.x;
            y = p.y;
        });
    });
}

void KillCursorTimer() {
    std::lock_guard<platform::DisplayLock> hold(platform::GetDisplayLock());
    if (cursorTimer.IsRunning()) {
        cursorTimer.Kill();
    }
    cursorTimerId = 0;
}

bool IsCursorTimerRunning() {
    return cursorTimer.IsRunning();
}
