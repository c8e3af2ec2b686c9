#include "render/PlatformDisplay.h"

#include "platform/DisplayLock.h"
#include "platform/FrontImage.h"
#include "platform/Window.h"
#include "render/GraphicManager.h"

void PlatformDisplay::LockDisplay() {
    platform::GetDisplayLock().lock();
}

void PlatformDisplay::UnlockDisplay() {
    platform::GetDisplayLock().unlock();
}

bool PlatformDisplay::BeginFrontImage(int width, int height, PixelTarget& out) {
    if (width <= 0 || height <= 0) {
        return false;
    }
    if (image.Width() != width || image.Height() != height) {
        image.Resize(width, height);
    }
    // The front image takes the back buffer's own layout (5:6:5 with use565), so that a frame
    // is copied as it is and converted once only, by the display on its way to the screen.
    const platform::PixelFormat drawn = SurfaceLayout() == PixelLayout::RGB565
                                            ? platform::PixelFormat::RGB565
                                            : platform::PixelFormat::RGB555;
    if (image.Format() != drawn) {
        image.SetFormat(drawn);
    }
    out.pixels = image.Pixels();
    out.pitch = image.Pitch();
    out.width = image.Width();
    out.height = image.Height();
    out.layout = SurfaceLayout();
    return out.pixels != nullptr;
}

void PlatformDisplay::EndFrontImage(const ChangedArea& changed) {
    if (changed.all) {
        image.MarkDirty();
        return;
    }
    for (int i = 0; i < changed.count; ++i) {
        const Rect& r = changed.rects[i];
        image.MarkDirty(platform::Rect{r.left, r.top, r.Width(), r.Height()});
    }
}

bool PlatformDisplay::SetFullScreenMode(int width, int height) {
    // The platform shows full screen at the desktop's resolution with the picture scaled to fit,
    // so the mode is the picture's size: the front image follows the back buffer.
    (void)width;
    (void)height;
    return window.IsFullScreen() || window.SetFullScreen(true);
}

void PlatformDisplay::SetWindowedMode(int clientWidth, int clientHeight) {
    if (window.IsFullScreen()) {
        window.SetFullScreen(false);
    }
    window.SetClientSize(clientWidth, clientHeight);
}

bool PlatformDisplay::IsHiddenOrMinimised() {
    return !window.IsShown() || window.IsMinimized();
}

PixelLayout PlatformDisplay::SurfaceLayout() {
    // The layout the front image takes: the one the frames are drawn in.
    return GraphicManager::Use565() ? PixelLayout::RGB565 : PixelLayout::RGB555;
}
