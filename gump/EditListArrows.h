#pragma once
// The scroll arrows of the edit lists (the 8-bit and the Unicode one): two auto-repeat buttons at
// the list's right edge, the up one near the top and the down one near the bottom, both hidden
// until the list has lines to scroll to.
#include "gump/CButtonGump.h"

struct EditListArrows {
    CButtonGump* up = nullptr;
    CButtonGump* down = nullptr;
};

// Makes both arrows as children of list, placed for its current width and height; up and down
// are their callbacks.
EditListArrows MakeEditListArrows(CGump* list, ButtonCallback up, ButtonCallback down);
