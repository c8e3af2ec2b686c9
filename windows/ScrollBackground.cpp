#include "windows/ScrollBackground.h"

#include "render/Bitmap16.h"
#include "render/GumpArt.h"
#include "render/Rect.h"

#include <algorithm>

namespace {

struct ArtExtent {
    int width = 0;
    int height = 0;
};

ArtExtent Extent(int art) {
    ArtExtent e;
    if (art > 0) {
        GetGumpArtSize(static_cast<uint32_t>(art), &e.width, &e.height);
    }
    return e;
}

void Draw(int art, const Rect& clip, int x, int y, Bitmap16& picture) {
    DrawGumpArtClipped(SpanCopyOpaque, static_cast<uint32_t>(art), clip, x, y, picture.Pixels(),
                       picture.width, picture.height);
}

} // namespace

void DrawScrollBackground(int firstArt, int middleCount, Bitmap16& picture, int topY, int bottomReserve) {
    const Rect all{0, 0, picture.width, picture.height};
    // 1. The pieces and where the bottom one goes.
    const ArtExtent top = Extent(firstArt);
    const ArtExtent firstMiddle = Extent(firstArt + 1);
    const int bottomArt = firstArt + middleCount + 1;
    const ArtExtent bottom = Extent(bottomArt);
    const int bottomY = picture.height - bottom.height - bottomReserve;
    // 2. The top piece.
    Draw(firstArt, all, 0, topY, picture);
    // 3. The middle pieces' offset; nothing more without them.
    if (firstMiddle.width == 0 || middleCount < 1) {
        return;
    }
    const int offset = firstMiddle.width < top.width ? (top.width - firstMiddle.width) / 2 : 0;
    // 4. The middle pieces in turn, the last one cut below the bottom y.
    const Rect middleClip{0, 0, picture.width, std::min<int>(picture.height, bottomY + 1)};
    int y = topY + top.height - 1;
    for (int k = 0; y < bottomY; k = (k + 1) % middleCount) {
        const int art = firstArt + 1 + k;
        const int h = Extent(art).height;
        if (h <= 0) {
            break; // a missing piece would never move down
        }
        Draw(art, middleClip, offset, y, picture);
        y += h;
    }
    // 5. The bottom piece.
    Draw(bottomArt, all, bottom.width == top.width ? 0 : offset, bottomY - 1, picture);
}
