// Entering and leaving the world, containers and equipment, range and reach.
#include "app/Settings.h"
#include "world/CObj.h"
#include "world/CPlayerMobile.h"
#include "world/MapManager.h"
#include "world/MrizeDonager.h"
#include "world/ObjectBehaviour.h"
#include "world/ObjectLists.h"
#include "world/Seasons.h"
#include "world/TileData.h"
#include "world/WorldHooks.h"
#include "world/WorldServices.h"

#include <algorithm>
#include <cstdlib>

namespace {

// AddToContainer compares a container's graphic with these two values to choose a sorted order;
// apart from spellbooks, other containers take new items at the head.
constexpr uint16_t kVendorContainerGraphic = 11000;
constexpr uint16_t kBoardContainerGraphic = 4006;
// Both ends belong to the range: with canopies switched off, foliage graphic 15934 is hidden in
// seasons 3 and 4, while 15935 stays drawn.
constexpr uint16_t kCanopyFirst = 15935;
constexpr uint16_t kCanopyLast = 16108;
constexpr int kReachRange = 3;
constexpr int kEyeHeight = 12;
constexpr int kHandLayer1 = 1;
constexpr int kHandLayer2 = 2;
constexpr int kMountLayer = 25;
constexpr int kLowestTop = -127;

// Hooks may be unset, so this and the next helper do nothing when no one has installed them.
void InvalidateLight(CObj* o) {
    if (GetWorldHooks().InvalidateLightArea) {
        GetWorldHooks().InvalidateLightArea(o);
    }
}

void InvalidateObject(CObj* o) {
    if (GetWorldHooks().InvalidateObject) {
        GetWorldHooks().InvalidateObject(o);
    }
}

// The player's own light moves the world light level while the player is placed in the world.
void ShiftWorldLight(int delta) {
    // The delta is signed so that leaving undoes entering: a light of 5 adds 5 in AddToWorld and
    // takes 5 away in CDynamicObj::RemoveFromWorld. The sum balances only while personalLight
    // keeps its value in between.
    personalLightLevel += delta;
    WorldHooks& hooks = GetWorldHooks();
    if (hooks.RenderRadar) {
        hooks.RenderRadar();
    }
    if (hooks.InvalidateView) {
        hooks.InvalidateView();
    }
}

// Called both for objects placed in the world and for worn items. The inLightList flag keeps an
// object from being linked twice, and UnlinkSideLists relies on it to know whether there is
// anything to undo.
void JoinLightList(CObj* o) {
    if (!o->inLightList && o->IsLightSource()) {
        ListPushHead(pLightHead, &pLightTail, o, &CObj::lightNext, &CObj::lightPrev);
        o->inLightList = 1;
        InvalidateLight(o);
    }
}

// Inserts o before `at` in a contents list (at the end when at is null).
void InsertBefore(CObj*& head, CObj* at, CObj* o) {
    // Contents lists keep no tail pointer, so the end is found by walking; in an empty list the
    // walk yields null and o becomes the head.
    if (!at) {
        CObj* tail = head;
        while (tail && tail->worldNext) {
            tail = tail->worldNext;
        }
        o->worldPrev = tail;
        o->worldNext = nullptr;
        if (tail) {
            tail->worldNext = o;
        } else {
            head = o;
        }
        return;
    }
    // When at was the head there is no predecessor to relink, so the caller's head pointer moves
    // to o instead.
    o->worldNext = at;
    o->worldPrev = at->worldPrev;
    if (at->worldPrev) {
        at->worldPrev->worldNext = o;
    } else {
        head = o;
    }
    at->worldPrev = o;
}

} // namespace

void CObj::UnlinkSideLists() {
    // Unlinked by its own links, not by the tile flags: the tile data can change while the
    // object is placed (a server's tile-data update), and a listed object must always leave.
    ListUnlink(pAnimDataHead, static_cast<CObj**>(nullptr), this, &CObj::animDataNext, &CObj::animDataPrev);
    if (inLightList) {
        ListUnlink(pLightHead, &pLightTail, this, &CObj::lightNext, &CObj::lightPrev);
        inLightList = 0;
        InvalidateLight(this);
    }
    ListUnlink(pFoliageHead, &pFoliageTail, this, &CObj::foliageNext, &CObj::foliagePrev);
}

void CObj::AddToWorld(int px, int py, int pz) {
    // Placing an object that is placed already would link it twice: it leaves its place first.
    if (IsInWorld()) {
        RemoveFromWorld();
    }
    ListAppend(pWorldHead, pWorldTail, this, &CObj::worldNext, &CObj::worldPrev);
    // Position and flag are stored before AddToDrawList, which takes no arguments and so can find
    // the place only in the object itself.
    x = static_cast<int16_t>(px);
    y = static_cast<int16_t>(py);
    z = static_cast<int16_t>(pz);
    notInWorld = 0;
    AddToDrawList();
    if (TileData::Item(graphic).flags & TileFlags::Animated) {
        ListPushHead(pAnimDataHead, static_cast<CObj**>(nullptr), this, &CObj::animDataNext,
                     &CObj::animDataPrev);
    }
    if (GetTileFlags() & TileFlags::Foliage) {
        ListPushHead(pFoliageHead, &pFoliageTail, this, &CObj::foliageNext, &CObj::foliagePrev);
        // Hidden foliage leaves only the draw list. It stays in the world and foliage lists, so it
        // can still be found there.
        if ((season == 3 || season == 4) && !settings.TreeCanopies && graphic != 1 &&
            !(graphic >= kCanopyFirst && graphic <= kCanopyLast)) {
            RemoveFromDrawList();
        }
    }
    JoinLightList(this);
    if (IsPlayer()) {
        const int light = static_cast<CDynamicObj*>(this)->personalLight;
        if (light != 0) {
            ShiftWorldLight(light);
        }
    }
}

// Treats the object as standing in the world list; holders, windows and the personal light are
// dealt with in CDynamicObj's version.
void CObj::RemoveFromWorld() {
    RemoveFromDrawList();
    UnlinkSideLists();
    ListUnlink(pWorldHead, &pWorldTail, this, &CObj::worldNext, &CObj::worldPrev);
    notInWorld = 1;
}

void CDynamicObj::RemoveFromWorld() {
    if (!present) {
        return;
    }
    WorldHooks& hooks = GetWorldHooks();
    // Kept in a local because pContainer is cleared further down, while the window hook near the
    // end still needs the holder.
    CObj* holder = pContainer;
    // 1. What the screen shows.
    if (holder && holder->IsMobile()) {
        InvalidateObject(holder);
    } else if (!holder) {
        RemoveFromDrawList();
    }
    // 2. The side lists.
    UnlinkSideLists();
    // 3. The holder.
    if (holder) {
        if (holder->IsCorpse()) {
            InvalidateObject(holder);
        }
        CMobile* wearer = holder->IsMobile() ? static_cast<CMobile*>(holder) : nullptr;
        // Becomes true only when a layer really points at this object. A worn item hangs on its
        // layer slot and has no list links, so the contents step below is skipped for it.
        bool equipped = false;
        if (wearer) {
            // The whole array is searched instead of trusting the item's own layer field, so no
            // slot can go on pointing at an item that has left.
            for (CObj*& worn : wearer->layers) {
                if (worn == this) {
                    worn = nullptr;
                    equipped = true;
                }
            }
            if (equipped && !wearer->IsDying() && hooks.MarkPaperdollsDirty) {
                hooks.MarkPaperdollsDirty(wearer);
            }
        }
        if (!equipped && holder->IsContainer()) {
            CContainerObj* box = static_cast<CContainerObj*>(holder);
            // 5. Out of the contents.
            if (box->pContents == this) {
                // The item's own links must still be intact here. If B leaves A, B, C, then A's
                // next becomes C and C's previous becomes A; if A leaves, the head moves to B
                // first.
                box->pContents = worldNext;
            }
            if (worldPrev) {
                worldPrev->worldNext = worldNext;
            }
            if (worldNext) {
                worldNext->worldPrev = worldPrev;
            }
            worldNext = nullptr;
            worldPrev = nullptr;
        }
        // Cleared before the window hooks run, so they see an item that is already outside its
        // holder.
        pContainer = nullptr;
    } else {
        // 4. The player's own light; 5. out of the world list.
        if (personalLight != 0 && IsPlayer()) {
            ShiftWorldLight(-personalLight);
        }
        ListUnlink(pWorldHead, &pWorldTail, static_cast<CObj*>(this), &CObj::worldNext, &CObj::worldPrev);
    }
    notInWorld = 1;
    // 6, 7. The windows that showed it inside its holder.
    if (holder && holder->IsContainer() && hooks.ItemLeftContainer) {
        hooks.ItemLeftContainer(static_cast<CContainerObj*>(holder), this);
    }
    // 8. The windows of the object itself.
    if (pGump && hooks.ObjectGumpLeaving && hooks.ObjectGumpLeaving(this)) {
        return;
    }
    if (pGump2) {
        // The field is emptied before the hook is called, so code that comes back to this object
        // from there finds no window to delete twice. The attached object below is released in the
        // same order.
        CGump* g = pGump2;
        pGump2 = nullptr;
        if (hooks.DeleteGump) {
            hooks.DeleteGump(g);
        }
    }
    if (pAttached) {
        CObj* a = pAttached;
        pAttached = nullptr;
        a->Release();
    }
}

// Sorted containers rely on their list being in order already: vendors by rising x, boards by
// falling y, spellbooks by rising amount. An equal key goes in front: with x values 10, 20, 30, a
// new 20 lands before the old 20. Changing a key in place would break the order for later
// insertions.
void CObj::AddToContainer(CContainerObj* container, int px, int py, int pz) {
    if (!container) {
        return;
    }
    // A container never goes into itself or into anything it holds.
    int depth = 0;
    // The walk goes outward from holder to holder, and the limit of 1000 ends it even if the chain
    // loops.
    for (const CObj* h = container; h && depth < 1000; ++depth) {
        if (h == this) {
            return;
        }
        h = h->IsDynamic() ? static_cast<const CDynamicObj*>(h)->pContainer : nullptr;
    }
    // Must come before the contents are read: the object may already lie in this same container,
    // and the scan could then choose it as its own neighbour.
    if (IsInWorld()) {
        RemoveFromWorld();
    }
    ContainerKind kind = ContainerKind::Other;
    CObj* at = container->pContents;
    if (container->graphic == kVendorContainerGraphic) {
        kind = ContainerKind::Vendor;
        while (at && at->x < px) {
            at = at->worldNext;
        }
    } else if (container->graphic == kBoardContainerGraphic) {
        kind = ContainerKind::Board;
        while (at && at->y > py) {
            at = at->worldNext;
        }
    } else if (container->IsSpellbook()) {
        kind = ContainerKind::Spellbook;
        while (at && at->amount < amount) {
            at = at->worldNext;
        }
    }
    if (kind == ContainerKind::Other) {
        worldPrev = nullptr;
        worldNext = container->pContents;
        if (container->pContents) {
            container->pContents->worldPrev = this;
        }
        container->pContents = this;
    } else {
        InsertBefore(container->pContents, at, this);
    }
    if (IsDynamic()) {
        static_cast<CDynamicObj*>(this)->pContainer = container;
    }
    // From here on x, y and z are a place inside the container, not on the map, which is why
    // InRange asks the outermost holder instead.
    x = static_cast<int16_t>(px);
    y = static_cast<int16_t>(py);
    z = static_cast<int16_t>(pz);
    // A contained or worn item also has this at 0: the flag tells placed from unplaced, not ground
    // from container.
    notInWorld = 0;
    WorldHooks& hooks = GetWorldHooks();
    if (IsDynamic() && hooks.ItemEnteredContainer) {
        hooks.ItemEnteredContainer(container, static_cast<CDynamicObj*>(this), kind);
    }
    // A drawn corpse leaves the draw list and enters it anew after its contents change. The
    // inDrawList test keeps a corpse that is not drawn from slipping into the list this way.
    if (kind == ContainerKind::Other && container->IsCorpse() && container->IsInWorld() &&
        container->inDrawList) {
        container->RemoveFromDrawList();
        container->AddToDrawList();
    }
}

void CObj::Equip(CMobile* mobile, int newLayer) {
    // A bad layer, a null mobile or a non-dynamic object is refused before anything changes, so
    // the item stays where it was.
    if (!mobile || newLayer < 0 || newLayer >= kLayerCount || !IsDynamic()) {
        return;
    }
    // If the item was worn in this very layer, this empties the slot, and no previous item is
    // found below.
    if (IsInWorld()) {
        RemoveFromWorld();
    }
    // An item already worn in that layer is taken off, so that no item keeps a holder that
    // does not hold it.
    if (CObj* previous = mobile->layers[newLayer]; previous && previous != this) {
        // The item taken off ends up placed nowhere; a caller that wants to keep it in view must
        // place it itself.
        previous->RemoveFromWorld();
    }
    CDynamicObj* self = static_cast<CDynamicObj*>(this);
    self->layer = static_cast<uint8_t>(newLayer);
    mobile->layers[newLayer] = this;
    self->pContainer = mobile;
    worldNext = nullptr;
    worldPrev = nullptr;
    notInWorld = 0;
    if (newLayer == kHandLayer1 || newLayer == kHandLayer2) {
        mobile->hasHandItem = 1;
    }
    if (newLayer == kMountLayer) {
        mobile->hasMount = 1;
    }
    // An item in layer 0 is held like any other, but it joins no light list and marks no
    // paperdoll.
    if (newLayer == 0) {
        return;
    }
    JoinLightList(this);
    if (GetWorldHooks().MarkPaperdollsDirty) {
        GetWorldHooks().MarkPaperdollsDirty(mobile);
    }
}

// Counts at any depth: a coin in a pouch in a chest is inside both. An object is not inside
// itself, and a null container gives false because the walk ends before null is compared.
bool CObj::IsInside(const CContainerObj* container) const {
    if (!IsDynamic()) {
        return false;
    }
    const CObj* holder = static_cast<const CDynamicObj*>(this)->pContainer;
    for (int depth = 0; holder && depth < 1000; ++depth) {
        if (holder == container) {
            return true;
        }
        holder = holder->IsDynamic() ? static_cast<const CDynamicObj*>(holder)->pContainer : nullptr;
    }
    return false;
}

void CObj::DeleteContents() {
    if (!IsContainer()) {
        return;
    }
    CContainerObj* self = static_cast<CContainerObj*>(this);
    // The head is read afresh on each pass, since Release is expected to unlink the object and
    // move the head on.
    while (CObj* o = self->pContents) {
        o->Release();
        // An object that could not leave the contents is cut off, so the loop always ends.
        if (self->pContents == o) {
            self->pContents = o->worldNext;
        }
    }
}

bool CObj::InRange(int range) const {
    if (IsPlayer()) {
        return true;
    }
    int px = x;
    int py = y;
    if (IsMobile()) {
        const CMobile* m = static_cast<const CMobile*>(this);
        // A walking mobile is measured at its last queued step, so one standing at x 100 with
        // steps queued up to 103 counts as being at 103. A count outside 1 to 4 falls back to the
        // current position.
        if (m->stepCount > 0 && m->stepCount <= 4) {
            px = m->steps[m->stepCount - 1].x;
            py = m->steps[m->stepCount - 1].y;
        }
    } else if (IsDynamic()) {
        const CDynamicObj* d = static_cast<const CDynamicObj*>(this);
        if (d->pMultiComps) {
            // A multi is judged by its edge more than its centre: range 18 with an extent of 5
            // becomes 23.
            range += d->pMultiComps->extent;
        }
        const CObj* outer = d->OutermostHolder();
        px = outer->x;
        py = outer->y;
    }
    // The area is a square, not a circle: for range 3 an offset of (3, 3) is inside and (4, 0) is
    // outside.
    return std::abs(px - MapManager::CenterX()) <= range && std::abs(py - MapManager::CenterY()) <= range;
}

bool CObj::IsReachable() const {
    if (!InRange(kReachRange) || !pPlayerObject) {
        return false;
    }
    // A held item is judged from its outermost holder, as in InRange, because its own coordinates
    // are not map coordinates.
    const CObj* at = IsDynamic() ? static_cast<const CDynamicObj*>(this)->OutermostHolder() : this;
    return MapManager::LineOfSight(at->x, at->y, at->z, pPlayerObject->x, pPlayerObject->y,
                                   pPlayerObject->z + kEyeHeight, TileFlags::Impassable);
}

int GetTopZAt(int px, int py) {
    int top = 0;
    if (!MapManager::ZLimitMode()) {
        const CornerZ c = MapManager::GetCornerZ(px, py);
        // Only two of the corners count, and the integer division drops the fraction: 10 and 15
        // give 12. In z limit mode the land is ignored and the search starts from 0.
        top = (c.z[1] + c.z[2]) / 2;
    }
    for (CObj* o = pWorldHead; o; o = o->worldNext) {
        // Preview pieces stand on what is there; they do not stack on each other.
        if (o->x != px || o->y != py || o->IsHidden() || dynamic_cast<CPreviewObj*>(o)) {
            continue;
        }
        // An object's top is its z plus its tile height, so one at z 5 with height 6 raises the
        // result to 11; lower tops change nothing.
        top = std::max(top, o->z + static_cast<int>(TileData::Item(o->graphic + o->graphicInc).height));
    }
    // Two corners at -127 average to exactly -127, which is reported as 0 when no object stands
    // higher.
    return top == kLowestTop ? 0 : top;
}
