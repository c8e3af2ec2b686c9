#pragma once
// OptScrollBar: the options window's scroll bar for a tab longer than the window: an up and a
// down arrow that repeat while held, a thumb, and a track that repeats like the arrow it is on.
#include "gump/CGump.h"
#include "gump/ScrollBarParts.h"

#include <cstdint>

class OptionsGump;

class OptScrollBar : public CGump, public ScrollBarParts {
public:
    static constexpr int kTrackBottomArt = 255;
    static constexpr int kTrackMiddleArt = 256;
    static constexpr int kTrackTopArt = 257;

    // Makes the arrows and the thumb and adds the bar to the window.
    explicit OptScrollBar(OptionsGump* window);

    void Draw(const Rect& clip) override;
    bool HitTest(int x, int y) override;
    // A press on the track goes to the up arrow above the thumb and to the down arrow below it.
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    void HandleMouseTick() override;
    void HandleRButtonUp(int x, int y) override;
    void HandleScroll(int position, int range, CGump* source) override;
    void HandleButtonPress(int param) override;

    // Moves the bar to (x, y) with this height and paints its track.
    void Layout(int x, int y, int height);

    OptionsGump* window = nullptr;
};
