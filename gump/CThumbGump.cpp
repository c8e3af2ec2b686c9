/*
 * Runs the sliding thumb of a scroll bar along one axis. A press stores the grab point, drags move
 * the thumb within its limits and report the offset and range to the parent through HandleScroll,
 * and the release reports them once more through HandleScrollEnd. SetPosition works the other way,
 * placing the thumb from an index without telling the parent.
 */
#include "gump/CThumbGump.h"

#include "gump/GumpScreen.h"
#include "gump/MouseManager.h"
#include "render/GumpArt.h"

#include <algorithm>

CThumbGump::CThumbGump(int x, int y, bool vertical, int trackEnd, CGump* parent, int art)
    : CGump(x, y, parent, nullptr, 1, 0, 0), vertical(vertical ? 1 : 0) {
    gumpName = "Thumb gump";
    gumpArt = art;
    if (art > 0) {
        GetGumpArtSize(static_cast<uint32_t>(art), &width, &height);
    }
    pitch = width;
    minX = maxX = x;
    minY = maxY = y;
    // The far limit leaves room for the thumb: y 20, track end 200 and height 15 give maxY 185. A
    // track too short for it leaves both limits equal, so it cannot move.
    if (vertical) {
        maxY = std::max(y, trackEnd - height);
    } else {
        maxX = std::max(x, trackEnd - width);
    }
}

void CThumbGump::Draw(const Rect& clip) {
    if (!visible) {
        return;
    }
    const int art = hovered && hoverArt != 0 ? hoverArt : gumpArt;
    if (const Bitmap16* picture = GumpArtPicture(art)) {
        const Rect r = ScreenRect();
        BlitToGumpScreen(SpanCopyOpaque, *picture, r.left, r.top, clip);
    }
}

bool CThumbGump::HitTest(int px, int py) {
    return px >= 0 && py >= 0 && px < width && py < height;
}

void CThumbGump::HandleLButtonDown(int px, int py) {
    dragging = 1;
    grabX = px;
    grabY = py;
}

void CThumbGump::HandleLButtonUp(int, int) {
    dragging = 0;
    MouseManager::ReleaseCaptureOf(this);
    if (pParent) {
        pParent->HandleScrollEnd(Position() - Minimum(), Maximum() - Minimum(), this);
    }
}

void CThumbGump::HandleRButtonDown(int px, int py) {
    if (pParent) {
        pParent->HandleRButtonDown(px, py);
    }
}

void CThumbGump::HandleRButtonUp(int px, int py) {
    if (pParent) {
        pParent->HandleRButtonUp(px, py);
    }
}

void CThumbGump::HandleMouseMove(int, int) {
    RestoreDefaultCursor(0);
    hovered = 1;
}

void CThumbGump::HandleMouseMoveAway() {
    hovered = 0;
}

void CThumbGump::HandleMouseDrag(int px, int py) {
    if (!dragging) {
        return;
    }
    // The pointer is relative to the thumb, so adding x or y and taking off the grab point keeps
    // the same spot under it: y 50, grabbed at 4, pointer at 10 gives 56. The other axis has equal
    // limits and stays put.
    const int newX = std::clamp(px + x - grabX, minX, maxX);
    const int newY = std::clamp(py + y - grabY, minY, maxY);
    x = newX;
    y = newY;
    if (pParent) {
        pParent->HandleScroll(Position() - Minimum(), Maximum() - Minimum(), this);
    }
}

void CThumbGump::SetPosition(int index, int count) {
    // At least 1, to avoid dividing by zero. With limits 20 and 120, index 5 of 10 gives 20 + 5 *
    // 101 / 10 = 70; index 10 would give 121 and is held at 120.
    count = std::max(count, 1);
    const int lo = Minimum();
    const int hi = Maximum();
    const int p = std::min(lo + index * (hi - lo + 1) / count, hi);
    if (vertical) {
        y = p;
    } else {
        x = p;
    }
}
