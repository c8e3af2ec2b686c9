#include "platform/Cursor.h"

#include "platform/Internal.h"

#include <atomic>
#include <cstdlib>

namespace platform {
namespace {
// x in the low half, y in the high half: one atomic word, so a reader on another thread never
// sees the x of one position with the y of another.
std::atomic<uint64_t> cursorPosition{0};
std::atomic<bool> cursorInside{false};
std::atomic<bool> systemCursorShown{true};
std::atomic<CursorActivityHook> activityHook{nullptr};
} // namespace

void NoteCursorPosition(int x, int y) {
    const uint64_t packed = static_cast<uint64_t>(static_cast<uint32_t>(x)) |
                            (static_cast<uint64_t>(static_cast<uint32_t>(y)) << 32);
    if (cursorPosition.exchange(packed, std::memory_order_relaxed) != packed) {
        NoteCursorActivity();
    }
}

void SetCursorActivityHook(CursorActivityHook hook) {
    activityHook.store(hook);
}

void NoteCursorActivity() {
    if (CursorActivityHook hook = activityHook.load()) {
        hook();
    }
}

void NoteCursorInWindow(bool inside) {
    cursorInside.store(inside, std::memory_order_relaxed);
}

void ShowSystemCursor(bool show) {
    NoteDisplayTalk();
    systemCursorShown.store(show);
    if (SdlEventsReady()) {
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    }
}

bool IsSystemCursorShown() {
    return systemCursorShown.load();
}

Point GetCursorPosition() {
    const uint64_t packed = cursorPosition.load(std::memory_order_relaxed);
    return {static_cast<int32_t>(static_cast<uint32_t>(packed)), static_cast<int32_t>(packed >> 32)};
}

bool IsCursorInWindow() {
    return cursorInside.load(std::memory_order_relaxed);
}

namespace {

uint32_t ParseDoubleClickTime(const char* hint) {
    if (hint && *hint) {
        const long ms = std::strtol(hint, nullptr, 10);
        if (ms > 0 && ms < 10000) {
            return static_cast<uint32_t>(ms);
        }
    }
    return 500;
}

// The hint's value as SDL last announced it; asked on every mouse tick, so it is kept here
// rather than looked up (and the environment read) each time.
std::atomic<uint32_t> doubleClickTime{500};

void SDLCALL DoubleClickHintChanged(void*, const char*, const char*, const char* value) {
    doubleClickTime.store(ParseDoubleClickTime(value), std::memory_order_relaxed);
}

} // namespace

uint32_t DoubleClickTime() {
    // SDL calls the watcher at once with the present value, then at every change.
    static const bool watching = [] {
        SDL_AddHintCallback(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME, DoubleClickHintChanged, nullptr);
        return true;
    }();
    (void)watching;
    return doubleClickTime.load(std::memory_order_relaxed);
}

} // namespace platform
