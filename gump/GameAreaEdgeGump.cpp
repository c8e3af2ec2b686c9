/*
 * Paints four strips around the gameplay window and turns a drag on one of them into a change of
 * the view scroll. Each strip works out its place from the gameplay size once, in its constructor,
 * so a change of that size needs RebuildAll. The four globals hold the strips, and EdgeSlot maps a
 * side to its global for building and deleting. A press stores the grab point, which the drag then
 * uses to find the new scroll until the release.
 */
#include "gump/GameAreaEdgeGump.h"

#include "app/KVReport.h"
#include "gump/CGumpManager.h"
#include "gump/MouseManager.h"
#include "render/DirtyRects.h"
#include "render/FramePresentation.h"
#include "render/GraphicManager.h"
#include "render/GumpArt.h"
#include "render/SpanOperators.h"

#include <algorithm>

GameAreaEdgeGump* pEdgeTop = nullptr;
GameAreaEdgeGump* pEdgeBottom = nullptr;
GameAreaEdgeGump* pEdgeLeft = nullptr;
GameAreaEdgeGump* pEdgeRight = nullptr;

namespace {

GameAreaEdgeGump** EdgeSlot(int which) {
    switch (which) {
    case GameAreaEdgeGump::Top:
        return &pEdgeTop;
    case GameAreaEdgeGump::Bottom:
        return &pEdgeBottom;
    case GameAreaEdgeGump::Left:
        return &pEdgeLeft;
    default:
        return &pEdgeRight;
    }
}

} // namespace

GameAreaEdgeGump::GameAreaEdgeGump(int which) {
    KVReport::message("GameAreaEdgeGump::GameAreaEdgeGump(int which): begin.\n");
    gumpName = "GameAreaEdgeGump";
    const int w = GraphicManager::getGameplayWindowPixelWidth();
    const int h = GraphicManager::getGameplayWindowPixelHeight();
    int a = 0;
    int b = 0;
    int c = 0;
    int d = 0;
    GetGumpArtSize(kHorizontalArt, &a, &b);
    GetGumpArtSize(kVerticalArt, &c, &d);
    const bool horizontal = which == Top || which == Bottom;
    switch (which) {
    // The top and bottom strips also cover the corners: with w 640 and c 10 they start at -10 and
    // are 660 wide, while the side strips span just the height h.
    case Top:
        x = -c;
        y = -b;
        break;
    case Bottom:
        x = -c;
        y = h;
        break;
    case Left:
        x = -c;
        y = 0;
        break;
    default:
        x = w;
        y = 0;
        break;
    }
    width = horizontal ? w + 2 * c : c;
    height = horizontal ? b : h;
    Bitmap16* frame = CreateFrame(0, width, height);
    // Tiles every a pixels across (or d down); the last one is clipped to the strip.
    const int step = horizontal ? a : d;
    const uint32_t art = horizontal ? kHorizontalArt : kVerticalArt;
    // A step of 0 would keep the loop from ending, so art without a size leaves the frame untiled.
    if (frame && step > 0) {
        const int extent = horizontal ? width : height;
        for (int at = 0; at < extent; at += step) {
            DrawGumpArt(SpanCopy, art, horizontal ? at : 0, horizontal ? 0 : at, frame->Pixels(), width,
                        height);
        }
    }
    CGumpManager::AddGump(this, nullptr);
}

GameAreaEdgeGump::~GameAreaEdgeGump() {
    for (int which = Top; which <= Right; ++which) {
        // The slot is cleared only when it holds this very strip.
        if (*EdgeSlot(which) == this) {
            *EdgeSlot(which) = nullptr;
        }
    }
}

void GameAreaEdgeGump::HandleLButtonDown(int px, int py) {
    // The press point relative to the game area's top-left corner.
    areaGrabX = px + x;
    areaGrabY = py + y;
    dragging = 1;
}

void GameAreaEdgeGump::HandleLButtonUp(int, int) {
    dragging = 0;
    MouseManager::ReleaseCaptureOf(this);
}

void GameAreaEdgeGump::HandleMouseDrag(int px, int py) {
    if (!dragging) {
        return;
    }
    DisplayState& display = Display();
    const int ox = display.viewScrollX;
    const int oy = display.viewScrollY;
    // The pointer on screen.
    int sx = px;
    int sy = py;
    GumpToScreenCoords(this, sx, sy);
    const int w = GraphicManager::getGameplayWindowPixelWidth();
    const int h = GraphicManager::getGameplayWindowPixelHeight();
    // The wanted scroll is the pointer less the grab point, held at 0 or more, and dx is its
    // difference from the present scroll. With ox 50, grab 20 and pointer 15 the target is -5, so
    // dx is -50 and the scroll becomes 0.
    int dx = sx - areaGrabX < 0 ? -ox : sx - areaGrabX - ox;
    int dy = sy - areaGrabY < 0 ? -oy : sy - areaGrabY - oy;
    // Limits the far side: a client 800 wide and an area of 640 allow a scroll of at most 160.
    dx = std::min(dx, GraphicManager::GetClientWidth() - w - ox);
    dy = std::min(dy, GraphicManager::GetClientHeight() - h - oy);
    if (dx == 0 && dy == 0) {
        return;
    }
    display.viewScrollX = ox + dx;
    display.viewScrollY = oy + dy;
    InvalidateAll();
}

// Overwrites the slots without deleting what they hold, so they have to be empty, as RebuildAll
// ensures by calling DeleteAll first.
void GameAreaEdgeGump::BuildAll() {
    for (int which = Top; which <= Right; ++which) {
        *EdgeSlot(which) = new GameAreaEdgeGump(which);
    }
}

void GameAreaEdgeGump::DeleteAll() {
    for (int which = Top; which <= Right; ++which) {
        delete *EdgeSlot(which); // the destructor clears the slot
    }
}

void GameAreaEdgeGump::RebuildAll() {
    DeleteAll();
    InvalidateAll();
    BuildAll();
    InvalidateAll();
}
