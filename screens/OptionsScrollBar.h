#pragma once
// OptScrollBar: the options window's scroll bar for a tab longer than the window: an up and a
// down arrow that repeat while held, a thumb, and a track that repeats like the arrow it is on.
#include "gump/CGump.h"

#include <cstdint>

class CButtonGump;
class CThumbGump;
class OptionsGump;

class OptScrollBar : public CGump {
public:
    static constexpr int kUpArrowArt = 250;
    static constexpr int kUpArrowPressedArt = 251;
    static constexpr int kDownArrowArt = 252;
    static constexpr int kDownArrowPressedArt = 253;
    static constexpr int kThumbArt = 254;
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
    // The thumb at position of range (a range of 0 puts it at the top).
    void SetThumb(int position, int range);

    OptionsGump* window = nullptr;
    CButtonGump* upArrow = nullptr;
    CButtonGump* downArrow = nullptr;
    CThumbGump* thumb = nullptr;
    CGump* pressedChild = nullptr;
    uint8_t pressed = 0;
};
