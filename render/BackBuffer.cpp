/*
 * Holds the storage of the screen pixels and of the save-under copy, with the ring start that
 * marks where scrolling has moved the view's first pixel. Creation takes the client size, clears
 * the pixels, puts the ring start back to zero and then invalidates everything. Deletion frees the
 * pixels but leaves the save-under buffer in place.
 */
#include "render/BackBuffer.h"

#include "render/DirtyRects.h"
#include "render/GraphicManager.h"

std::vector<uint16_t> BackBuffer::buffer;
std::vector<uint16_t> BackBuffer::saveUnder;
int BackBuffer::pitch = 0;
int BackBuffer::rows = 0;
size_t BackBuffer::ringStart = 0;
int BackBuffer::ringRow = 0;
int BackBuffer::ringCol = 0;

void BackBuffer::SetRingStart(size_t start) {
    // Pitch and buffer must already be set: with a pitch of 800, start 1650 becomes row 2, column
    // 50.
    ringStart = buffer.empty() ? 0 : start % buffer.size();
    ringRow = pitch > 0 ? static_cast<int>(ringStart / static_cast<size_t>(pitch)) : 0;
    ringCol = pitch > 0 ? static_cast<int>(ringStart % static_cast<size_t>(pitch)) : 0;
}

void BackBuffer::ResetForTests() {
    buffer.clear();
    buffer.shrink_to_fit();
    saveUnder.clear();
    saveUnder.shrink_to_fit();
    pitch = rows = 0;
    ringStart = 0;
    ringRow = ringCol = 0;
}

void DeleteBackBuffer() {
    BackBuffer::buffer.clear();
    BackBuffer::buffer.shrink_to_fit();
    BackBuffer::pitch = 0;
    BackBuffer::rows = 0;
    BackBuffer::SetRingStart(0);
}

void CreateBackBuffer() {
    const int width = GraphicManager::GetClientWidth();
    const int height = GraphicManager::GetClientHeight();
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    BackBuffer::buffer.assign(pixels, 0);
    BackBuffer::pitch = width;
    BackBuffer::rows = height;
    // A new buffer starts unscrolled, even when the full invalidation below is held back.
    BackBuffer::SetRingStart(0);
    // Grown when too small and otherwise kept with its old contents.
    if (BackBuffer::saveUnder.size() < pixels) {
        BackBuffer::saveUnder.assign(pixels, 0);
    }
    ResetAndInvalidateAll();
}
