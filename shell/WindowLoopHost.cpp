#include "shell/WindowLoopHost.h"

#include "net/ClientSock.h"
#include "platform/Clock.h"
#include "platform/Events.h"
#include "platform/Socket.h"
#include "shell/MainWindow.h"
#include "shell/MainWndProc.h"

#include <optional>

namespace {

bool ClientSockOpen() {
    return pClientSock && pClientSock->IsOpen();
}

// The open client socket has something to do: bytes to read, or room for queued bytes.
bool ClientSockNeedsService() {
    if (!ClientSockOpen()) {
        return false;
    }
    bool sending = pClientSock->sendLen > 0;
    platform::SocketReadiness ready = platform::SocketPoll(pClientSock->m_sock, sending, 0);
    return ready.readable || ready.exception || (sending && ready.writable);
}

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
            bool socketOpen = ClientSockOpen();
            uint32_t slice = socketOpen && left > kSocketSliceMs ? kSocketSliceMs : left;
            platform::Event event;
            if (platform::WaitEvent(event, slice)) {
                pending = event;
                return;
            }
            if (left <= slice || (socketOpen && ClientSockNeedsService())) {
                return;
            }
        }
    }

private:
    static constexpr uint32_t kSocketSliceMs = 5;
    std::optional<platform::Event> pending;
};

} // namespace

std::unique_ptr<LoopHost> MakeWindowLoopHost() {
    return std::make_unique<WindowLoopHost>();
}
