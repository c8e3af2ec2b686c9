/*
 * Builds a pair of hidden, repeat-mode arrow buttons on a list gump, adds them to it and returns
 * both pointers.
 */
#include "gump/EditListArrows.h"

#include "gump/CGumpManager.h"

namespace {

constexpr int kUpArrowArt = 2435;
constexpr int kUpArrowHoverArt = 2436;
constexpr int kDownArrowArt = 2437;
constexpr int kDownArrowHoverArt = 2438;
constexpr int kArrowInset = 14;
constexpr int kUpArrowY = 8;
constexpr int kDownArrowInset = 20;

} // namespace

// The list must be non-null and already have its final size: positions are computed once here, so
// a later resize leaves the arrows where they were.
EditListArrows MakeEditListArrows(CGump* list, ButtonCallback up, ButtonCallback down) {
    EditListArrows arrows;
    arrows.up = new CButtonGump(list->width - kArrowInset, kUpArrowY, list,
                                static_cast<int>(ButtonMode::Repeat), 0, up, kUpArrowArt, kUpArrowArt, 0);
    arrows.up->hoverArt = kUpArrowHoverArt;
    arrows.up->visible = 0;
    CGumpManager::AddGump(arrows.up, list);
    // Measured up from the bottom edge: a list 200 wide and 100 high puts this arrow at x 186, y
    // 80.
    arrows.down =
        new CButtonGump(list->width - kArrowInset, list->height - kDownArrowInset, list,
                        static_cast<int>(ButtonMode::Repeat), 0, down, kDownArrowArt, kDownArrowArt, 0);
    arrows.down->hoverArt = kDownArrowHoverArt;
    arrows.down->visible = 0;
    CGumpManager::AddGump(arrows.down, list);
    return arrows;
}
