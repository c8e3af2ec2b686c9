#include "app/shell/PlatformSeam.h"

#include "app/KVReport.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MainWndProc.h"
#include "app/shell/MouseTimer.h"
#include "app/shell/NetSeam.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "platform/DisplayLock.h"
#include "platform/Events.h"
#include "platform/Timer.h"
#include "platform/Window.h"

#include <optional>

namespace shellplatform {
namespace {

platform::PeriodicTimer cursorTimer;
uint32_t nextTimerId = 1;

// The main window's message queue. A message that ends a wait is kept for the next dispatch.
class WindowLoopHost : public LoopHost {
public:
    bool DispatchNextMessage() override {
        platform::Event event;
        if (pending) {
            event = *pending;
            pending.reset();
        } else if (!platform::PollEvent(event)) {
            PresentMainWindow();
            return false;
        }
        if (event.kind == platform::EventKind::Quit) {
            PostQuitMessage(event.code);
            return true;
        }
        MainWndProc(event);
        return true;
    }

    // Waits for a message, the client socket or the deadline, whichever comes first. The
    // window system cannot wait on the socket, so while a connection is open the wait is cut in
    // slices with a look at the socket between them.
    void Wait(uint32_t ms) override {
        platform::Clock& clock = platform::GetClock();
        uint64_t deadline = clock.MonotonicMs() + ms;
        // At most one slice per 5 ms of the wait, whatever the clock does.
        for (uint32_t slices = ms / kSocketSliceMs + 1; slices > 0; --slices) {
            uint64_t now = clock.MonotonicMs();
            uint32_t left = now >= deadline ? 0 : static_cast<uint32_t>(deadline - now);
            bool socketOpen = netseam::HasOpenClientSock();
            uint32_t slice = socketOpen && left > kSocketSliceMs ? kSocketSliceMs : left;
            platform::Event event;
            if (platform::WaitEvent(event, slice)) {
                pending = event;
                return;
            }
            if (left <= slice || (socketOpen && netseam::ClientSockNeedsService())) {
                return;
            }
        }
    }

private:
    static constexpr uint32_t kSocketSliceMs = 5;
    std::optional<platform::Event> pending;
};

} // namespace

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

int DesktopBitsPerPixel() {
    return platform::Window::DesktopBitsPerPixel();
}

void ScreenSize(int& width, int& height) {
    platform::Size size = platform::Window::DesktopSize();
    width = size.width;
    height = size.height;
}

void ShowStartingCursor(bool) {
    // The system has no separate starting cursor here; the window shows its own.
}

void HideSystemCursorIfShown() {
    if (platform::IsSystemCursorShown()) {
        platform::ShowSystemCursor(false);
        systemCursorShown = false;
    }
}

std::unique_ptr<LoopHost> MakeWindowLoopHost() {
    return std::make_unique<WindowLoopHost>();
}

} // namespace shellplatform
