#pragma once
// ScrollBarParts: the children and press state of a vertical scroll bar made of two arrows that
// repeat while held and a thumb between them (the options and chat bars). A press on the bar's
// track goes to the arrow on that side of the thumb, whose repeat then runs from the bar's tick
// until the release. The arrows report to the bar with parameter 0 (up) and 1 (down).
#include <cstdint>

class Bitmap16;
class CButtonGump;
class CGump;
class CThumbGump;

struct ScrollBarParts {
    static constexpr int kUpArrowArt = 250;
    static constexpr int kUpArrowPressedArt = 251;
    static constexpr int kDownArrowArt = 252;
    static constexpr int kDownArrowPressedArt = 253;
    static constexpr int kThumbArt = 254;

    // Moves bar to (x, y) with the track's width and this height (each at least 1) and gives it a
    // new picture of that size to paint the track on.
    static Bitmap16* PlaceBar(CGump* bar, int x, int y, int trackWidth, int height);
    // Makes the arrows and the thumb as children of bar.
    void MakeParts(CGump* bar);
    // Puts the down arrow at the foot of a track this tall and makes a new thumb between the arrows.
    void FitParts(CGump* bar, int trackHeight);
    // The thumb at position of range; a range of 0 or less, or a position below 1, puts it at the
    // start of the track.
    void SetThumb(int position, int range);
    // A press on the track at (x, y) of the bar.
    void PressTrack(int x, int y);
    // The release of a track press: the bar lets go of the mouse and the pressed arrow is told.
    void ReleaseTrack(CGump* bar, int x, int y);
    // While pressed: the pressed arrow's tick (its repeat).
    void TickTrack();

    CButtonGump* upArrow = nullptr;
    CButtonGump* downArrow = nullptr;
    CThumbGump* thumb = nullptr;
    CGump* pressedChild = nullptr;
    uint8_t pressed = 0;
};
