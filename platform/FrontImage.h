#pragma once
// The front image: the finished 16-bit picture that the window shows. The main thread copies
// each frame into it and the cursor thread draws the software cursor into it, both under the
// display lock, and mark what they changed as dirty; the main loop presents the dirty part of
// the image (platform/Present.h) and nothing when nothing changed.
#include "platform/Geometry.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace platform {

// 5:5:5 (red bits 10-14, green 5-9, blue 0-4) or 5:6:5 (red 11-15, green 5-10, blue 0-4).
enum class PixelFormat : uint8_t { RGB555, RGB565 };

class FrontImage {
public:
    // The dirty area is kept as at most this many rectangles; more are merged into one.
    static constexpr int MAX_DIRTY_RECTS = 16;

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

    // Any thread: the picture changed (all of it, or the given rectangle) and should be shown at
    // the next pass. A main loop waiting for events (platform::WaitEvent) is woken to show it.
    // A rectangle is clipped to the image; an empty one marks nothing.
    void MarkDirty();
    void MarkDirty(const Rect& area);
    bool IsDirty() const { return dirty.load(std::memory_order_acquire); }
    // Clears the dirty area and tells whether there was one.
    bool TakeDirty();
    // Clears the dirty area and gives its rectangles (disjoint or not, each inside the image).
    // Returns their count, 0 when nothing was dirty.
    int TakeDirtyRects(Rect (&out)[MAX_DIRTY_RECTS]);

private:
    void AddDirty(const Rect& area); // dirtyLock held

    int width = 0;
    int height = 0;
    int pitch = 0;
    PixelFormat format = PixelFormat::RGB555;
    std::vector<uint16_t> pixels;
    std::atomic<bool> dirty{false};
    std::mutex dirtyLock; // the rectangles below
    Rect dirtyRects[MAX_DIRTY_RECTS];
    int dirtyCount = 0;
};

} // namespace platform
