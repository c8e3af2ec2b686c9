#pragma once
// Screen missiles: art that flies straight across the game area for a number of frames, drawn
// over the world outside the draw grid (a thrown object seen from the side, a bolt that needs
// no sorting). Stepped once per drawn frame with the mobiles' animations; drawn after the world
// in each dirty rect.
#include <cstdint>

#include "render/Rect.h"

struct ScreenMissile {
    // Position and step in world pixels (the screen point plus the view scroll), so that the
    // missile stays put in the world while the view scrolls.
    float x = 0;
    float y = 0;
    float dx = 0;
    float dy = 0;
    uint8_t angle = 0;
    uint16_t graphic = 0;
    uint8_t frame = 0;
    uint32_t age = 0;
    uint32_t lifetime = 0;
    uint32_t hue = 0;
    uint32_t blendMode = 0;
};

class ScreenMissiles {
public:
    // At most this many fly at once; further ones are not added.
    static constexpr int kMaxMissiles = 64;
    // The arrow graphic whose eight frames follow it.
    static constexpr uint16_t kAnimatedGraphic = 682;
    static constexpr int kAnimatedFrames = 8;
    static constexpr int kDirtyMargin = 60;

    // Starts a missile at a screen point; false when the list is full.
    static bool Add(const ScreenMissile& missile, int screenX, int screenY);
    // Every missile one step (UpdateScreenMissile); those whose lifetime is over leave the list.
    static void UpdateAll();
    // Draws every missile into the span target within the clip (screen pixels).
    static void DrawAll(const Rect& clip);
    static int Count();
    static void ResetForTests();
};

// One step of one missile: the frame, the age, the move and the dirtied area around it. False
// when its lifetime is over.
bool UpdateScreenMissile(ScreenMissile& missile);
