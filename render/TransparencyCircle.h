#pragma once
// The transparency circle: with UseCircleTrans on, statics that rise above the player and
// overlap a circle about the player are drawn see-through inside it, invisible at its centre and
// opaque at its rim, so the player shows behind walls and trees.
#include <cstdint>

#include "render/Rect.h"
#include "render/SpanOperators.h"
#include "render/StaticArt.h"

constexpr int kCircleTransStartRadius = 64;
constexpr int kCircleTransMinRadius = 2;
constexpr int kCircleTransMaxRadius = 256;

struct CircleTrans {
    // left, top, right, bottom: centre -+ (radius + 1)
    Rect box;
    int32_t radius = kCircleTransStartRadius;
    int32_t radiusSquared = kCircleTransStartRadius * kCircleTransStartRadius;
    int32_t shift = 0; // log2 of radiusSquared when that is a power of two, else 0
    int32_t centreX = 0;
    int32_t centreY = 0;
    bool mixByShift = true; // CircleMixShift, else CircleMixDivide
};

// Radius 64, centred on the game area.
void InitCircleTrans();
// Held to 2-256.
void SetCircleTransRadius(int radius);
// Held inside the game area.
void SetCircleTransPos(int x, int y);
void RecomputeCircleTrans();
const CircleTrans& GetCircleTrans();

// What the test of an object needs to know of it (the world fills it in).
struct CircleTransCandidate {
    bool isDynamic = false;
    int graphic = 0;
    int z = 0;
    int height = 0;
    int playerZ = 0;
    Rect screenRect; // world pixels; the view scroll is taken off here
};
// False for dynamic items, graphics 6038-6066 and objects whose top is at most 5 above the
// player; else whether the object's rect on screen overlaps the circle's box.
bool IsUnderCircleTrans(const CircleTransCandidate& object);

// One pixel of source a over destination b at squared distance d (0 to radius squared) from
// the centre: b at the centre, a at the rim.
uint16_t CircleMix(uint16_t a, uint16_t b, int32_t d);

// One run into the span target, its first pixel at dst: pixels inside the circle are mixed with
// what is beneath them, the others go through op unchanged.
void CircleSpan(SpanOperator op, uint16_t* dst, const uint16_t* src, int count);
// The clipped static-art blit with every visible run handed to CircleSpan.
void DrawArtThroughCircle(SpanOperator op, const ArtRecord& art, const Rect& clip, int x, int y);

// Tests: as at start.
void ResetCircleTransForTests();
