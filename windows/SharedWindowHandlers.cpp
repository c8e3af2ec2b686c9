/*
 * Supplies common bodies for window operations: closing, dragging, telling clicks from drags,
 * drawing, hit testing and answering a target cursor. The windows keep their own drag state and
 * pass it in, while the hooks that report targeting and the double-click time are shared by the
 * whole file. In the click machine a press sets the state, mouse movement and the periodic check
 * may turn it into a drag, and the release settles it and gives up the mouse capture.
 */
#include "windows/SharedWindowHandlers.h"

#include "gump/CGump.h"
#include "gump/CMapGump.h"
#include "gump/GumpScreen.h"
#include "gump/MouseManager.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "render/Rect.h"
#include "windows/MinimizedWindows.h"

#include <cstdlib>

namespace {

SharedHandlerHooks sharedHooks;

constexpr int kNormalFrame = 0;
constexpr int kMinimizedFrame = 1;

uint32_t DoubleClickTime() {
    return sharedHooks.doubleClickTime ? sharedHooks.doubleClickTime() : platform::DoubleClickTime();
}

// The bounds are tested before the index is formed, because a negative coordinate would turn into
// a huge size_t. The second test, against the pixel count, covers bounds larger than the picture.
bool OpaqueAt(const Bitmap16* picture, int x, int y, int boundWidth, int boundHeight) {
    if (!picture || x < 0 || y < 0 || x >= boundWidth || y >= boundHeight) {
        return false;
    }
    const size_t index = static_cast<size_t>(y) * static_cast<size_t>(boundWidth) + static_cast<size_t>(x);
    return index < picture->pixels.size() && picture->pixels[index] != 0;
}

// A missing frame, or one wholly outside the clip, ends the draw for the children as well.
void DrawFrameAndChildren(CGump* window, const Rect& clip, int frame, bool children) {
    int sx = 0;
    int sy = 0;
    CGump::GumpToScreenCoords(window, sx, sy);
    const Bitmap16* picture = window->Frame(frame);
    if (!picture) {
        return;
    }
    const Rect r{sx, sy, sx + picture->width, sy + picture->height};
    if (!RectsOverlap(r, clip)) {
        return;
    }
    BlitToGumpScreen(SpanCopyOpaque, *picture, sx, sy, clip);
    if (!children) {
        return;
    }
    // Walking from the last child to the first paints the first child last, so it ends up on top
    // of its siblings.
    for (CGump* child = window->pLastChild; child; child = child->pPrev) {
        if (!CheckGump(child, "DrawCurrentFrame", "pGump", "breaking out of loop.")) {
            break;
        }
        child->Draw(clip);
    }
}

} // namespace

SharedHandlerHooks& GetSharedHandlerHooks() {
    return sharedHooks;
}

void ResetSharedHandlerHooks() {
    sharedHooks = SharedHandlerHooks{};
}

// The window may be gone on return, so an override that calls this must not touch its members
// afterwards. A window no longer live is left alone.
void CloseOnRButtonUp(CGump* window) {
    MouseManager::SetCapture(nullptr);
    if (window && IsLiveGump(window)) {
        delete window;
    }
}

void ReleaseCaptureHandler() {
    MouseManager::SetCapture(nullptr);
}

void BeginWindowDrag(CGump* window, int& dragging, int x, int y) {
    window->BringToFront(false);
    dragging = 1;
    // The grab point is in window coordinates, so subtracting it from a later mouse position gives
    // the distance to move.
    window->grabX = x;
    window->grabY = y;
}

void EndWindowDrag(int& dragging) {
    dragging = 0;
    MouseManager::SetCapture(nullptr);
}

int DragWindow(CGump* window, int dragging, int x, int y) {
    if (!dragging) {
        return 0;
    }
    return window->Move(x - window->grabX, y - window->grabY, true);
}

void BeginDragOrClick(CGump* window, DragClickState& state, int x, int y) {
    window->BringToFront(false);
    window->grabX = x;
    window->grabY = y;
    state.buttonHeld = 1;
    // No time is compared here: ResolveClickOrDrag has to run between presses to drop a first
    // press that has grown too old. Otherwise the next press counts as the second of a double
    // click.
    if (state.clickState == 1) {
        state.clickState = 2;
        return;
    }
    state.clickState = 1;
    state.pressTick = platform::GetClock().TickCount();
}

void DragAfterThreshold(CGump* window, DragClickState& state, int x, int y) {
    RestoreDefaultCursor(0);
    // From a press at x 100, x 104 still counts as a click and x 105 starts a drag. Clearing
    // clickState also cancels a pending double click, so dragging on the second press does not
    // restore the window.
    if (state.buttonHeld && state.clickState != 0 &&
        (std::abs(x - window->grabX) > kClickSlop || std::abs(y - window->grabY) > kClickSlop)) {
        state.dragging = 1;
        state.clickState = 0;
    }
    // The window follows the held button even inside the slop; the threshold decides how the
    // release is read, not whether the window moves.
    if (state.buttonHeld) {
        window->Move(x - window->grabX, y - window->grabY, true);
    }
}

void ResolveClickOrDrag(DragClickState& state) {
    if (state.clickState != 1) {
        return;
    }
    // A press at 0xFFFFFFF0 checked at 0x10 gives 32 milliseconds.
    const uint32_t elapsed = platform::GetClock().TickCount() - state.pressTick; // wraps with the tick
    if (elapsed > DoubleClickTime()) {
        state.clickState = 0;
        // A button still held after the double-click time makes the press a drag; one already
        // released just returns the machine to idle.
        if (state.buttonHeld) {
            state.dragging = 1;
        }
    }
}

// Releasing after a single press leaves clickState at 1 on purpose, so that a following press can
// raise it to 2.
void EndDragOrClick(CGump* window, DragClickState& state) {
    state.buttonHeld = 0;
    if (state.dragging) {
        state.dragging = 0;
        state.clickState = 0;
    } else if (state.clickState == 2) {
        state.clickState = 0;
        if (window->minimized) {
            RestoreWindow(window);
        }
    }
    MouseManager::SetCapture(nullptr);
}

void DrawCurrentFrame(CGump* window, const Rect& clip) {
    const bool small = window->minimized != 0;
    DrawFrameAndChildren(window, clip, small ? kMinimizedFrame : kNormalFrame, !small);
}

void StackDraw(CGump* window, const Rect& clip) {
    DrawFrameAndChildren(window, clip, kNormalFrame, true);
}

bool HitTestFramePixel(const CGump* window, int x, int y) {
    const Bitmap16* picture = window->Frame(window->minimized ? kMinimizedFrame : kNormalFrame);
    return picture && OpaqueAt(picture, x, y, picture->width, picture->height);
}

bool HitTestWindowPixel(const CGump* window, int x, int y) {
    const Bitmap16* picture = window->Frame(kNormalFrame);
    return picture && OpaqueAt(picture, x, y, window->width, window->height);
}

// An unset hook is tested first, since calling an empty std::function throws.
bool TargetCursorUp() {
    return sharedHooks.targeting && sharedHooks.targeting();
}

void SetTargetingCursor() {
    if (TargetCursorUp()) {
        MouseManager::SetCursorKind(MouseManager::kKindTarget);
    } else {
        RestoreDefaultCursor(0);
    }
}

bool TargetCursorTakes(CObj* item, const std::function<bool(CObj* item)>& windowHook) {
    if (!item || !TargetCursorUp()) {
        return false;
    }
    // The window's hook replaces the default targeting, and its result tells the caller whether
    // the item was taken.
    if (windowHook) {
        return windowHook(item);
    }
    CMapGump::TargetObject(item);
    return true;
}
