#pragma once
// Mobiles playing an action animation (an attack, a spell gesture, a bow, a death) are on the
// animated-mobile list; once per drawn frame UpdateAnimations steps each after its delay,
// forward or backward, with repeats and one ping-pong reversal, and ends the animation (and
// completes a death) when nothing more is to be played. The screen-missile list beside it steps
// art that flies over the game area outside the draw grid (world/ScreenMissiles.h).
#include <cstdint>

class CMobile;

constexpr uint8_t kDeathActionMark = 0x80;

// Appends the mobile unless it is on the list.
void AddAnimatedMobile(CMobile* mobile);
// Ends the mobile's animation; 1 when it completed a death, else 0.
int RemoveAnimatedMobile(CMobile* mobile, bool keep);
void StepMobileAnimation(CMobile* mobile);
void UpdateAnimations();
bool IsAnimatedMobile(const CMobile* mobile);
int AnimatedMobileCount();
// The rotated blitters' angle unit: 256 per turn.
int RadiansToAngle256(float radians);
// The direction from (x1, y1) to (x2, y2) in 1/256 turns, 0 pointing up the screen (the quest
// pointer's arrow): 64 along +x, 128 along +y.
int CalcAngle256(int x1, int y1, int x2, int y2);
// Sets the world hooks that StartAnimation, StopAnimation and a mobile's destructor call.
void InstallAnimationListHooks();
// Tests: the list emptied.
void ResetAnimationListsForTests();
