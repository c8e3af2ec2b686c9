#include "shell/WindowLoopHost.h"

#include "net/ClientSock.h"
#include "platform/Events.h"
#include "shell/IdleFrames.h"
#include "shell/MainWindow.h"
#include "shell/MainWndProc.h"

#include <optional>

namespace {

bool ClientSockOpen() {
    return pClientSock && pClientSock->IsOpen();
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
        IdleFrames::NoteActivity();
        MainWndProc(event);
        return true;
    }

    // Waits for a message, the client socket (bytes to read, or room for queued bytes) or the
    // deadline, whichever comes first.
    void Wait(uint32_t ms) override {
        platform::WaitSocket socket;
        bool bytesWaiting = false;
        if (ClientSockOpen()) {
            socket.handle = pClientSock->m_sock;
            socket.wantWrite = pClientSock->sendLen > 0;
            socket.sawReadable = &bytesWaiting;
        }
        // What this pass drew is shown before the wait, not after a wake-up of its own.
        PresentMainWindow();
        platform::Event event;
        if (platform::WaitEvent(event, ms, socket)) {
            pending = event;
        }
        // The server's bytes are read by the next pass and may change the picture.
        if (bytesWaiting) {
            IdleFrames::NoteActivity();
        }
    }

private:
    std::optional<platform::Event> pending;
};

} // namespace

std::unique_ptr<LoopHost> MakeWindowLoopHost() {
    return std::make_unique<WindowLoopHost>();
}
