/*
 * Keeps the picture's pixels together with a short list of the rectangles that changed. Resize,
 * SetFormat and drawing code report changes through MarkDirty, which clips the area, adds it to
 * the list and wakes the event wait if needed; TakeDirty or TakeDirtyRects then empties the list.
 * The list is guarded by dirtyLock, while the atomic flag lets IsDirty answer without taking it.
 */
#include "platform/FrontImage.h"

#include "platform/Events.h"
#include "platform/Internal.h"

#include <algorithm>

namespace platform {
namespace {

// Shared edges count as inside, so a rectangle contains its equal and marking the same area twice
// adds no second entry.
bool Contains(const Rect& outer, const Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

Rect Union(const Rect& a, const Rect& b) {
    const int left = std::min(a.x, b.x);
    const int top = std::min(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width);
    const int bottom = std::max(a.y + a.height, b.y + b.height);
    return Rect{left, top, right - left, bottom - top};
}

} // namespace

FrontImage::FrontImage(int w, int h, PixelFormat f) : format(f) {
    Resize(w, h);
}

void FrontImage::Resize(int w, int h) {
    width = w > 0 ? w : 0;
    height = h > 0 ? h : 0;
    pitch = width;
    pixels.assign(static_cast<size_t>(pitch) * height, 0);
    MarkDirty();
}

void FrontImage::SetFormat(PixelFormat f) {
    format = f;
    MarkDirty();
}

void FrontImage::MarkDirty() {
    MarkDirty(Rect{0, 0, width, height});
}

void FrontImage::MarkDirty(const Rect& area) {
    const int left = std::max(area.x, 0);
    const int top = std::max(area.y, 0);
    // The sum is made in 64 bits because x plus width may not fit an int. In an image 10 wide, x =
    // -5 and width = 20 give left 0 and right 10.
    const int right = std::min(static_cast<long long>(area.x) + area.width, static_cast<long long>(width));
    const int bottom = std::min(static_cast<long long>(area.y) + area.height, static_cast<long long>(height));
    if (right <= left || bottom <= top) {
        return;
    }
    bool wasDirty = false;
    {
        std::lock_guard<std::mutex> hold(dirtyLock);
        // The flag changes under the same lock as the list, so a take clears both together. The
        // old value shows whether this is the first mark since the last take; later ones need no
        // further wake.
        wasDirty = dirty.exchange(true, std::memory_order_acq_rel);
        AddDirty(Rect{left, top, right - left, bottom - top});
    }
    // Another thread's picture wakes the main thread to show it; the main thread shows its own
    // before it next waits.
    if (!wasDirty && !OnEventThread()) {
        WakeEventWait();
    }
}

// Under dirtyLock.
void FrontImage::AddDirty(const Rect& area) {
    for (int i = 0; i < dirtyCount; ++i) {
        if (Contains(dirtyRects[i], area)) {
            return;
        }
    }
    // Rectangles the new one covers go; one that continues it straight down (the bands of a
    // frame copy) grows instead of adding an entry.
    int kept = 0;
    for (int i = 0; i < dirtyCount; ++i) {
        if (!Contains(area, dirtyRects[i])) {
            dirtyRects[kept++] = dirtyRects[i];
        }
    }
    dirtyCount = kept;
    if (dirtyCount > 0) {
        Rect& last = dirtyRects[dirtyCount - 1];
        // Bands {0,0,640,16} and {0,16,640,16} become {0,0,640,32}. Only the last entry is tried,
        // so bands must arrive from top to bottom to join.
        if (last.x == area.x && last.width == area.width && last.y + last.height == area.y) {
            last.height += area.height;
            return;
        }
    }
    if (dirtyCount < MAX_DIRTY_RECTS) {
        dirtyRects[dirtyCount++] = area;
        return;
    }
    // With the list full, one bounding box replaces it, which may take in unchanged pixels.
    Rect all = area;
    for (int i = 0; i < dirtyCount; ++i) {
        all = Union(all, dirtyRects[i]);
    }
    dirtyRects[0] = all;
    dirtyCount = 1;
}

bool FrontImage::TakeDirty() {
    std::lock_guard<std::mutex> hold(dirtyLock);
    dirtyCount = 0;
    return dirty.exchange(false, std::memory_order_acq_rel);
}

int FrontImage::TakeDirtyRects(Rect (&out)[MAX_DIRTY_RECTS]) {
    std::lock_guard<std::mutex> hold(dirtyLock);
    const int n = dirtyCount;
    std::copy(dirtyRects, dirtyRects + n, out);
    dirtyCount = 0;
    dirty.store(false, std::memory_order_release);
    return n;
}

} // namespace platform
