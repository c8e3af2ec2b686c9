// The player's actions on objects: use (double click), look (single click on an object the
// server does not know by serial) and pick-up, and the graphic tests the packet handlers use.
#include "app/KVReport.h"
#include "world/CObjectManager.h"
#include "world/CPlayerMobile.h"
#include "world/NormalizeHue.h"
#include "world/ObjectBehaviour.h"
#include "world/TileData.h"
#include "world/WorldActionHooks.h"

#include <cstdio>
#include <string>

// Filled by GetObject before the picked-up object is released, and emptied by RestoreDraggedItem;
// it holds what is needed to build the item again.
DraggedItem dragged;
CGump* pDragGump = nullptr;
int32_t dragging = 0;
uint32_t lastObjectSerial = 0;
uint16_t lastObjectGraphic = 0;

namespace {

constexpr uint32_t kContainerGraphicFlag = 0x200000;
constexpr uint32_t kMapGraphicFlag = 0x100000;
constexpr int kLookHue = 995;
constexpr int kLookFont = 3;
constexpr int kFirstCarriedLayer = 1;
constexpr int kLastCarriedLayer = 29;

// Pairs an exact graphic with the mode number UseObject sends along with the scroll command.
struct ScrollMode {
    uint16_t graphic;
    int mode;
};
constexpr ScrollMode kScrollModes[] = {{899, 2},  {3831, 2}, {3832, 2}, {3827, 1},
                                       {3828, 1}, {3829, 0}, {3830, 0}, {3833, 0}};

} // namespace

bool IsContainerGraphic(uint16_t graphic) {
    return (TileData::Item(graphic & kGraphicMask).flags & kContainerGraphicFlag) != 0;
}

bool IsMapGraphic(uint16_t graphic) {
    return (TileData::Item(graphic & kGraphicMask).flags & kMapGraphicFlag) != 0;
}

bool IsAmountArtGraphic(uint16_t graphic) {
    return graphic == kAmountArtGraphic1 || graphic == kAmountArtGraphic2;
}

// Both ranges include their ends. This is not the same set as kScrollModes: 899 is only in that
// table, and 7981 to 8044 pass only here.
bool IsScrollGraphic(uint16_t graphic) {
    return (graphic >= 3827 && graphic <= 3833) || (graphic >= 7981 && graphic <= 8044);
}

// The serial and graphic are remembered before any branch, so they are updated even when no
// request goes out.
void CObjectManager::UseObject(CObj* obj) {
    if (!obj || !obj->IsDynamic()) {
        return;
    }
    CDynamicObj* d = static_cast<CDynamicObj*>(obj);
    lastObjectSerial = d->serial;
    lastObjectGraphic = d->graphic;
    WorldActionHooks& hooks = GetWorldActionHooks();
    if (d->IsMapItem()) {
        CMapObj* chart = static_cast<CMapObj*>(d);
        // A map whose gump is already open is only brought to the front; nothing is sent to the
        // server.
        if (chart->pCourseGump && hooks.BringToFront) {
            hooks.BringToFront(chart->pCourseGump);
            return;
        }
    }
    for (const ScrollMode& s : kScrollModes) {
        // A listed graphic ends the call here even when the hook is unset, so it never falls
        // through to the plain use request. Graphic 3827, for example, is sent with mode 1.
        if (d->graphic == s.graphic) {
            if (hooks.SendItemTargetCommand) {
                hooks.SendItemTargetCommand("scroll", d->serial, s.mode);
            }
            return;
        }
    }
    if (hooks.SendUseRequest) {
        hooks.SendUseRequest(d->serial);
    }
}

void CObjectManager::LookAt(CObj* obj) {
    // An object that still has barks is skipped, so repeated clicks do not stack the same name.
    if (!obj || obj->pBarks) {
        return;
    }
    // The increment is part of the graphic shown, so both the tile flags and the name are looked
    // up by the sum.
    const int g = obj->graphic + obj->graphicInc;
    const bool pile = (TileData::Item(g).flags & TileFlags::Stackable) && obj->amount > 1;
    std::string text;
    // A stackable object with amount 5 gets the prefix "5 " and GetItemName is told it is a pile;
    // a single one gets no number.
    if (pile) {
        char count[16];
        std::snprintf(count, sizeof count, "%d ", obj->amount);
        text = count;
    }
    text += GetItemName(g, pile);
    obj->AddBark(text.c_str(), kLookHue, kLookFont, nullptr, false);
}

// An amount of 0 means none was chosen yet. The item's state is copied into dragged first, then
// the object is released and the server is asked, so the item leaves the client's world before any
// answer.
void CObjectManager::GetObject(CObj* obj, int amount) {
    if (!obj || !obj->IsDynamic() || !obj->IsReachable()) {
        return;
    }
    CDynamicObj* d = static_cast<CDynamicObj*>(obj);
    WorldActionHooks& hooks = GetWorldActionHooks();
    const uint32_t tileFlags = TileData::Item(d->graphic + d->graphicInc).flags;
    // A pile of two or more with no amount chosen only opens the amount gump; nothing is picked up
    // by this call. A call with a positive amount passes this test.
    if ((tileFlags & TileFlags::Stackable) && d->amount >= 2 && amount == 0) {
        CGump* picker = hooks.OpenAmountGump ? hooks.OpenAmountGump(d) : nullptr;
        if (!picker) {
            KVReport::warning(
                "CObjectManager::GetObject: Prevented client crash by testing for return value "
                "from '(CStackGump*)CGumpManager::OpenGump(pObj, 49, NULL, FALSE);'. It is NULL! "
                "Returning from function.\n");
        }
        return;
    }
    dragged = DraggedItem{};
    dragged.dragX = d->x;
    dragged.dragY = d->y;
    dragged.dragZ = d->z;
    dragged.dragGraphic = d->graphic;
    dragged.dragGraphicInc = static_cast<uint8_t>(d->graphicInc);
    dragged.dragSerial = d->serial;
    // A hue of 3000 is stored as 1, and 0x8BB8 as 0x8001, which keeps the partial hue bit.
    dragged.dragHue = NormalizeHue(d->hue);
    // Taking 5 from a pile of 20 records 5; with amount 0 the object's own amount is recorded.
    dragged.dragAmount = static_cast<uint16_t>(amount > 0 ? amount : d->amount);
    dragged.dragStatusFlags = d->statusFlags;
    dragged.dragTileFlags = tileFlags;
    // The layer is found by searching the wearer's slots for this very object. If no slot holds
    // it, pDragFromMobile stays as the reset above left it.
    if (d->pContainer && d->pContainer->IsMobile()) {
        CMobile* wearer = static_cast<CMobile*>(d->pContainer);
        for (int layer = kFirstCarriedLayer; layer <= kLastCarriedLayer; ++layer) {
            if (wearer->layers[layer] == d) {
                dragged.pDragFromMobile = wearer;
                dragged.dragFromLayer = layer;
            }
        }
    }
    if (!dragged.pDragFromMobile && d->pContainer && d->pContainer->IsContainer()) {
        dragged.pDragFromContainer = static_cast<CContainerObj*>(d->pContainer);
    }
    // Copied before Release, because d must not be read after it.
    const uint32_t serial = d->serial;
    const uint16_t count = dragged.dragAmount;
    if (hooks.ForgetViewObject) {
        hooks.ForgetViewObject(d);
    }
    d->Release();
    dragging = 1;
    if (hooks.SendPickUpRequest) {
        hooks.SendPickUpRequest(serial, count);
    }
    pDragGump = hooks.CreateDragGump ? hooks.CreateDragGump() : nullptr;
}

// Builds the held item again from the record and puts it back on its wearer, in its container or
// on the ground, in that order of preference. Returns null when nothing is recorded or the former
// holder is gone.
CDynamicObj* CObjectManager::RestoreDraggedItem() {
    // Works from a copy, so the shared record can be cleared at once and the early returns below
    // leave no old item in it.
    const DraggedItem record = dragged;
    if (record.dragSerial == 0) {
        KVReport::warning(
            "CObjectManager::RestoreDraggedItem: no item was picked up, nothing to put back.\n");
        return nullptr;
    }
    dragged = DraggedItem{};
    // If an object with this serial exists again, it is returned as it is; building another would
    // give two objects one serial.
    if (CDynamicObj* again = FindObject(record.dragSerial)) {
        return again;
    }
    // The wearer or the container may have gone while the item was held; the item then has no
    // place the client knows of (the server describes it again when its holder comes back).
    CMobile* wearer = record.pDragFromMobile;
    // The pointer was kept while the item was held, so it is tested before anything is read
    // through it.
    if (wearer && !CValidatedObject::IsLive(wearer)) {
        KVReport::warning("CObjectManager::RestoreDraggedItem: the mobile that wore item 0x%08X is gone.\n",
                          static_cast<unsigned>(record.dragSerial));
        return nullptr;
    }
    CContainerObj* container = record.pDragFromContainer;
    if (!wearer && container && !CValidatedObject::IsLive(container)) {
        KVReport::warning("CObjectManager::RestoreDraggedItem: the container of item 0x%08X is gone.\n",
                          static_cast<unsigned>(record.dragSerial));
        return nullptr;
    }
    CDynamicObj* obj;
    // The class follows from the graphic, and the order matters: the corpse graphic is tested
    // first, then the map flag, then the container flag, so a graphic with both flags becomes a
    // map.
    if (record.dragGraphic == kCorpseGraphic) {
        obj = new CCorpse(record.dragSerial, record.dragGraphic);
        obj->graphicInc = static_cast<int8_t>(record.dragGraphicInc);
    } else if (IsMapGraphic(record.dragGraphic)) {
        obj = new CMapObj(record.dragSerial, record.dragGraphic, static_cast<int8_t>(record.dragGraphicInc));
    } else if (IsContainerGraphic(record.dragGraphic)) {
        obj = new CContainerObj(record.dragSerial, record.dragGraphic,
                                static_cast<int8_t>(record.dragGraphicInc));
    } else {
        obj =
            NewDynamicObj(record.dragSerial, record.dragGraphic, static_cast<int8_t>(record.dragGraphicInc));
    }
    // Normalizing a second time changes nothing, since a normalized hue passes through unchanged.
    obj->hue = NormalizeHue(record.dragHue);
    obj->amount = record.dragAmount;
    obj->SetStatusFlags(record.dragStatusFlags);
    if (wearer) {
        // The wearer is drawn anew with the item on.
        const bool listed = wearer->inDrawList;
        // A wearer outside the draw list is not added to it by the equip.
        if (listed) {
            wearer->RemoveFromDrawList();
        }
        obj->Equip(wearer, record.dragFromLayer);
        if (listed) {
            wearer->AddToDrawList();
        }
    } else if (container) {
        // For a contained item dragX and dragY are its position inside the container, so they are
        // passed on with a z of 0.
        obj->AddToContainer(container, record.dragX, record.dragY, 0);
    } else {
        obj->AddToWorld(record.dragX, record.dragY, record.dragZ);
    }
    return obj;
}

void ResetObjectActionsForTests() {
    dragged = DraggedItem{};
    pDragGump = nullptr;
    dragging = 0;
    lastObjectSerial = 0;
    lastObjectGraphic = 0;
}
