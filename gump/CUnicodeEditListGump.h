#pragma once
// CUnicodeEditListGump: a scrolling column of CUnicodeInputControlGump lines that grows and
// shrinks as the user types: a line emptied by the user is removed, and typing into the empty
// last line adds a new one. In new-entry mode the empty last line reads "(new)", lines are not
// focusable, a click selects a line and delete removes it.
#include "gump/CGump.h"

#include <cstdint>

class CButtonGump;
class CUnicodeInputControlGump;

struct UnicodeEditLine {
    CUnicodeInputControlGump* control = nullptr;
    UnicodeEditLine* next = nullptr;
    UnicodeEditLine* previous = nullptr;
};

class CUnicodeEditListGump : public CGump {
public:
    static constexpr int kLineX = 10;
    static constexpr int kFirstLineY = 7;
    static constexpr int kLineWidth = 136;
    static constexpr int kLineHeight = 29;
    static constexpr int kLineFont = 1;
    static constexpr int kLineHue = 902;
    static constexpr int kSelectedHue = 88;

    CUnicodeEditListGump(int x, int y, int ignored1, int ignored2, int backgroundArt, int maximumLines,
                         int maximumCharacters);
    ~CUnicodeEditListGump() override;

    // The picture, then the children.
    void Draw(const Rect& clip) override;
    bool HitTest(int x, int y) override;
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    void HandleRButtonUp(int x, int y) override;
    // A pending click resolves past 4 pixels; while pressed the window moves with the mouse.
    void HandleMouseDrag(int x, int y) override;
    void HandleMouseTick() override;
    void HandleKey(int code) override;
    void HandleChildChanged(CGump* child) override;
    void HandleTab() override;
    void HandleChildSelected(CGump* child) override;
    bool IsUnicodeEditListGump() const override { return true; }

    void AddLine(const char16_t* text, int value);
    // Each byte widened to one character (at most 1023), then AddLine.
    void AddLineA(const char* text, int value);
    void RemoveLine(UnicodeEditLine* line);
    void Deselect();
    void ScrollUp();
    void ScrollDown();

    CButtonGump* upArrow = nullptr;
    CButtonGump* downArrow = nullptr;
    int singleClickResolved = 0;
    int pressed = 0;
    uint32_t pressTick = 0;
    int clickState = 0;
    int newEntryMode = 0;
    UnicodeEditLine* firstLine = nullptr;
    UnicodeEditLine* lastLine = nullptr;
    UnicodeEditLine* firstVisibleLine = nullptr;
    UnicodeEditLine* selectedLine = nullptr;
    uint16_t selectedHue = 0;
    uint16_t lineX = kLineX;
    int lineCount = 0;
    int maximumLines = 0;
    int topIndex = 0;
    int maximumCharacters = 0;
    int pressX = 0;
    int pressY = 0;

private:
    UnicodeEditLine* FindLine(const CGump* control) const;
    void RedrawBackground();
    void PlaceLines();
    void SetLineHue(UnicodeEditLine* line, uint16_t newHue);
    int LineStep() const;
};
