/*
 * Gathers an object's kind, graphic, z, height and screen rect plus the player's z into one
 * candidate, and the overload taking that candidate decides.
 */
#include "world/CircleTransObjects.h"

#include "render/TransparencyCircle.h"
#include "world/CObj.h"
#include "world/CPlayerMobile.h"

bool IsUnderCircleTrans(const CObj* object) {
    if (!object || !pPlayerObject) {
        return false;
    }
    CircleTransCandidate c;
    c.isDynamic = object->IsDynamic();
    c.graphic = object->graphic;
    c.z = object->z;
    c.height = object->GetHeight();
    c.playerZ = pPlayerObject->z;
    c.screenRect = object->rect;
    return IsUnderCircleTrans(c);
}
