/*
 * Shows one spell's art in a small window and turns mouse input into either a move or a cast. The
 * constructor draws the picture once into frame 0, and Draw only stacks that frame. Press, release
 * and tick share clickState and clickTick to recognise a double click, while buttonDown and the
 * press point steer dragging.
 */
#include "windows/CSpellIconGump.h"

#include "gump/CGumpManager.h"
#include "gump/MouseManager.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "render/GumpArt.h"
#include "render/SpanOperators.h"
#include "windows/SharedWindowHandlers.h"
#include "windows/Spells.h"

#include <algorithm>

namespace {

constexpr int kFirstIconArt = 2240;

uint32_t DoubleClickTime() {
    SharedHandlerHooks& shared = GetSharedHandlerHooks();
    return shared.doubleClickTime ? shared.doubleClickTime() : platform::DoubleClickTime();
}

} // namespace

CSpellIconGump::CSpellIconGump(int px, int py, int index)
    : CGump(px, py, nullptr, nullptr, 1, 0, 0), spellIndex(std::clamp(index, 0, kSpellCount - 1)) {
    gumpName = "spellicon gump";
    gumpArt = kFirstIconArt + spellIndex;
    // Both sizes start at 0, so missing art still leaves an 8 by 1 frame with nothing drawn in it;
    // a 44 pixel wide picture gets a 48 pixel wide frame.
    int w = 0;
    int h = 0;
    GetGumpArtSize(static_cast<uint32_t>(gumpArt), &w, &h);
    // The picture's rows are kept a multiple of 8 pixels wide.
    width = std::max((w + 7) / 8 * 8, 8);
    height = std::max(h, 1);
    pitch = width;
    Bitmap16* picture = CreateFrame(0, width, height);
    if (picture && w > 0) {
        DrawGumpArt(SpanCopyOpaque, static_cast<uint32_t>(gumpArt), 0, 0, picture->Pixels(), width, height);
    }
    restoreX = miniX = x;
    restoreY = miniY = y;
}

void CSpellIconGump::Draw(const Rect& clip) {
    if (visible) {
        StackDraw(this, clip);
    }
}

bool CSpellIconGump::HitTest(int px, int py) {
    return visible && px >= 0 && py >= 0 && px < width && py < height;
}

void CSpellIconGump::HandleLButtonDown(int px, int py) {
    pressX = px;
    pressY = py;
    BringToFront(false);
    MouseManager::SetCapture(this);
    buttonDown = 1;
    // With a limit of 500, presses at ticks 1000 and 1300 pair up; one at 1600 starts a new pair.
    if (clickState == 1 && platform::GetClock().TickCount() - clickTick <= DoubleClickTime()) {
        clickState = 2;
    } else {
        clickState = 1;
        clickTick = platform::GetClock().TickCount();
    }
}

void CSpellIconGump::HandleLButtonUp(int, int) {
    ReleaseCaptureHandler();
    buttonDown = 0;
    // The cast waits for the second release, and clearing the state first makes a third press
    // count as a first one.
    if (clickState == 2) {
        clickState = 0;
        CastSpellFromIcon(spellIndex);
    }
}

void CSpellIconGump::HandleRButtonUp(int, int) {
    CloseOnRButtonUp(this);
}

void CSpellIconGump::HandleMouseDrag(int px, int py) {
    if (buttonDown) {
        // The press point stays unchanged during the drag: pressed at 10 and now at 14 gives a
        // step of 4.
        Move(px - pressX, py - pressY, true);
    }
}

void CSpellIconGump::HandleMouseTick() {
    // Only a lone first press expires; state 2 survives, so a second press held for long still
    // casts.
    if (clickState == 1 && platform::GetClock().TickCount() - clickTick > DoubleClickTime()) {
        clickState = 0;
    }
}

void CSpellIconGump::TakePress() {
    pressX = width / 2;
    pressY = height / 2;
    buttonDown = 1;
    // No click is pending, so the release that ends the drag cannot cast.
    clickState = 0;
    BringToFront(false);
    MouseManager::SetCapture(this);
}

CSpellIconGump* CSpellIconGump::Find(int index) {
    for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
        // The type test must come before the cast, since the list holds windows of other kinds.
        if (g->IsSpellIconGump() && IsLiveGump(g) && static_cast<CSpellIconGump*>(g)->spellIndex == index) {
            return static_cast<CSpellIconGump*>(g);
        }
    }
    return nullptr;
}
