#pragma once
// The two controls of the account panel: a one-line 8-bit text field (shown as stars for a
// password) and the Save Password check box. They stand in for the framework's selectable line
// and toggle controls on this panel and draw with the panel's fonts and hues.
#include "gump/CGump.h"

#include <string>

class CLoginLineGump : public CGump {
public:
    struct Style {
        int maxChars = 16;
        int font = 5;
        int hue = 847;
        int hoverHue = 696;
        int selectedHue = 35;
        int leftMargin = 7;
        int topMargin = 0;
        bool password = false;
    };
    CLoginLineGump(int x, int y, int width, int height, const Style& style, int toolTip);

    // The text, then the caret while the field has the keyboard focus.
    void Draw(const Rect& clip) override;
    bool HitTest(int x, int y) override;
    // A click takes the focus and tells the parent (HandleChildSelected).
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    void HandleMouseMove(int x, int y) override;
    void HandleMouseMoveAway() override;
    // Characters 32-255 are added up to the maximum, 8 removes the last one, 9, 13 and 27 go to
    // the parent as tab, enter and escape.
    void HandleKey(int code) override;
    bool IsInputControlGump() const override { return true; }

    void SetText(const std::string& text);
    const std::string& Text() const { return text; }
    // The text as drawn (one '*' per character for a password).
    std::string Shown() const;

    Style style;
    std::string text;
    int selected = 0;
    int hovered = 0;
};

class CLoginCheckGump : public CGump {
public:
    CLoginCheckGump(int x, int y, int clearArt, int tickedArt, bool state, int toolTip);

    void Draw(const Rect& clip) override;
    bool HitTest(int x, int y) override;
    // A release over the box flips it (not while disabled) and tells the parent.
    void HandleLButtonUp(int x, int y) override;
    bool IsToggleControlGump() const override { return true; }

    int clearArt = 0;
    int tickedArt = 0;
    int state = 0;
    int disabled = 0;
};
