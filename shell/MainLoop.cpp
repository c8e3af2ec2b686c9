#include "shell/MainLoop.h"

#include "app/Settings.h"
#include "media/SoundManager.h"
#include "net/ClientSock.h"
#include "net/GMSSock.h"
#include "net/TranslationLink.h"
#include "platform/Clock.h"
#include "shell/CApp.h"
#include "shell/FrameClock.h"

namespace {
bool quitPosted = false;
int quitCode = 0;
} // namespace

void PostQuitMessage(int exitCode) {
    quitPosted = true;
    quitCode = exitCode;
}

bool IsQuitPosted() {
    return quitPosted;
}

void ResetQuitForTests() {
    quitPosted = false;
    quitCode = 0;
}

int RunMainLoop(LoopHost& host) {
    platform::Clock& clock = platform::GetClock();
    uint32_t reference = clock.TickCount();
    for (;;) {
        // 1. Drain the queue.
        for (;;) {
            if (quitPosted) {
                return quitCode;
            }
            if (!host.DispatchNextMessage()) {
                break;
            }
            SoundManager::Update();
            LanguageTranslationServer::Packet::update();
        }
        if (quitPosted) {
            return quitCode;
        }

        // 2. The sockets and the sound voices. (Bytes from the server may change the picture:
        // the host's wait, which looks at the socket, notes them.)
        if (pClientSock) {
            pClientSock->SelectPoll();
        }
        if (pGMSSock) {
            pGMSSock->SelectPoll();
        }
        SoundManager::Update();

        // 3. The frame clock.
        FrameClockStep step =
            AdvanceFrameClock(clock.TickCount(), reference, CApp::frameInterval, settings.FrameSkipping);
        for (int i = 0; i < step.catchUpTicks; ++i) {
            CApp::Update(1);
        }
        for (int i = 0; i < step.normalTicks; ++i) {
            CApp::Update(0);
        }

        // 4. Wait for the next message or the next tick rather than spinning.
        if (!quitPosted) {
            host.Wait(FrameClockWait(clock.TickCount(), reference, CApp::frameInterval));
        }
    }
}
