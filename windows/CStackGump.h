#pragma once
// CStackGump: the amount picker. Picking up a pile of more than one item without an amount opens
// it under the mouse, already following it; the player sets how many to take with the slider or
// by typing digits and accepts with the OK button or Enter, which picks that many up. A right
// click closes it without picking anything up, and it closes by itself when its pile goes.
#include "gump/CGump.h"

#include <string>

class CButtonGump;
class CThumbGump;

class CStackGump : public CGump {
public:
    // The gump kind CGumpManager::OpenGump makes this window for.
    static constexpr int kKind = 49;

    // The window for a pile (its owner): the slider at the full amount, the keyboard focus taken.
    CStackGump(int x, int y, CObj* item);

    // --- virtual operations, in table order ---
    // 0: the pile forgets its picker.
    ~CStackGump() override;
    // 3: frame 0, then the slider and the button.
    void Draw(const Rect& clip) override;
    // 4: anywhere inside the frame.
    bool HitTest(int x, int y) override;
    // 5: starts following the mouse and takes the keyboard focus.
    void HandleLButtonDown(int x, int y) override;
    // 6: stops following the mouse.
    void HandleLButtonUp(int x, int y) override;
    // 8: closes without picking anything up.
    void HandleRButtonUp(int x, int y) override;
    // 11: follows the mouse while dragging.
    void HandleMouseDrag(int x, int y) override;
    // 13: the slider's position sets the amount.
    void HandleScroll(int position, int range, CGump* source) override;
    // 17: digits and Backspace edit the amount, Enter accepts it.
    void HandleKey(int code) override;
    bool IsStackGump() const override { return true; }

    // Redraws the window's picture with the amount, and the caret while it has the keyboard focus.
    void DrawAmount();

    // The window follows the mouse (set by the pick-up that opens it, and by a press).
    int dragging = 0;
    // A digit or Backspace was typed since the window opened.
    int typingStarted = 0;
    int amount = 0;
    int maxAmount = 0;
    std::string amountText;
    CThumbGump* pSlider = nullptr;
    CButtonGump* pOkButton = nullptr;
};

// The OK button's callback (it receives the picker); Enter calls it too. It closes the window,
// then picks the chosen amount of the pile up unless the amount is 0.
void StackGumpOkCallback(CGump* window);

// The picker's own part of losing the keyboard focus: it redraws without its caret. False for any
// other gump.
bool DrawStackGumpWithoutFocus(CGump* oldFocus);

// Registers the picker as the window of gump kind 49 (it is not made when its gump art is
// missing) and lets a pile that goes close its picker.
void RegisterStackGump();
