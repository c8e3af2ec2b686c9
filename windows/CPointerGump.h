#pragma once
// CPointerGump: the quest arrow. It stands over a world location on screen, or at the edge of the
// game view when the location lies outside it, points towards the location as seen from the
// player in eight directions, and blinks. A click is reported to the server. There is one, kept
// as the gump manager's pointer gump; the close-all commands leave it open.
#include "gump/CGump.h"

class CPointerGump : public CGump {
public:
    static constexpr int kBaseArt = 4500;
    static constexpr int kBlinkHue = 34;
    static constexpr int kBlinkPeriod = 10;

    CPointerGump(int targetX, int targetY, int artIndex);
    // Clears the manager's pointer.
    ~CPointerGump() override;

    // 3: frame 0 while visible and in the world.
    void Draw(const Rect& clip) override;
    // 4: an opaque pixel of frame 0.
    bool HitTest(int x, int y) override;
    // 6 and 8: release the capture and report the click (0 left, 1 right); the arrow stays.
    void HandleLButtonUp(int x, int y) override;
    void HandleRButtonUp(int x, int y) override;
    // 25: moves over the target, turns towards it, blinks every eleventh tick.
    void Update() override;
    bool IsDisposable() const override { return false; }
    bool IsPointerGump() const override { return true; }

    // The direction picture for an angle in 1/256 turns.
    static int ArtForAngle(int angle);

    int targetX = 0;
    int targetY = 0;
    int artIndex = 0;
    int tick = 0;
    // The picture last drawn (tests).
    int shownArt = kBaseArt;
    bool blinking = false;
};

// Makes the one pointer the first time (visible when show is set); later calls with show set
// move it to the new target and show it; with show clear they hide it (the window stays).
void ShowPointerGump(int x, int y, bool show);
// The pointer, or null.
CPointerGump* PointerWindow();
