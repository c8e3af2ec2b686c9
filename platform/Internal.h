#pragma once
// Shared between the platform layer's own files only; nothing outside platform/ includes this.
#include "platform/FrontImage.h"
#include "platform/PixelExpand.h"
#include "platform/Window.h"

#include <SDL.h>
#include <memory>

namespace platform {

struct SdlDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

// Holds one reference to SDL's video subsystem (and with it the event queue).
class SdlVideoRef {
public:
    SdlVideoRef();
    ~SdlVideoRef();
    SdlVideoRef(const SdlVideoRef&) = delete;
    SdlVideoRef& operator=(const SdlVideoRef&) = delete;
    bool Ok() const { return ok; }

private:
    bool ok = false;
};

// The picture goes to the window's own surface (no renderer, so no GL and no rasteriser threads
// on a machine without a GPU): windowed, the dirty rectangles of the front image are converted
// into it 1:1 and only they are sent to the display; full screen, the whole image is converted
// and scaled to fit, letterboxed.
struct Window::State {
    SdlVideoRef video; // first member: released last
    std::unique_ptr<SDL_Window, SdlDeleter> window;
    // The front image's pixels seen as an SDL surface (made again when they move or change).
    std::unique_ptr<SDL_Surface, SdlDeleter> image;
    // Full screen: the image converted to the window surface's format before it is scaled.
    std::unique_ptr<SDL_Surface, SdlDeleter> converted;
    // Windowed: widens the image's pixels into the window surface when that has 32-bit pixels
    // (SDL's blit does the rest); made again when the image's or the surface's format changes.
    PixelExpander expander;
    // The window surface drawn last, to see when SDL made a new one (a resize, a mode switch):
    // a new surface gets the whole picture.
    SDL_Surface* shownSurface = nullptr;
    void* shownPixels = nullptr;
    int shownWidth = 0;
    int shownHeight = 0;
    bool fullScreen = false;
};

// Whether SDL's event queue is running (a window exists).
bool SdlEventsReady();

// The window system's connection that the event wait sleeps on (-1: none it can watch).
void NoteWindowSystemDescriptor(int fd);
// Something talked to the display's connection (a frame shown, the cursor or the window
// changed), which may have read events off it: the next PollEvent asks SDL again.
void NoteDisplayTalk();
// Whether the calling thread is the one that takes the events: it presents before it waits, so
// it need not wake its own wait.
bool OnEventThread();

// Kept by the event translation; read by the cursor and key services.
void NoteCursorPosition(int x, int y);
void NoteCursorInWindow(bool inside);

} // namespace platform
