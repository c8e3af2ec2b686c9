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

bool IsScrollGraphic(uint16_t graphic) {
    return (graphic >= 3827 && graphic <= 3833) || (graphic >= 7981 && graphic <= 8044);
}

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
        if (chart->pCourseGump && hooks.BringToFront) {
            hooks.BringToFront(chart->pCourseGump);
            return;
        }
    }
    for (const ScrollMode& s : kScrollModes) {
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
    if (!obj || obj->pBarks) {
        return;
    }
    const int g = obj->graphic + obj->graphicInc;
    const bool pile = (TileData::Item(g).flags & TileFlags::Stackable) && obj->amount > 1;
    std::string text;
    if (pile) {
        char count[16];
        std::snprintf(count, sizeof count, "%d ", obj->amount);
        text = count;
    }
    text += GetItemName(g, pile);
    obj->AddBark(text.c_str(), kLookHue, kLookFont, nullptr, false);
}

void CObjectManager::GetObject(CObj* obj, int amount) {
    if (!obj || !obj->IsDynamic() || !obj->IsReachable()) {
        return;
    }
    CDynamicObj* d = static_cast<CDynamicObj*>(obj);
    WorldActionHooks& hooks = GetWorldActionHooks();
    const uint32_t tileFlags = TileData::Item(d->graphic + d->graphicInc).flags;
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
    dragged.dragHue = NormalizeHue(d->hue);
    dragged.dragAmount = static_cast<uint16_t>(amount > 0 ? amount : d->amount);
    dragged.dragStatusFlags = d->statusFlags;
    dragged.dragTileFlags = tileFlags;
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

void ResetObjectActionsForTests() {
    dragged = DraggedItem{};
    pDragGump = nullptr;
    dragging = 0;
    lastObjectSerial = 0;
    lastObjectGraphic = 0;
}
