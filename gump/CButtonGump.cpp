/*
 * Turns mouse events on a button into picture changes and calls of the parent's callback. Push and
 * toggle buttons fire on release; a repeat button fires on the press and then again from the mouse
 * tick. The callback receives just the parent, so a button with a parameter first copies it into
 * the parent's lastButtonParam. The callback may destroy the button, so Fire tells whether it
 * still lives, and code after a false result must not touch a member.
 */
#include "gump/CButtonGump.h"

#include "gump/GumpScreen.h"
#include "gump/MouseManager.h"
#include "render/GumpArt.h"

#include <algorithm>

namespace {
constexpr const char* kButtonName = "Button gump";
} // namespace

// Relies on StoreParameter having run just before. A button without hasParameter leaves the value
// an earlier button stored, and that value is passed on.
void NotifyParentCallback(CGump* parent) {
    if (parent) {
        parent->HandleButtonPress(parent->lastButtonParam);
    }
}

CButtonGump::CButtonGump(int x, int y, CGump* parent, int mode, int initialFrame, ButtonCallback callback,
                         int normalArt, int pressedArt, int liveWhenMinimized)
    : CGump(x, y, parent, nullptr, 2, 0, 0), mode(mode), pressedArt(pressedArt),
      liveWhenMinimized(liveWhenMinimized), pixelHitTest(1), callback(callback) {
    gumpName = kButtonName;
    gumpArt = normalArt;
    curFrame = initialFrame;
    const int sizeArt = normalArt != 0 ? normalArt : pressedArt;
    if (sizeArt > 0) {
        GetGumpArtSize(static_cast<uint32_t>(sizeArt), &width, &height);
    }
    pitch = width;
}

// No art is set and pixelHitTest stays 0, so Draw shows nothing and HitTest takes the whole
// rectangle.
CButtonGump::CButtonGump(int x1, int y1, int x2, int y2, CGump* parent, int mode, int initialFrame,
                         ButtonCallback callback, int liveWhenMinimized)
    : CGump(x1, y1, parent, nullptr, 2, 0, 0), mode(mode), liveWhenMinimized(liveWhenMinimized),
      callback(callback) {
    gumpName = kButtonName;
    gumpArt = 0;
    curFrame = initialFrame;
    width = x2 - x1 + 1;
    // From 10 to 20 is 11 pixels, made 12; from 10 to 19 is 10 and stays.
    if (width % 2 != 0) {
        ++width;
    }
    height = y2 - y1 + 1;
    pitch = width;
}

CButtonGump::~CButtonGump() = default;

void CButtonGump::StoreParameter() {
    if (hasParameter && pParent) {
        pParent->lastButtonParam = parameter;
    }
}

// A missing callback counts as survived, so a toggle without one still reaches HandleChildChanged.
bool CButtonGump::Fire() {
    if (!callback) {
        return true;
    }
    callback(pParent);
    return IsLiveGump(this);
}

void CButtonGump::Draw(const Rect& clip) {
    if (!visible) {
        return;
    }
    const Rect r = ScreenRect();
    if (!RectsOverlap(r, clip)) {
        return;
    }
    // With its own pictures curFrame alone chooses; hover, blink and the disabled hue have no
    // effect.
    if (ownPictures) {
        if (const Bitmap16* picture = Frame(curFrame)) {
            BlitToGumpScreen(SpanCopyOpaque, *picture, r.left, r.top, clip);
        }
        return;
    }
    int art = 0;
    // The pressed picture wins over hover, and hover over blink. A disabled button ignores hover
    // but can still blink.
    if (curFrame == 1) {
        art = pressedArt;
    } else if (hovered && hoverArt != 0 && !disabled) {
        art = hoverArt;
    } else {
        art = gumpArt;
        if (blinkOn && blinkArt != 0) {
            art = blinkArt;
        }
    }
    const Bitmap16* picture = art > 0 ? GumpArtPicture(art) : nullptr;
    if (!picture) {
        return;
    }
    if (disabled) {
        SetSpanHue(kDisabledHue - 1);
        BlitToGumpScreen(SpanHueOpaque, *picture, r.left, r.top, clip);
    } else {
        BlitToGumpScreen(SpanCopyOpaque, *picture, r.left, r.top, clip);
    }
}

bool CButtonGump::HitTest(int px, int py) {
    if (!visible || px < 0 || py < 0 || px >= width || py >= height) {
        return false;
    }
    if (!pixelHitTest || ownPictures) {
        return true;
    }
    // The normal art decides even while another picture is shown, so the area that can be hit
    // stays the same during hover, press and blink.
    return gumpArt > 0 && GetGumpArtPixel(static_cast<uint32_t>(gumpArt), px, py) != 0;
}

void CButtonGump::HandleLButtonDown(int, int) {
    if (pParent) {
        pParent->BringToFront(false);
        pParent->pPressedChild = nullptr;
        pParent->repeatCount = 0;
    }
    pressed = 1;
    if (disabled) {
        return;
    }
    if (mode == static_cast<int>(ButtonMode::Push)) {
        curFrame = 1;
    } else if (mode == static_cast<int>(ButtonMode::Repeat)) {
        curFrame = 1;
        StoreParameter();
        // The callback may have deleted this button, so repeatCountdown is written only if it
        // lives.
        if (!Fire()) {
            return;
        }
        repeatCountdown = kRepeatDelay;
    }
}

void CButtonGump::HandleLButtonUp(int, int) {
    pressed = 0;
    // Capture and press state are cleared before firing, while the button surely exists, and for a
    // disabled button too.
    MouseManager::ReleaseCaptureOf(this);
    if (pParent) {
        pParent->pPressedChild = nullptr;
        pParent->repeatCount = 0;
    }
    if (disabled) {
        return;
    }
    if (mode == static_cast<int>(ButtonMode::Push)) {
        curFrame = 0;
        StoreParameter();
        Fire();
    } else if (mode == static_cast<int>(ButtonMode::Toggle)) {
        // Flipped before firing, so that the callback and HandleChildChanged both see the new
        // state.
        curFrame = curFrame == 0 ? 1 : 0;
        StoreParameter();
        CGump* parent = pParent;
        if (Fire() && parent) {
            parent->HandleChildChanged(this);
        }
    } else {
        curFrame = 0;
    }
}

void CButtonGump::HandleRButtonDown(int px, int py) {
    if (pParent) {
        pParent->HandleRButtonDown(px, py);
    }
}

void CButtonGump::HandleRButtonUp(int px, int py) {
    if (pParent) {
        pParent->HandleRButtonUp(px, py);
    }
}

void CButtonGump::HandleMouseMove(int, int) {
    RestoreDefaultCursor(0);
    hovered = 1;
}

void CButtonGump::HandleMouseMoveAway() {
    hovered = 0;
}

void CButtonGump::HandleMouseTick() {
    if (!pressed || mode != static_cast<int>(ButtonMode::Repeat) || disabled) {
        return;
    }
    // After a press the countdown goes from 5 to 0 in five ticks; the sixth fires, and so does
    // every later tick while the button is held.
    if (repeatCountdown > 0) {
        --repeatCountdown;
        return;
    }
    if (callback) {
        StoreParameter();
        Fire();
    }
}

void CButtonGump::Update() {
    blinkOn = 0;
    ++blinkCounter;
    // With period 10 and duration 1, updates 1 to 10 are off, 11 and 12 are on, and the 12th
    // resets the counter: on for two updates in twelve.
    if (blinkCounter > blinkPeriod) {
        blinkOn = 1;
        if (blinkCounter > blinkPeriod + blinkDuration) {
            blinkCounter = 0;
        }
    }
}
