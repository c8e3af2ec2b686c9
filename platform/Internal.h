#pragma once
// Shared between the platform layer's own files only; nothing outside platform/ includes this.
#include "platform/FrontImage.h"
#include "platform/Window.h"

#include <SDL.h>
#include <memory>

namespace platform {

struct SdlDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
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

struct Window::State {
    SdlVideoRef video; // first member: released last
    std::unique_ptr<SDL_Window, SdlDeleter> window;
    std::unique_ptr<SDL_Renderer, SdlDeleter> renderer;
    std::unique_ptr<SDL_Texture, SdlDeleter> texture;
    int textureWidth = 0;
    int textureHeight = 0;
    PixelFormat textureFormat = PixelFormat::RGB555;
    bool fullScreen = false;
    bool scaled = false; // the renderer's logical size is set (full screen)
};

// Whether SDL's event queue is running (a window exists).
bool SdlEventsReady();

// Kept by the event translation; read by the cursor and key services.
void NoteCursorPosition(int x, int y);
void NoteCursorInWindow(bool inside);

} // namespace platform
