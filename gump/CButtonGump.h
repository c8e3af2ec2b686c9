#pragma once
// CButtonGump: the push, toggle and auto-repeat button of every window. It reports to its
// parent through the callback the parent supplies (called with the parent) and, for a toggle,
// through the parent's HandleChildChanged.
#include "gump/CGump.h"

using ButtonCallback = void (*)(CGump* parent);

enum class ButtonMode : int { Push = 0, Toggle = 1, Repeat = 2 };

// The parent's HandleButtonPress with its button-parameter field.
void NotifyParentCallback(CGump* parent);

class CButtonGump : public CGump {
public:
    // A picture button: the size of the normal art (or of the pressed art without one).
    CButtonGump(int x, int y, CGump* parent, int mode, int initialFrame, ButtonCallback callback,
                int normalArt, int pressedArt, int liveWhenMinimized);
    // An invisible hot spot from (x1, y1) to (x2, y2), both included; the width is made even.
    CButtonGump(int x1, int y1, int x2, int y2, CGump* parent, int mode, int initialFrame,
                ButtonCallback callback, int liveWhenMinimized);
    ~CButtonGump() override;

    void Draw(const Rect& clip) override;
    bool HitTest(int x, int y) override;
    void HandleLButtonDown(int x, int y) override;
    // The release fires wherever the mouse is.
    void HandleLButtonUp(int x, int y) override;
    // Right-button events go to the parent unchanged.
    void HandleRButtonDown(int x, int y) override;
    void HandleRButtonUp(int x, int y) override;
    void HandleMouseMove(int x, int y) override;
    void HandleMouseMoveAway() override;
    void HandleMouseTick() override;
    // The blink counter (called by the parent's own update).
    void Update() override;
    bool IsButtonGump() const override { return true; }

    // Tick calls before the first repeat of a held auto-repeat button.
    static constexpr int kRepeatDelay = 5;
    // Drawn through this hue while disabled.
    static constexpr int kDisabledHue = 960;

    int mode = 0;
    int repeatCountdown = 0;
    int parameter = 0;
    int pressedArt = 0;
    int hoverArt = 0;
    int blinkPeriod = 10;
    int blinkDuration = 1;
    int blinkArt = 0;
    int hasParameter = 0;
    int disabled = 0;
    int liveWhenMinimized = 0;
    int ownPictures = 0;
    int hovered = 0;
    int pixelHitTest = 0;
    ButtonCallback callback = nullptr;
    int pressed = 0;
    int blinkOn = 0;
    int blinkCounter = 0;

private:
    void StoreParameter();
    // Calls the callback; false when the button died in it.
    bool Fire();
};
