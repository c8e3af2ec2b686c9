/*
 * Keeps one shared drawing target over the back buffer and copies clipped pictures into it row by
 * row. BlitToGumpScreen takes the target from CurrentGumpScreen, which sets it up again with
 * offset 0 whenever the back buffer's address or size has changed, so a ring offset must be set
 * after such a change and before drawing. A separate cache holds decoded gump art by id and
 * remembers ids that have none, until ClearGumpArtPictures empties both.
 */
#include "gump/GumpScreen.h"

#include "render/BackBuffer.h"
#include "render/GumpArt.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {
GumpScreen screen;
std::map<int, Bitmap16> artPictures;
std::map<int, bool> missingArt;
} // namespace

// The offset may be negative, so the sum is signed: offset -100 with pitch 640 puts (5, 1) at 545,
// while (5, 0) gives -1. The final index is tested, not px against the width.
ptrdiff_t GumpScreen::Index(int px, int py) const {
    const ptrdiff_t i = offset + static_cast<ptrdiff_t>(py) * pitch + px;
    return i >= 0 && static_cast<size_t>(i) < size ? i : -1;
}

GumpScreen& CurrentGumpScreen() {
    if (screen.pixels != BackBuffer::Pixels() || screen.size != BackBuffer::Size()) {
        SetGumpScreenFromBackBuffer(0);
    }
    return screen;
}

void SetGumpScreenFromBackBuffer(ptrdiff_t offset) {
    screen.pixels = BackBuffer::Pixels();
    screen.save = BackBuffer::SaveUnder();
    screen.size = BackBuffer::Size();
    // One index serves both buffers, so a save buffer with fewer pixels than the back buffer is
    // not used at all.
    if (screen.save && BackBuffer::SaveUnderCapacity() / sizeof(uint16_t) < screen.size) {
        screen.save = nullptr;
    }
    screen.pitch = BackBuffer::Pitch();
    screen.width = BackBuffer::Pitch();
    screen.height = BackBuffer::Rows();
    screen.offset = offset;
}

void BlitToGumpScreen(SpanOperator op, const uint16_t* src, int srcPitch, int srcWidth, int srcHeight, int x,
                      int y, const Rect& clip) {
    GumpScreen& s = CurrentGumpScreen();
    if (!s.pixels || !src || srcWidth <= 0 || srcHeight <= 0) {
        return;
    }
    const int left = std::max({x, clip.left, 0});
    const int top = std::max({y, clip.top, 0});
    const int right = std::min({x + srcWidth, clip.right, s.width});
    const int bottom = std::min({y + srcHeight, clip.bottom, s.height});
    if (right <= left || bottom <= top) {
        return;
    }
    const int count = right - left;
    for (int row = top; row < bottom; ++row) {
        const ptrdiff_t first = s.Index(left, row);
        const ptrdiff_t last = s.Index(right - 1, row);
        if (first < 0 || last < 0 || last - first != count - 1) {
            continue; // a row across the ring seam is not one run; passes never ask for one
        }
        uint16_t* dst = s.pixels + first;
        // Skips what clipping cut off: with x = -10 and left = 0, reading starts at the source's
        // column 10.
        const uint16_t* from =
            src + static_cast<size_t>(row - y) * static_cast<size_t>(srcPitch) + (left - x);
        if (op) {
            op(dst, from, count);
        } else {
            std::memcpy(dst, from, static_cast<size_t>(count) * sizeof(uint16_t));
        }
    }
}

const Bitmap16* GumpArtPicture(int gumpArtId) {
    if (gumpArtId < 0) {
        return nullptr;
    }
    auto found = artPictures.find(gumpArtId);
    if (found != artPictures.end()) {
        return &found->second;
    }
    if (missingArt.count(gumpArtId)) {
        return nullptr;
    }
    int w = 0;
    int h = 0;
    GetGumpArtSize(static_cast<uint32_t>(gumpArtId), &w, &h);
    // Larger sizes would wrap in the 16-bit casts below, 65536 to 0.
    if (w <= 0 || h <= 0 || w > 0xFFFF || h > 0xFFFF) {
        missingArt[gumpArtId] = true;
        return nullptr;
    }
    // Map entries stay put when others are added, so the returned pointer holds until
    // ClearGumpArtPictures.
    Bitmap16& picture = artPictures[gumpArtId];
    picture.Resize(static_cast<uint16_t>(w), static_cast<uint16_t>(h));
    DrawGumpArt(SpanCopy, static_cast<uint32_t>(gumpArtId), 0, 0, picture.Pixels(), w, h);
    return &picture;
}

void ClearGumpArtPictures() {
    artPictures.clear();
    missingArt.clear();
}
