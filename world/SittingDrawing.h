#pragma once
// Drawing a sitting figure (see world/Sitting.h): its screen rect, the pose of the body and its
// worn items, the copy through the remap table with the furniture redrawn over it, and the hit
// test. The figure drawing of mobiles and the player calls these when IsSitting holds.
#include "render/Rect.h"

class CMobile;

// Each returns false, doing nothing, when the mobile does not sit.
bool ComputeSittingRect(CMobile* mobile);
bool DrawSittingMobile(CMobile* mobile, const Rect& clip);
// Whether the point (world pixels) lies on the sitting figure; false also when it does not sit.
bool DrawSitting(const CMobile* mobile, int px, int py, bool& hit);
