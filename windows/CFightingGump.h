#pragma once
// CFightingGump: the fighting style window. A mode is chosen with two mutually exclusive toggle
// buttons; in the first mode two values from 0 to 100 are set with two sliders, each with arrow
// buttons. Apply or OK sends the style in the war-mode packet. It can be minimised. One at a
// time, held in pFightingGump.
//
// Frames: 0 the window (art 2110), 1 the minimised picture (art 2131, also the minimised size).
#include "gump/CGump.h"
#include "windows/SharedWindowHandlers.h"

#include <cstdint>
#include <functional>

class CButtonGump;
class CThumbGump;

class CFightingGump : public CGump {
public:
    CFightingGump(int x, int y);
    // Clears pFightingGump.
    ~CFightingGump() override;

    // 3: frame 1 while minimised, else frame 0 and the children.
    void Draw(const Rect& clip) override;
    bool HitTest(int x, int y) override;
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    void HandleRButtonUp(int x, int y) override;
    void HandleMouseDrag(int x, int y) override;
    void HandleMouseTick() override;
    // 19: one mode button is always on; the sliders show in the first mode only.
    void HandleChildChanged(CGump* child) override;
    bool IsFightingGump() const override { return true; }

    // A slider's value, 0 to 100.
    static int SliderValue(const CThumbGump* slider);
    // Moves a visible slider's thumb by one pixel (left when less), within its track.
    static void StepSlider(CThumbGump* slider, bool less);

    DragClickState clickState;
    CThumbGump* sliders[2] = {};
    CButtonGump* modeButtons[2] = {};
};

extern CFightingGump* pFightingGump;

// Sends the style in the war-mode packet with the player's war flag.
void SendFightingStyle(int mode, int first, int second);

// The three fighting-style values (mode, first, second) the war-mode request sends; the shell
// points this at its own. Unset, the window keeps a copy of its own.
struct FightingStyleHooks {
    std::function<uint8_t*()> style;
};
FightingStyleHooks& GetFightingStyleHooks();
// The three values, from the hook or the window's own copy.
uint8_t* FightingStyle();

// The button callbacks.
void FightingFirstLessCallback(CGump* window);
void FightingFirstMoreCallback(CGump* window);
void FightingSecondLessCallback(CGump* window);
void FightingSecondMoreCallback(CGump* window);
void FightingApplyCallback(CGump* window);
void FightingModeResetCallback(CGump* window);
void FightingOkCallback(CGump* window);
