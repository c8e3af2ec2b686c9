#pragma once
// The routines most window classes take for their button, drag, drawing and hit-test slots
// instead of writing their own. Each is the body of one CGump operation; a window calls the ones
// it uses from its overrides. Coordinates are window coordinates.
//
// The press-and-drag machine (BeginDragOrClick, DragAfterThreshold, ResolveClickOrDrag,
// EndDragOrClick) tells a click from a double click and from a drag on the 32-bit millisecond
// tick, which wraps: every time is compared by unsigned subtraction.
#include <cstdint>
#include <functional>

class CGump;
class CObj;
struct Rect;

struct DragClickState {
    // The window follows the mouse.
    int dragging = 0;
    // The left button went down on the window and has not come up.
    int buttonHeld = 0;
    // The tick of the first press.
    uint32_t pressTick = 0;
    // 0 idle; 1 a first press waits for the double-click time to pass; 2 a second press came
    // within it.
    int clickState = 0;
};

// Movement beyond this many pixels from the press point (in x or y) ends a click.
inline constexpr int kClickSlop = 4;

// Slot 8: releases the capture, then deletes the window.
void CloseOnRButtonUp(CGump* window);
// Slots 5 to 8: releases the capture.
void ReleaseCaptureHandler();
// Slot 5 of the window-drag trio: raises the window and starts following the mouse.
void BeginWindowDrag(CGump* window, int& dragging, int x, int y);
// Slot 6 of the trio.
void EndWindowDrag(int& dragging);
// Slot 11 of the trio: while dragging, moves the window by the mouse's distance from the grab
// point (kept on screen); how far x moved, else 0.
int DragWindow(CGump* window, int dragging, int x, int y);

// Slot 5.
void BeginDragOrClick(CGump* window, DragClickState& state, int x, int y);
// Slot 11: x and y are the mouse position.
void DragAfterThreshold(CGump* window, DragClickState& state, int x, int y);
// Slot 12.
void ResolveClickOrDrag(DragClickState& state);
// Slot 6: a double click restores a minimised window.
void EndDragOrClick(CGump* window, DragClickState& state);

// Slot 3: frame 1 while minimised (no children), else frame 0 and the children.
void DrawCurrentFrame(CGump* window, const Rect& clip);
// Slot 3: frame 0, then the children.
void StackDraw(CGump* window, const Rect& clip);

// Slot 4 hit tests: a non-zero pixel of frame 1 while minimised, else of frame 0; a non-zero
// pixel of frame 0 inside the window's own size.
bool HitTestFramePixel(const CGump* window, int x, int y);
bool HitTestWindowPixel(const CGump* window, int x, int y);

// Slot 9: the target cursor while one is up, else the standard window cursor.
void SetTargetingCursor();

// Where the handlers learn whether a target cursor is up (the shell's targeting flag) and what
// the double-click time is (the desktop's by default).
struct SharedHandlerHooks {
    std::function<bool()> targeting;
    std::function<uint32_t()> doubleClickTime;
};
SharedHandlerHooks& GetSharedHandlerHooks();
void ResetSharedHandlerHooks();

// Whether a target cursor is up (false while no one says).
bool TargetCursorUp();

// An item clicked in a window while a target cursor is up answers it, as an item clicked in the
// world does (CMapGump::TargetObject), or goes to the window's own target hook when it has one.
// True when the cursor took the item, so that the window's own click action is skipped.
bool TargetCursorTakes(CObj* item, const std::function<bool(CObj* item)>& windowHook);
