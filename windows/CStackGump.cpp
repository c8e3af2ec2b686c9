#include "windows/CStackGump.h"

#include "gump/CButtonGump.h"
#include "gump/CGumpManager.h"
#include "gump/CThumbGump.h"
#include "gump/GumpHooks.h"
#include "render/FontManager.h"
#include "render/GumpArt.h"
#include "windows/SharedWindowHandlers.h"
#include "world/CObj.h"
#include "world/CObjectManager.h"
#include "world/WorldHooks.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr int kPanelArt = 2140;
// Window widths are whole multiples of this many pixels.
constexpr int kWidthStep = 8;

// The slider: horizontal, from (28, 16) to the track end at x 136.
constexpr int kSliderX = 28;
constexpr int kSliderY = 16;
constexpr int kSliderTrackEnd = 136;
constexpr int kThumbArt = 2117;
constexpr int kThumbPressedArt = 2118;

// The OK button.
constexpr int kOkX = 102;
constexpr int kOkY = 37;
constexpr int kOkArt = 2141;
constexpr int kOkPressedArt = 2142;
constexpr int kOkHoverArt = 2076;

// The amount text, and the caret one pixel past its end.
constexpr int kTextFont = 1;
constexpr int kTextHue = 902;
constexpr int kTextX = 29;
constexpr int kTextTop = 42;
constexpr int kCaretGap = 1;
constexpr const char* kCaret = "_";
// The line whose metrics place the text.
constexpr const char* kMetricsLine = "Aq";

constexpr int kBackspace = 8;
constexpr int kEnter = 13;

int RoundUpToStep(int width) {
    return (width + kWidthStep - 1) / kWidthStep * kWidthStep;
}

// The value of a text of digits; 0 for an empty text. The texts are at most a few digits long
// (each is kept at or below the pile's amount), but the sum is bounded all the same.
int64_t DigitsValue(const std::string& digits) {
    int64_t value = 0;
    for (char c : digits) {
        value = std::min<int64_t>(value * 10 + (c - '0'), INT32_MAX);
    }
    return value;
}

CDynamicObj* DynamicOwner(CObj* owner) {
    return owner && owner->IsDynamic() ? static_cast<CDynamicObj*>(owner) : nullptr;
}

} // namespace

CStackGump::CStackGump(int px, int py, CObj* item) : CGump(px, py, nullptr, item, 1, 0, 0) {
    gumpName = "stack gump";
    gumpArt = kPanelArt;
    int artWidth = 0;
    int artHeight = 0;
    GetGumpArtSize(kPanelArt, &artWidth, &artHeight);
    width = pitch = RoundUpToStep(artWidth);
    height = artHeight;
    if (width > 0 && height > 0) {
        CreateFrame(0, width, height);
    }
    amount = maxAmount = item ? item->amount : 0;
    if (CDynamicObj* pile = DynamicOwner(item)) {
        pile->amountPicker = this;
    }
    amountText = std::to_string(amount);

    CGumpManager::SetFocus(this);
    DrawAmount();

    pSlider = new CThumbGump(kSliderX, kSliderY, false, kSliderTrackEnd, this, kThumbArt);
    pSlider->hoverArt = kThumbPressedArt;
    pSlider->SetPosition(amount, maxAmount);
    CGumpManager::AddGump(pSlider, this);

    pOkButton = new CButtonGump(kOkX, kOkY, this, static_cast<int>(ButtonMode::Push), 0, StackGumpOkCallback,
                                kOkArt, kOkPressedArt, 0);
    pOkButton->hoverArt = kOkHoverArt;
    CGumpManager::AddGump(pOkButton, this);
}

CStackGump::~CStackGump() {
    if (CDynamicObj* pile = DynamicOwner(pOwner); pile && pile->amountPicker == this) {
        pile->amountPicker = nullptr;
    }
}

void CStackGump::Draw(const Rect& clip) {
    StackDraw(this, clip);
}

bool CStackGump::HitTest(int px, int py) {
    return HitTestFrameRect(this, px, py);
}

void CStackGump::HandleLButtonDown(int px, int py) {
    grabX = px;
    grabY = py;
    dragging = 1;
    BringToFront(false);
    CGumpManager::SetFocus(this);
    DrawAmount();
}

void CStackGump::HandleLButtonUp(int, int) {
    EndWindowDrag(dragging);
}

void CStackGump::HandleRButtonUp(int, int) {
    CloseOnRButtonUp(this);
}

void CStackGump::HandleMouseDrag(int px, int py) {
    DragWindow(this, dragging, px, py);
}

void CStackGump::HandleScroll(int position, int range, CGump*) {
    // A slider without room to move reports a range of 0: it stands at both ends at once, and the
    // amount stays as it is.
    if (range <= 0) {
        return;
    }
    const int64_t chosen = static_cast<int64_t>(position) * maxAmount / range;
    amount = static_cast<int>(std::clamp<int64_t>(chosen, 0, maxAmount));
    amountText = std::to_string(amount);
    DrawAmount();
}

void CStackGump::HandleKey(int code) {
    if (code == kEnter) {
        StackGumpOkCallback(this);
        return;
    }
    const bool digit = code >= '0' && code <= '9';
    if (code != kBackspace && !digit) {
        return;
    }
    if (!typingStarted) {
        amountText.clear();
        typingStarted = 1;
    }
    if (code == kBackspace) {
        if (!amountText.empty()) {
            amountText.pop_back();
        }
    } else if (code != '0' || !amountText.empty()) {
        amountText.push_back(static_cast<char>(code));
        if (DigitsValue(amountText) > maxAmount) {
            amountText.pop_back();
        }
    }
    amount = static_cast<int>(DigitsValue(amountText));
    DrawAmount();
    if (pSlider && IsLiveGump(pSlider)) {
        pSlider->SetPosition(amount, maxAmount);
    }
}

void CStackGump::DrawAmount() {
    Bitmap16* picture = Frame(0);
    if (!picture) {
        return;
    }
    uint16_t* pixels = picture->Pixels();
    DrawGumpArt(SpanCopy, kPanelArt, 0, 0, pixels, picture->width, picture->height);
    int lineWidth = 0;
    int lineHeight = 0;
    int ascent = 0;
    FontManager::GetStringInfo(kTextFont, kMetricsLine, lineWidth, lineHeight, ascent);
    const Rect clip{0, 0, picture->width, picture->height};
    const int baseline = kTextTop + ascent;
    int textWidth = 0;
    if (!amountText.empty()) {
        int textHeight = 0;
        int textAscent = 0;
        FontManager::GetStringInfo(kTextFont, amountText.c_str(), textWidth, textHeight, textAscent);
        FontManager::DrawString(kTextX, baseline, kTextFont, kTextHue, amountText.c_str(), pixels,
                                picture->width, clip);
    }
    if (CGumpManager::pFocus == this) {
        FontManager::DrawString(kTextX + textWidth + kCaretGap, baseline, kTextFont, kTextHue, kCaret, pixels,
                                picture->width, clip);
    }
}

void StackGumpOkCallback(CGump* window) {
    if (!window || !IsLiveGump(window) || !window->IsStackGump()) {
        return;
    }
    CStackGump* picker = static_cast<CStackGump*>(window);
    const int chosen = picker->amount;
    CDynamicObj* pile = DynamicOwner(picker->pOwner);
    // The window goes first (capture released, window deleted); nothing touches it afterwards.
    picker->HandleRButtonUp(0, 0);
    if (pile && chosen != 0) {
        CObjectManager::GetObject(pile, chosen);
    }
}

bool DrawStackGumpWithoutFocus(CGump* oldFocus) {
    if (!oldFocus || !IsLiveGump(oldFocus) || !oldFocus->IsStackGump()) {
        return false;
    }
    static_cast<CStackGump*>(oldFocus)->DrawAmount();
    return true;
}

void RegisterStackGump() {
    CGumpManager::RegisterGumpFactory(CStackGump::kKind, [](CObj* owner, int, CGump*, int, int) -> CGump* {
        int artWidth = 0;
        int artHeight = 0;
        GetGumpArtSize(kPanelArt, &artWidth, &artHeight);
        if (artWidth <= 0 || artHeight <= 0) {
            return nullptr;
        }
        return new CStackGump(0, 0, owner);
    });
    // The pile is going: its picker closes without picking anything up, and without reaching back
    // to the pile it no longer has.
    GetWorldHooks().CloseAmountPicker = [](CGump* picker) {
        if (!picker || !IsLiveGump(picker)) {
            return;
        }
        picker->pOwner = nullptr;
        delete picker;
    };
}
