// Objects from the server's descriptions: creating and updating them, placing them in
// containers, moving the mobiles one tick at a time along their step queues, releasing what
// leaves the view, and forgetting the world.
#include "app/KVReport.h"
#include "platform/Clock.h"
#include "world/AnimatedStatics.h"
#include "world/CObjectManager.h"
#include "world/CPlayerMobile.h"
#include "world/MapManager.h"
#include "world/MrizeDonager.h"
#include "world/NormalizeHue.h"
#include "world/ObjectLists.h"
#include "world/PathManager.h"
#include "world/Walking.h"
#include "world/WorldActionHooks.h"
#include "world/WorldHooks.h"

#include <cstdlib>

CObjectManager::Counters& ObjectManagerCounters();

namespace {

// Wrap-around of descriptions near the edges of the wrapping part.
constexpr int kWrapNear = 18;
constexpr int kWrapWidth = 5120;
constexpr int kWrapHeight = 4096;

constexpr int kFollowRange = 3;
constexpr int kFollowMaxSteps = 100;
constexpr int kFollowTolerance = 1;
constexpr int kMessageFont = 3;

constexpr int kFallHeight = 21;
constexpr uint32_t kIdleAfterMs = 15001;
constexpr uint32_t kStandAfterMs = 2000;
constexpr int kIdleMobileLimit = 20;
constexpr int kMountLayer = 25;
constexpr int kLightHandLayer = 2;
constexpr int kStandingWalkFrame = 3;
constexpr uint32_t kWarFacingDelayMs = 3000;

uint32_t Now() {
    return platform::GetClock().TickCount();
}

// The redraw goes through an optional hook; with none installed the call does nothing.
// InvalidateLights works the same way.
void Redraw(CObj* o) {
    if (GetWorldHooks().InvalidateObject) {
        GetWorldHooks().InvalidateObject(o);
    }
}

void InvalidateLights(CObj* o) {
    if (GetWorldHooks().InvalidateLightArea) {
        GetWorldHooks().InvalidateLightArea(o);
    }
}

// Counts by walking the whole list, so the cost grows with the mobiles in view.
int MobileCount() {
    int n = 0;
    for (CMobile* m = pMobileHead; m; m = m->mobileNext) {
        ++n;
    }
    return n;
}

// Bodies that keep animating while they stand: a few creatures, and people holding a light.
bool AnimatesStanding(const CMobile* m) {
    if (m->graphic == 13 || m->graphic == 15 || m->graphic == 16 || m->graphic == 574) {
        return true;
    }
    const CObj* held = m->layers[kLightHandLayer];
    return m->graphic >= 400 && held && held->IsLightSource();
}

bool InWarMode(const CMobile* m) {
    return (m->statusFlags & kStatusWarMode) != 0;
}

void MaybeStartIdleAnimation(CMobile* m) {
    // Mounted mobiles, crowds of more than 20 and mobiles active within the last 15 seconds are
    // left alone. The unsigned subtraction stays right when the tick counter wraps.
    const int count = MobileCount();
    if (m->layers[kMountLayer] || count > kIdleMobileLimit || Now() - m->lastActionTime < kIdleAfterMs) {
        return;
    }
    // The action starts on a roll of 0 or 1, and the odds shrink as the crowd grows: one mobile
    // rolls out of 124, about 1 in 62 per call, and twenty roll out of 200, or 1 in 100.
    const uint32_t r = HookRandom() % static_cast<uint32_t>(4 * count + 120);
    if (r > 1) {
        return;
    }
    // The roll that passed, 0 or 1, also picks between two actions. Bodies 5 and 21 are tested
    // first because the range below 150 would take them. Body 160 with roll 0 plays action 4 with
    // 20 frames.
    const int body = m->graphic;
    int action = 0;
    int frames = 5;
    bool repeat = false;
    if (body == 5) {
        action = 17;
    } else if (body == 21) {
        action = r == 0 ? 18 : 17;
        repeat = true;
    } else if (body < 150) {
        action = r == 0 ? 18 : 17;
    } else if (body < 200) {
        action = r == 0 ? 4 : 3;
        frames = r == 0 ? 20 : 15;
    } else if (body < 400) {
        action = r == 0 ? 10 : 9;
        frames = r == 0 ? 3 : 5;
    } else {
        action = r == 0 ? 6 : 5;
        repeat = r == 1;
    }
    m->StartAnimation(action, frames, 0, 1, false, repeat);
}

// The direction from (x, y) towards (tx, ty) by the signs of the differences.
int DirectionTowards(int x, int y, int tx, int ty) {
    // Each difference is reduced to -1, 0 or 1: from (10, 10) towards (13, 10) gives 1 and 0. The
    // caller must be ready for a negative direction.
    const int dx = (tx > x) - (tx < x);
    const int dy = (ty > y) - (ty < y);
    return DirectionTo(dx, dy);
}

// Runs once per tick for the player, whose steps are not taken here. Out of war mode it may start
// an idle action; in war mode it may turn the player towards the object of the last swing.
void UpdatePlayerStanding(CPlayerMobile* p) {
    if (!p->IsInWorld() || !p->standing) {
        return;
    }
    if (AnimatesStanding(p)) {
        ++walk.walkCounter;
        Redraw(p);
    }
    if (!InWarMode(p)) {
        if (!p->animRunning) {
            MaybeStartIdleAnimation(p);
        }
        return;
    }
    const auto& swing = GetWorldActionHooks().LastSwingSerial;
    // Turning costs a walk request, so it waits until no walk is unanswered and more than 3
    // seconds have passed since the last request. Without the swing hook there is nobody to face.
    if (walk.outstandingWalks > 0 || Now() - walk.lastWalkRequestTime <= kWarFacingDelayMs || !swing) {
        return;
    }
    const CDynamicObj* target = CObjectManager::FindObject(swing());
    if (!target || target == p) {
        return;
    }
    const int d = DirectionTowards(p->x, p->y, target->x, target->y);
    // Only the low three bits are the facing. RequestWalk gets the direction counted from one, so
    // direction 3 is passed as 4.
    if (d >= 0 && d != (p->direction & 7)) {
        RequestWalk(d + 1, 0, 0);
    }
}

// Steps e to g of the movement tick for a mobile other than the player.
void StepMobile(CMobile* m, bool takenOut) {
    bool stepped = false;
    // The countdown comes before the queue is read, so the tick that finishes one step also starts
    // the next and no idle tick falls between them.
    if (m->framesToNextTile > 0) {
        --m->framesToNextTile;
    }
    if (m->framesToNextTile == 0 && m->stepCount > 0) {
        // The mobile must leave the draw list while x, y and z still name its old place. The light
        // area is invalidated here for that place and again below for the new one.
        if (!takenOut && m->inDrawList) {
            InvalidateLights(m);
            m->RemoveFromDrawList();
            takenOut = true;
        }
        // Copied out because the queue is shifted below. Bit 0x80 of the direction means running:
        // 0x83 is direction 3 at a run.
        const StepRecord s = m->steps[0];
        m->direction = s.direction & 0x7F;
        // The drop is measured before z is overwritten: from 40 to 15 is 25, more than 21, and
        // counts as a fall.
        m->falling = (m->z - s.z) > kFallHeight;
        m->fallHeight = m->z - s.z;
        m->running = (s.direction & 0x80) != 0;
        m->graphic = s.body & kGraphicMask;
        m->prevX = m->x;
        m->prevY = m->y;
        m->prevZ = m->z;
        const int dx = std::abs(s.x - m->x);
        const int dy = std::abs(s.y - m->y);
        m->x = s.x;
        m->y = s.y;
        m->z = s.z;
        m->SetStatusFlags(s.statusFlags);
        // A move of one tile has in-between frames; a longer one is a jump.
        if (dx <= 1 && dy <= 1 && (dx || dy)) {
            // This tick is already the first of the step. If a tile takes 4 ticks, 3 remain; a
            // jump leaves the counter at 0 and is shown in place at once.
            m->framesToNextTile = SafeMovesPerTile(m) - 1;
        }
        // Keeps the oldest step at index 0 and the free slot at stepCount, where HandleMove
        // appends.
        for (int i = 1; i < m->stepCount; ++i) {
            m->steps[i - 1] = m->steps[i];
        }
        --m->stepCount;
        stepped = true;
    }
    // x and y already name the tile being entered, so the offset stands for the way still to go.
    // With 4 ticks per tile, 3 left and direction 2, both offsets are 22 * 3 / 4 = 16, and they
    // shrink to 0 with the counter.
    const int d = m->framesToNextTile;
    if (d > 0) {
        const int c = SafeMovesPerTile(m);
        static constexpr int kOffX[8] = {1, 2, 1, 0, -1, -2, -1, 0};
        static constexpr int kOffY[8] = {-1, 0, 1, 2, 1, 0, -1, -2};
        const int dir = m->direction & 7;
        m->drawOffsetX = kOffX[dir] * 22 * d / c;
        m->drawOffsetY = kOffY[dir] * 22 * d / c;
    } else {
        m->drawOffsetX = 0;
        m->drawOffsetY = 0;
    }
    // Only a mobile that was taken out is put back; one that was not listed when the tick began
    // stays unlisted.
    if (takenOut) {
        ComputeMobileDrawZ(m);
        m->AddToDrawList();
        if (stepped) {
            InvalidateLights(m);
            if (GetWorldActionHooks().BarksFollowOwner) {
                GetWorldActionHooks().BarksFollowOwner(m);
            }
        }
    }
}

// Chooses one of three states before handing over to StepMobile: moving, standing, or stopped but
// not yet standing. The last one bridges short gaps between steps, so a walker does not drop into
// its standing pose at each pause.
void UpdateOtherMobile(CMobile* m) {
    bool takenOut = false;
    if (m->framesToNextTile > 0 || m->stepCount > 0) {
        m->lastActionTime = Now();
        if (m->inDrawList) {
            InvalidateLights(m);
            m->RemoveFromDrawList();
            // Tells StepMobile that removal is done, so it does not remove the mobile again but
            // does list it once the new position and offsets are known.
            takenOut = true;
        }
        if (m->animRunning) {
            m->StopAnimation();
        }
        ++m->walkFrame;
    } else if (m->standing) {
        if (!InWarMode(m) && !m->animRunning) {
            MaybeStartIdleAnimation(m);
        }
        if (AnimatesStanding(m)) {
            ++m->walkFrame;
            Redraw(m);
        }
    } else if (Now() - m->lastActionTime > kStandAfterMs || m->graphic == 80 || m->graphic == 81) {
        // Reached after 2 seconds without action, or at once for graphics 80 and 81.
        m->standing = 1;
        m->walkFrame = kStandingWalkFrame;
        Redraw(m);
    }
    StepMobile(m, takenOut);
}

// The next object of the dynamic list after o that is not held by anything (held objects may
// go with o when it is released).
CDynamicObj* NextUnheld(CDynamicObj* o) {
    CDynamicObj* next = o->dynNext;
    while (next && next->pContainer) {
        next = next->dynNext;
    }
    return next;
}

} // namespace

// Takes one description of an object, known or new. Items are placed immediately, while mobiles
// queue it as a step that UpdateMovement plays out later. The order matters: wrapped coordinates
// first, then the object, then its placement, and last the range test that may release it.
void CObjectManager::HandleMove(uint32_t serial, uint16_t graphic, int8_t graphicInc, uint16_t amount, int x,
                                int y, int z, uint8_t direction, uint16_t hue, uint8_t statusFlags) {
    // 1. Near the edges of the wrapping part, a description beyond the edge is brought over.
    const int cx = MapManager::CenterX();
    const int cy = MapManager::CenterY();
    // Makes coordinates continuous across the seam. With the view centre at x 5, a description at
    // 5115 becomes -5; with the centre at 5110, one at 3 becomes 5123. A centre beyond the
    // wrapping width leaves both axes unchanged.
    if (cx < kWrapWidth) {
        if (cx < kWrapNear && x > kWrapWidth - kWrapNear) {
            x -= kWrapWidth;
        }
        if (cx > kWrapWidth - kWrapNear - 1 && x <= kWrapNear) {
            x += kWrapWidth;
        }
        if (cy < kWrapNear && y > kWrapHeight - kWrapNear) {
            y -= kWrapHeight;
        }
        if (cy > kWrapHeight - kWrapNear - 1 && y < kWrapNear + 1) {
            y += kWrapHeight;
        }
    }
    // 2. A multi.
    int multiNumber = -1;
    // A graphic above the mask carries a multi number. The object itself gets graphic 1, which the
    // drawing code refuses to draw; its pieces are placed in section 7.
    if (graphic > kGraphicMask) {
        multiNumber = graphic - kMultiGraphicBase;
        graphic = 1;
    }
    // 3. Known or new.
    CDynamicObj* obj = FindObject(serial);
    bool isNew = false;
    if (obj) {
        // The object is checked before anything is read through it, and the description is dropped
        // if the check fails.
        if (!CValidatedObject::IsLive(obj)) {
            KVReport::error("CObjectManager::HandleMove: either pointer 'pObj' is not valid, or the data it "
                            "points to is not valid. the program may crash!\n");
            return;
        }
        // A plain item leaves the world before its fields change; multis are left to PlaceMulti.
        if (!obj->IsMobile() && multiNumber < 0 && !obj->pMultiComps) {
            obj->RemoveFromWorld();
        }
    } else if (serial & kItemSerialBit) {
        // 4. A new item of the class its graphic calls for.
        obj = CreateObjectForSerial(
            serial, multiNumber >= 0 ? static_cast<uint16_t>(kMultiGraphicBase + multiNumber) : graphic,
            graphicInc, nullptr);
        // Section 7 sets these fields again and does the placing, so a new item and a known one
        // share that path.
        obj->direction = direction;
        obj->hue = NormalizeHue(hue);
        obj->amount = amount;
        obj->SetStatusFlags(statusFlags);
        isNew = true;
    } else {
        // 5. A new mobile.
        CMobile* m = new CMobile(serial, graphic & kGraphicMask, graphicInc);
        // A new mobile is placed directly instead of by a step. It still passes through section 6,
        // where a description equal to the state just set queues nothing.
        m->running = (direction & 0x80) != 0;
        m->direction = direction & 0x7F;
        m->drawOffsetX = 0;
        m->drawOffsetY = 0;
        m->drawZ = z;
        m->hue = NormalizeHue(hue);
        m->AddToWorld(x, y, z);
        m->SetStatusFlags(statusFlags);
        m->standing = 0;
        obj = m;
        isNew = true;
    }

    if (obj->IsMobile()) {
        // 6. A mobile queues the step, or jumps when its queue is full.
        CMobile* m = static_cast<CMobile*>(obj);
        m->lastActionTime = Now();
        // A full queue means the mobile has fallen too far behind, so its steps are dropped and it
        // jumps to the newest place. This also keeps the append below inside the array.
        if (m->stepCount >= kStepQueueSize) {
            const bool listed = m->inDrawList;
            m->RemoveFromDrawList();
            m->x = static_cast<int16_t>(x);
            m->y = static_cast<int16_t>(y);
            m->z = static_cast<int16_t>(z);
            m->graphic = graphic & kGraphicMask;
            m->direction = direction & 0x7F;
            m->hue = NormalizeHue(hue);
            m->SetStatusFlags(statusFlags);
            // One tick remains, so the next update counts down to 0 and the mobile can take a
            // fresh step then.
            m->framesToNextTile = 1;
            m->stepCount = 0;
            m->standing = 0;
            if (listed || m->IsInWorld()) {
                m->AddToDrawList();
            }
        } else {
            if (m->standing) {
                m->standing = 0;
                Redraw(m);
            }
            StepRecord last;
            // The new description is compared with where the mobile will be after its queued
            // steps, not with where it is now. With an empty queue its present state is packed
            // into the same form, with running back in bit 0x80.
            if (m->stepCount > 0) {
                last = m->steps[m->stepCount - 1];
            } else {
                last.x = m->x;
                last.y = m->y;
                last.z = m->z;
                last.body = m->graphic;
                last.direction = static_cast<uint8_t>((m->direction & 0x7F) | (m->running ? 0x80 : 0));
                last.statusFlags = m->statusFlags;
            }
            StepRecord next;
            next.x = static_cast<int16_t>(x);
            next.y = static_cast<int16_t>(y);
            next.z = static_cast<int16_t>(z);
            next.body = graphic;
            next.direction = direction;
            next.statusFlags = statusFlags;
            // A repeated description adds no step. A change of direction, body or flags alone
            // does, although the place stays the same.
            if (next.x != last.x || next.y != last.y || next.z != last.z || next.body != last.body ||
                next.direction != last.direction || next.statusFlags != last.statusFlags) {
                m->steps[m->stepCount++] = next;
            }
        }
        // Following this mobile: a new path when it got away.
        CPlayerMobile* p = pPlayerObject;
        if (p && p != m && p->following && p->followSerial == m->serial && !m->InRange(kFollowRange)) {
            // The path leads to the end of the queue, since the mobile will be there by the time
            // its steps are played.
            const int tx = m->stepCount > 0 ? m->steps[m->stepCount - 1].x : m->x;
            const int ty = m->stepCount > 0 ? m->steps[m->stepCount - 1].y : m->y;
            const int tz = m->stepCount > 0 ? m->steps[m->stepCount - 1].z : m->z;
            PathManager::ClearSearch();
            if (!PathManager::FindPath(p->x, p->y, p->z, tx, ty, tz, kFollowMaxSteps, kFollowTolerance)) {
                HookSystemMessage("Can't get there (follow)", 0, kMessageFont);
                PathManager::ClearSearch();
                return;
            }
            PathManager::TakePath();
        }
    } else {
        // 7. An item takes the description. Its location changes only through its placement,
        // which takes it out of its old grid cell first.
        obj->graphicInc = graphicInc;
        obj->direction = direction;
        obj->amount = amount;
        obj->SetStatusFlags(statusFlags);
        obj->hue = NormalizeHue(hue);
        // A known multi stays one even when the description brings no number; it is then placed
        // again with the number it already has.
        if (multiNumber >= 0 || obj->pMultiComps) {
            MrizeDonager::PlaceMulti(obj, WorldPosition{x, y, z},
                                     multiNumber >= 0 ? multiNumber : obj->pMultiComps->multiNumber);
        } else {
            obj->graphic = graphic & kGraphicMask;
            obj->AddToWorld(x, y, z);
        }
    }
    // 8. A returning object gets its texts back.
    if (isNew && !obj->IsMobile()) {
        RestoreBarks(obj);
    }
    // 9. Out of view at once.
    if (!obj->InRange(kViewRange) && !obj->IsMultiComponent()) {
        obj->Release();
    }
}

void CObjectManager::AddToContainer(uint32_t serial, uint16_t graphic, int8_t graphicInc, uint16_t amount,
                                    int x, int y, uint32_t containerSerial, uint16_t hue) {
    // The player's serial is matched before the general lookup. A holder that is unknown or no
    // container ends the call before anything is released.
    CDynamicObj* holder = (pPlayerObject && containerSerial == pPlayerObject->serial)
                              ? static_cast<CDynamicObj*>(pPlayerObject)
                              : FindObject(containerSerial);
    if (!holder || !holder->IsContainer()) {
        return;
    }
    CContainerObj* container = static_cast<CContainerObj*>(holder);
    // An item already known is replaced, not moved. The checks must come before Release: if bag A
    // lies in bag B, putting B into A would release the very container the item is meant for.
    if (CDynamicObj* existing = FindObject(serial)) {
        // The replaced object must not be the container itself, hold it, or be the player.
        if (existing == pPlayerObject || existing == holder ||
            (existing->IsContainer() && holder->IsInside(static_cast<CContainerObj*>(existing)))) {
            KVReport::warning("CObjectManager::AddToContainer: item 0x%08X cannot go into 0x%08X.\n", serial,
                              containerSerial);
            return;
        }
        // The old object goes first, so that two objects do not share the serial.
        existing->Release();
    }
    CDynamicObj* obj = CreateObjectForSerial(serial, graphic, graphicInc, nullptr);
    obj->hue = NormalizeHue(hue);
    obj->amount = amount;
    obj->AddToContainer(container, x, y, 0);
}

// One tick of the world: multi pieces, then dynamic objects, then animated statics. Objects out of
// range are dealt with before they would be stepped.
void CObjectManager::UpdateMovement() {
    ++ObjectManagerCounters().updateMovement;
    // 1. Multi pieces come and go with the view.
    for (CObj* piece = pMultiCompHead; piece; piece = piece->multiNext) {
        // Near means within the view range on both axes. A piece stays in the multi list while out
        // of the world, so it can be found and put back when the view returns.
        const bool near = std::abs(piece->x - MapManager::CenterX()) <= kViewRange &&
                          std::abs(piece->y - MapManager::CenterY()) <= kViewRange;
        if (near && !piece->IsInWorld()) {
            const int px = piece->x;
            const int py = piece->y;
            const int pz = piece->z;
            piece->AddToWorld(px, py, pz);
        } else if (!near && piece->IsInWorld()) {
            piece->RemoveFromWorld();
        }
    }
    // 2. The dynamic objects.
    for (CDynamicObj* o = pDynamicHead; o;) {
        if (!CValidatedObject::IsLive(o)) {
            // The list cannot be trusted past a bad entry: nothing is released through it.
            KVReport::error(
                "CObjectManager::UpdateMovement: either pointer 'pObj' is not valid, or the data it "
                "points to is not valid. skipping pObj.\n");
            KVReport::error("CObjectManager::UpdateMovement: skipped 'pObj'. breaking out of loop.\n");
            break;
        }
        // A party member out of view stays listed but gets no updates while it is not present.
        if (!o->present) {
            o = o->dynNext;
            continue;
        }
        CDynamicObj* next = o->dynNext;
        if (!o->pContainer && !o->InRange(kViewRange)) {
            // The successor is fetched again before o can be released, because the next entry may
            // be something o holds and would vanish with it. An object held by something is not
            // released with o here, so the loop resumes at the next unheld one.
            next = NextUnheld(o);
            const auto& party = GetWorldHooks().IsPartyMember;
            if (party && party(o->serial)) {
                // Party members are kept as objects. Clearing present makes CObj::AddToDrawList
                // take them out instead of listing them.
                o->RemoveFromWorld();
                o->present = 0;
            } else {
                if (GetWorldActionHooks().ForgetViewObject) {
                    // Runs before Release, while the pointer is still good.
                    GetWorldActionHooks().ForgetViewObject(o);
                }
                o->Release();
            }
            o = next;
            continue;
        }
        if (o == pPlayerObject) {
            UpdatePlayerStanding(pPlayerObject);
        } else if (o->IsMobile() && !o->pContainer) {
            UpdateOtherMobile(static_cast<CMobile*>(o));
        }
        o = next;
    }
    // The animated statics step last.
    animCrap::Update();
}

// Empties the world but keeps the player object, which is taken out of the world first and skipped
// below.
void CObjectManager::ClearWorld() {
    ++ObjectManagerCounters().clearWorld;
    CPlayerMobile* p = pPlayerObject;
    if (p) {
        if (p->IsInWorld()) {
            p->RemoveFromWorld();
        }
        // Layers 0-25 are the player's worn things; 26-29 (backpack, bank and the like) stay.
        for (int layer = 0; layer <= kMountLayer; ++layer) {
            if (CObj* worn = p->layers[layer]) {
                worn->Release();
                // The slot is cleared so that it does not point at a released object.
                p->layers[layer] = nullptr;
            }
        }
    }
    for (CObj* o = pWorldHead; o;) {
        if (o == p) {
            o = o->worldNext;
            continue;
        }
        if (o->IsDynamic()) {
            if (MultiComponents* mc = static_cast<CDynamicObj*>(o)->pMultiComps) {
                // Must be set before Release, while the object can still be written to. Pieces
                // still listed afterwards go in the last loop.
                mc->keepPieces = 1;
            }
        }
        CObj* next = o->worldNext;
        o->Release();
        // Releasing may take other world objects with it; start again from the head when the
        // next one went.
        o = (next && CValidatedObject::IsLive(next)) ? next : pWorldHead;
    }
    while (pMultiCompHead) {
        // Relies on Release unlinking the piece: the loop ends only because the head moves on each
        // time.
        pMultiCompHead->Release();
    }
}
