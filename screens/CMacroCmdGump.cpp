/*
 * Shows one macro step as an action field and, beside it, a parameter field whose kind follows
 * from the action. The free functions sort actions into those that take text, a choice or nothing,
 * and supply both the choices and the text of a stored value. A click on a drop-down field opens a
 * list box aimed at that field; HandleChildChanged then rebuilds the parameter field or has the
 * owning CMacroListGump remove the row, and tells the owner. The fields themselves hold the step,
 * and Step() reads it back from them.
 */
#include "screens/CMacroCmdGump.h"

#include "gump/CGumpManager.h"
#include "gump/CInputControlGump.h"
#include "gump/CListBoxControlGump.h"
#include "gump/GumpScreen.h"
#include "gump/MouseManager.h"
#include "render/GumpArt.h"
#include "screens/CMacroListGump.h"
#include "world/SkillTable.h"

#include <algorithm>

namespace {

constexpr int kFieldX = 4;
constexpr int kFieldY = 4;
constexpr int kFieldGap = 4;
constexpr int kTopMargin = 4;
constexpr int kTextLeftMargin = 10;
constexpr int kScrollingRows = 10;

const char* const kDirectionChoices[8] = {"NW (top)",    "N (topright)",   "NE (right)", "E (bottomright)",
                                          "SE (bottom)", "S (bottomleft)", "SW (left)",  "W (topleft)"};
const char* const kHands[3] = {"", "Left Hand", "Right Hand"};
// The windows a macro can minimise and maximise: all but the overview and the mail window.
constexpr bool kMinimizable[MACRO_WINDOWS] = {true, true, true,  true,  true, true,
                                              true, true, false, false, true, true};

int ArtWidth(int art) {
    int w = 0;
    int h = 0;
    GetGumpArtSize(static_cast<uint32_t>(art), &w, &h);
    return w;
}

// Relies on the window actions being numbered without a gap from MACRO_OPEN to MACRO_MAXIMIZE.
bool IsWindowAction(int action) {
    return action >= MACRO_OPEN && action <= MACRO_MAXIMIZE;
}

// The range tests come first so that SkillUsable is not read outside its slots; the low bit of the
// entry marks a usable skill.
bool IsUsableSkill(int skill) {
    return skill >= 0 && skill < SkillCount && skill < kSkillSlots && (SkillUsable[skill] & 1) != 0;
}

// The usable skills in alphabetical order.
std::vector<int> UsableSkills() {
    std::vector<int> out;
    // Here i is a place in the sort order, not a skill number, hence the different bound;
    // IsUsableSkill checks the number found there.
    for (int i = 0; i < SkillCount && i < kSkillsRead; ++i) {
        if (IsUsableSkill(SkillSortOrder[i])) {
            out.push_back(SkillSortOrder[i]);
        }
    }
    return out;
}

// Searches upwards by skill number, not by name: if 3 is unusable and 4 usable, 3 gives 4. A
// negative start counts as 0, and -1 means none was found.
int FirstUsableSkillFrom(int skill) {
    for (int s = std::max(skill, 0); s < SkillCount && s < kSkillSlots; ++s) {
        if (IsUsableSkill(s)) {
            return s;
        }
    }
    return -1;
}

// An invalid number, such as the -1 of FirstUsableSkillFrom, gives an empty name. The length is
// bounded because a name may fill its slot with no terminator.
std::string SkillName(int skill) {
    if (skill < 0 || skill >= kSkillSlots) {
        return std::string();
    }
    const char* name = SkillNames[skill];
    return std::string(name, strnlen(name, kSkillNameSize));
}

} // namespace

bool MacroTakesText(int action) {
    return (action >= MACRO_SAY && action <= MACRO_YELL) || action == MACRO_DELAY || action == MACRO_COMMAND;
}

bool MacroTakesChoice(int action) {
    return action == MACRO_WALK || IsWindowAction(action) || action == MACRO_USE_SKILL ||
           action == MACRO_CAST_SPELL || action == MACRO_ARM_DISARM;
}

// The first half of a pair is the value the step stores, not the place in the list. Minimise
// leaves out windows 8 and 9, so the entry at place 8, counted from 0, has value 10.
std::vector<std::pair<int, std::string>> MacroParameterChoices(int action) {
    std::vector<std::pair<int, std::string>> out;
    if (action == MACRO_WALK) {
        for (int i = 0; i < 8; ++i) {
            out.emplace_back(i, kDirectionChoices[i]);
        }
    } else if (IsWindowAction(action)) {
        const bool sizing = action == MACRO_MINIMIZE || action == MACRO_MAXIMIZE;
        for (int i = 0; i < MACRO_WINDOWS; ++i) {
            if (!sizing || kMinimizable[i]) {
                out.emplace_back(i, MacroWindowName(i));
            }
        }
    } else if (action == MACRO_USE_SKILL) {
        for (int skill : UsableSkills()) {
            out.emplace_back(skill, SkillName(skill));
        }
    } else if (action == MACRO_CAST_SPELL) {
        const std::vector<std::string>& spells = MacroSpellNames();
        // The first empty name ends the list, so a spell's value remains its index in the name
        // table.
        for (size_t i = 0; i < spells.size() && !spells[i].empty(); ++i) {
            out.emplace_back(static_cast<int>(i), CopyNameBeforeParen(spells[i]));
        }
    } else if (action == MACRO_ARM_DISARM) {
        out.emplace_back(1, kHands[1]);
        out.emplace_back(2, kHands[2]);
    }
    return out;
}

// A value out of range gives empty text. A skill goes through FirstUsableSkillFrom, so an unusable
// one shows the name of the next usable skill.
std::string MacroParameterText(int action, int value) {
    if (action == MACRO_WALK) {
        return value >= 0 && value < 8 ? kDirectionChoices[value] : "";
    }
    if (IsWindowAction(action)) {
        return value >= 0 && value < MACRO_WINDOWS ? MacroWindowName(value) : "";
    }
    if (action == MACRO_USE_SKILL) {
        return SkillName(FirstUsableSkillFrom(value));
    }
    if (action == MACRO_CAST_SPELL) {
        const std::vector<std::string>& spells = MacroSpellNames();
        return value >= 0 && static_cast<size_t>(value) < spells.size() ? CopyNameBeforeParen(spells[value])
                                                                        : std::string();
    }
    if (action == MACRO_ARM_DISARM) {
        return value == 1 || value == 2 ? kHands[value] : "";
    }
    return std::string();
}

// With fields 100 and 150 pixels wide this gives 4 + 100 + 4 + 150 + 4 = 262.
int CMacroCmdGump::NeededWidth() {
    return kFieldX + ArtWidth(kActionArt) + kFieldGap + ArtWidth(kParamArt) + kFieldGap;
}

CMacroCmdGump::CMacroCmdGump(int x, int y, int w, int h, int action, int parameter, const char* text, int,
                             int)
    : CGump(x, y, nullptr, nullptr, 1, std::max(w, NeededWidth()), h) {
    gumpName = "macro cmd gump";
    if (Bitmap16* picture = Frame(0)) {
        picture->Fill(0);
    }
    actionControl =
        new CInputControlGump(kFieldX, kFieldY, this, kActionArt, 0, CInputControlGump::kKindReadOnly,
                              kChoiceLength, kFont, kHue, false, true, 0);
    actionControl->topMargin = kTopMargin;
    CGumpManager::AddGump(actionControl, this);
    actionControl->value = action;
    // An empty row or an unknown action keeps its number in the field but shows no name.
    if (action >= 1 && action < MACRO_ACTION_TYPES) {
        actionControl->SetText(MacroActionName(action));
    }
    actionControl->Redraw();
    // The action field must hold its value by now, since BuildParamControls reads it through
    // Action().
    BuildParamControls();
    if (paramControl) {
        // Replaces the default that BuildParamControls gave the field with the step's own
        // parameter.
        paramControl->value = parameter;
        if (MacroTakesText(action)) {
            if (text) {
                paramControl->SetText(text);
            }
        } else {
            paramControl->SetText(MacroParameterText(action, parameter).c_str());
        }
        paramControl->Redraw();
    }
}

int CMacroCmdGump::Action() const {
    return actionControl ? actionControl->value : MACRO_NONE;
}

// Fills either the text or the value by the kind of action; the other keeps its MacroAction
// default.
MacroAction CMacroCmdGump::Step() const {
    MacroAction step;
    step.type = Action();
    if (paramControl) {
        if (MacroTakesText(step.type)) {
            step.text = paramControl->GetText();
        } else {
            step.value = paramControl->value;
        }
    }
    return step;
}

void CMacroCmdGump::BuildParamControls() {
    if (paramControl) {
        // The focus is a plain pointer, so it is dropped before the field it points to is deleted.
        if (CGumpManager::pFocus == paramControl) {
            CGumpManager::ClearFocus();
        }
        delete paramControl;
        // Must be null for an action without a parameter, which returns below without building a
        // field; Step() and the constructor test this pointer.
        paramControl = nullptr;
    }
    const int action = Action();
    const int px = actionControl->x + actionControl->width + kFieldGap;
    if (MacroTakesText(action)) {
        paramControl = new CInputControlGump(px, kFieldY, this, kParamArt, 0, CInputControlGump::kKindText,
                                             kTextLength, kFont, kHue, true, false, 0);
        paramControl->leftMargin = kTextLeftMargin;
        paramControl->topMargin = kTopMargin;
    } else if (MacroTakesChoice(action)) {
        paramControl =
            new CInputControlGump(px, kFieldY, this, kParamArt, 0, CInputControlGump::kKindReadOnly,
                                  kChoiceLength, kFont, kHue, false, true, 0);
        paramControl->topMargin = kTopMargin;
        int value = 0;
        // Skill 0 may be unusable, so the first usable one is the default; max turns a -1 into 0.
        if (action == MACRO_USE_SKILL) {
            value = std::max(FirstUsableSkillFrom(0), 0);
        }
        paramControl->value = value;
        // The hands are 1 and 2, so the starting value 0 names neither and the field stays blank
        // until one is picked.
        if (action != MACRO_ARM_DISARM) {
            paramControl->SetText(MacroParameterText(action, value).c_str());
        }
    } else {
        return;
    }
    CGumpManager::AddGump(paramControl, this);
    paramControl->Redraw();
}

std::vector<std::pair<int, std::string>> CMacroCmdGump::ChoicesFor(const CInputControlGump* field) const {
    if (field == actionControl) {
        std::vector<std::pair<int, std::string>> out;
        for (int a = MACRO_SAY; a < MACRO_ACTION_TYPES; ++a) {
            if (a != MACRO_COMMAND) { // typed commands are never offered
                out.emplace_back(a, MacroActionName(a));
            }
        }
        // This value comes back in HandleChildChanged as the order to remove the row, so it must
        // differ from the real action numbers.
        out.emplace_back(kRemoveAction, "(NONE)");
        return out;
    }
    // The null test keeps a null field from matching a missing parameter field.
    if (field && field == paramControl) {
        return MacroParameterChoices(Action());
    }
    return {};
}

void CMacroCmdGump::HandleChildClicked(CGump* child) {
    auto* field = child == actionControl || (child && child == paramControl)
                      ? static_cast<CInputControlGump*>(child)
                      : nullptr;
    // A typed text field has no list to open.
    if (!field || field->kind != CInputControlGump::kKindReadOnly) {
        return;
    }
    const std::vector<std::pair<int, std::string>> choices = ChoicesFor(field);
    if (choices.empty()) {
        return;
    }
    const int action = Action();
    // Direction and window lists pass 0 as the row count; the action, skill, spell and hand lists
    // pass kScrollingRows.
    const bool everyEntry = field == paramControl && (action == MACRO_WALK || IsWindowAction(action));
    const Rect at = field->ScreenRect();
    // The list is added without a parent, so it is placed in screen coordinates: a field with left
    // 100 and bottom 60 puts it at 98, 61.
    auto* list = new CListBoxControlGump(at.left - 2, at.bottom + 1, kPickerArt, 0, 0, kFont, kHue,
                                         everyEntry ? 0 : kScrollingRows);
    for (const auto& [value, text] : choices) {
        list->AddItem(value, text.c_str());
    }
    list->targetControl = field;
    list->visible = 1;
    list->Redraw(-1);
    CGumpManager::AddGump(list, nullptr);
    MouseManager::SetCapture(list);
    // Hands the list the present mouse position, made relative to its corner, so it need not wait
    // for the next movement.
    int mx = 0;
    int my = 0;
    MouseManager::GetMousePos(mx, my);
    list->HandleMouseDrag(mx - list->x, my - list->y);
}

void CMacroCmdGump::HandleChildChanged(CGump* child) {
    // Fetched before anything is deleted, because pParent cannot be read once DeleteStep has
    // destroyed this row.
    auto* owner = dynamic_cast<CMacroListGump*>(pParent);
    if (child == actionControl) {
        if (actionControl->value == kRemoveAction) {
            if (owner) {
                owner->DeleteStep(this); // this row is gone now
                // Null is passed since the row no longer exists; the list then skips its last-row
                // handling and just reports the change to its parent.
                owner->HandleChildChanged(nullptr);
            }
            return;
        }
        // A new action may take another kind of parameter, so the old field and its content are
        // discarded. A change of the parameter alone skips this.
        BuildParamControls();
    }
    if (owner) {
        owner->HandleChildChanged(this);
    }
}

void CMacroCmdGump::Draw(const Rect& clip) {
    if (!visible) {
        return;
    }
    DrawChildren(clip, "CMacroCmdGump::Draw");
}

// The gaps between the fields count as part of the row.
bool CMacroCmdGump::HitTest(int px, int py) {
    return px >= 0 && py >= 0 && px < width && py < height;
}

void CMacroCmdGump::HandleLButtonDown(int, int) {
    pressed = 1;
    if (pParent) {
        pParent->BringToFront(false);
    }
}

void CMacroCmdGump::HandleRButtonUp(int px, int py) {
    if (pParent) {
        pParent->HandleRButtonUp(px, py);
    }
}
