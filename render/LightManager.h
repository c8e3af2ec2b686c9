#pragma once
// The light pass: after the world has been drawn into a dirty rect, the rect is darkened by the
// night (the global light level less the player's personal light) and brightened around every
// light source by its light map, in blocks of 64 x 48 pixels. The monochrome pass keeps one
// darkness value per pixel, the coloured pass one per channel with the light's colour taken
// from its source's graphic. The pass also writes the world's pixels as 5:6:5 when use565 is
// set. Which sources shine (the light list, their owners, roofs over them) is the world's
// business: it hands the pass a scene through the registration below.
#include <cstdint>
#include <functional>
#include <vector>

#include "render/Rect.h"

constexpr int kLightBlockWidth = 64;
constexpr int kLightBlockHeight = 48;
constexpr int kLightBoxRaise = 22; // the light box sits this much above its anchor's centre

struct LightSource {
    int lightId = 0;      // light map number; 100 and above cast no light
    uint16_t graphic = 0; // the source's graphic: its colour, and light 2 for some in colour
    int anchorX = 0;      // game-area pixels
    int anchorY = 0;
};

struct LightScene {
    int globalLevel = 0;   // 0 bright to 31 dark
    int personalLevel = 0; // the player's own light
    bool playerIsGhost = false;
    std::vector<LightSource> sources; // the sources that shine: owner shown, no roof over them
};

// The world fills the scene once per dirty rect (the scene comes cleared).
void SetLightSceneSource(std::function<void(LightScene& scene)> source);

// The screen box of a light of this id anchored at (anchorX, anchorY); empty when the light has
// no map.
Rect LightBox(int lightId, int anchorX, int anchorY);

// The pass over one dirty rect of the game area, drawn through the span target that RenderWorld
// set for it.
void CompositeLightsMono(const Rect& rect);
void CompositeLightsColored(const Rect& rect);

// Tests: no scene source.
void ResetLightManagerForTests();
