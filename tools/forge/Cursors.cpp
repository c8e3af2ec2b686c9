// The mouse cursors: art ids 24659-24697 of "art.mul" (item art records). The war-mode set
// (24659-24681) is red, the peace-mode set (24682-24704) gold. Each picture keeps its hot spot in
// its first row and column: row 0 runs from column 0 to the hot spot's column, ending in a pixel
// of pure green (992), and column 0 holds that green at the hot spot's row. The program draws
// the picture without that row and column.
#include "Forge.h"
#include "Pictures.h"

#include <cmath>

namespace forge {
namespace {

constexpr uint32_t kFirstWarCursor = 24659;
constexpr uint32_t kFirstPeaceCursor = 24682;
constexpr int kSets = 23;
constexpr uint16_t kHotSpotGreen = 992;
const uint16_t kMarkerLead = Rgb(1, 1, 1);
const uint16_t kOutline = Rgb(2, 2, 2);
// The picture: 26 wide (the last column is cut by the program), 25 tall with the marker row.
constexpr int kWidth = 26;
constexpr int kHeight = 25;

// Direction arrows point from the centre; 0 is up the screen, counting clockwise.
const int kDirX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
const int kDirY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

void Mark(Picture& p, int hotX, int hotY) {
    for (int x = 0; x < hotX; ++x) {
        p.Set(x, 0, kMarkerLead);
    }
    p.Set(hotX, 0, kHotSpotGreen);
    if (hotY != 0) {
        p.Set(0, hotY, kHotSpotGreen);
    }
}

Picture Arrow(int direction, uint16_t colour) {
    Picture p(kWidth, kHeight);
    const int cx = 13;
    const int cy = 13;
    const int tipX = cx + kDirX[direction] * 10;
    const int tipY = cy + kDirY[direction] * 10;
    for (int t = -1; t <= 1; ++t) {
        p.Line(cx + t, cy, tipX + t, tipY, kOutline);
        p.Line(cx, cy + t, tipX, tipY + t, kOutline);
    }
    p.Line(cx, cy, tipX, tipY, colour);
    p.FillCircle(tipX, tipY, 3, kOutline);
    p.FillCircle(tipX, tipY, 2, colour);
    p.FillCircle(cx, cy, 2, colour);
    Mark(p, cx, cy);
    return p;
}

Picture Pointer(uint16_t colour) {
    Picture p(kWidth, kHeight);
    // A classic arrow with its tip at (1, 1).
    for (int row = 0; row < 16; ++row) {
        p.FillRect(1, 1 + row, row / 2 + 2, 1, kOutline);
        if (row > 1 && row < 14) {
            p.FillRect(2, 1 + row, row / 2, 1, colour);
        }
    }
    p.FillRect(5, 14, 3, 8, kOutline);
    p.FillRect(6, 14, 1, 7, colour);
    Mark(p, 1, 1);
    return p;
}

Picture Hourglass(uint16_t colour) {
    Picture p(kWidth, kHeight);
    for (int row = 0; row < 20; ++row) {
        const int half = row < 10 ? 9 - row : row - 10;
        p.FillRect(13 - half - 1, 3 + row, 2 * half + 3, 1, kOutline);
        p.FillRect(13 - half, 3 + row, 2 * half + 1, 1, colour);
    }
    Mark(p, 13, 13);
    return p;
}

Picture Crosshair(uint16_t colour) {
    Picture p(kWidth, kHeight);
    p.FillCircle(13, 13, 9, kOutline);
    p.FillCircle(13, 13, 7, 0);
    p.FillRect(12, 2, 3, 23, kOutline);
    p.FillRect(2, 12, 23, 3, kOutline);
    p.FillRect(13, 3, 1, 21, colour);
    p.FillRect(3, 13, 21, 1, colour);
    Mark(p, 13, 13);
    return p;
}

Picture Special(int index, uint16_t colour) {
    Picture p(kWidth, kHeight);
    const int r = 4 + index % 4;
    for (int dy = -r; dy <= r; ++dy) {
        const int w = r - std::abs(dy);
        p.FillRect(13 - w - 1, 13 + dy, 2 * w + 3, 1, kOutline);
        p.FillRect(13 - w, 13 + dy, 2 * w + 1, 1, colour);
    }
    Mark(p, 13, 13);
    return p;
}

// The picture of image k (0-22) of a set: eight arrows, a special, the pointer and its second
// frame, specials, the target, the wait cursor, more specials.
Picture CursorPicture(int k, uint16_t colour) {
    if (k < 8) {
        return Arrow(k, colour);
    }
    switch (k) {
    case 9:
    case 10:
        return Pointer(colour);
    case 12:
        return Crosshair(colour);
    case 13:
        return Hourglass(colour);
    default:
        return Special(k, colour);
    }
}

} // namespace

FORGE_WRITER(CursorArt, 21) {
    IndexedFile& art = install.Indexed("artidx.mul", "art.mul");
    const uint16_t war = Rgb(28, 6, 4);
    const uint16_t peace = Rgb(29, 24, 6);
    for (int k = 0; k < kSets; ++k) {
        art.Put(kFirstWarCursor + static_cast<uint32_t>(k), EncodeItemArt(CursorPicture(k, war)));
        if (kFirstPeaceCursor + static_cast<uint32_t>(k) <= 24697) {
            art.Put(kFirstPeaceCursor + static_cast<uint32_t>(k), EncodeItemArt(CursorPicture(k, peace)));
        }
    }
}

} // namespace forge
