/*
 * Redraws a control that has lost the focus, choosing the call by the kind of gump, and returns
 * whether the kind was a known one. The live test comes first because the kind queries need an
 * existing object.
 */
#include "gump/ControlFocus.h"

#include "gump/CInputControlGump.h"
#include "gump/CUnicodeInputControlGump.h"
#include "gump/ChatControl.h"

bool DrawControlWithoutFocus(CGump* oldFocus) {
    if (!oldFocus || !IsLiveGump(oldFocus)) {
        return false;
    }
    if (oldFocus->IsChatControl()) {
        static_cast<ChatControl*>(oldFocus)->KillFocus();
        return true;
    }
    if (oldFocus->IsInputControlGump()) {
        static_cast<CInputControlGump*>(oldFocus)->Redraw();
        return true;
    }
    if (oldFocus->IsUnicodeInputControlGump()) {
        static_cast<CUnicodeInputControlGump*>(oldFocus)->Redraw();
        return true;
    }
    // The edit list keeps nothing of its own to redraw.
    return oldFocus->IsUnicodeEditListGump();
}
