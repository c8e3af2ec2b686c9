// Drawing the ground: flat land cells as art diamonds, stretched cells as two textured triangles
// lit per corner.
#include <algorithm>

#include "render/DrawManager.h"
#include "render/GraphicManager.h"
#include "render/SpriteBlitters.h"
#include "render/TerrainTriangles.h"
#include "world/CPlayerMobile.h"
#include "world/LandTiles.h"
#include "world/MapManager.h"
#include "world/TileData.h"

namespace {

constexpr uint16_t kNeverDrawnLand = 2;
constexpr int kMaxTextureNumber = 4096;
// At 4 pixels per height step, 11 steps are 44 pixels, the drop on screen from a level cell's top
// corner to its bottom corner.
constexpr int kBackFacingRise = 11;
constexpr int kSeamNudgeRise = 20;

bool PlayerIsGhost() {
    return pPlayerObject && pPlayerObject->IsGhost();
}

int WrapCoordinate(int v, int size) {
    // The remainder keeps the sign of v, so -1 stays -1 here and the next line turns it into size
    // - 1.
    v %= size;
    return v < 0 ? v + size : v;
}

} // namespace

void CLandTile::ComputeScreenRect() {
    // The rectangle is in world pixels, before any view scroll. The column marks the cell's
    // middle, hence the half width taken off for the left edge, and greater heights move the cell
    // up.
    rect.top = row * kTileHalfWidth - kPixelsPerZ * z;
    rect.bottom = rect.top + kLandTileSize;
    rect.left = column * kTileHalfWidth - kTileHalfWidth;
    rect.right = rect.left + kLandTileSize;
}

void CLandTile::Draw(const Rect& clip) {
    if (graphic == kNeverDrawnLand) {
        return;
    }
    const int sx = rect.left - GraphicManager::projection.viewScrollX;
    const int sy = rect.top - GraphicManager::projection.viewScrollY;
    if (PlayerIsGhost()) {
        DrawLandTileGrey(graphic, sx, sy, clip);
    } else {
        DrawLandTile(graphic, sx, sy, clip);
    }
}

bool CLandTile::HitTest(int px, int py) const {
    return LandDiamondHit(px - rect.left, py - rect.top);
}

void CStretchedLandTile::ComputeLighting() {
    const int c0 = cornerZ[0];
    const int c1 = cornerZ[1];
    const int c2 = cornerZ[2];
    const int c3 = cornerZ[3];
    // A bottom corner c2 this far above the top corner c0 has climbed to its level on screen, so
    // the surface is turned away from the viewer and Draw skips it. With c0 = 0, a c2 of 10 is
    // still drawn and 11 is not.
    backFacing = c2 >= c0 + kBackFacingRise ? 1 : 0;
    // The cells around are read where the map holds them: on the wrapping part a cell beside
    // the seam (its coordinates run past the edge while the view is near it) has neighbours on
    // the map's other side.
    const bool wrapping = MapManager::CenterX() < MapManager::kWrapWidth;
    int heights[4][4];
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            int cx = x - 1 + i;
            int cy = y - 1 + j;
            if (wrapping) {
                cx = WrapCoordinate(cx, MapManager::kWrapWidth);
                cy = WrapCoordinate(cy, MapManager::kMapHeight);
            }
            // Row j, column i holds the cell (x - 1 + i, y - 1 + j), which puts the tile's own
            // corners in the middle four entries. Cells off the map read as height 0.
            heights[j][i] = MapManager::GetCellZ(cx, cy);
        }
    }
    // The tile's own corners as given (they may differ from the map near the window's edge).
    heights[1][1] = c0;
    heights[1][2] = c1;
    heights[2][2] = c2;
    heights[2][1] = c3;
    int shade[4];
    ComputeCornerShades(heights, shade);
    // The shades keep the corner order c0 to c3, since Draw looks up positions and shades with the
    // same index.
    std::copy(shade, shade + 4, cornerShade);
    // Gives the index of the highest of three corners, not its height; on a tie the one named
    // first stays.
    auto highest = [&](int a, int b, int c) {
        int top = a;
        if (cornerZ[b] > cornerZ[top]) {
            top = b;
        }
        if (cornerZ[c] > cornerZ[top]) {
            top = c;
        }
        return top;
    };
    // True splits the cell along c0-c2, false along c1-c3. Each run of three entries in triangles
    // is one half, and topCorner holds the highest corner of each half for the height cut-off in
    // Draw.
    if (ChooseTileDiagonal(cornerZ)) {
        const int t[6] = {0, 1, 2, 2, 3, 0};
        std::copy(t, t + 6, triangles);
        topCorner[0] = highest(0, 1, 2);
        topCorner[1] = highest(2, 3, 0);
    } else {
        const int t[6] = {0, 1, 3, 1, 2, 3};
        std::copy(t, t + 6, triangles);
        topCorner[0] = highest(0, 1, 3);
        topCorner[1] = highest(2, 3, 1);
    }
}

void CStretchedLandTile::ComputeScreenRect() {
    rect.left = column * kTileHalfWidth - kTileHalfWidth;
    rect.right = rect.left + kLandTileSize;
    const int base = row * kTileHalfWidth;
    // Only the vertical extent follows the corners. At 4 pixels per step, heights 0, 0, 5, 0 give
    // base, base + 22, base + 24 and base + 22, so the box is 24 pixels high.
    const int ys[4] = {base - kPixelsPerZ * cornerZ[0], base + 22 - kPixelsPerZ * cornerZ[1],
                       base + 44 - kPixelsPerZ * cornerZ[2], base + 22 - kPixelsPerZ * cornerZ[3]};
    rect.top = *std::min_element(ys, ys + 4);
    rect.bottom = *std::max_element(ys, ys + 4);
}

void CStretchedLandTile::Draw(const Rect& clip) {
    if (backFacing || graphic == kNeverDrawnLand) {
        return;
    }
    const int texture = TileData::Land(graphic).texture;
    if (texture == 0 || texture >= kMaxTextureNumber) {
        return;
    }
    const TextureView tex = GetTexture(texture);
    if (!tex) {
        return;
    }
    const int L = rect.left - GraphicManager::projection.viewScrollX;
    // The vertical origin comes from the row and not from rect.top, which already includes the
    // height of whichever corner is uppermost.
    const int R = row * kTileHalfWidth - GraphicManager::projection.viewScrollY;
    TriangleVertex corners[4] = {{L + 22, R - 4 * cornerZ[0] - 1, 1},
                                 {L + 46, R + 22 - 4 * cornerZ[1], 2},
                                 {L + 23, R + 45 - 4 * cornerZ[2], 3},
                                 {L, R + 22 - 4 * cornerZ[3], 4}};
    const bool ghost = PlayerIsGhost();
    auto drawTriangle = [&](int first) {
        const TriangleVertex v[3] = {corners[triangles[first]], corners[triangles[first + 1]],
                                     corners[triangles[first + 2]]};
        const int s[3] = {cornerShade[triangles[first]], cornerShade[triangles[first + 1]],
                          cornerShade[triangles[first + 2]]};
        if (ghost) {
            DrawTexturedTriangleGrey(tex, v, s, clip);
        } else {
            DrawTexturedTriangle(tex, v, s, clip);
        }
    };
    // Under the cut-off each half is judged alone by its highest corner: with a limit of 20 and
    // tops of 15 and 30, only the first half is drawn.
    if (DrawManager::zLimitMode) {
        if (DrawManager::zLimit >= cornerZ[topCorner[0]]) {
            drawTriangle(0);
        }
        if (DrawManager::zLimit >= cornerZ[topCorner[1]]) {
            drawTriangle(3);
        }
        return;
    }
    drawTriangle(0);
    // The first half is already painted, so moving c0 one pixel right affects the second half
    // alone, and only when the split runs along c0-c2; the other split's second half does not use
    // c0.
    if (cornerZ[0] == cornerZ[1] && cornerZ[0] == cornerZ[2] && cornerZ[3] - cornerZ[0] > kSeamNudgeRise) {
        corners[0].x += 1;
    }
    drawTriangle(3);
}
