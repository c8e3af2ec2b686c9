#pragma once
// The transparency circle's test of a world object: dynamic items and the graphics that are
// never seen through stay solid, as does anything whose top is at most 5 above the player.
class CObj;

// False while there is no player.
bool IsUnderCircleTrans(const CObj* object);
