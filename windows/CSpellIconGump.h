#pragma once
// CSpellIconGump: one spell's icon standing free on the desktop, dragged out of a spellbook or
// reopened from the saved desktop. A double click casts the spell; the icon follows the mouse
// while held; the right button closes it.
#include "gump/CGump.h"

#include <cstdint>

class CSpellIconGump : public CGump {
public:
    CSpellIconGump(int x, int y, int spellIndex);

    void Draw(const Rect& clip) override;
    // Anywhere inside the picture.
    bool HitTest(int x, int y) override;
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    void HandleRButtonUp(int x, int y) override;
    void HandleMouseDrag(int x, int y) override;
    void HandleMouseTick() override;
    bool IsColorKeyed() const override { return true; }
    bool IsSpellIconGump() const override { return true; }

    // Takes over a press begun elsewhere (a spell dragged out of a book): the button is down with
    // the press point at the icon's centre, and the icon has the mouse.
    void TakePress();

    // The spell index (0..63).
    int SpellIndex() const { return spellIndex; }
    // The spell icon of a spell already on screen, or null.
    static CSpellIconGump* Find(int spellIndex);

    int buttonDown = 0;
    // 0 idle, 1 a press waits for the double-click time, 2 a second press came within it.
    int clickState = 0;
    uint32_t clickTick = 0;
    int pressX = 0;
    int pressY = 0;

private:
    int spellIndex = 0;
};
