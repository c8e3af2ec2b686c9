#pragma once
// The Save Password check box of the account panel: a clear and a ticked picture, greyed and
// deaf to clicks while disabled.
#include "gump/CGump.h"

class CLoginCheckGump : public CGump {
public:
    CLoginCheckGump(int x, int y, int clearArt, int tickedArt, bool state, int toolTip);

    void Draw(const Rect& clip) override;
    bool HitTest(int x, int y) override;
    // A release over the box flips it (not while disabled) and tells the parent.
    void HandleLButtonUp(int x, int y) override;
    bool IsToggleControlGump() const override { return true; }

    int clearArt = 0;
    int tickedArt = 0;
    int state = 0;
    int disabled = 0;
};
