/*
 * Builds a scroll picture from numbered art pieces and keeps a window's children in place when it
 * is resized. The drawing measures each piece before placing it, since positions are worked out
 * from the sizes found in the art. The resize helper compares the new size with the one the window
 * still holds, so it must run before width and height are changed.
 */
#include "windows/ScrollBackground.h"

#include "gump/CGump.h"
#include "gump/CThumbGump.h"
#include "render/Bitmap16.h"
#include "render/GumpArt.h"
#include "render/Rect.h"

#include <algorithm>

namespace {

struct ArtSize {
    int width = 0;
    int height = 0;
};

// Art numbers of 0 or less are not looked up and measure 0 by 0.
ArtSize SizeOf(int art) {
    ArtSize s;
    if (art > 0) {
        GetGumpArtSize(static_cast<uint32_t>(art), &s.width, &s.height);
    }
    return s;
}

void Put(int art, const Rect& clip, int x, int y, Bitmap16& picture) {
    DrawGumpArtClipped(SpanCopyOpaque, static_cast<uint32_t>(art), clip, x, y, picture.Pixels(),
                       picture.width, picture.height);
}

} // namespace

void DrawScrollBackground(int firstArt, int middleCount, Bitmap16& picture, int topY, int bottomReserve) {
    const Rect all{0, 0, picture.width, picture.height};
    const ArtSize top = SizeOf(firstArt);
    const int bottomArt = firstArt + middleCount + 1;
    const ArtSize bottom = SizeOf(bottomArt);
    const int bottomY = picture.height - bottom.height - bottomReserve;
    // 1. The top piece.
    Put(firstArt, all, 0, topY, picture);
    // 2. The middle pieces, centred under the top when narrower.
    const ArtSize firstMiddle = SizeOf(firstArt + 1);
    // This also keeps the modulo in the loop below from dividing by zero when there are no middle
    // pieces.
    if (middleCount < 1 || firstMiddle.height <= 0) {
        return;
    }
    // For example, a top 300 wide over a middle 280 wide gives an offset of 10.
    const int xOffset = firstMiddle.width < top.width ? (top.width - firstMiddle.width) / 2 : 0;
    // The last piece is cut one row below the bottom piece's top, which overlaps it.
    const Rect middleClip{0, 0, picture.width, bottomY + 1};
    int y = topY + top.height - 1;
    // With three middle pieces k runs 0, 1, 2, 0 and so on until y reaches bottomY; the clip trims
    // whatever the last piece has too much.
    for (int k = 0; y < bottomY; k = (k + 1) % middleCount) {
        const int art = firstArt + 1 + k;
        const ArtSize piece = SizeOf(art);
        if (piece.height <= 0) {
            break; // a missing piece would never advance
        }
        if (!middleClip.IsEmpty()) {
            Put(art, middleClip, xOffset, y, picture);
        }
        y += piece.height;
    }
    // 3. The bottom piece.
    Put(bottomArt, all, bottom.width == top.width ? 0 : xOffset, bottomY - 1, picture);
}

void FollowResizedEdges(CGump& window, CThumbGump* thumb, int newWidth, int newHeight,
                        const char* operation) {
    const int dw = newWidth - window.width;
    const int dh = newHeight - window.height;
    const int halfWidth = window.width / 2;
    const int halfHeight = window.height / 2;
    for (CGump* child = window.pFirstChild; child; child = child->pNext) {
        if (!CheckGump(child, operation, "pGump", "breaking out of loop.")) {
            break;
        }
        // The thumb leaves the loop body early, or the general rule below could shift it a second
        // time.
        if (child == thumb) {
            thumb->x += dw;
            thumb->minX += dw;
            thumb->maxX += dw;
            // The track's end is held at or below its start, then the thumb is pulled up onto it.
            // With minY 40, maxY 200, y 180 and a window 50 shorter, maxY and y both become 150.
            thumb->maxY = std::max(thumb->minY, thumb->maxY + dh);
            thumb->y = std::min(thumb->y, thumb->maxY);
            continue;
        }
        // A child exactly on the middle stays: in a window 300 wide, x 150 keeps its place and x
        // 151 moves.
        if (child->x > halfWidth) {
            child->x += dw;
        }
        if (child->y > halfHeight) {
            child->y += dh;
        }
    }
}
