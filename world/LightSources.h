#pragma once
// The world's side of the light pass: which sources of the light list shine, their light ids and
// screen anchors, the roof test, and the marking of a light's screen box as dirty.
#include <functional>

#include "render/LightManager.h"

class CObj;

// The holder whose place a light shines from: the mobile or container that holds the source,
// or the source itself when it lies in the world.
CObj* LightOwner(CObj* source);
// The light id: the direction byte of a source lying in the world, else its graphic's tile-data
// light number.
int LightIdOf(const CObj* source);
// The anchor of a light held by `owner`, in game-area pixels.
void LightAnchor(const CObj* owner, int& anchorX, int& anchorY);
// True when the cell diagonally below the owner holds a roof over it: an item more than 4 above
// the owner that is not a mobile nor a slice of one, not hidden, and either land or an item
// without tile flag 0x4.
bool IsLightUnderRoof(const CObj* owner);

// Fills the scene from the light levels, the player and the light list.
void GatherLightScene(LightScene& scene);
// Marks the screen box of the object's light dirty; nothing for light ids above 99.
void InvalidateLightArea(CObj* object);

// The player's walk offsets in pixels, added to the player's light anchor; the walking code
// registers them (unset: 0, 0).
void SetPlayerWalkOffsetSource(std::function<void(int& x, int& y)> source);
