/*
 * Moves windows between their full and small forms by swapping saved positions, and hands out grid
 * places for the small ones from one shared list. MinimizeWindow claims a place and RestoreWindow
 * gives it back. InstallMinimizedSlotHooks must have run for a destroyed window's places to be
 * freed.
 */
#include "windows/MinimizedWindows.h"

#include "app/Settings.h"
#include "gump/CGump.h"
#include "gump/GumpHooks.h"
#include "render/GraphicManager.h"

#include <vector>

namespace {

constexpr int kSmallFormFrame = 2;

struct Slot {
    int x;
    int y;
    const CGump* owner;
};

// In the order the slots were taken.
std::vector<Slot> slots;

// An exact comparison is enough, as recorded places come from the same grid loop.
bool Taken(int x, int y) {
    for (const Slot& s : slots) {
        if (s.x == x && s.y == y) {
            return true;
        }
    }
    return false;
}

} // namespace

bool FindFreeMinimizedSlot(const CGump* owner, int& x, int& y) {
    const int screenWidth = GraphicManager::GetClientWidth();
    const int screenHeight = GraphicManager::GetClientHeight();
    // On a 640 x 480 screen the columns run from 16 to 496 and the rows from 16 to 336, which
    // makes 6 x 6 = 36 places.
    for (int sx = kSlotOrigin; sx < screenWidth - kSlotRightMargin; sx += kSlotColumnStep) {
        for (int sy = kSlotOrigin; sy < screenHeight - kSlotBottomMargin; sy += kSlotRowStep) {
            if (!Taken(sx, sy)) {
                slots.push_back({sx, sy, owner});
                x = sx;
                y = sy;
                return true;
            }
        }
    }
    return false;
}

void ReleaseMinimizedSlot(const CGump* owner, int x, int y) {
    for (auto it = slots.begin(); it != slots.end(); ++it) {
        // The owner must match too: a restored window still remembers its old place, which another
        // window may hold by now.
        if (it->x == x && it->y == y && it->owner == owner) {
            slots.erase(it);
            return;
        }
    }
}

void ReleaseMinimizedSlotsOf(const CGump* owner) {
    // The owner is only compared, not read, so this works while the gump is being destroyed.
    std::erase_if(slots, [owner](const Slot& s) { return s.owner == owner; });
}

size_t MinimizedSlotCount() {
    return slots.size();
}

void MinimizeWindow(CGump* window) {
    if (!window || window->minimized) {
        return;
    }
    // 1. A first slot, with the setting on.
    if (window->slotX == 0 && window->slotY == 0 && settings.AutoArrangeMinimized) {
        // A slot of (0, 0) means none was ever taken; the grid starts at 16, so no real place
        // looks like that. When none is free, the small form uses the miniX and miniY it already
        // has.
        if (FindFreeMinimizedSlot(window, window->slotX, window->slotY)) {
            window->miniX = window->slotX;
            window->miniY = window->slotY;
        }
    }
    // 2. The small form where it stood last.
    window->restoreX = window->x;
    window->restoreY = window->y;
    window->minimized = 1;
    // The full form's position has to be saved before this overwrites it.
    window->x = window->miniX;
    window->y = window->miniY;
}

void RestoreWindow(CGump* window) {
    if (!window || !window->minimized) {
        return;
    }
    // Saving the current place keeps a small form that was dragged where the user left it.
    window->miniX = window->x;
    window->miniY = window->y;
    window->minimized = 0;
    window->x = window->restoreX;
    window->y = window->restoreY;
    if (window->slotX != 0 || window->slotY != 0) {
        ReleaseMinimizedSlot(window, window->slotX, window->slotY);
    }
}

void MinimizeGumpCallback(CGump* window) {
    if (!window) {
        return;
    }
    if (Bitmap16* small = window->Frame(kSmallFormFrame)) {
        small->Fill(0);
    }
    MinimizeWindow(window);
}

void InstallMinimizedSlotHooks() {
    // This assignment replaces a gumpDestroyed handler set earlier.
    GetGumpHooks().gumpDestroyed = [](CGump* gump) { ReleaseMinimizedSlotsOf(gump); };
}

void ResetMinimizedSlotsForTests() {
    slots.clear();
}
