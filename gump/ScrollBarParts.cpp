/*
 * Runs the arrows, thumb and track presses of a scroll bar for the gump that owns it. MakeParts
 * has to come first, since FitParts and PressTrack use the arrows unchecked. A track press is kept
 * in pressedChild, which TickTrack repeats and ReleaseTrack clears.
 */
#include "gump/ScrollBarParts.h"

#include "gump/CButtonGump.h"
#include "gump/CGumpManager.h"
#include "gump/CThumbGump.h"
#include "gump/MouseManager.h"

#include <algorithm>

Bitmap16* ScrollBarParts::PlaceBar(CGump* bar, int x, int y, int trackWidth, int height) {
    bar->x = x;
    bar->y = y;
    bar->width = std::max(trackWidth, 1);
    bar->height = std::max(height, 1);
    bar->pitch = bar->width;
    return bar->CreateFrame(0, bar->width, bar->height);
}

void ScrollBarParts::MakeParts(CGump* bar) {
    upArrow = new CButtonGump(0, 0, bar, static_cast<int>(ButtonMode::Repeat), 0, NotifyParentCallback,
                              kUpArrowArt, kUpArrowPressedArt, 0);
    upArrow->parameter = 0;
    upArrow->hasParameter = 1;
    CGumpManager::AddGump(upArrow, bar);
    downArrow = new CButtonGump(0, 0, bar, static_cast<int>(ButtonMode::Repeat), 0, NotifyParentCallback,
                                kDownArrowArt, kDownArrowPressedArt, 0);
    downArrow->parameter = 1;
    downArrow->hasParameter = 1;
    CGumpManager::AddGump(downArrow, bar);
    thumb = new CThumbGump(0, 0, true, 0, bar, kThumbArt);
    CGumpManager::AddGump(thumb, bar);
}

void ScrollBarParts::FitParts(CGump* bar, int trackHeight) {
    downArrow->y = trackHeight - downArrow->height;
    // The thumb is deleted next, so a press that still points at it is dropped first.
    if (pressedChild == thumb) {
        pressedChild = nullptr;
    }
    delete thumb;
    thumb = new CThumbGump(0, upArrow->height, true, trackHeight - downArrow->height, bar, kThumbArt);
    CGumpManager::AddGump(thumb, bar);
}

void ScrollBarParts::SetThumb(int position, int range) {
    if (!thumb) {
        return;
    }
    // Passing 0 of 1 keeps a zero or negative range from the thumb; further down, 12 of 10 becomes
    // 10 of 10.
    if (range <= 0 || position <= 0) {
        thumb->SetPosition(0, 1);
        return;
    }
    thumb->SetPosition(std::min(position, range), range);
}

void ScrollBarParts::PressTrack(int px, int py) {
    // A press level with the thumb's top or below it, or with no thumb, goes to the down arrow.
    CButtonGump* arrow = thumb && py < thumb->y ? upArrow : downArrow;
    pressedChild = arrow;
    pressed = 1;
    arrow->HandleLButtonDown(px - arrow->x, py - arrow->y);
}

void ScrollBarParts::ReleaseTrack(CGump* bar, int px, int py) {
    pressed = 0;
    MouseManager::ReleaseCaptureOf(bar);
    CGump* child = pressedChild;
    // Cleared before the arrow is told, so its handler finds the press already over; the arrow may
    // be gone by now, hence the live check.
    pressedChild = nullptr;
    if (child && IsLiveGump(child)) {
        child->HandleLButtonUp(px - child->x, py - child->y);
    }
}

void ScrollBarParts::TickTrack() {
    if (pressed && pressedChild && IsLiveGump(pressedChild)) {
        pressedChild->HandleMouseTick();
    }
}
