#include "shell/IntroMovie.h"

#include "app/CUnicodeString.h"
#include "app/KVReport.h"
#include "app/LanguageManager.h"
#include "media/MoviePlayer.h"
#include "media/SoundManager.h"
#include "platform/AudioDevice.h"
#include "platform/Events.h"
#include "platform/Window.h"
#include "render/FramePresentation.h"
#include "render/Rect.h"
#include "render/UnicodeText.h"
#include "shell/MainWindow.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr int kMovieWidth = 640;
constexpr int kMovieHeight = 480;
// Width doubling, interlaced height doubling, a frame callback and sound; centred by offsets in
// a window, by the player on the full screen.
constexpr uint32_t kWindowedFlags = 0x840060 | MOVIE_OFFSET_X | MOVIE_OFFSET_Y;
constexpr uint32_t kFullScreenFlags = 0x84006C;

constexpr int kSkipSettleMs = 100;

int pumpCalls = 0;
// Events that are no input for the movie, kept for the main loop.
std::vector<platform::Event> deferred;

bool IsInput(platform::EventKind kind) {
    using platform::EventKind;
    return kind == EventKind::KeyDown || kind == EventKind::KeyUp || kind == EventKind::Char ||
           kind == EventKind::MouseDown || kind == EventKind::MouseUp || kind == EventKind::MouseMove;
}

// The key or click that skipped the movie has its character and release still coming: they
// are dropped, so that they do not reach the first screen. The kept events go back in order.
void SettleAfterMovie() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSkipSettleMs);
    platform::Event event;
    while (std::chrono::steady_clock::now() < until) {
        while (platform::PollEvent(event)) {
            if (!IsInput(event.kind)) {
                deferred.push_back(event);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (const platform::Event& e : deferred) {
        platform::PostEvent(e);
    }
    deferred.clear();
}

void FillBlack() {
    DisplayDevice* device = GetDisplayDevice();
    platform::Window* window = GetMainWindow();
    if (!device || !window) {
        return;
    }
    const platform::Size size = window->ClientSize();
    device->LockDisplay();
    PixelTarget target;
    if (device->BeginFrontImage(size.width, size.height, target)) {
        for (int y = 0; y < target.height; ++y) {
            std::fill_n(target.pixels + static_cast<size_t>(y) * target.pitch, target.width, uint16_t{0});
        }
        ChangedArea changed;
        changed.all = true;
        device->EndFrontImage(changed);
    }
    device->UnlockDisplay();
}

} // namespace

int MoviePumpMessages() {
    ++pumpCalls;
    bool clear = pumpCalls == 2;
    int result = 0;
    platform::Event event;
    while (result == 0 && platform::PollEvent(event)) {
        switch (event.kind) {
        case platform::EventKind::KeyDown:
            result = 1;
            break;
        case platform::EventKind::MouseDown:
            result =
                event.button == platform::MouseButton::Left || event.button == platform::MouseButton::Right;
            break;
        case platform::EventKind::Paint:
            clear = true;
            break;
        case platform::EventKind::Quit:
        case platform::EventKind::Destroy:
            // The movie ends, and the main loop still sees the event.
            deferred.push_back(event);
            result = 1;
            break;
        default:
            // Other input is dropped; the rest waits for the main loop, as nothing of the game
            // exists yet to take it.
            if (!IsInput(event.kind)) {
                deferred.push_back(event);
            }
            break;
        }
    }
    if (clear) {
        FillBlack();
    } else {
        PresentMainWindow();
    }
    return result;
}

void PlayIntroMovieFile(const std::string& path) {
    DisplayDevice* device = GetDisplayDevice();
    platform::Window* window = GetMainWindow();
    if (!device || !window) {
        KVReport::warning("PlayIntroMovie: no main window to play \"%s\" in; intro skipped.\n", path.c_str());
        return;
    }
    const platform::Size client = window->ClientSize();
    MovieParams params;
    params.screen = device;
    params.screenWidth = client.width;
    params.screenHeight = client.height;
    params.layout = device->SurfaceLayout();
    if (Display().fullScreenActive) {
        params.flags = kFullScreenFlags;
    } else {
        params.flags = kWindowedFlags;
        params.offsetX = (client.width - kMovieWidth) / 2;
        params.offsetY = (client.height - kMovieHeight) / 2;
    }
    if (platform::AudioDevice* audio = SoundManager::GetAudioDevice()) {
        params.mixer = &audio->GetMixer();
    }
    params.frameCallback = [] { return MoviePumpMessages(); };
    pumpCalls = 0;

    SetMovieSubtitleSection(LanguageManager::loadSection("intro", LanguageManager::getUserLanguageCode(),
                                                         "intro", false, true, false));
    SetMovieTextMeasureCallback([](const CUnicodeString& text, int& width, int& height, int& extra) {
        UnicodeCalcInfo(text.GetBuffer(), width, height, extra);
    });
    SetMovieTextDrawCallback([](uint16_t* pixels, int pitch, const CUnicodeString& text, int x, int y,
                                int colour, const int clip[4]) {
        // The clip's right and bottom are the last pixels inside.
        const Rect rect{clip[0], clip[1], clip[2] + 1, clip[3] + 1};
        UnicodeDrawString(pixels, pitch, text.GetBuffer(), x, y, static_cast<uint16_t>(colour), rect);
    });
    KVReport::message("PlayIntroMovie: playing \"%s\".\n", path.c_str());
    PlayMovie(path, params);
    KVReport::message("PlayIntroMovie: %d frames in %u ms.\n", params.frameCounter.load(), params.elapsedMs);
    SettleAfterMovie();
    SetMovieSubtitleSection(nullptr);
    SetMovieTextMeasureCallback(nullptr);
    SetMovieTextDrawCallback(nullptr);
    FillBlack();
    PresentMainWindow();
}
