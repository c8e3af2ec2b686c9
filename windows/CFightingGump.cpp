/*
 * Lets the player choose between two modes, one of which has two sliders, and sends the choice
 * with the war mode packet. The constructor sets the controls from the three style bytes, and
 * HandleChildChanged keeps the mode buttons and the sliders' visibility in step. Changes stay in
 * the controls until Apply reads them, stores them back in the style bytes and sends them. The
 * apply and OK callbacks both lead there, and OK closes the window afterwards.
 */
#include "windows/CFightingGump.h"

#include "gump/CButtonGump.h"
#include "gump/CGumpManager.h"
#include "gump/CThumbGump.h"
#include "net/ActionBuilders.h"
#include "net/LoginBuilders.h"
#include "render/GumpArt.h"
#include "windows/MinimizedWindows.h"
#include "world/CPlayerMobile.h"

CFightingGump* pFightingGump = nullptr;

namespace {

constexpr const char* kFightingName = "fightingstyle gump";
constexpr int kWindowArt = 2110;
constexpr int kMinimizedArt = 2131;
constexpr int kSliderArt = 2117;
constexpr int kSliderPressedArt = 2118;
constexpr int kSliderX = 92;
constexpr int kFirstSliderY = 107;
constexpr int kSecondSliderY = 150;
constexpr int kTrackEnd = 197;
constexpr int kSliderSteps = 100;
constexpr int kStyleMode = 1;
constexpr size_t kWarModeBytes = 5;

struct Box {
    int x1, y1, x2, y2;
    ButtonCallback callback;
};
constexpr Box kArrows[] = {
    {81, 108, 91, 121, FightingFirstLessCallback},
    {198, 108, 206, 121, FightingFirstMoreCallback},
    {81, 150, 91, 164, FightingSecondLessCallback},
    {198, 150, 206, 164, FightingSecondMoreCallback},
};
// The callback is null here because the constructor passes MinimizeCallback itself.
constexpr Box kMinimizeBox = {254, 20, 277, 44, nullptr};

struct ArtButton {
    int x, y, art;
    ButtonCallback callback;
};
constexpr ArtButton kPushButtons[] = {
    {25, 177, 2119, CloseWindowCallback},
    {88, 178, 2122, FightingApplyCallback},
    {151, 177, 2125, FightingModeResetCallback},
    {213, 177, 2128, FightingOkCallback},
};
constexpr ArtButton kModeButtons[] = {
    {151, 64, 2111, nullptr},
    {85, 64, 2114, nullptr},
};

// Used when no hook supplies the bytes: mode, first value, second value. The starting mode 4 is
// not kStyleMode, so the window first opens with the second mode button on and the sliders hidden.
uint8_t ownStyle[3] = {4, 0, 0};
FightingStyleHooks styleHooks;

void MinimizeCallback(CGump* window) {
    if (window) {
        MinimizeWindow(window);
    }
}

// The arts of a button follow one another: b.art and b.art + 1 go to the constructor and b.art + 2
// is the hover art, so 2119 uses 2119, 2120 and 2121.
CButtonGump* ByArt(CGump* window, const ArtButton& b, int mode, int frame) {
    auto* button = new CButtonGump(b.x, b.y, window, mode, frame, b.callback, b.art, b.art + 1, 0);
    button->hoverArt = b.art + 2;
    CGumpManager::AddGump(button, window);
    return button;
}

CFightingGump* AsWindow(CGump* window) {
    return window && window->IsFightingGump() ? static_cast<CFightingGump*>(window) : nullptr;
}

void Step(CGump* window, int slider, bool less) {
    if (CFightingGump* w = AsWindow(window)) {
        CFightingGump::StepSlider(w->sliders[slider], less);
    }
}

// Mode and values from the window, stored and sent.
void Apply(CFightingGump* w) {
    // The window knows two modes, so any stored mode other than 1, such as the starting 4, becomes
    // 0 here. The slider values are read and sent even while the sliders are hidden.
    const int mode = w->modeButtons[0] && w->modeButtons[0]->curFrame ? kStyleMode : 0;
    const int first = CFightingGump::SliderValue(w->sliders[0]);
    const int second = CFightingGump::SliderValue(w->sliders[1]);
    uint8_t* style = FightingStyle();
    style[0] = static_cast<uint8_t>(mode);
    style[1] = static_cast<uint8_t>(first);
    style[2] = static_cast<uint8_t>(second);
    SendFightingStyle(mode, first, second);
}

} // namespace

FightingStyleHooks& GetFightingStyleHooks() {
    return styleHooks;
}

// Returns writable storage of at least three bytes, not a copy: Apply changes the style through
// this pointer. A hook that returns null falls back to the local bytes.
uint8_t* FightingStyle() {
    if (styleHooks.style) {
        if (uint8_t* style = styleHooks.style()) {
            return style;
        }
    }
    return ownStyle;
}

void SendFightingStyle(int mode, int first, int second) {
    uint8_t packet[kWarModeBytes];
    // The packet carries the war flag as well, so the current one is repeated to keep a style
    // change from switching it. Without a player it is 0.
    const uint8_t war = pPlayerObject && pPlayerObject->warMode ? 1 : 0;
    BuildWarModePacket(packet, war, static_cast<uint8_t>(mode), static_cast<uint8_t>(first),
                       static_cast<uint8_t>(second));
    SendOnClientSock(packet);
}

CFightingGump::CFightingGump(int px, int py) : CGump(px, py, nullptr, nullptr, 2, 0, 0) {
    gumpName = kFightingName;
    gumpArt = kWindowArt;
    GetGumpArtSize(kWindowArt, &width, &height);
    GetGumpArtSize(kMinimizedArt, &miniWidth, &miniHeight);
    pitch = width;
    // A frame is created only for art with a size, so missing art leaves that frame out.
    if (width > 0 && height > 0) {
        Bitmap16* frame = CreateFrame(0, width, height);
        DrawGumpArt(SpanCopy, kWindowArt, 0, 0, frame->Pixels(), frame->width, frame->height);
    }
    if (miniWidth > 0 && miniHeight > 0) {
        Bitmap16* small = CreateFrame(1, miniWidth, miniHeight);
        DrawGumpArt(SpanCopy, kMinimizedArt, 0, 0, small->Pixels(), small->width, small->height);
    }
    const uint8_t* style = FightingStyle();
    const bool styled = style[0] == kStyleMode;
    const int ys[2] = {kFirstSliderY, kSecondSliderY};
    for (int i = 0; i < 2; ++i) {
        auto* slider = new CThumbGump(kSliderX, ys[i], false, kTrackEnd, this, kSliderArt);
        slider->hoverArt = kSliderPressedArt;
        // The stored value is a position out of 100 on the track, the same scale that SliderValue
        // reads back.
        slider->SetPosition(style[1 + i], kSliderSteps);
        slider->visible = styled ? 1 : 0;
        CGumpManager::AddGump(slider, this);
        sliders[i] = slider;
    }
    for (const Box& b : kArrows) {
        CGumpManager::AddGump(new CButtonGump(b.x1, b.y1, b.x2, b.y2, this,
                                              static_cast<int>(ButtonMode::Repeat), 0, b.callback, 0),
                              this);
    }
    // The two start frames are opposites, so exactly one mode button is on from the start.
    modeButtons[0] = ByArt(this, kModeButtons[0], static_cast<int>(ButtonMode::Toggle), styled ? 1 : 0);
    modeButtons[1] = ByArt(this, kModeButtons[1], static_cast<int>(ButtonMode::Toggle), styled ? 0 : 1);
    CGumpManager::AddGump(new CButtonGump(kMinimizeBox.x1, kMinimizeBox.y1, kMinimizeBox.x2, kMinimizeBox.y2,
                                          this, static_cast<int>(ButtonMode::Push), 0, MinimizeCallback, 0),
                          this);
    for (const ArtButton& b : kPushButtons) {
        ByArt(this, b, static_cast<int>(ButtonMode::Push), 0);
    }
    pFightingGump = this;
}

CFightingGump::~CFightingGump() {
    // Cleared only if it still points to this window, because a later one may have replaced it.
    if (pFightingGump == this) {
        pFightingGump = nullptr;
    }
}

void CFightingGump::Draw(const Rect& clip) {
    DrawCurrentFrame(this, clip);
}

bool CFightingGump::HitTest(int px, int py) {
    return HitTestFramePixel(this, px, py);
}

void CFightingGump::HandleLButtonDown(int px, int py) {
    BeginDragOrClick(this, clickState, px, py);
}

void CFightingGump::HandleLButtonUp(int, int) {
    EndDragOrClick(this, clickState);
}

void CFightingGump::HandleRButtonUp(int, int) {
    CloseOnRButtonUp(this);
}

void CFightingGump::HandleMouseDrag(int px, int py) {
    DragAfterThreshold(this, clickState, px, py);
}

void CFightingGump::HandleMouseTick() {
    ResolveClickOrDrag(clickState);
}

// Makes the two mode buttons work as a pair. Switching one on switches the other off, and the
// sliders are shown while the first is on. The early return leaves the other button and the
// sliders as they were.
void CFightingGump::HandleChildChanged(CGump* child) {
    const bool isButton = child && child->IsButtonGump();
    if (isButton && child->curFrame == 0) {
        // A mode button clicked off goes on again: one of the two is always on.
        child->curFrame = 1;
        return;
    }
    for (CButtonGump* b : modeButtons) {
        if (b && b != child) {
            b->curFrame = 0;
        }
    }
    const bool styled = modeButtons[0] && modeButtons[0]->curFrame;
    for (CThumbGump* s : sliders) {
        if (s) {
            s->visible = styled ? 1 : 0;
        }
    }
}

// Gives the position as a whole percentage, rounded down: 30 pixels into a travel of 90 gives 33.
// A missing slider, or one without travel, gives 0 and avoids a division by zero.
int CFightingGump::SliderValue(const CThumbGump* slider) {
    if (!slider || slider->maxX <= slider->minX) {
        return 0;
    }
    return (slider->x - slider->minX) * 100 / (slider->maxX - slider->minX);
}

// Moves the slider by one pixel, not by one percent, and stops at the ends of its travel. The
// arrow buttons stay in place when the sliders are hidden, so a hidden slider is left alone here.
void CFightingGump::StepSlider(CThumbGump* slider, bool less) {
    if (!slider || !slider->visible) {
        return;
    }
    if (less && slider->x > slider->minX) {
        slider->x -= 1;
    } else if (!less && slider->x < slider->maxX) {
        slider->x += 1;
    }
}

void FightingFirstLessCallback(CGump* window) {
    Step(window, 0, true);
}

void FightingFirstMoreCallback(CGump* window) {
    Step(window, 0, false);
}

void FightingSecondLessCallback(CGump* window) {
    Step(window, 1, true);
}

void FightingSecondMoreCallback(CGump* window) {
    Step(window, 1, false);
}

void FightingApplyCallback(CGump* window) {
    if (CFightingGump* w = AsWindow(window)) {
        Apply(w);
    }
}

// Acts as if the second mode button had been clicked on. The slider positions are kept, and
// nothing is stored or sent until the player applies.
void FightingModeResetCallback(CGump* window) {
    if (CFightingGump* w = AsWindow(window)) {
        if (w->modeButtons[1]) {
            w->modeButtons[1]->curFrame = 1;
            w->HandleChildChanged(w->modeButtons[1]);
        }
    }
}

void FightingOkCallback(CGump* window) {
    if (CFightingGump* w = AsWindow(window)) {
        // The values are read from the window's controls, so this must come before the delete; the
        // window pointer is dead afterwards.
        Apply(w);
        delete w;
    }
}
