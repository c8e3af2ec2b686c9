#pragma once
// What a control does when it loses the keyboard focus: a chat widget drops its caret, an input
// field (whose background the gump manager has already switched) redraws without its caret. The shell hands
// this to the gump manager's drawWithoutFocus hook (beside the windows of the layers above).
class CGump;

// True when the gump is one of the controls of this layer and has redrawn itself.
bool DrawControlWithoutFocus(CGump* oldFocus);
