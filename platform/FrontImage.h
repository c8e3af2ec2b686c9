#pragma once
// The front image: the finished 16-bit picture that the window shows. The main thread copies
// each frame into it and the cursor thread draws the software cursor into it, both under the
// display lock, and mark it dirty; the main loop presents a dirty image (platform/Present.h).
#include <atomic>
#include <cstdint>
#include <vector>

namespace platform {

// 5:5:5 (red bits 10-14, green 5-9, blue 0-4) or 5:6:5 (red 11-15, green 5-10, blue 0-4).
enum class PixelFormat : uint8_t { RGB555, RGB565 };

class FrontImage {
public:
    FrontImage() = default;
    FrontImage(int width, int height, PixelFormat format = PixelFormat::RGB555);

    // Changes the size (contents cleared to 0) or the pixel format; marks the image dirty.
    // Hold the display lock while other threads may be drawing.
    void Resize(int width, int height);
    void SetFormat(PixelFormat format);

    int Width() const { return width; }
    int Height() const { return height; }
    int Pitch() const { return pitch; } // pixels from one row to the next
    PixelFormat Format() const { return format; }
    uint16_t* Pixels() { return pixels.data(); }
    const uint16_t* Pixels() const { return pixels.data(); }
    uint16_t* Row(int y) { return pixels.data() + static_cast<size_t>(y) * pitch; }
    const uint16_t* Row(int y) const { return pixels.data() + static_cast<size_t>(y) * pitch; }

    // Any thread: the picture changed and should be shown at the next pass. A main loop
    // waiting for events (platform::WaitEvent) is woken to show it.
    void MarkDirty();
    bool IsDirty() const { return dirty.load(std::memory_order_acquire); }
    // Clears the flag and tells whether it was set.
    bool TakeDirty() { return dirty.exchange(false, std::memory_order_acq_rel); }

private:
    int width = 0;
    int height = 0;
    int pitch = 0;
    PixelFormat format = PixelFormat::RGB555;
    std::vector<uint16_t> pixels;
    std::atomic<bool> dirty{false};
};

} // namespace platform
