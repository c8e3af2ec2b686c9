#pragma once
// CEditListGump: a scrolling column of editable 8-bit lines that always ends in a "(new)" line
// (the filter page's ignore list). Committing text on the "(new)" line makes it a real line and
// appends a fresh "(new)"; emptying an inner line removes it; a selected line goes with Delete.
// A first click on a line selects it (the list takes the keyboard focus, so Delete reaches it);
// a click on the selected line edits it.
#include "gump/CGump.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CButtonGump;
class CInputControlGump;

struct EditListLine {
    CInputControlGump* control = nullptr;
    EditListLine* next = nullptr;
    EditListLine* previous = nullptr;
};

class CEditListGump : public CGump {
public:
    static constexpr int kLineX = 10;
    static constexpr int kLineWidth = 136;
    static constexpr int kLineHeight = 17;
    static constexpr int kMaxLineLength = 29;
    static constexpr int kLineFont = 1;
    static constexpr int kLineHue = 902;
    static constexpr int kSelectedHue = 88;
    static constexpr int kFirstLineY = 3;
    static constexpr const char* kNewLineText = "(new)";

    CEditListGump(int x, int y, int ignored1, int ignored2, int backgroundArt, int maximumLines);
    ~CEditListGump() override;

    void Draw(const Rect& clip) override;
    bool HitTest(int x, int y) override;
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    void HandleRButtonUp(int x, int y) override;
    void HandleMouseTick() override;
    void HandleKey(int code) override;
    void HandleChildChanged(CGump* child) override;
    void HandleTab() override;
    void HandleChildSelected(CGump* child) override;
    bool IsEditListGump() const override { return true; }

    void AddLine(const char* text, int value);
    void RemoveLine(EditListLine* line);
    // The focus left the list: the selection ends.
    void KillFocus();
    void RedrawBackground();
    void ScrollUp();
    void ScrollDown();
    // Places the lines and the arrows for the given left edge of the lines.
    void SetLineX(int newX);

    // The lines from the head (text and value), the "(new)" line included.
    std::vector<std::pair<std::string, int32_t>> Lines() const;
    // The lines that hold a name: neither empty nor the "(new)" line at the end.
    std::vector<std::pair<std::string, int32_t>> Entries() const;
    // The y of a row counted from the first visible line.
    static int RowY(int row);

    CButtonGump* upArrow = nullptr;
    CButtonGump* downArrow = nullptr;
    EditListLine* head = nullptr;
    EditListLine* tail = nullptr;
    EditListLine* firstVisible = nullptr;
    EditListLine* selected = nullptr;
    uint16_t selectedHue = 0;
    int lineCount = 0;
    int maximumLines = 0;
    int firstVisibleIndex = 0;
    int lineX = kLineX;
    int clickState = 0;
    uint32_t pressTick = 0;

private:
    EditListLine* FindLine(const CGump* control) const;
    void PlaceLines();
    void Select(EditListLine* line);
};
