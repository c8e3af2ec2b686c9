/*
 * Supplies the default behaviour of chat widgets, which is to hand events up to the parent. Mouse
 * points go from this gump's coordinates to the screen's and then to the parent's, while a
 * selected line goes only to a parent that ChatParent accepts. Text entry, text scrolling and
 * scroll bar reports end here unless a derived class overrides them.
 */
#include "gump/ChatControl.h"

#include "render/Bitmap16.h"

#include <algorithm>

ChatControl::ChatControl() : CGump(0, 0, nullptr, nullptr, 1, 1, 1) {}

Bitmap16* ChatControl::ClearedFrame() {
    Bitmap16* picture = Frame(0);
    if (!picture) {
        return CreateFrame(0, width, height);
    }
    // Without the clamp the 16-bit cast would wrap: -1 would become 65535 and 65536 would become
    // 0.
    picture->Resize(static_cast<uint16_t>(std::clamp(width, 0, 0xFFFF)),
                    static_cast<uint16_t>(std::clamp(height, 0, 0xFFFF)));
    return picture;
}

ChatControl* ChatControl::ChatParent() const {
    // The live test must precede the virtual calls. A class that answers true to IsGMChatPart must
    // derive from ChatControl, or the cast is invalid.
    return pParent && IsLiveGump(pParent) && (pParent->IsChatControl() || pParent->IsGMChatPart())
               ? static_cast<ChatControl*>(pParent)
               : nullptr;
}

// Needs a parent; the callers test for one first.
void ChatControl::ToParent(int& px, int& py) const {
    GumpToScreenCoords(this, px, py);
    ScreenToGumpCoords(pParent, px, py);
}

void ChatControl::HandleLButtonDown(int px, int py) {
    if (pParent) {
        ToParent(px, py);
        pParent->HandleLButtonDown(px, py);
    }
}

void ChatControl::HandleLButtonUp(int px, int py) {
    if (pParent) {
        ToParent(px, py);
        pParent->HandleLButtonUp(px, py);
    }
}

void ChatControl::HandleRButtonUp(int px, int py) {
    if (pParent) {
        ToParent(px, py);
        pParent->HandleRButtonUp(px, py);
    }
}

void ChatControl::HandleMouseDrag(int px, int py) {
    if (pParent) {
        ToParent(px, py);
        pParent->HandleMouseDrag(px, py);
    }
}

void ChatControl::HandleMouseTick() {
    if (pParent) {
        pParent->HandleMouseTick();
    }
}

void ChatControl::HandleLineSelected(const char16_t* text, CGump*) {
    if (ChatControl* parent = ChatParent()) {
        parent->HandleLineSelected(text, this);
    }
}

void ChatControl::HandleTextScrolled(int, int, int) {}

bool ChatControl::HandleTextEntered(const char16_t*, CGump*) {
    return true;
}

void ChatControl::HandleScrollBarMoved(int, int, CGump*) {}
void ChatControl::HandleScrollBarStep(bool, CGump*) {}

CGump* ChatControl::GetGumpAtWithChildren(int px, int py, CGump* exclude) {
    if (!HitTest(px, py)) {
        return nullptr;
    }
    if (minimized) {
        return this;
    }
    int sx = px;
    int sy = py;
    GumpToScreenCoords(this, sx, sy);
    for (CGump* child = pFirstChild; child; child = child->pNext) {
        if (child == exclude || !child->visible) {
            continue;
        }
        int cx = sx;
        int cy = sy;
        ScreenToGumpCoords(child, cx, cy);
        if (child->HitTest(cx, cy)) {
            // A child that is hit may still return null, and then the search goes on with its next
            // sibling.
            if (CGump* hit = child->GetGumpAt(cx, cy, exclude)) {
                return hit;
            }
        }
    }
    return this;
}
