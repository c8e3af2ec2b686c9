/*
 * Defines the shared heads and tails of the object lists, null until objects are linked in, and a
 * reset that forgets the lists by clearing these pointers while the objects keep their old link
 * values.
 */
#include "world/ObjectLists.h"

CObj* pWorldHead = nullptr;
CObj* pWorldTail = nullptr;
CObj* pLightHead = nullptr;
CObj* pLightTail = nullptr;
CObj* pAnimDataHead = nullptr;
CObj* pFoliageHead = nullptr;
CObj* pFoliageTail = nullptr;
CObj* pMultiCompHead = nullptr;
CObj* pMultiCompTail = nullptr;
CDynamicObj* pDynamicHead = nullptr;
CDynamicObj* pDynamicTail = nullptr;
CMobile* pMobileHead = nullptr;
CPreviewObj* pPreviewHead = nullptr;

void ResetObjectListsForTests() {
    pWorldHead = pWorldTail = nullptr;
    pLightHead = pLightTail = nullptr;
    pAnimDataHead = nullptr;
    pFoliageHead = pFoliageTail = nullptr;
    pMultiCompHead = pMultiCompTail = nullptr;
    pDynamicHead = pDynamicTail = nullptr;
    pMobileHead = nullptr;
    pPreviewHead = nullptr;
}
