/*
 * Runs one resize drag from the first press to the release. The constructor adds four edge gumps
 * as children, takes the first size from the point where the target was grabbed and captures the
 * mouse. Each drag then clamps the new size and repaints the edges, and the release hands the last
 * size over. A list of live outlines lets ForgetTarget clear the pointer to a target that is being
 * destroyed, so that the release does not use it.
 */
#include "gump/CResizeGump.h"

#include "gump/CGumpManager.h"
#include "gump/MouseManager.h"
#include "gump/SimpleGumps.h"
#include "render/GraphicManager.h"
#include "render/GumpArt.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kEdgeTop = 1;
constexpr int kEdgeRight = 2;
constexpr int kEdgeBottom = 3;
constexpr int kEdgeLeft = 4;

// Every outline alive, so that a target's destruction reaches the outline that names it.
std::vector<CResizeGump*>& LiveOutlines() {
    static std::vector<CResizeGump*> outlines;
    return outlines;
}

int Even(int value) {
    return (value & 1) != 0 ? value + 1 : value;
}

} // namespace

CResizeGump::CResizeGump(int px, int py, int initialWidth, int initialHeight, int minimumWidth,
                         int minimumHeight, int maximumWidth, int maximumHeight, CGump* target, int value)
    : CGump(px, py, nullptr, nullptr, 0, 0, 0), pTarget(target), userValue(value) {
    // 1. Limits, sizes and the four edges.
    gumpName = "resize gump";
    // Both width limits are made even first, so rounding a clamped width up cannot pass the
    // maximum: a limit of 201 becomes 202, and a drag to 201 gives 202. Raising each maximum to
    // its minimum keeps the bounds in the order std::clamp requires.
    minWidth = Even(minimumWidth);
    maxWidth = std::max(Even(maximumWidth), minWidth);
    minHeight = minimumHeight;
    maxHeight = std::max(maximumHeight, minHeight);
    width = maxWidth;
    height = maxHeight;
    pitch = width;
    curWidth = Even(std::clamp(initialWidth, minWidth, maxWidth));
    curHeight = std::clamp(initialHeight, minHeight, maxHeight);
    prevWidth = curWidth;
    prevHeight = curHeight;
    const int t = kEdgeThickness;
    // Each edge picture is made at the greatest length it can need, so a drag only repaints and
    // moves the edges.
    edges[0] = new CDumbGump(0, 0, this, maxWidth, t, kEdgeTop, nullptr, -1);
    edges[1] = new CDumbGump(curWidth - t, 0, this, t, maxHeight, kEdgeRight, nullptr, -1);
    edges[2] = new CDumbGump(0, curHeight - t, this, maxWidth, t, kEdgeBottom, nullptr, -1);
    edges[3] = new CDumbGump(0, 0, this, t, maxHeight, kEdgeLeft, nullptr, -1);
    for (CDumbGump* edge : edges) {
        CGumpManager::AddGump(edge, this);
    }
    LiveOutlines().push_back(this);
    // The outline starts at the point where the player pressed on the target.
    if (target && IsLiveGump(target)) {
        // The drag handler reads its point as the wanted size, so a grab at (300, 200) starts a
        // 300 by 200 outline, limits allowing, in place of the initial size.
        HandleMouseDrag(target->grabX, target->grabY);
    } else {
        HandleMouseDrag(curWidth, curHeight);
    }
    // HitTest is false everywhere, so the outline depends on this capture for its mouse events.
    MouseManager::SetCapture(this);
}

CResizeGump::~CResizeGump() {
    auto& outlines = LiveOutlines();
    outlines.erase(std::remove(outlines.begin(), outlines.end(), this), outlines.end());
    pTarget = nullptr;
}

void CResizeGump::ForgetTarget(const CGump* target) {
    for (CResizeGump* outline : LiveOutlines()) {
        if (outline->pTarget == target) {
            outline->pTarget = nullptr;
        }
    }
}

void CResizeGump::PreDraw(const Rect& clip) {
    if (!visible) {
        return;
    }
    for (CGump* child = pFirstChild; child; child = child->pNext) {
        // The walk ends at a child that is no longer live, since its link cannot be followed.
        if (!IsLiveGump(child)) {
            break;
        }
        child->PreDraw(clip);
    }
}

void CResizeGump::Draw(const Rect& clip) {
    if (!visible) {
        return;
    }
    for (CGump* child = pLastChild; child; child = child->pPrev) {
        if (!IsLiveGump(child)) {
            break;
        }
        child->Draw(clip);
    }
}

bool CResizeGump::HitTest(int, int) {
    return false;
}

void CResizeGump::HandleMouseMove(int, int) {}

void CResizeGump::HandleMouseDrag(int px, int py) {
    // 2. The size follows the point within the limits; the width stays even.
    prevWidth = curWidth;
    prevHeight = curHeight;
    curWidth = std::clamp(px, minWidth, maxWidth);
    curHeight = std::clamp(py, minHeight, maxHeight);
    curWidth = Even(curWidth);
    DrawEdges();
}

void CResizeGump::DrawEdges() {
    const uint16_t white = GraphicManager::RGBToPixel(255, 255, 255);
    for (CDumbGump* edge : edges) {
        Bitmap16* picture = edge ? edge->Frame(0) : nullptr;
        if (!picture) {
            continue;
        }
        // The picture has the maximum length, so the old line is erased first; otherwise a
        // shrinking outline would keep its former tail.
        picture->Fill(0);
        switch (edge->artId) {
        case kEdgeTop:
            FillRect16(0, 0, curWidth - 1, 1, white, *picture);
            break;
        case kEdgeRight:
            edge->x = curWidth - kEdgeThickness;
            FillRect16(0, 0, 1, curHeight - 1, white, *picture);
            break;
        case kEdgeBottom:
            edge->y = curHeight - kEdgeThickness;
            FillRect16(0, 0, curWidth - 1, 1, white, *picture);
            break;
        case kEdgeLeft:
            FillRect16(0, 0, 1, curHeight - 1, white, *picture);
            break;
        default:
            break;
        }
    }
}

void CResizeGump::HandleLButtonUp(int, int) {
    // 3. The target gets the last size once; the outline goes.
    MouseManager::ReleaseCaptureOf(this);
    // The pointer is cleared before the call, so code run by Resize finds no target left here.
    CGump* target = pTarget;
    pTarget = nullptr;
    if (target && IsLiveGump(target)) {
        target->Resize(curWidth, curHeight, userValue);
    }
    delete this;
}
