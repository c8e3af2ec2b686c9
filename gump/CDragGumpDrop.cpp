// The drop: where the held item goes when the left button is released, by the gump under the
// mouse. A drop that is sent ends the drag (the drag gump is deleted); a refused one plays the
// refusal sound and leaves the item on the cursor; a release over nothing that takes drops
// does nothing at all.
#include "gump/CDragGump.h"

#include "app/Settings.h"
#include "gump/CGumpManager.h"
#include "gump/CMapGump.h"
#include "net/ActionBuilders.h"
#include "net/LoginBuilders.h"
#include "world/CObj.h"
#include "world/CObjectManager.h"
#include "world/CPlayerMobile.h"
#include "world/MapManager.h"
#include "world/TileData.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kDropPacketLength = 14;
constexpr int kWearPacketLength = 10;
constexpr int kDropOnGumpPacketLength = 9;
// x and y of an item dropped into something rather than onto a spot.
constexpr uint16_t kNoPosition = 0xFFFF;
constexpr uint32_t kNoContainer = 0xFFFFFFFF;
// The ground drop: within this many tiles of the view centre, seen from the player's eyes.
constexpr int kDropRange = 3;
constexpr int kEyeHeight = 12;
constexpr uint32_t kSightBlockMask = TileFlags::Impassable;
// Half a tile: the pick point is moved from the picture's centre towards its bottom corner.
constexpr int kHalfTile = 22;

uint32_t SerialOf(const CObj* o) {
    return o && o->IsDynamic() ? static_cast<const CDynamicObj*>(o)->serial : 0;
}

void SendDrop(uint16_t x, uint16_t y, int8_t z, uint32_t container) {
    uint8_t packet[kDropPacketLength];
    BuildDropPacket(packet, dragged.dragSerial, x, y, z, container);
    SendOnClientSock(packet);
}

void SendDropInto(uint32_t container) {
    SendDrop(kNoPosition, kNoPosition, 0, container);
}

// Whether the gump's owner object is still there and within the player's reach.
CObj* LiveOwner(const CGump* gump) {
    CObj* owner = gump->pOwner;
    return owner && CValidatedObject::IsLive(owner) ? owner : nullptr;
}

int8_t ClampZ(int z) {
    return static_cast<int8_t>(std::clamp(z, -128, 127));
}

// The land rule: the mean of the corners east and south of the cell.
int LandDropZ(int tx, int ty) {
    const CornerZ c = MapManager::GetCornerZ(tx, ty);
    return (c.z[1] + c.z[3]) / 2;
}

} // namespace

bool CDragGump::MailbagDrag() const {
    return settings.EnableMessenger && isMailbag != 0;
}

void CDragGump::HandleLButtonUp(int px, int py) {
    GumpToScreenCoords(this, px, py);
    CGump* target = CGumpManager::GetGumpAt(px, py, this, true);
    const bool takesDrops = target && target->IsDropTarget();
    const bool mailbag = MailbagDrag();
    // A gump art picture that is not the mailbag carries nothing to drop (the dragged-item
    // record belongs to another pick-up): it goes away wherever it is released.
    if (!itemDrag && !mailbag) {
        delete this;
        return;
    }
    if (!takesDrops) {
        // The mailbag goes away; an item stays on the cursor without a sound.
        if (mailbag) {
            delete this;
        }
        return;
    }
    if (mailbag && !target->IsMapGump()) {
        delete this;
        return;
    }
    Outcome outcome = Outcome::Refused;
    if (target->IsMapGump()) {
        outcome = DropOnWorld(target, px, py);
    } else if (target->IsPaperdollGump()) {
        outcome = DropOnPaperdoll(target, px, py);
    } else if (target->IsContainerGump()) {
        outcome = DropOnContainerWindow(target, px, py);
    } else if (target->IsSpellbookGump()) {
        outcome = DropOnSpellbook(target);
    }
    switch (outcome) {
    case Outcome::Kept:
        break;
    case Outcome::Refused:
        if (GetDragGumpHooks().playSound) {
            GetDragGumpHooks().playSound(kRefuseSound);
        }
        break;
    case Outcome::Deleted:
        delete this;
        break;
    }
}

CDragGump::Outcome CDragGump::DropOnWorld(CGump* view, int clientX, int clientY) {
    int vx = clientX;
    int vy = clientY;
    ScreenToGumpCoords(view, vx, vy);
    CDrawItem* item = CMapGump::PickItemAt(vx, vy, true);
    CObj* o = item && CValidatedObject::IsLive(item) && item->IsObject() ? static_cast<CObj*>(item) : nullptr;
    if (MailbagDrag()) {
        if (o && o->IsMobile()) {
            uint8_t packet[kDropOnGumpPacketLength];
            BuildDropOnGumpPacket(packet, SerialOf(o));
            SendOnClientSock(packet);
        }
        return Outcome::Deleted;
    }
    if (!o) {
        return DropOnGround(vx, vy);
    }
    if (!o->IsReachable()) {
        return Outcome::Refused;
    }
    if (o->IsMobile()) {
        SendDropInto(SerialOf(o));
        return Outcome::Deleted;
    }
    if (o->IsContainer()) {
        // The held picture must fit in the container window's item area.
        Rect area;
        GetContainerItemArea(GetContainerGumpId(o->graphic), &area);
        if (area.Width() >= width && area.Height() >= height) {
            SendDropInto(SerialOf(o));
            return Outcome::Deleted;
        }
        return Outcome::Refused;
    }
    // A pile of the same item and hue takes the held one: the drop names the pile's own spot. A
    // static is no pile the server knows of.
    const bool pileOfSame = o->IsDynamic() && o->amount != 0 &&
                            (TileData::Item(o->graphic + o->graphicInc).flags & TileFlags::Stackable) &&
                            dragged.dragAmount != 0 && (dragged.dragTileFlags & TileFlags::Stackable) &&
                            o->graphic == dragged.dragGraphic && o->hue == dragged.dragHue;
    if (pileOfSame) {
        SendDrop(static_cast<uint16_t>(o->x), static_cast<uint16_t>(o->y), ClampZ(o->z), SerialOf(o));
        return Outcome::Deleted;
    }
    if (TileData::Item(o->graphic).flags & TileFlags::Surface) {
        return DropOnGround(vx, vy);
    }
    return Outcome::Refused;
}

CDragGump::Outcome CDragGump::DropOnGround(int viewX, int viewY) {
    CDrawItem* d = CMapGump::PickItemAt(viewX + width / 2 - kHalfTile, viewY + height / 2 - kHalfTile, false);
    if (!d || !CValidatedObject::IsLive(d)) {
        return Outcome::Kept;
    }
    const int tx = d->x;
    const int ty = d->y;
    CPlayerMobile* player = pPlayerObject;
    if (!player || std::abs(tx - MapManager::CenterX()) > kDropRange ||
        std::abs(ty - MapManager::CenterY()) > kDropRange ||
        !MapManager::LineOfSight(player->x, player->y, player->z + kEyeHeight, tx, ty, 0, kSightBlockMask)) {
        return Outcome::Refused;
    }
    // The height: the land, or the top of the first surface found below the picked item in its
    // cell; an impassable item on the way refuses the drop.
    int z = 0;
    if (d->IsLand()) {
        z = LandDropZ(tx, ty);
    } else {
        for (CDrawItem* i = d; i; i = i->cellPrev) {
            if (i->IsLand()) {
                z = LandDropZ(tx, ty);
                break;
            }
            if (!i->IsObject() || i->IsMobile()) {
                continue;
            }
            const ItemTileData& tiles = TileData::Item(static_cast<CObj*>(i)->graphic);
            if (tiles.flags & TileFlags::Surface) {
                z = tiles.height + i->z;
                break;
            }
            if (tiles.flags & TileFlags::Impassable) {
                return Outcome::Refused;
            }
        }
    }
    SendDrop(static_cast<uint16_t>(tx), static_cast<uint16_t>(ty), ClampZ(z), kNoContainer);
    return Outcome::Deleted;
}

CDragGump::Outcome CDragGump::DropOnPaperdoll(CGump* paperdoll, int clientX, int clientY) {
    const DragGumpHooks& hooks = GetDragGumpHooks();
    int lx = clientX;
    int ly = clientY;
    ScreenToGumpCoords(paperdoll, lx, ly);
    const int layer = hooks.paperdollLayerAt ? hooks.paperdollLayerAt(paperdoll, lx, ly) : -1;
    CObj* owner = LiveOwner(paperdoll);
    CMobile* mobile = owner && owner->IsMobile() ? static_cast<CMobile*>(owner) : nullptr;
    CObj* worn = mobile && layer >= 0 && layer < kLayerCount ? mobile->layers[layer] : nullptr;
    if (worn && CValidatedObject::IsLive(worn) && worn->IsContainer()) {
        SendDropInto(SerialOf(worn));
        ForgetHighlight();
        return Outcome::Deleted;
    }
    if (mobile && pHighlight == paperdoll) {
        pHighlight = nullptr;
        if (hooks.setPaperdollMarkedLayer) {
            hooks.setPaperdollMarkedLayer(paperdoll, -1);
        }
        if (hooks.clearPaperdollPress) {
            hooks.clearPaperdollPress(paperdoll);
        }
        if (hooks.paperdollSetDirty) {
            hooks.paperdollSetDirty(paperdoll);
        }
        uint8_t packet[kWearPacketLength];
        BuildWearItemPacket(packet, dragged.dragSerial, TileData::Item(dragged.dragGraphic).quality,
                            mobile->serial);
        SendOnClientSock(packet);
        return Outcome::Deleted;
    }
    return Outcome::Refused;
}

CDragGump::Outcome CDragGump::DropOnContainerWindow(CGump* window, int clientX, int clientY) {
    CObj* owner = LiveOwner(window);
    if (!owner || !owner->IsReachable()) {
        return Outcome::Refused;
    }
    int wx = clientX;
    int wy = clientY;
    ScreenToGumpCoords(window, wx, wy);
    const auto& drop = GetDragGumpHooks().containerDropDraggedItem;
    return drop && drop(window, wx, wy) ? Outcome::Deleted : Outcome::Refused;
}

CDragGump::Outcome CDragGump::DropOnSpellbook(CGump* book) {
    CObj* owner = LiveOwner(book);
    if (!IsScrollGraphic(dragged.dragGraphic) || !owner || !owner->IsDynamic()) {
        return Outcome::Refused;
    }
    SendDropInto(SerialOf(owner));
    return Outcome::Deleted;
}
