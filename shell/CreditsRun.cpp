/*
 * Runs the credits roll against the real clock, event queue, screen and music. RunCreditsRoll
 * fills a CreditsHost with functions that the roll calls for everything outside itself:
 * TakeMessage reduces platform events to the host's few messages, and ShowPicture puts a complete
 * picture on the screen, both for the roll and for the menu picture at its end.
 */
#include "shell/CreditsRun.h"

#include "gump/GumpScreen.h"
#include "media/MusicManager.h"
#include "platform/Clock.h"
#include "platform/Events.h"
#include "render/DirtyRects.h"
#include "render/FramePresentation.h"
#include "render/GumpArt.h"
#include "screens/CreditsRoll.h"
#include "shell/MainWindow.h"
#include "shell/ScreenOps.h"

#include <cstdlib>

namespace {

constexpr int kMenuPictureArt = 5500;

// The pixels must hold width * height values in rows without gaps, since the width also serves as
// the row length. The whole screen is marked dirty before presenting so that no part of the
// previous picture is left standing.
void ShowPicture(const uint16_t* pixels, int width, int height) {
    SetGumpScreenFromBackBuffer(0);
    const Rect all{0, 0, width, height};
    BlitToGumpScreen(nullptr, pixels, width, width, height, 0, 0, all);
    InvalidateAll();
    PresentFrame();
    PresentMainWindow();
}

// Takes at most one event per call. An empty queue gives None while an event of no interest gives
// Other, so a caller can tell the two apart and keep draining.
CreditsHost::Message TakeMessage() {
    platform::Event e;
    if (!platform::PollEvent(e)) {
        return CreditsHost::Message::None;
    }
    switch (e.kind) {
    case platform::EventKind::Destroy:
    case platform::EventKind::Quit:
        return CreditsHost::Message::Close;
    case platform::EventKind::KeyDown:
        return CreditsHost::Message::Input;
    case platform::EventKind::MouseDown:
    case platform::EventKind::MouseUp:
        return e.button == platform::MouseButton::Left || e.button == platform::MouseButton::Right
                   ? CreditsHost::Message::Input
                   : CreditsHost::Message::Other;
    case platform::EventKind::MusicNotify:
        return CreditsHost::Message::SongEnded;
    default:
        return CreditsHost::Message::Other;
    }
}

} // namespace

void RunCreditsRoll() {
    CreditsHost host;
    host.now = [] { return platform::GetClock().TickCount(); };
    host.sleep = [](uint32_t ms) { platform::GetClock().Sleep(ms); };
    host.takeMessage = TakeMessage;
    host.present = ShowPicture;
    host.stopMusic = [] { MusicManager::Stop(); };
    host.playSong = [](int song) { MusicManager::PlaySong(song, 1, 1); };
    host.exitProcess = [](int code) { std::exit(code); };
    host.restoreScreen = [] {
        ClearGameArea();
        // The buffer starts as zeros, so any pixel the menu art does not cover is shown as 0
        // rather than as leftover credits.
        std::vector<uint16_t> menu(
            static_cast<size_t>(CreditsRoll::kScreenWidth) * CreditsRoll::kScreenHeight, 0);
        DrawGumpArt(SpanCopy, kMenuPictureArt, 0, 0, menu.data(), CreditsRoll::kScreenWidth,
                    CreditsRoll::kScreenHeight);
        ShowPicture(menu.data(), CreditsRoll::kScreenWidth, CreditsRoll::kScreenHeight);
    };
    CreditsRoll roll;
    roll.Run(host);
}
