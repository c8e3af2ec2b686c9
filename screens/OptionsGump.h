#pragma once
// OptionsGump: the client's settings window. Its tabs, their captions and descriptions and the
// rows on each tab come from the language section "options" (a small layout language), so a
// translator can move settings between tabs. Each row edits a private copy of an option key's
// value; Apply stores them, Cancel drops them. Tab 4 is the macro page and tab 9 the filter
// page, both built in code. One exists at a time (gump kind 5000).
#include "app/CUnicodeString.h"
#include "gump/CGump.h"
#include "gump/Macros.h"

#include <memory>
#include <vector>

class CButtonGump;
class CEditListGump;
class CHueGump;
class CInputControlGump;
class CMacroListGump;
class CToggleControlGump;
class CUnicodeEditListGump;
class ColorOptionItem;
class OptScrollBar;
class OptionItem;

class OptionsGump : public CGump {
public:
    static constexpr int TABS = 10;
    static constexpr int MACRO_TAB = 4;
    static constexpr int FILTER_TAB = 9;

    // An empty window (no layout, no controls); the full window comes from OpenOptionsGump.
    OptionsGump();
    explicit OptionsGump(bool build);
    ~OptionsGump() override;

    void Draw(const Rect& clip) override;
    bool HitTest(int x, int y) override;
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    // Closes the window.
    void HandleRButtonUp(int x, int y) override;
    void HandleMouseDrag(int x, int y) override;
    void HandleChildChanged(CGump* child) override;
    void HandleButtonPress(int param) override;
    bool IsOptionsGump() const override { return true; }

    void LoadLayout();
    void AddItem(std::unique_ptr<OptionItem> item);
    void SelectTab(int tab);
    void Redraw();
    void ScrollStep(bool down);
    // The scroll bar's thumb moved to position of range.
    void ScrollTo(int position, int range);
    void Apply();
    void ResetTabToDefaults();
    void RefreshMacroPage();
    // A colour row's swatch was clicked.
    void OpenHuePicker(ColorOptionItem* item);
    // The hue picker closed with this hue (-1 when cancelled).
    void SetColorFromHueGump(int hue);

    CUnicodeString tabCaption[TABS];
    CUnicodeString tabDescription[TABS];
    CUnicodeString restartNotice;
    std::vector<std::unique_ptr<OptionItem>> items;
    int currentTab = -1;
    int scrollOffset = 0;
    int maxScroll = 0;
    bool buttonDown = false;
    int pressX = 0;
    int pressY = 0;
    OptionItem* dragged = nullptr;
    int draggedTop = 0;
    bool dirty = false;

    // Macro page: the private copy of the macros and the current one (an index, -1 for none).
    std::vector<MacroDef> macros;
    int currentMacro = -1;
    // The key-capture field of the macro page (a child of this window), or null.
    CGump* pKeyCapture = nullptr;
    // The key pressed while the key field had the focus (virtual key and key-message data), set
    // by the window procedure before it reports the change.
    int capturedKey = 0;
    uint32_t capturedKeyData = 0;
    CToggleControlGump* modifierBox[3] = {}; // Ctrl, Alt, Shift (the boxes at y 186, 158, 130)
    // The current macro's steps, one editable row each.
    CMacroListGump* stepList = nullptr;
    // The bar for tabs longer than the window (only when its art exists).
    OptScrollBar* scrollBar = nullptr;
    // The hue picker a colour row opened, and that row (one of each at a time).
    CHueGump* huePicker = nullptr;
    ColorOptionItem* waitingItem = nullptr;
    // Filter page, and its password prompt (only when the password was on at opening) and
    // password change entries.
    CToggleControlGump* obscenityBox = nullptr;
    CToggleControlGump* passwordBox = nullptr;
    CInputControlGump* passwordPrompt = nullptr;
    CInputControlGump* newPassword = nullptr;
    CInputControlGump* newPasswordAgain = nullptr;
    // The ignore list (names and serials, ending in "(new)") and the obscene words; the words stay
    // out of sight until the hot spot over their place is clicked.
    CEditListGump* ignoreEdit = nullptr;
    CUnicodeEditListGump* profanityEdit = nullptr;
    CButtonGump* profanityHotSpot = nullptr;
    CGump* profanityLabel = nullptr;

    // Tests: the child of the last change report.
    CGump* lastChanged = nullptr;

private:
    void CreateBottomButtons();
    void CreateFilterPage();
    void CreateMacroPage();
    void PaintFixedLabels(int tab);
    // Walks the rows of the current tab as drawn: calls visit(item, top, height) for each shown.
    template <class Visit> void WalkRows(Visit visit);
    CInputControlGump* AddPasswordEntry(int x, int y, uint8_t page);
    CButtonGump* AddButton(int x, int y, int normal, int pressed, int hover, int param, int mode);
};

// Builds the window (the caller adds it).
OptionsGump* OpenOptionsGump();
// Registers gump kind 5000 with the gump manager.
void RegisterOptionsWindow();
