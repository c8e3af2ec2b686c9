#include "gump/ControlFocus.h"

#include "gump/CInputControlGump.h"
#include "gump/CUnicodeInputControlGump.h"
#include "gump/ChatControl.h"

namespace {
// The focused field background and the one it goes back to.
constexpr int kFocusedFieldArt = 2444;
constexpr int kFieldArt = 2443;
} // namespace

bool DrawControlWithoutFocus(CGump* oldFocus) {
    if (!oldFocus || !IsLiveGump(oldFocus)) {
        return false;
    }
    if (oldFocus->IsChatControl()) {
        static_cast<ChatControl*>(oldFocus)->KillFocus();
        return true;
    }
    // Other fields may answer the kind questions too (the account panel's own lines), so the
    // class itself is checked before it is used.
    if (auto* field = dynamic_cast<CInputControlGump*>(oldFocus)) {
        if (field->gumpArt == kFocusedFieldArt) {
            field->gumpArt = kFieldArt;
        }
        field->Redraw();
        return true;
    }
    if (auto* field = dynamic_cast<CUnicodeInputControlGump*>(oldFocus)) {
        if (field->gumpArt == kFocusedFieldArt) {
            field->gumpArt = kFieldArt;
        }
        field->Redraw();
        return true;
    }
    // The edit list keeps nothing of its own to redraw.
    return oldFocus->IsUnicodeEditListGump();
}
