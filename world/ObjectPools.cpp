/*
 * Hands out statics, dynamic items and two kinds of land tile from four separate pools, one per
 * type. The Take functions mark each object as pooled, and the Give overload of the same type must
 * get it back. NewStaticObj and NewDynamicObj build on them and also set the graphic. Nothing here
 * locks, so the pools must not be used from several threads at once.
 */
#include "world/ObjectPools.h"

#include "world/CObj.h"
#include "world/LandTiles.h"
#include "world/Seasons.h"

namespace {

ObjectPool<CObj, ObjectPools::kStaticsPerBlock>& StaticPool() {
    // Created on first use and never destroyed, like the other three, so objects can still be
    // given back while the program is exiting.
    static auto* pool = new ObjectPool<CObj, ObjectPools::kStaticsPerBlock>;
    return *pool;
}
ObjectPool<CDynamicObj, ObjectPools::kDynamicsPerBlock>& DynamicPool() {
    static auto* pool = new ObjectPool<CDynamicObj, ObjectPools::kDynamicsPerBlock>;
    return *pool;
}
ObjectPool<CLandTile, ObjectPools::kLandPerBlock>& LandPool() {
    static auto* pool = new ObjectPool<CLandTile, ObjectPools::kLandPerBlock>;
    return *pool;
}
ObjectPool<CStretchedLandTile, ObjectPools::kLandPerBlock>& StretchedPool() {
    static auto* pool = new ObjectPool<CStretchedLandTile, ObjectPools::kLandPerBlock>;
    return *pool;
}

template <class P> ObjectPools::Counts CountsOf(const P& pool) {
    return {pool.InUse(), pool.Allocated()};
}

} // namespace

ObjectPools::Counts ObjectPools::Statics() {
    return CountsOf(StaticPool());
}
ObjectPools::Counts ObjectPools::Dynamics() {
    return CountsOf(DynamicPool());
}
ObjectPools::Counts ObjectPools::Land() {
    return CountsOf(LandPool());
}
ObjectPools::Counts ObjectPools::StretchedLand() {
    return CountsOf(StretchedPool());
}

CObj* ObjectPools::TakeStatic() {
    CObj* o = StaticPool().Take();
    // Set after Take, which constructs a new object in the slot and would wipe out an earlier
    // mark.
    o->fromStaticPool = true;
    return o;
}
CDynamicObj* ObjectPools::TakeDynamic() {
    CDynamicObj* o = DynamicPool().Take();
    o->fromDynamicPool = true;
    return o;
}
CLandTile* ObjectPools::TakeLand() {
    CLandTile* t = LandPool().Take();
    t->pooled = true;
    return t;
}
CStretchedLandTile* ObjectPools::TakeStretchedLand() {
    CStretchedLandTile* t = StretchedPool().Take();
    t->pooled = true;
    return t;
}

// The overload is chosen by the pointer's declared type, so a dynamic object passed as CObj* would
// land in the static pool.
void ObjectPools::Give(CObj* object) {
    StaticPool().Give(object);
}
void ObjectPools::Give(CDynamicObj* object) {
    DynamicPool().Give(object);
}
void ObjectPools::Give(CLandTile* tile) {
    LandPool().Give(tile);
}
void ObjectPools::Give(CStretchedLandTile* tile) {
    StretchedPool().Give(tile);
}

CObj* NewStaticObj(uint16_t graphic) {
    CObj* o = ObjectPools::TakeStatic();
    o->SetStaticGraphic(SeasonRemapStatic(graphic));
    return o;
}

CDynamicObj* NewDynamicObj(uint32_t serial, uint16_t graphic, int8_t graphicInc) {
    CDynamicObj* o = ObjectPools::TakeDynamic();
    o->ResetDynamic(serial, graphic, graphicInc);
    return o;
}
