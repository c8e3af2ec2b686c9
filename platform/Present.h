#pragma once
// Showing the front image in the main window, windowed or full screen. Main thread only. The
// image is converted into the window's surface under the display lock: windowed only its dirty
// rectangles, 1:1 at the top left, and only they are sent to the display; full screen all of it,
// scaled to fit and letterboxed.
#include "platform/FrontImage.h"
#include "platform/Window.h"

#include <vector>

namespace platform {

// Shows the whole image; clears its dirty area. False when nothing could be shown.
bool Present(Window& window, FrontImage& image);
// Shows the dirty part of the image (all of it when the window's surface is new); true when it
// showed something. Nothing happens while nothing is dirty.
bool PresentIfDirty(Window& window, FrontImage& image);

// Tests: reads the window's pixels back in the given format (width x height pixels, no
// padding).
bool ReadBackPixels(Window& window, PixelFormat format, std::vector<uint16_t>& pixels, Size& size);

} // namespace platform
