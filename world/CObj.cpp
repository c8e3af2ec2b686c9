/*
 * Implements the class tree of world objects: which art and tile data an object uses, which global
 * lists it is on and how it is taken apart. CreateObjectForSerial picks the class from serial,
 * graphic and tile flags, and the constructors push the object onto the lists of their level.
 * Destruction runs from the most derived class down to CObj, each level undoing its own part.
 * Several levels test for being in the world, and the first to find it so does the removal.
 * Objects are ended through Release, since some belong to a pool.
 */
#include "world/CObj.h"

#include "render/CBigMobComponent.h"

#include "app/KVReport.h"
#include "platform/Clock.h"
#include "render/StaticArt.h"
#include "world/CPlayerMobile.h"
#include "world/DeathTable.h"
#include "world/MarkedMobiles.h"
#include "world/MrizeDonager.h"
#include "world/ObjectBehaviour.h"
#include "world/ObjectLists.h"
#include "world/ObjectPools.h"
#include "world/TileData.h"
#include "world/WorldHooks.h"

#include <cstdlib>

bool attackWarningWording = true;

namespace {

// Only reports a bad pointer; construction goes on either way.
void CheckNewObject(const CObj* object) {
    if (!ValidatePointer(object, __FILE__, __LINE__)) {
        KVReport::error(
            "CObj::CObj: either pointer 'this' is not valid, or the data it points to is not valid. "
            "the program may crash!\n");
    }
}

// Figurine art of the bodies that have one.
struct Figurine {
    uint16_t body;
    uint16_t art;
};
constexpr Figurine kFigurines[] = {
    {5, 24861},   {6, 24858},   {200, 24863}, {201, 24859}, {204, 24868}, {205, 24869},
    {211, 24856}, {212, 24862}, {214, 24857}, {217, 24860}, {225, 24866}, {226, 24864},
    {228, 24865}, {238, 24867}, {291, 24870}, {292, 24871},
};

} // namespace

// ---- CObj ----

CObj::CObj() {
    CheckNewObject(this);
}

CObj::~CObj() {
    // Covers plain objects. A dynamic object has left the world in its own destructor, so the test
    // fails for it here.
    if (IsInWorld()) {
        CObj::RemoveFromWorld();
    }
    DeleteAllBarks();
    if (IsMultiComponent()) {
        RemoveMultiComp(this);
    }
}

// A static has no amount or hue of its own, so both come from the tile data. The graphic is masked
// first, which keeps the lookup on an item graphic.
void CObj::SetStaticGraphic(uint16_t newGraphic) {
    graphic = static_cast<uint16_t>(newGraphic & kGraphicMask);
    const ItemTileData& t = TileData::Item(graphic);
    amount = static_cast<uint16_t>(t.miscValue & 0xFFFF);
    hue = t.hueValue;
}

// The pointer is dead to the caller afterwards. A pooled object must go back through Give, as
// deleting it would free memory the pool handed out.
void CObj::Release() {
    if (fromStaticPool) {
        ObjectPools::Give(this);
    } else {
        delete this;
    }
}

uint32_t CObj::GetTileFlags() const {
    // The increment is added, so an animated object answers with the flags of the frame it shows
    // now. Height and tile value follow the same rule.
    return TileData::Item(graphic + graphicInc).flags;
}

int CObj::GetHeight() const {
    return TileData::Item(graphic + graphicInc).height;
}

int CObj::GetTileValue() const {
    return TileData::Item(graphic + graphicInc).tileValue;
}

// The height at which something stands on this object. At z 5 with height 10 that is 15, or 10 for
// a bridge, which is stood on at half its height.
int CObj::GetStandZ() const {
    const int h = GetHeight();
    return (GetTileFlags() & TileFlags::Bridge) ? z + h / 2 : z + h;
}

// Returns -1 for a multi, which has no single picture. Graphics with amount art have three
// pictures in a row: amount 1 uses the first, 2 to 5 the second, 6 and up the third. For these the
// frame increment is not added.
int CObj::GetArtId() const {
    if (graphic > kMultiGraphicBase) {
        return -1;
    }
    if (!HasAmountArt()) {
        return static_cast<int>(kArtItemBase) + graphic + graphicInc;
    }
    if (amount <= 1) {
        return static_cast<int>(kArtItemBase) + graphic;
    }
    return static_cast<int>(kArtItemBase) + graphic + (amount > 5 ? 2 : 1);
}

DataRecord CObj::GetArt() const {
    const int id = GetArtId();
    // The id is tested while still signed; cast to unsigned, -1 would become a huge index.
    return id < 0 ? DataRecord{} : GetArtItem(static_cast<uint32_t>(id));
}

// Graphics with amount art show the quantity in their own picture, so they are no pile even with
// an amount above 1.
bool CObj::IsPile() const {
    return (TileData::Item(graphic + graphicInc).flags & TileFlags::Stackable) && !HasAmountArt() &&
           amount > 1;
}

// The two graphic ranges count as lights whatever their tile flags say.
bool CObj::IsLightSource() const {
    return (GetTileFlags() & TileFlags::LightSource) || (graphic >= 15874 && graphic <= 15883) ||
           (graphic >= 14612 && graphic <= 14633);
}

// ---- CPreviewObj ----

CPreviewObj::CPreviewObj(uint16_t newGraphic, int px, int py) {
    graphic = static_cast<uint16_t>(newGraphic & kGraphicMask);
    graphicInc = 0;
    // The null tail means this list keeps only a head. CMultiPreview::Hide finds the pieces
    // through it.
    ListPushHead(pPreviewHead, static_cast<CPreviewObj**>(nullptr), this, &CPreviewObj::previewNext,
                 &CPreviewObj::previewPrev);
    AddToWorld(px, py, GetTopZAt(px, py));
}

CPreviewObj::~CPreviewObj() {
    if (IsInWorld()) {
        CObj::RemoveFromWorld();
    }
    // Hide loops until the list is empty, so without this unlink it would take the same deleted
    // piece again.
    ListUnlink(pPreviewHead, static_cast<CPreviewObj**>(nullptr), this, &CPreviewObj::previewNext,
               &CPreviewObj::previewPrev);
}

// ---- CDynamicObj ----

CDynamicObj::CDynamicObj() = default;

CDynamicObj::CDynamicObj(uint32_t newSerial, uint16_t newGraphic, int8_t newInc) {
    ResetDynamic(newSerial, newGraphic, newInc);
}

// Sets the fields by hand, so an existing object can be given a new identity without running a
// constructor. It must not be on the dynamic list at that moment, because the push would break the
// links of its neighbours.
void CDynamicObj::ResetDynamic(uint32_t newSerial, uint16_t newGraphic, int8_t newInc) {
    ListPushHead(pDynamicHead, &pDynamicTail, this, &CDynamicObj::dynNext, &CDynamicObj::dynPrev);
    pContainer = nullptr;
    pGump = nullptr;
    pGump2 = nullptr;
    pAttached = nullptr;
    pMultiComps = nullptr;
    statusFlags = 0;
    personalLight = 0;
    pExtra = nullptr;
    amountPicker = nullptr;
    pLineGump = nullptr;
    pMessageGump = nullptr;
    pBookGump = nullptr;
    salePrice = 0;
    saleName.clear();
    serial = newSerial;
    graphicInc = newInc;
    graphic = static_cast<uint16_t>(newGraphic & kGraphicMask);
}

CDynamicObj::~CDynamicObj() {
    ReleaseDynamicParts();
}

void CDynamicObj::ReleaseDynamicParts() {
    // Makes the release happen once: the destructor calls it too, and a second pass would unlink
    // the object from the dynamic list again.
    if (dynamicReleased) {
        return;
    }
    dynamicReleased = true;
    MemoryManager::FreeMem(pExtra);
    pExtra = nullptr;
    if (pMultiComps) {
        MrizeDonager::ReleaseComponents(pMultiComps);
        delete pMultiComps;
        pMultiComps = nullptr;
    }
    WorldHooks& hooks = GetWorldHooks();
    // These windows are not deleted, only told to forget their owner, so that they hold no pointer
    // to a vanished object.
    for (CGump* g : {pGump, pGump2}) {
        if (g && hooks.ClearGumpOwner) {
            hooks.ClearGumpOwner(g, this);
        }
    }
    pGump = nullptr;
    pGump2 = nullptr;
    if (amountPicker) {
        CGump* picker = amountPicker;
        // Cleared before the hook, so closing the picker cannot find it through this object again.
        amountPicker = nullptr;
        if (hooks.CloseAmountPicker) {
            hooks.CloseAmountPicker(picker);
        }
    }
    if (IsInWorld()) {
        present = 1;
        CDynamicObj::RemoveFromWorld();
    }
    if (pAttached) {
        CObj* attached = pAttached;
        pAttached = nullptr;
        // The attached object is owned, and Release lets it end in the way that suits its origin.
        attached->Release();
    }
    ListUnlink(pDynamicHead, &pDynamicTail, this, &CDynamicObj::dynNext, &CDynamicObj::dynPrev);
}

// Tests its own pool flag, separate from the one for statics, so each object returns to the pool
// it came from.
void CDynamicObj::Release() {
    if (fromDynamicPool) {
        ObjectPools::Give(this);
    } else {
        delete this;
    }
}

bool CDynamicObj::IsHidden() const {
    return CObj::IsHidden() || (statusFlags & kStatusHidden) != 0;
}

// Being held by a mobile is not enough: the object must fill one of the holder's layers.
bool CDynamicObj::IsEquipped() const {
    if (!pContainer || !pContainer->IsMobile()) {
        return false;
    }
    const CMobile* holder = static_cast<const CMobile*>(pContainer);
    for (const CObj* worn : holder->layers) {
        if (worn == this) {
            return true;
        }
    }
    return false;
}

// Either condition suffices, so the status flag makes even an item above the weight limit movable.
bool CDynamicObj::IsMovable() const {
    return (statusFlags & kStatusMovable) || TileData::Item(graphic + graphicInc).weight <= kMaxMovableWeight;
}

void CDynamicObj::GetAnchorPoint(int& outX, int& outY) const {
    outX = (rect.left + rect.right) / 2;
    outY = (rect.top + rect.bottom) / 2;
}

// Climbs from holder to holder and returns the object itself when nothing holds it. A holder that
// is not dynamic ends the climb, since it has no container field to follow.
const CObj* CDynamicObj::OutermostHolder() const {
    const CObj* o = this;
    // A chain of holders is short; the bound only guards against a loop.
    for (int depth = 0; depth < 1000 && o->IsDynamic(); ++depth) {
        const CObj* holder = static_cast<const CDynamicObj*>(o)->pContainer;
        if (!holder) {
            break;
        }
        o = holder;
    }
    return o;
}

// ---- CMapObj ----

CMapObj::CMapObj(uint32_t newSerial, uint16_t newGraphic, int8_t newInc)
    : CDynamicObj(newSerial, newGraphic, newInc) {
    CheckNewObject(this);
}

CMapObj::~CMapObj() {
    if (pAttachment) {
        CObj* a = pAttachment;
        pAttachment = nullptr;
        a->Release();
    }
    // The chart window shows this item's pins: it goes with the item.
    if (pCourseGump) {
        CGump* g = pCourseGump;
        pCourseGump = nullptr;
        if (GetWorldHooks().DeleteGump) {
            GetWorldHooks().DeleteGump(g);
        }
    }
    // Comes after the chart window is gone, so no window is left showing pins that are being
    // removed.
    EditPins(static_cast<int>(PinOperation::RemoveAll), 0, 0, 0);
}

// ---- CContainerObj ----

CContainerObj::CContainerObj() = default;

CContainerObj::CContainerObj(uint32_t newSerial, uint16_t newGraphic, int8_t newInc)
    : CDynamicObj(newSerial, newGraphic, newInc) {
    CheckNewObject(this);
}

CContainerObj::~CContainerObj() {
    // The tall-body slices belong to the drawing code; they go with their owner.
    if (bigMobComponents && !CValidatedObject::IsLive(bigMobComponents)) {
        KVReport::warning(
            "CContainerObj::~CContainerObj: either pointer 'bigMobComponents' is not valid, or the "
            "data it points to is not valid. breaking out of loop.\n");
    } else {
        // Every slice goes; each unlinks itself from the list as it does.
        ReleaseBigMobSlices(&bigMobComponents);
    }
    bigMobComponents = nullptr;
    if (pContainerGump) {
        CGump* g = pContainerGump;
        // Cleared before the delete hook, so code run by the closing window no longer finds it
        // here.
        pContainerGump = nullptr;
        if (GetWorldHooks().DeleteGump) {
            GetWorldHooks().DeleteGump(g);
        }
    }
    DeleteContents();
}

// ---- CCorpse ----

CCorpse::CCorpse(uint32_t newSerial, uint16_t newGraphic) : CContainerObj(newSerial, newGraphic, 0) {}

// ---- CMobile ----

CMobile::CMobile() : CMobile(0, 0, 0) {}

CMobile::CMobile(uint32_t newSerial, uint16_t body, int8_t newInc) : CContainerObj(newSerial, body, newInc) {
    // Being described counts as an action: a mobile new to the view does not idle at once.
    lastActionTime = platform::GetClock().TickCount();
    // A mobile is now on two lists, this one and the dynamic list its base constructor joined.
    // Each is left in the destructor of the same level.
    ListPushHead(pMobileHead, static_cast<CMobile**>(nullptr), this, &CMobile::mobileNext,
                 &CMobile::mobilePrev);
    CheckNewObject(this);
}

CMobile::~CMobile() {
    // First of all: this mobile is going, so nothing it triggers below may list it again.
    dying = true;
    ListUnlink(pMobileHead, static_cast<CMobile**>(nullptr), this, &CMobile::mobileNext,
               &CMobile::mobilePrev);
    CompleteDeath(0, serial, true);
    StopAnimation();
    // A list entry left behind would point to freed memory at the next UpdateAnimations.
    if (onAnimList == 1 && GetWorldHooks().RemoveAnimatedMobile) {
        GetWorldHooks().RemoveAnimatedMobile(this);
    }
    onAnimList = -1;
    if (GetWorldHooks().MobileDestroyed) {
        GetWorldHooks().MobileDestroyed(this);
    }
    // The player stops following this mobile and forgets it as its combatant.
    if (pPlayerObject && pPlayerObject != this) {
        if (pPlayerObject->following && pPlayerObject->followSerial == serial) {
            pPlayerObject->following = 0;
        }
        if (pPlayerObject->pCombatant == this) {
            pPlayerObject->pCombatant = nullptr;
        }
    }
    pTradeGump = nullptr;
    pEffects = nullptr;
    // The node refers to this mobile by pointer, so it is unlinked and freed before the mobile's
    // memory goes.
    if (marked) {
        if (ObjectNode* node = FindObjectNode(this)) {
            UnlinkObjectNode(node);
            FreeObjectNode(node);
        }
    }
    for (CObj*& worn : layers) {
        if (worn) {
            CObj* item = worn;
            // The layer is emptied before the release, so the item no longer counts as equipped
            // while it is being taken apart.
            worn = nullptr;
            item->Release();
        }
    }
    // Done after the worn items are gone. The base destructor then finds the mobile out of the
    // world and skips its own removal.
    if (IsInWorld()) {
        present = 1;
        CDynamicObj::RemoveFromWorld();
    }
}

int CMobile::GetArtId() const {
    for (const Figurine& f : kFigurines) {
        if (f.body == graphic) {
            // The table holds complete art ids, so no item base is added as in CObj::GetArtId:
            // body 200 gives 24863. Bodies not listed give -1 and hence an empty art record.
            return f.art;
        }
    }
    return -1;
}

void CMobile::GetAnchorPoint(int& outX, int& outY) const {
    // The figure's anchor: the feet point of the body, moved with it between tiles.
    outX = column * kTileHalfWidth + 1 - drawOffsetX;
    outY = anchorY - drawOffsetY;
}

// ---- class choice ----

ObjectClass ChooseObjectClass(uint32_t serial, uint16_t graphic) {
    // The order of the tests decides. A graphic above the item range is a multi whatever its
    // serial, and past this point the graphic is valid for the item tile data.
    if (graphic > kGraphicMask) {
        return ObjectClass::Multi;
    }
    // The serial alone tells mobiles from items; a mobile's graphic is a body number, so it must
    // not reach the item flags below.
    if (!(serial & kItemSerialBit)) {
        return ObjectClass::Mobile;
    }
    if (graphic == kCorpseGraphic) {
        return ObjectClass::Corpse;
    }
    const uint32_t flags = TileData::Item(graphic).flags;
    // Tested before the container flag, so a graphic carrying both becomes a chart.
    if (flags & TileFlags::Chart) {
        return ObjectClass::Chart;
    }
    if (flags & TileFlags::Container) {
        return ObjectClass::Container;
    }
    return ObjectClass::Dynamic;
}

// The caller may pass null for multiNumber. Otherwise it receives -1, or the multi's number when
// the graphic stands for one: the base plus 5 gives 5.
CDynamicObj* CreateObjectForSerial(uint32_t serial, uint16_t graphic, int8_t graphicInc, int* multiNumber) {
    if (multiNumber) {
        *multiNumber = -1;
    }
    switch (ChooseObjectClass(serial, graphic)) {
    case ObjectClass::Multi:
        if (multiNumber) {
            *multiNumber = graphic - kMultiGraphicBase;
        }
        // The multi itself becomes an ordinary dynamic object with graphic 1; what it looks like
        // is known only from the number handed back.
        return NewDynamicObj(serial, 1, graphicInc);
    case ObjectClass::Mobile:
        return new CMobile(serial, graphic, graphicInc);
    case ObjectClass::Corpse:
        // The increment is not passed on: a corpse starts with 0.
        return new CCorpse(serial, graphic);
    case ObjectClass::Chart:
        return new CMapObj(serial, graphic, graphicInc);
    case ObjectClass::Container:
        return new CContainerObj(serial, graphic, graphicInc);
    case ObjectClass::Dynamic:
        break;
    }
    return NewDynamicObj(serial, graphic, graphicInc);
}

// ---- the multi-piece list ----

void AddMultiComp(CObj* obj) {
    if (!ValidatePointer(obj, __FILE__, __LINE__)) {
        KVReport::error(
            "AddMultiComp: either pointer 'pObj' is not valid, or the data it points to is not valid. "
            "the program may crash!\n");
        return;
    }
    // The object must not be on the list yet. CObj's destructor takes a multi component off again,
    // so the list holds no dead pieces.
    ListPushHead(pMultiCompHead, &pMultiCompTail, obj, &CObj::multiNext, &CObj::multiPrev);
}

void RemoveMultiComp(CObj* obj) {
    ListUnlink(pMultiCompHead, &pMultiCompTail, obj, &CObj::multiNext, &CObj::multiPrev);
}
