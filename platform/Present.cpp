#include "platform/Present.h"

#include "platform/DisplayLock.h"
#include "platform/Internal.h"

namespace platform {
namespace {

Uint32 SdlFormat(PixelFormat format) {
    return format == PixelFormat::RGB565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555;
}

// Under the display lock: makes the texture fit the image and copies the image into it.
bool Upload(Window::State& s, const FrontImage& image) {
    if (!s.texture || s.textureWidth != image.Width() || s.textureHeight != image.Height() ||
        s.textureFormat != image.Format()) {
        s.texture.reset(SDL_CreateTexture(s.renderer.get(), SdlFormat(image.Format()),
                                          SDL_TEXTUREACCESS_STREAMING, image.Width(), image.Height()));
        if (!s.texture) {
            return false;
        }
        s.textureWidth = image.Width();
        s.textureHeight = image.Height();
        s.textureFormat = image.Format();
    }
    return SDL_UpdateTexture(s.texture.get(), nullptr, image.Pixels(), image.Pitch() * 2) == 0;
}

// Draws the texture: 1:1 at the top left in a window, scaled to fit (letterboxed) full screen.
bool Draw(Window::State& s) {
    if (!s.texture) {
        return false;
    }
    if (s.fullScreen != s.scaled) {
        if (s.fullScreen) {
            SDL_RenderSetLogicalSize(s.renderer.get(), s.textureWidth, s.textureHeight);
        } else {
            SDL_RenderSetLogicalSize(s.renderer.get(), 0, 0);
            SDL_RenderSetViewport(s.renderer.get(), nullptr);
            SDL_RenderSetScale(s.renderer.get(), 1.0f, 1.0f);
        }
        s.scaled = s.fullScreen;
    } else if (s.scaled) {
        int w = 0, h = 0;
        SDL_RenderGetLogicalSize(s.renderer.get(), &w, &h);
        if (w != s.textureWidth || h != s.textureHeight) {
            SDL_RenderSetLogicalSize(s.renderer.get(), s.textureWidth, s.textureHeight);
        }
    }
    SDL_SetRenderDrawColor(s.renderer.get(), 0, 0, 0, 255);
    SDL_RenderClear(s.renderer.get());
    const SDL_Rect where{0, 0, s.textureWidth, s.textureHeight};
    return SDL_RenderCopy(s.renderer.get(), s.texture.get(), nullptr, &where) == 0;
}

} // namespace

bool Present(Window& window, FrontImage& image) {
    Window::State& s = window.Internal();
    {
        std::lock_guard<DisplayLock> lock(GetDisplayLock());
        image.TakeDirty();
        if (image.Width() <= 0 || image.Height() <= 0 || !Upload(s, image)) {
            return false;
        }
    }
    if (!Draw(s)) {
        return false;
    }
    SDL_RenderPresent(s.renderer.get());
    return true;
}

bool PresentIfDirty(Window& window, FrontImage& image) {
    return image.IsDirty() && Present(window, image);
}

bool ReadBackPixels(Window& window, PixelFormat format, std::vector<uint16_t>& pixels, Size& size) {
    Window::State& s = window.Internal();
    if (!Draw(s)) {
        return false;
    }
    if (SDL_GetRendererOutputSize(s.renderer.get(), &size.width, &size.height) != 0) {
        return false;
    }
    pixels.assign(static_cast<size_t>(size.width) * size.height, 0);
    return SDL_RenderReadPixels(s.renderer.get(), nullptr, SdlFormat(format), pixels.data(),
                                size.width * 2) == 0;
}

} // namespace platform
