#include "platform/Present.h"

#include "platform/DisplayLock.h"
#include "platform/Internal.h"

#include <algorithm>

namespace platform {
namespace {

Uint32 SdlFormat(PixelFormat format) {
    return format == PixelFormat::RGB565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555;
}

// The front image as an SDL surface over its own pixels.
SDL_Surface* ImageSurface(Window::State& s, FrontImage& image) {
    SDL_Surface* wrapped = s.image.get();
    if (!wrapped || wrapped->pixels != image.Pixels() || wrapped->w != image.Width() ||
        wrapped->h != image.Height() || wrapped->format->format != SdlFormat(image.Format())) {
        s.image.reset(SDL_CreateRGBSurfaceWithFormatFrom(image.Pixels(), image.Width(), image.Height(), 16,
                                                         image.Pitch() * 2, SdlFormat(image.Format())));
    }
    return s.image.get();
}

// The window's surface; fresh when SDL made it since the last present (its contents are then
// unknown and the whole picture goes into it).
SDL_Surface* WindowSurface(Window::State& s, bool& fresh) {
    SDL_Surface* surface = SDL_GetWindowSurface(s.window.get());
    if (!surface) {
        return nullptr;
    }
    fresh = surface != s.shownSurface || surface->pixels != s.shownPixels || surface->w != s.shownWidth ||
            surface->h != s.shownHeight;
    s.shownSurface = surface;
    s.shownPixels = surface->pixels;
    s.shownWidth = surface->w;
    s.shownHeight = surface->h;
    return surface;
}

// The expander for the image's pixels into this window surface, or null when SDL's blit must
// convert them (a surface that is not of 32-bit pixels, or must be locked).
const PixelExpander* Expander(Window::State& s, const FrontImage& image, const SDL_Surface* surface) {
    const SDL_PixelFormat* format = surface->format;
    if (format->BytesPerPixel != 4 || SDL_MUSTLOCK(surface)) {
        return nullptr;
    }
    // Set up once per pair of formats: a failed set-up keeps its formats too, and is not tried
    // again for them.
    if (s.expander.Target() != format->format || s.expander.From() != image.Format()) {
        s.expander.Configure(image.Format(), format->format);
    }
    return s.expander.Ready() ? &s.expander : nullptr;
}

// Widens one rectangle of the image into the surface at the same place; the rectangle is
// clipped to the surface (a window smaller than the image shows its top left). False when
// nothing of it lies on the surface.
bool ExpandRect(const PixelExpander& expander, const FrontImage& image, SDL_Surface* surface,
                SDL_Rect& rect) {
    const SDL_Rect bounds{0, 0, surface->w, surface->h};
    SDL_Rect clipped;
    if (!SDL_IntersectRect(&rect, &bounds, &clipped)) {
        return false;
    }
    rect = clipped;
    auto* target =
        static_cast<uint32_t*>(surface->pixels) + static_cast<size_t>(rect.y) * (surface->pitch / 4) + rect.x;
    expander.ExpandRows(image.Row(rect.y) + rect.x, static_cast<size_t>(image.Pitch()), target,
                        static_cast<size_t>(surface->pitch / 4), rect.w, rect.h);
    return true;
}

// Full screen: the image scaled by the largest factor that fits, centred.
SDL_Rect Letterbox(int width, int height, int screenWidth, int screenHeight) {
    const float scale = std::min(static_cast<float>(screenWidth) / static_cast<float>(width),
                                 static_cast<float>(screenHeight) / static_cast<float>(height));
    const int w = std::max(1, static_cast<int>(static_cast<float>(width) * scale));
    const int h = std::max(1, static_cast<int>(static_cast<float>(height) * scale));
    return SDL_Rect{(screenWidth - w) / 2, (screenHeight - h) / 2, w, h};
}

bool ShowFullScreen(Window::State& s, SDL_Surface* picture, SDL_Surface* surface) {
    SDL_Surface* converted = s.converted.get();
    if (!converted || converted->w != picture->w || converted->h != picture->h ||
        converted->format->format != surface->format->format) {
        s.converted.reset(
            SDL_CreateRGBSurfaceWithFormat(0, picture->w, picture->h, 32, surface->format->format));
        converted = s.converted.get();
        if (!converted) {
            return false;
        }
    }
    if (SDL_BlitSurface(picture, nullptr, converted, nullptr) != 0) {
        return false;
    }
    SDL_Rect where = Letterbox(picture->w, picture->h, surface->w, surface->h);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    return SDL_BlitScaled(converted, nullptr, surface, &where) == 0;
}

// Converts the rectangles of the image into the window's surface under the display lock, then
// sends them to the display. whole: the entire image, whatever is dirty.
bool Show(Window& window, FrontImage& image, bool whole) {
    NoteDisplayTalk();
    Window::State& s = window.Internal();
    SDL_Rect rects[FrontImage::MAX_DIRTY_RECTS];
    int count = 0;
    bool all = false;
    {
        std::lock_guard<DisplayLock> lock(GetDisplayLock());
        Rect dirty[FrontImage::MAX_DIRTY_RECTS];
        count = image.TakeDirtyRects(dirty);
        if (image.Width() <= 0 || image.Height() <= 0 || (count == 0 && !whole)) {
            return false;
        }
        bool fresh = false;
        SDL_Surface* surface = WindowSurface(s, fresh);
        SDL_Surface* picture = ImageSurface(s, image);
        if (!surface || !picture) {
            return false;
        }
        if (s.fullScreen) {
            if (!ShowFullScreen(s, picture, surface)) {
                return false;
            }
            all = true;
        } else {
            if (whole || fresh) {
                if (fresh) {
                    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
                }
                dirty[0] = Rect{0, 0, image.Width(), image.Height()};
                count = 1;
                all = fresh;
            }
            const PixelExpander* expander = Expander(s, image, surface);
            const int taken = count;
            count = 0;
            for (int i = 0; i < taken; ++i) {
                SDL_Rect rect{dirty[i].x, dirty[i].y, dirty[i].width, dirty[i].height};
                if (expander) {
                    if (ExpandRect(*expander, image, surface, rect)) {
                        rects[count++] = rect;
                    }
                    continue;
                }
                SDL_Rect to = rect;
                if (SDL_BlitSurface(picture, &rect, surface, &to) != 0) {
                    return false;
                }
                rects[count++] = rect;
            }
        }
    }
    const int shown = all ? SDL_UpdateWindowSurface(s.window.get())
                          : SDL_UpdateWindowSurfaceRects(s.window.get(), rects, count);
    return shown == 0;
}

} // namespace

bool Present(Window& window, FrontImage& image) {
    return Show(window, image, true);
}

bool PresentIfDirty(Window& window, FrontImage& image) {
    return image.IsDirty() && Show(window, image, false);
}

bool ReadBackPixels(Window& window, PixelFormat format, std::vector<uint16_t>& pixels, Size& size) {
    Window::State& s = window.Internal();
    SDL_Surface* surface = SDL_GetWindowSurface(s.window.get());
    if (!surface) {
        return false;
    }
    size = Size{surface->w, surface->h};
    pixels.assign(static_cast<size_t>(size.width) * size.height, 0);
    return SDL_ConvertPixels(size.width, size.height, surface->format->format, surface->pixels,
                             surface->pitch, SdlFormat(format), pixels.data(), size.width * 2) == 0;
}

} // namespace platform
