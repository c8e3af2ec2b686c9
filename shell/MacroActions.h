#pragma once
// What each macro action does in the world: speech, walking, windows, skills, spells, targets,
// arming and the option toggles. The macro runner (gump/Macros) calls RunMacroAction through its
// hook; the result is false only for an action that has to wait (LastTarget without a cursor).
#include <cstdint>

struct MacroAction;

// What the actions remember between runs, and the view rectangle AllNames looks in.
struct MacroActionMemory {
    int lastSkill = -1;
    int lastSpell = -1;
    uint32_t targetNextSerial = 0;
    int32_t handItem[2] = {0, 0}; // the item last taken off the left and the right hand
    int viewLeft = 0;
    int viewTop = 0;
    int viewWidth = 640;
    int viewHeight = 480;
};
MacroActionMemory& GetMacroActionMemory();

bool RunMacroAction(const MacroAction& action);

void ResetMacroActionsForTests();
