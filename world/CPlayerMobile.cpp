/*
 * Holds the player's own mobile behind the global pPlayerObject, with its anchor point, notoriety
 * effects and a small first-in, first-out queue of walk keys.
 */
#include "world/CPlayerMobile.h"

#include "world/MobileDrawing.h"

#include "world/ObjectLists.h"
#include "world/WorldHooks.h"

CPlayerMobile* pPlayerObject = nullptr;

CPlayerMobile::CPlayerMobile(uint32_t newSerial, uint16_t body, int8_t newInc)
    : CMobile(newSerial, body, newInc) {}

CPlayerMobile::~CPlayerMobile() {
    // Another player object may already be registered, and destroying this one must not clear that
    // pointer.
    if (pPlayerObject == this) {
        pPlayerObject = nullptr;
    }
}

void CPlayerMobile::GetAnchorPoint(int& outX, int& outY) const {
    // The player moves by the shared walk offsets, which are added.
    outX = column * kTileHalfWidth + 1 + playerWalk.offsetX;
    outY = anchorY + playerWalk.offsetY;
}

void CPlayerMobile::SetNotoriety(int value) {
    // Stored before the hook calls, so a redraw of any mobile reads the new value.
    notoriety = value;
    const auto& invalidate = GetWorldHooks().InvalidateObject;
    if (invalidate) {
        for (CMobile* m = pMobileHead; m; m = m->mobileNext) {
            invalidate(m);
        }
    }
}

bool CPlayerMobile::MayHarmSafely() const {
    // The flag is only ever cleared here; the answer is true whatever the notoriety.
    if (notoriety >= 100) {
        attackWarningWording = false;
    }
    return true;
}

bool CPlayerMobile::MayHelpSafely() const {
    if (notoriety >= 100) {
        attackWarningWording = false;
    }
    return true;
}

void CPlayerMobile::AddWalkKey(uint32_t key) {
    // A sixth key is dropped while five are waiting.
    if (walkKeyCount < 5) {
        walkKeys[walkKeyCount++] = key;
    }
}

void CPlayerMobile::SetWalkKey(int index, uint32_t key) {
    if (index >= 0 && index < 5) {
        walkKeys[index] = key;
    }
}

uint32_t CPlayerMobile::TakeWalkKey() {
    if (walkKeyCount <= 0) {
        return 0;
    }
    const uint32_t key = walkKeys[0];
    // Shifts the rest down so the oldest key stays in slot 0; an empty queue has returned 0 above.
    for (int i = 1; i < walkKeyCount; ++i) {
        walkKeys[i - 1] = walkKeys[i];
    }
    walkKeys[--walkKeyCount] = 0;
    return key;
}
