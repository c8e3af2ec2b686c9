#pragma once
// CMacroCmdGump: one step of a macro as a row of the macro page: a drop-down field with the
// action and, by the action, a text field (what to say, the delay) or a drop-down field of
// choices (direction, window, skill, spell, hand). A click on a drop-down field opens the list of
// its choices; choosing "(NONE)" as the action removes the step.
#include "gump/CGump.h"
#include "gump/Macros.h"

#include <string>
#include <utility>
#include <vector>

class CInputControlGump;
class CMacroListGump;

class CMacroCmdGump : public CGump {
public:
    static constexpr int kActionArt = 2445;
    static constexpr int kParamArt = 2446;
    static constexpr int kPickerArt = 2485;
    static constexpr int kFont = 1;
    static constexpr int kHue = 902;
    static constexpr int kChoiceLength = 16;
    static constexpr int kTextLength = 80;
    static constexpr int kRemoveAction = 99; // "(NONE)" in the action list

    // The row is made at least as wide as its two fields. The last two ints have no effect.
    CMacroCmdGump(int x, int y, int width, int height, int action, int parameter, const char* text,
                  int unused1, int unused2);

    void Draw(const Rect& clip) override;
    bool HitTest(int x, int y) override;
    void HandleLButtonDown(int x, int y) override;
    void HandleRButtonUp(int x, int y) override;
    void HandleChildClicked(CGump* child) override;
    void HandleChildChanged(CGump* child) override;
    bool IsMacroCmdGump() const override { return true; }

    // Replaces the parameter field with the one the current action takes.
    void BuildParamControls();

    int Action() const;
    // The step this row stands for (action 0 for an empty row).
    MacroAction Step() const;
    // The entries a picker opened on this field offers, as (value, text).
    std::vector<std::pair<int, std::string>> ChoicesFor(const CInputControlGump* field) const;

    CInputControlGump* actionControl = nullptr;
    CInputControlGump* paramControl = nullptr;
    int pressed = 0;

    // The width two fields and their margins need.
    static int NeededWidth();
};

// The texts of the action's parameter choices (empty when the action takes none or text).
std::vector<std::pair<int, std::string>> MacroParameterChoices(int action);
// Whether the action's parameter is typed text, and whether it is picked from a list.
bool MacroTakesText(int action);
bool MacroTakesChoice(int action);
// The text a parameter value shows for an action that takes a choice.
std::string MacroParameterText(int action, int value);
