/*
 * Shows a small modal question and runs one of two callbacks from its buttons. Questions form a
 * chain through pPrevModal: a new one becomes CGumpManager::pModal, and destroying one hands that
 * state back or relinks the question above it. For the world view, AskAttack and AskCriminalAction
 * store a serial and an optional action under the dialog's address in a shared list. The answering
 * callbacks take that entry out before closing the dialog, because the destructor discards
 * whatever is left.
 */
#include "screens/CYesNoGump.h"

#include "gump/CGumpManager.h"
#include "gump/GumpScreen.h"
#include "gump/MouseManager.h"
#include "net/ActionBuilders.h"
#include "net/LoginBuilders.h"
#include "net/TargetBuilders.h"
#include "render/FontManager.h"
#include "render/GraphicManager.h"
#include "render/GumpArt.h"
#include "screens/LoginScreenButtons.h"
#include "windows/SharedWindowHandlers.h"
#include "world/CObj.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kTextX = 33;
constexpr int kTextY = 30;
constexpr int kTextWidth = 115;
// The right edge is kTextX plus kTextWidth, 33 + 115 = 148, so the clip and the text width have to
// change together.
constexpr Rect kTextClip{33, 30, 148, 63};
constexpr int kTextFont = 1;
constexpr int kTextHue = 902;
constexpr int kYesX = 100;
constexpr int kNoX = 37;
constexpr int kButtonY = 75;
constexpr int kYesArt = 2074;
constexpr int kYesPressedArt = 2075;
constexpr int kYesHoverArt = 2076;
constexpr int kNoArt = 2071;
constexpr int kNoPressedArt = 2072;
constexpr int kNoHoverArt = 2073;
constexpr size_t kAttackPacketLength = 5;

CButtonGump* AddButton(CYesNoGump* dialog, int x, int normal, int pressed, int hover,
                       ButtonCallback callback) {
    auto* b = new CButtonGump(x, kButtonY, dialog, static_cast<int>(ButtonMode::Push), 0, callback, normal,
                              pressed, 0);
    b->hoverArt = hover;
    CGumpManager::AddGump(b, dialog);
    return b;
}

struct Remembered {
    uint32_t serial = 0;
    std::function<void(uint32_t)> action;
};
// What each open question of the world view remembers.
std::vector<std::pair<const CGump*, Remembered>> remembered;

// Removes the entry as it returns it, so a second call for the same dialog gives serial 0 and an
// empty action. The loop must stop after the erase, which invalidates the iterator.
Remembered Take(const CGump* dialog) {
    Remembered r;
    for (auto it = remembered.begin(); it != remembered.end(); ++it) {
        if (it->first == dialog) {
            r = std::move(it->second);
            remembered.erase(it);
            break;
        }
    }
    return r;
}

void CloseDialog(CGump* dialog) {
    if (dialog && IsLiveGump(dialog)) {
        delete dialog;
    }
}

} // namespace

CYesNoGump::CYesNoGump(const char* message, ButtonCallback yes, ButtonCallback no, int value)
    : CGump(0, 0, nullptr, nullptr, 1, 0, 0), userValue(value) {
    gumpName = "YesNo gump";
    gumpArt = kArt;
    GetGumpArtSize(kArt, &width, &height);
    x = (GraphicManager::GetClientWidth() - width) / 2;
    y = (GraphicManager::GetClientHeight() - height) / 2;
    restoreX = miniX = x;
    restoreY = miniY = y;
    // The frame is at least 1 by 1 even if the art reports no size. The clip would then end at x
    // 1, left of its start at 33, so it is empty and the text is skipped.
    Bitmap16* picture = CreateFrame(0, std::max(width, 1), std::max(height, 1));
    DrawGumpArtInto(kArt, 0, 0, *picture);
    const Rect clip{kTextClip.left, kTextClip.top, std::min<int>(kTextClip.right, picture->width),
                    std::min<int>(kTextClip.bottom, picture->height)};
    if (message && !clip.IsEmpty()) {
        FontManager::DrawstringBuf(kTextX, kTextY, kTextFont, kTextHue, message, kTextWidth,
                                   picture->Pixels(), picture->width, clip, 0, 0, false);
    }
    yesButton = AddButton(this, kYesX, kYesArt, kYesPressedArt, kYesHoverArt, yes);
    noButton = AddButton(this, kNoX, kNoArt, kNoPressedArt, kNoHoverArt, no);
    pPrevModal = CGumpManager::pModal;
    CGumpManager::pModal = this;
}

CYesNoGump::~CYesNoGump() {
    if (CGumpManager::pModal == this) {
        CGumpManager::pModal = pPrevModal && IsLiveGump(pPrevModal) ? pPrevModal : nullptr;
    }
    // A question this one covered now covers what this one did.
    for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
        if (IsLiveGump(g) && std::string(g->gumpName) == "YesNo gump") {
            auto* other = static_cast<CYesNoGump*>(g);
            if (other->pPrevModal == this) {
                other->pPrevModal = pPrevModal;
            }
        }
    }
    // Drops the entry of a question closed without an answering callback. Otherwise a later dialog
    // allocated at the same address would find the old serial first.
    Take(this);
}

void CYesNoGump::Draw(const Rect& clip) {
    LoginScreenDraw(this, clip);
}

bool CYesNoGump::HitTest(int px, int py) {
    return HitTestFrameRect(this, px, py);
}

void CYesNoGump::HandleLButtonDown(int px, int py) {
    BeginWindowDrag(this, dragging, px, py);
}

void CYesNoGump::HandleLButtonUp(int, int) {
    EndWindowDrag(dragging);
}

void CYesNoGump::HandleRButtonUp(int, int) {
    ReleaseCaptureHandler();
}

void CYesNoGump::HandleMouseDrag(int px, int py) {
    DragWindow(this, dragging, px, py);
}

CYesNoGump* OpenYesNoQuestion(const char* message, ButtonCallback yes, ButtonCallback no, int userValue) {
    auto* dialog = new CYesNoGump(message, yes, no, userValue);
    CGumpManager::AddGump(dialog, nullptr);
    return dialog;
}

void EscapeClosesDialog(CGump* window) {
    if (window && IsLiveGump(window)) {
        // Goes through the window's own right-button handler, so the window's type decides what
        // Escape does.
        window->HandleRButtonUp(0, 0);
    }
}

CYesNoGump* AskAttack(uint32_t serial) {
    CYesNoGump* dialog =
        OpenYesNoQuestion(attackWarningWording ? kCriminalWarningText : kNotorietyWarningText,
                          AttackConfirmedCallback, CloseWindowCallback, 0);
    remembered.push_back({dialog, Remembered{serial, nullptr}});
    return dialog;
}

CYesNoGump* AskCriminalAction(uint32_t serial, std::function<void(uint32_t)> action) {
    CYesNoGump* dialog = OpenYesNoQuestion(kCriminalWarningText, CriminalActionConfirmedCallback,
                                           CriminalActionCancelledCallback, 0);
    remembered.push_back({dialog, Remembered{serial, std::move(action)}});
    return dialog;
}

void AttackConfirmedCallback(CGump* dialog) {
    const Remembered r = Take(dialog);
    uint8_t packet[kAttackPacketLength] = {};
    BuildAttackPacket(packet, r.serial);
    SendOnClientSock(packet);
    CloseDialog(dialog);
}

void CriminalActionConfirmedCallback(CGump* dialog) {
    // The entry is taken and the dialog closed before the action runs, so an action that opens
    // another question does not stack it on this one.
    const Remembered r = Take(dialog);
    CloseDialog(dialog);
    if (r.action) {
        r.action(r.serial);
    }
}

void CriminalActionCancelledCallback(CGump* dialog) {
    // Taking the entry without using the result drops the stored action unrun.
    Take(dialog);
    SendTargetCancel();
    CloseDialog(dialog);
}
