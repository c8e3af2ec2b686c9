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
    if (oldFocus->IsInputControlGump()) {
        if (oldFocus->gumpArt == kFocusedFieldArt) {
            oldFocus->gumpArt = kFieldArt;
        }
        static_cast<CInputControlGump*>(oldFocus)->Redraw();
        return true;
    }
    if (oldFocus->IsUnicodeInputControlGump()) {
        if (oldFocus->gumpArt == kFocusedFieldArt) {
            oldFocus->gumpArt = kFieldArt;
        }
        static_cast<CUnicodeInputControlGump*>(oldFocus)->Redraw();
        return true;
    }
    // The edit list keeps nothing of its own to redraw.
    return oldFocus->IsUnicodeEditListGump();
}
