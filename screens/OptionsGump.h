#pragma once
// The client options window. So far only what the main window's key routing needs: the window
// kind and its key-capture field, which receives raw key presses while it has the focus.
#include "gump/CGump.h"

class OptionsGump : public CGump {
public:
    bool IsOptionsGump() const override { return true; }
    void HandleChildChanged(CGump* child) override;

    // The key-capture field of the macro page (a child of this window), or null.
    CGump* pKeyCapture = nullptr;
    // Tests: the child of the last change report.
    CGump* lastChanged = nullptr;
};
