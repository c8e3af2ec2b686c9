/*
 * Passes mouse buttons, movement and ticks to the gumps, runs the popup help for objects the mouse
 * rests on, and keeps the state from which the cursor is chosen. A press makes the gump under the
 * mouse the capture, and later drags, releases and ticks go to it until it lets go or fails its
 * check. Update repeats this work on each call, rechecking gump pointers between handlers because
 * a handler may delete gumps. The direction and centre tests read the view rectangle that
 * PublishCursorState stores, so it must have run before them.
 */
#include "gump/MouseManager.h"

#include "app/KVReport.h"
#include "app/Settings.h"
#include "app/ShellState.h"
#include "gump/CGump.h"
#include "gump/CGumpManager.h"
#include "gump/GumpHooks.h"
#include "gump/MouseState.h"
#include "net/ActionBuilders.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "render/DrawManager.h"
#include "render/FramePresentation.h"
#include "render/GraphicManager.h"
#include "world/CPlayerMobile.h"

namespace {

// The popup help: a request is answered (or given up) within this time.
constexpr uint32_t kHelpAnswerWaitMs = 1999;
// Near the centre: 9 dx^2 + 16 dy^2 at most this.
constexpr long long kNearCentreLimit = 409600;

struct HelpHover {
    // 0 looks for an object, 1 waits for the mouse to rest, 2 sends the request, 3 waits for the
    // help window, and 4 holds until the next round may begin.
    int state = 0;
    // Renewed on each step in state 0, so afterwards it holds the time at which the hover began.
    uint32_t stateTick = 0;
    // The object last hovered over. It outlasts the round, so that help is not asked for again
    // until the mouse has left the object or found another.
    uint32_t serial = 0;
    int lastX = 0;
    int lastY = 0;
    uint32_t requestTick = 0;
};
HelpHover help;

// The capture after a check; an invalid one is logged with the caller's name and cleared.
bool CaptureValid(const char* operation) {
    if (!MouseManager::pCapture) {
        return false;
    }
    if (!CheckGump(MouseManager::pCapture, operation, "pCapture", "setting 'pCapture = 0'.")) {
        MouseManager::pCapture = nullptr;
        return false;
    }
    return true;
}

void ToGump(const CGump* gump, int& x, int& y) {
    CGump::ScreenToGumpCoords(gump, x, y);
}

bool IsHelpChild(const CGump* gump) {
    CGump* helpWindow = CGumpManager::helpTextGump;
    return helpWindow && gump && IsLiveGump(helpWindow) && gump->IsDescendantOf(helpWindow);
}

// The mouse point strictly inside a gump's client rectangle.
bool StrictlyInside(const CGump* gump, int x, int y) {
    const Rect r = gump->ScreenRect();
    // The edges count as outside: with left 10 and right 20, x must be 11 to 19.
    return x > r.left && y > r.top && x < r.right && y < r.bottom;
}

// Stores the button's point as the mouse position and reads it back.
void TakePoint(int& x, int& y) {
    MouseManager::SetMousePos(x, y);
    MouseManager::GetMousePos(x, y);
}

} // namespace

CGump* MouseManager::pCapture = nullptr;

void ResetHelpHover() {
    help = HelpHover{};
}

// A null gump clears the capture, and one that fails the check is not kept.
void MouseManager::SetCapture(CGump* gump) {
    pCapture = gump;
    if (gump && !CheckGump(gump, "MouseManager::SetCapture", "pCapture", "setting 'pCapture = 0'.")) {
        pCapture = nullptr;
    }
}

void MouseManager::ReleaseCaptureOf(CGump* gump) {
    // A gump can give up only its own capture; one held by another gump stays.
    if (pCapture == gump) {
        pCapture = nullptr;
    }
}

void MouseManager::OnLButtonDown(int x, int y) {
    TakePoint(x, y);
    // With a capture already held no search is made, so the press goes to that gump even when the
    // mouse is outside it.
    if (!pCapture) {
        pCapture = CGumpManager::GetGumpAt(x, y, nullptr, true);
        if (!pCapture) {
            return;
        }
    }
    if (!CaptureValid("MouseManager::OnLButtonDown")) {
        return;
    }
    // Copies, because ToGump converts its arguments in place.
    int gx = x;
    int gy = y;
    ToGump(pCapture, gx, gy);
    pCapture->HandleLButtonDown(gx, gy);
}

void MouseManager::OnLButtonUp(int x, int y) {
    TakePoint(x, y);
    if (!pCapture || !CaptureValid("MouseManager::OnLButtonUp")) {
        return;
    }
    if (IsHelpChild(pCapture)) {
        CGump* target = pCapture;
        // Cleared before the call, so the handler runs with no capture held. Unlike the branch
        // below, it gets the point in screen coordinates.
        pCapture = nullptr;
        target->HandleLButtonUp(x, y);
        return;
    }
    int gx = x;
    int gy = y;
    ToGump(pCapture, gx, gy);
    // The gump keeps the capture until it releases it or dies.
    pCapture->HandleLButtonUp(gx, gy);
}

void MouseManager::OnRButtonDown(int x, int y) {
    TakePoint(x, y);
    if (!pCapture) {
        CGump* found = nullptr;
        // A live modal gump is the only one searched, so a right press outside it finds nothing
        // and is dropped.
        if (CGumpManager::pModal && IsLiveGump(CGumpManager::pModal)) {
            CGump* modal = CGumpManager::pModal;
            int mx = x;
            int my = y;
            ToGump(modal, mx, my);
            if (modal->HitTest(mx, my)) {
                found = modal->GetGumpAt(mx, my, nullptr);
            }
        } else {
            for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
                if (!IsLiveGump(g)) {
                    // The walk stops instead of going on, because the next pointer would have to
                    // be read from a gump that is no longer live.
                    break;
                }
                int gx = x;
                int gy = y;
                ToGump(g, gx, gy);
                // The first visible gump hit, counted from the head, decides; even if its own
                // GetGumpAt finds nothing, the gumps after it are not tried. Bark gumps let the
                // press through.
                if (g->visible && !g->IsBarkGump() && g->HitTest(gx, gy)) {
                    found = g->GetGumpAt(gx, gy, nullptr);
                    break;
                }
            }
        }
        if (!found) {
            return;
        }
        pCapture = found;
    }
    if (!CaptureValid("MouseManager::OnRButtonDown")) {
        return;
    }
    int gx = x;
    int gy = y;
    ToGump(pCapture, gx, gy);
    pCapture->HandleRButtonDown(gx, gy);
}

void MouseManager::OnRButtonUp(int x, int y) {
    TakePoint(x, y);
    if (pCapture && CaptureValid("MouseManager::OnRButtonUp")) {
        if (IsHelpChild(pCapture)) {
            // Releasing over a part of the help window only drops the capture and calls no
            // handler; the window itself is dealt with below.
            pCapture = nullptr;
        } else {
            int gx = x;
            int gy = y;
            ToGump(pCapture, gx, gy);
            pCapture->HandleRButtonUp(gx, gy);
        }
    }
    // Read only after the handler above has run, since that may have closed or replaced the
    // window. A right release strictly inside it closes it, whichever gump held the capture.
    CGump* helpWindow = CGumpManager::helpTextGump;
    if (helpWindow && IsLiveGump(helpWindow) && StrictlyInside(helpWindow, x, y)) {
        delete helpWindow;
        CGumpManager::helpTextGump = nullptr;
    }
}

void MouseManager::Update() {
    PublishCursorState();
    // 1. The popup help.
    UpdateHelpHovering();
    // 2. The capture follows the mouse.
    int x = 0;
    int y = 0;
    GetMousePos(x, y);
    if (pCapture && CaptureValid("MouseManager::Update")) {
        int gx = x;
        int gy = y;
        ToGump(pCapture, gx, gy);
        // Sent on each Update while a capture is held, whether or not the mouse has moved.
        pCapture->HandleMouseDrag(gx, gy);
    }
    // 3. The gump under the mouse.
    CGump* gump = CGumpManager::GetGumpAt(x, y, nullptr, false);
    if (gump && !CheckGump(gump, "MouseManager::Update", "pGump", "setting 'pGump = 0'.")) {
        gump = nullptr;
    }
    // 4. The gump the mouse left.
    CGump* old = CGumpManager::mouseonGump;
    // The old gump may have been deleted since the previous Update, so it is checked before it is
    // told that the mouse left.
    if (old && old != gump) {
        if (CheckGump(old, "MouseManager::Update", "CGumpManager::mouseonGump",
                      "setting 'CGumpManager::mouseonGump = 0'.")) {
            old->HandleMouseMoveAway();
        }
    }
    // 5. Move and tick for the gump under the mouse (a handler may delete it).
    CGumpManager::mouseonGump = gump;
    // Tested again, because the old gump's HandleMouseMoveAway may have deleted this one.
    if (gump && IsLiveGump(gump)) {
        int gx = x;
        int gy = y;
        ToGump(gump, gx, gy);
        gump->HandleMouseMove(gx, gy);
        if (CheckGump(gump, "MouseManager::Update", "pGump",
                      "setting 'pGump = 0' and 'CGumpManager::mouseonGump = 0'.")) {
            gump->HandleMouseTick();
        } else {
            CGumpManager::mouseonGump = nullptr;
        }
    }
    // 6. And a tick for the capture.
    if (pCapture && IsLiveGump(pCapture)) {
        pCapture->HandleMouseTick();
    }
}

// Advances the help by at most one state per call and then decides whether an open help window
// stays.
void MouseManager::UpdateHelpHovering() {
    const uint32_t now = platform::GetClock().TickCount();
    int x = 0;
    int y = 0;
    GetMousePos(x, y);
    // 1. The dynamic world object under the mouse, in the world view's coordinates. With popup
    // help off no help is ever asked for, so the world is not searched on every tick for it.
    uint32_t candidate = 0;
    const GumpHooks& hooks = GetGumpHooks();
    if (hooks.pickHelpObject && settings.PopupHelpEnabled) {
        const DisplayState& d = Display();
        // The scroll offsets are subtracted to get view coordinates: x 500 with viewScrollX 100
        // asks for 400.
        candidate = hooks.pickHelpObject(x - d.viewScrollX, y - d.viewScrollY);
    }
    if (candidate == 0) {
        // Done in each state, so leaving the object during the wait also cancels the request; the
        // states still run through to 0. It also allows the same object to be asked about again
        // later.
        help.serial = 0;
    }
    switch (help.state) {
    case 0:
        help.stateTick = now;
        if (candidate != 0 && candidate != help.serial) {
            help.serial = candidate;
            help.lastX = x;
            help.lastY = y;
            help.state = 1;
        }
        break;
    case 1:
        if (x == help.lastX && y == help.lastY) {
            // The time runs from the start of the hover, not from the last movement. With a delay
            // of 500 and a start at 1000, a mouse that moved at 1480 and is unchanged at 1500
            // passes.
            if (now - help.stateTick >= static_cast<uint32_t>(settings.PopupHelpPreDelay)) {
                help.state = 2;
            }
        } else {
            help.lastX = x;
            help.lastY = y;
        }
        break;
    case 2:
        if (help.serial != 0 && settings.PopupHelpEnabled) {
            SendPopupHelpRequestPacket(help.serial);
        }
        help.requestTick = now;
        help.state = 3;
        break;
    case 3:
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // is 32 ms. Without a window the wait ends once 2000 ms have passed.
        if (CGumpManager::helpTextGump || now - help.requestTick > kHelpAnswerWaitMs) {
            help.state = 4;
        }
        break;
    default:
        // State 4. With the persistent setting on, no new hover begins until the window is gone;
        // with it off, the next call is back in state 0.
        if (!settings.PopupHelpPersistant || !CGumpManager::helpTextGump) {
            help.state = 0;
        }
        break;
    }
    // 7. An open help window stays while the mouse is inside it (or it is sticky or held).
    CGump* helpWindow = CGumpManager::helpTextGump;
    if (helpWindow) {
        if (!CheckGump(helpWindow, "MouseManager::UpdateHelpHovering", "CGumpManager::helpTextGump",
                       "setting 'CGumpManager::helpTextGump = 0'.")) {
            CGumpManager::helpTextGump = nullptr;
            return;
        }
        if (!StrictlyInside(helpWindow, x, y) && !settings.PopupHelpSticky && !IsHelpChild(pCapture)) {
            delete helpWindow;
            CGumpManager::helpTextGump = nullptr;
        }
    }
}

int MouseManager::HelpState() {
    return help.state;
}

uint32_t MouseManager::HelpHoverSerial() {
    return help.serial;
}

void MouseManager::SetCursorKind(int kind) {
    MouseState& s = Mouse();
    // Outside the game the requested kind is replaced by the pointer, though a wait in progress
    // still overrides it below.
    if (!inGameFlag) {
        kind = kKindPointer;
    }
    // Asking for the wait cursor directly opens a wait, so later calls with other kinds keep
    // showing it until EndWait brings the count back to 0.
    if (kind == kKindWait && s.waitCount.load() == 0) {
        s.waitCount = 1;
    }
    const int set = s.waitCount.load() > 0 ? kKindWait : kind;
    // exchange returns the previous kind, so setting the same kind again does not mark a change.
    if (s.forcedKind.exchange(set) != set) {
        MarkCursorChanged(s);
    }
}

int MouseManager::GetCursorKind() {
    return Mouse().forcedKind.load();
}

void MouseManager::BeginWait() {
    ++Mouse().waitCount;
}

// Only the count is lowered here; the kind is chosen again at the next SetCursorKind.
void MouseManager::EndWait() {
    MouseState& s = Mouse();
    int v = s.waitCount.load();
    // A failed exchange reloads v with the current count and the loop tests it again, so the count
    // does not drop below 0 even if several threads end a wait at once.
    while (v > 0 && !s.waitCount.compare_exchange_weak(v, v - 1)) {
    }
}

int MouseManager::WaitCount() {
    return Mouse().waitCount.load();
}

void MouseManager::PublishCursorState() {
    MouseState& s = Mouse();
    const GumpHooks& hooks = GetGumpHooks();
    bool war = false;
    // The hook takes precedence over the player object; with neither, the player counts as being
    // at peace.
    if (hooks.playerInWarMode) {
        war = hooks.playerInWarMode();
    } else if (pPlayerObject) {
        war = pPlayerObject->warMode != 0;
    }
    const DisplayState& d = Display();
    // Each value the cursor's choice reads; a change wakes a resting cursor timer.
    bool changed = s.warMode.exchange(war) != war;
    const int map = hooks.mapNumber ? hooks.mapNumber() : 0;
    // The |= operator evaluates its right side each time, so every value is stored even after an
    // earlier one has changed; || would skip the remaining exchanges.
    changed |= s.mapNumber.exchange(map) != map;
    changed |= s.viewLeft.exchange(d.viewScrollX) != d.viewScrollX;
    changed |= s.viewTop.exchange(d.viewScrollY) != d.viewScrollY;
    const int width = GraphicManager::getGameplayWindowPixelWidth();
    const int height = GraphicManager::getGameplayWindowPixelHeight();
    changed |= s.viewWidth.exchange(width) != width;
    changed |= s.viewHeight.exchange(height) != height;
    if (changed) {
        platform::NoteCursorActivity();
    }
}

// Returns 0 to 7 clockwise, with 0 straight up, 2 right, 4 down and 6 left, or -1 outside the view
// unless anywhere is set. The point exactly at the centre gives 0.
int MouseManager::GetMouseDirection(bool anywhere) {
    const MouseState& s = Mouse();
    int x = 0;
    int y = 0;
    GetMousePos(x, y);
    const int left = s.viewLeft;
    const int top = s.viewTop;
    const int w = s.viewWidth;
    const int h = s.viewHeight;
    // The left and top edges belong to the view, the right and bottom ones do not: with left 0 and
    // width 640, x may be 0 to 639.
    if (!anywhere && (x < left || x >= left + w || y < top || y >= top + h)) {
        return -1;
    }
    const int dx = x - (left + w / 2);
    const int dy = y - (top + h / 2);
    // Sectors meet at slopes 2 and 1/2, tested by multiplying so that no division is needed; y
    // grows downwards. For dx 100, a dy of -250 gives 0, -100 gives 1, 0 gives 2, 100 gives 3 and
    // 250 gives 4.
    if (dx > 0) {
        if (dy < -2 * dx) {
            return 0;
        }
        if (2 * dy < -dx) {
            return 1;
        }
        if (2 * dy < dx) {
            return 2;
        }
        if (dy >= 2 * dx) {
            return 4;
        }
        return 3;
    }
    if (dy > -2 * dx) {
        return 4;
    }
    if (2 * dy > -dx) {
        return 5;
    }
    if (2 * dy > dx) {
        return 6;
    }
    if (dy <= 2 * dx) {
        return 0;
    }
    return 7;
}

bool MouseManager::IsMouseNearCentre() {
    const MouseState& s = Mouse();
    int x = 0;
    int y = 0;
    GetMousePos(x, y);
    const long long dx = x - (s.viewLeft + s.viewWidth / 2);
    const long long dy = y - (s.viewTop + s.viewHeight / 2);
    // An ellipse wider than it is high: level with the centre, dx may reach 213 (9 * 213 * 213 =
    // 408321), and straight above or below it, dy may reach 160, which meets the limit exactly.
    return 9 * dx * dx + 16 * dy * dy <= kNearCentreLimit;
}

void MouseManager::GetObjectPosAt(int screenX, int screenY, int& x, int& y) {
    const CDrawItem* land = DrawManager::PickLandTileAt(screenX, screenY);
    // Without a land tile at the point both results are -1, which callers must test for before
    // using them as a position.
    x = land ? land->x : -1;
    y = land ? land->y : -1;
}

void RestoreDefaultCursor(int value) {
    // Both ranges include their ends: 8 and 38 select kind 0, while 9 and 39 select kKindPointer.
    // SetCursorKind may still replace the choice during a wait or outside the game.
    const bool pointer = (value >= 1 && value <= 8) || (value >= 31 && value <= 38);
    MouseManager::SetCursorKind(pointer ? 0 : MouseManager::kKindPointer);
}
