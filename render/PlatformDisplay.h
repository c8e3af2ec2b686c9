#pragma once
// The display the frames go to on this platform: the main window and its front image, guarded
// by the platform's display lock. The front image always has the layout the back buffer is drawn
// in, so presenting a frame never converts its pixels.
#include "render/FramePresentation.h"

namespace platform {
class Window;
class FrontImage;
} // namespace platform

class PlatformDisplay : public DisplayDevice {
public:
    PlatformDisplay(platform::Window& window, platform::FrontImage& image) : window(window), image(image) {}

    void LockDisplay() override;
    void UnlockDisplay() override;
    bool BeginFrontImage(int width, int height, PixelTarget& out) override;
    void EndFrontImage(const ChangedArea& changed) override;
    bool SetFullScreenMode(int width, int height) override;
    void SetWindowedMode(int clientWidth, int clientHeight) override;
    bool IsHiddenOrMinimised() override;
    PixelLayout SurfaceLayout() override;

private:
    platform::Window& window;
    platform::FrontImage& image;
};
