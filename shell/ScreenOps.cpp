/*
 * Zeroes the back buffer's 16-bit pixels and marks the whole frame damaged. The full clear marks
 * it even without a buffer; the game area clear returns unmarked when there is nothing to write
 * to.
 */
#include "shell/ScreenOps.h"

#include "render/BackBuffer.h"
#include "render/FrameDamage.h"
#include "render/GraphicManager.h"

#include <algorithm>
#include <cstring>

void ClearBackBuffer() {
    uint16_t* pixels = BackBuffer::Pixels();
    if (pixels) {
        std::memset(pixels, 0, BackBuffer::Size() * sizeof(uint16_t));
    }
    FrameDamage::MarkAll();
}

void ClearGameArea() {
    uint16_t* pixels = BackBuffer::Pixels();
    size_t size = BackBuffer::Size();
    int pitch = BackBuffer::Pitch();
    if (!pixels || size == 0 || pitch <= 0) {
        return;
    }
    size_t width = static_cast<size_t>(std::min(GraphicManager::getGameplayWindowPixelWidth(), pitch));
    int height = GraphicManager::getGameplayWindowPixelHeight();
    size_t row = BackBuffer::ringStart % size;
    for (int y = 0; y < height; ++y) {
        // With 1000 pixels, a width of 100 and row at 950, first is 50: 50 pixels are cleared at
        // the end and 50 at the start.
        size_t first = std::min(width, size - row);
        std::memset(pixels + row, 0, first * sizeof(uint16_t));
        if (first < width) { // the row crosses the end of the buffer
            std::memset(pixels, 0, (width - first) * sizeof(uint16_t));
        }
        row = (row + static_cast<size_t>(pitch)) % size;
    }
    FrameDamage::MarkAll();
}
