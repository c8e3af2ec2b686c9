#include "platform/Cursor.h"

#include "platform/Internal.h"

#include <atomic>
#include <cstdlib>

namespace platform {
namespace {
std::atomic<int> cursorX{0};
std::atomic<int> cursorY{0};
std::atomic<bool> cursorInside{false};
std::atomic<bool> systemCursorShown{true};
} // namespace

void NoteCursorPosition(int x, int y) {
    cursorX.store(x, std::memory_order_relaxed);
    cursorY.store(y, std::memory_order_relaxed);
}

void NoteCursorInWindow(bool inside) {
    cursorInside.store(inside, std::memory_order_relaxed);
}

void ShowSystemCursor(bool show) {
    systemCursorShown.store(show);
    if (SdlEventsReady()) {
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    }
}

bool IsSystemCursorShown() {
    return systemCursorShown.load();
}

Point GetCursorPosition() {
    return {cursorX.load(std::memory_order_relaxed), cursorY.load(std::memory_order_relaxed)};
}

bool IsCursorInWindow() {
    return cursorInside.load(std::memory_order_relaxed);
}

uint32_t DoubleClickTime() {
    const char* hint = SDL_GetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME);
    if (hint && *hint) {
        const long ms = std::strtol(hint, nullptr, 10);
        if (ms > 0 && ms < 10000) {
            return static_cast<uint32_t>(ms);
        }
    }
    return 500;
}

} // namespace platform
