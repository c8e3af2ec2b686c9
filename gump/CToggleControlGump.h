#pragma once
// CToggleControlGump: a check box with a label to its right. A click (button down and up on it)
// inverts its state, repaints it and tells the parent through HandleChildChanged; a disabled box
// neither changes nor tells. The label is painted once, at construction, into the box's own
// picture; the box art is repainted over it on every state or hover change.
#include "gump/CGump.h"

#include <cstdint>

class CToggleControlGump : public CGump {
public:
    // The label goes right of the off art, 4 pixels apart; null or empty means no label. The
    // parent argument is not stored (linking is CGumpManager::AddGump).
    CToggleControlGump(int x, int y, CGump* parent, int offArt, int onArt, int font, int hue,
                       const char* label, int initialState, int disabledOffArt, int disabledOnArt);

    void Draw(const Rect& clip) override;
    // Anywhere on the box or its label.
    bool HitTest(int x, int y) override;
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    // Released and handed to the parent (whose right-button release usually closes it).
    void HandleRButtonUp(int x, int y) override;
    void HandleMouseMove(int x, int y) override;
    void HandleMouseMoveAway() override;
    bool IsToggleControlGump() const override { return true; }

    // Repaints the box art for the state, the hover and the disabled flag.
    void Render();

    int offArt = 0;
    int onArt = 0;
    int disabledOffArt = 0;
    int disabledOnArt = 0;
    // Set by the creator after construction; 0 when absent.
    int hoverOffArt = 0;
    int hoverOnArt = 0;
    // 0 off, 1 on.
    uint8_t state = 0;
    int disabled = 0;
    int hovered = 0;
    int pressed = 0;
    int pressX = 0;
    int pressY = 0;

private:
    bool HasHoverArt() const { return hoverOffArt != 0; }
};
