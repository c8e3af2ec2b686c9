#pragma once
// CMacroListGump: the scrolling list of step rows that edits one macro on the macro page. While
// it holds fewer than 10 rows, an empty last row waits for a new step.
#include "gump/CGump.h"
#include "gump/Macros.h"

#include <vector>

class CButtonGump;
class CMacroCmdGump;

class CMacroListGump : public CGump {
public:
    static constexpr int kRowX = 10;
    static constexpr int kFirstRowY = 14;
    static constexpr int kRowWidth = 270;
    static constexpr int kRowHeight = 26;
    static constexpr int kTopLimit = 8;

    // The list is made wide enough for its rows and their arrows.
    CMacroListGump(int x, int y, int width, int height, int backgroundArt, int maximumRows);

    void Draw(const Rect& clip) override;
    bool HitTest(int x, int y) override;
    void HandleLButtonDown(int x, int y) override;
    void HandleRButtonUp(int x, int y) override;
    void HandleChildChanged(CGump* row) override;

    void AddStep(int action, int parameter, const char* text);
    // Removes the row (and deletes it); an empty last row is kept while there is room.
    void DeleteStep(CMacroCmdGump* row);
    // Every row goes.
    void Clear();
    // The rows for these steps and, while fewer than the maximum, an empty row.
    void ShowSteps(const std::vector<MacroAction>& steps);
    void ScrollUp();
    void ScrollDown();

    // The steps of the rows with an action, top to bottom (at most the maximum).
    std::vector<MacroAction> Steps() const;

    std::vector<CMacroCmdGump*> rows; // top to bottom
    CButtonGump* upArrow = nullptr;
    CButtonGump* downArrow = nullptr;
    int maximumRows = 10;
    int topRow = 0; // rows scrolled above the box

private:
    void PlaceRows();
    void KeepEmptyRow();
    void RedrawBackground();
};
