/*
 * Walks the draw grid to refresh what a changed graphic touches: land is marked dirty in place,
 * while objects are taken out and listed again. The shared hook table gives other code both walks,
 * and the draw manager's purge consults that table about party members.
 */
#include "world/GridMaintenance.h"

#include <vector>

#include "render/CDrawItem.h"
#include "render/DrawManager.h"
#include "world/AnimationLists.h"
#include "world/CObj.h"
#include "world/MapManager.h"
#include "world/WorldHooks.h"

namespace {
constexpr int kLandNumberMask = 0x7FFF;
} // namespace

void InvalidateLandGraphic(int graphic) {
    DrawGrid::ForEach([&](CDrawItem* item) {
        // Both numbers are masked before comparing, so 0x8003 matches land 3.
        if (item->IsLand() &&
            (MapManager::GetLandTile(item->x, item->y) & kLandNumberMask) == (graphic & kLandNumberMask)) {
            item->Invalidate();
        }
    });
}

void ReAddGraphic(int graphic) {
    // The matches are collected first, because listing an object again relinks the cell chains
    // that the walk is following.
    std::vector<CObj*> matches;
    DrawGrid::ForEach([&](CDrawItem* item) {
        if (item->IsObject() && !item->IsMobile()) {
            CObj* o = static_cast<CObj*>(item);
            if (o->graphic + o->graphicInc == graphic) {
                matches.push_back(o);
            }
        }
    });
    for (CObj* o : matches) {
        o->RemoveFromDrawList();
        o->AddToDrawList();
    }
}

void InstallWorldDrawingHooks() {
    InstallAnimationListHooks();
    WorldHooks& hooks = GetWorldHooks();
    hooks.ReAddGraphic = [](uint16_t graphic) { ReAddGraphic(graphic); };
    hooks.InvalidateLandGraphic = [](int land) { InvalidateLandGraphic(land); };
    DrawManager::SetPurgeHooks([](const CDrawItem* item) {
        const WorldHooks& h = GetWorldHooks();
        // While the party hook is unset, no mobile counts as a member.
        return item->IsMobile() && h.IsPartyMember &&
               h.IsPartyMember(static_cast<const CMobile*>(item)->serial);
    });
}
