/*
 * Gives a chat window its press, drag and double-click handling and its minimised picture. A press
 * stores the grab point and, while minimised, moves clickState on to 1 or 2. The mouse tick and
 * the drag handler can turn that press into a drag, and the derived window's release handler calls
 * EndPressMinimized to learn how it ended.
 */
#include "chat/ChatWindowGump.h"
#include "gump/CGumpManager.h"
#include "gump/GumpScreen.h"
#include "gump/MouseManager.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"

namespace {

// The capture taken by the window or by the child the press landed on (a text box passes its
// release on to the window): released, so the next press finds its own gump.
void ReleaseCaptureOfTree(CGump* window) {
    CGump* capture = MouseManager::GetCapture();
    if (capture && (capture == window || capture->IsDescendantOf(window))) {
        MouseManager::ReleaseCaptureOf(capture);
    }
}

} // namespace

ChatWindowGump::ChatWindowGump(const char* method) : drawMethod(method) {}

CButtonGump* ChatWindowGump::AddButton(CGump* parent, int art, int pressedArt, ButtonCallback callback) {
    auto* b =
        new CButtonGump(0, 0, parent, static_cast<int>(ButtonMode::Push), 0, callback, art, pressedArt, 0);
    CGumpManager::AddGump(b, parent);
    return b;
}

void ChatWindowGump::MinimizePressed(CGump* parent) {
    if (parent) {
        parent->Minimize();
    }
}

void ChatWindowGump::ClosePressed(CGump* parent) {
    // The window is gone after this, so the pointer must not be used again.
    delete parent;
}

CGump* ChatWindowGump::GetGumpAt(int px, int py, CGump* exclude) {
    return GetGumpAtWithChildren(px, py, exclude);
}

void ChatWindowGump::Draw(const Rect& clip) {
    if (!visible) {
        return;
    }
    if (minimized) {
        if (const Bitmap16* picture = Frame(1)) {
            const Rect r = ScreenRect();
            BlitToGumpScreen(SpanCopyOpaque, *picture, r.left, r.top, clip);
        }
        return;
    }
    DrawChildren(clip, drawMethod);
}

bool ChatWindowGump::HitTest(int px, int py) {
    if (minimized) {
        const Bitmap16* picture = Frame(1);
        if (!picture || px < 0 || py < 0 || px >= picture->width || py >= picture->height) {
            return false;
        }
        // Pixels lie row by row: in a picture 10 wide, point (3, 2) is index 23. The bounds check
        // above must come first.
        return picture->Pixels()[static_cast<size_t>(py) * picture->width + px] != 0;
    }
    return HitChildren(px, py);
}

void ChatWindowGump::HandleLButtonDown(int px, int py) {
    BringToFront(true);
    grabX = px;
    grabY = py;
    pressed = 1;
    if (minimized) {
        if (clickState == 0) {
            clickState = 1;
            firstClickTick = platform::GetClock().TickCount();
        } else {
            clickState = 2;
        }
    }
}

void ChatWindowGump::HandleMouseTick() {
    // The first click has waited too long for a second. If the button is still down the press
    // becomes a drag, so its release will not restore the window.
    if (clickState == 1 && platform::GetClock().TickCount() - firstClickTick > platform::DoubleClickTime()) {
        clickState = 0;
        if (pressed) {
            dragging = 1;
        }
    }
}

void ChatWindowGump::HandleMouseDrag(int px, int py) {
    if (pressed && (px != grabX || py != grabY)) {
        Move(px - grabX, py - grabY, true);
        dragging = 1;
    }
}

bool ChatWindowGump::EndPressMinimized(bool& restore) {
    restore = false;
    pressed = 0;
    ReleaseCaptureOfTree(this);
    // A drag clears clickState, so the clicks around it cannot add up to a double-click. An open
    // window goes on to return false, which lets the caller finish its own release handling.
    if (dragging) {
        dragging = 0;
        clickState = 0;
        if (minimized) {
            return true;
        }
    }
    if (!minimized) {
        return false;
    }
    if (clickState == 2) {
        clickState = 0;
        restore = true;
    }
    return true;
}
