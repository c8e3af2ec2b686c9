#pragma once
// Showing the front image in the main window, windowed or full screen. Main thread only: the
// image is uploaded to a streaming texture of its pixel format under the display lock, then
// shown.
#include "platform/FrontImage.h"
#include "platform/Window.h"

#include <vector>

namespace platform {

// Uploads and shows the image; clears its dirty flag. False when nothing could be shown.
bool Present(Window& window, FrontImage& image);
// Presents only a dirty image; true when it presented.
bool PresentIfDirty(Window& window, FrontImage& image);

// Tests: draws the last presented image again and reads the window's pixels back in the given
// format (width x height pixels, no padding).
bool ReadBackPixels(Window& window, PixelFormat format, std::vector<uint16_t>& pixels, Size& size);

} // namespace platform
