/*
 * Turns the server's packets about objects and movement into changes of the world. A handler
 * checks the length, reads its fields through a PacketReader and returns without touching the
 * world if r.Ok() fails; the row lists of mobiles and corpses instead keep the rows read before
 * the cut. Other objects move through CObjectManager::HandleMove, while the player's own position
 * changes through HandleUpdatePlayerPacket and the walk functions. An object is taken off the draw
 * list before its looks or place change here and put back afterwards. Answers to the server leave
 * through Send, which the tests can redirect.
 */
#include "handlers/ObjectPackets.h"

#include "app/KVReport.h"
#include "app/Settings.h"
#include "gump/CGumpManager.h"
#include "gump/WeatherManager.h"
#include "handlers/HandlerSupport.h"
#include "net/ActionBuilders.h"
#include "net/LoginBuilders.h"
#include "net/LoginConnect.h"
#include "net/PacketReader.h"
#include "net/TargetBuilders.h"
#include "platform/Clock.h"
#include "windows/CContainerGump.h"
#include "windows/CStatusGump.h"
#include "windows/CTargetGump.h"
#include "world/CObjectManager.h"
#include "world/CPlayerMobile.h"
#include "world/MapManager.h"
#include "world/NormalizeHue.h"
#include "world/Walking.h"
#include "world/WorldHooks.h"

#include <functional>
#include <vector>

namespace {

// The whole length of each fixed packet, and the least a variable one must carry.
constexpr size_t kWorldItemMinLength = 14;
// 19 is 3 bytes of type and length plus 16 bytes of fields up to the notoriety, so a mobile
// without equipment rows passes.
constexpr size_t kMobileAppearMinLength = 19;
constexpr size_t kMobileMovedLength = 17;
constexpr size_t kUpdatePlayerLength = 19;
constexpr size_t kDeleteObjectLength = 5;
constexpr size_t kMoveRejectLength = 8;
constexpr size_t kMoveAckLength = 3;
constexpr size_t kMovePlayerLength = 2;
constexpr size_t kPathfindLength = 7;
constexpr size_t kEquipItemLength = 15;
// Type, length and serial only: a corpse with no rows is accepted.
constexpr size_t kCorpseEquipmentMinLength = 7;
constexpr size_t kHighlightLength = 6;
constexpr size_t kAnimationLength = 14;
constexpr size_t kDeathAnimationLength = 13;

// Upper bound on the rows read, in case no layer 0 ends the list.
constexpr int kCorpseRowsMax = 40;
// Stands for the whole highlighted set in HandleHighlightPacket, which then ignores the on/off
// byte.
constexpr uint32_t kAllSerials = 0xFFFFFFFF;
// Index into the player's layers; an item found there while being deleted ends the drag.
constexpr int kDragLayer = 0;
// Bit of a mobile's flag byte that keeps HandleMobileAppearPacket from asking for its name.
constexpr uint8_t kNoNameRequestFlag = 0x80;
// Top bit of a world item's x: a direction byte follows the coordinates.
constexpr uint16_t kHasFollowingField = 0x8000;
// Bit 14 of a world item's y: a flag byte ends the packet. This leaves 14 bits for y itself.
constexpr uint16_t kHasStatusField = 0x4000;

// Empty unless a test sets it; an empty function tests false, so Send then uses the socket.
std::function<void(ConstPacketSpan)> sendOverride;

void Send(PacketSpan packet) {
    if (sendOverride) {
        sendOverride(packet);
    } else {
        SendOnClientSock(packet);
    }
}

void Refused(const char* method) {
    KVReport::warning("%s: malformed packet dropped.\n", method);
}

// The hook may be unset, in which case nothing is redrawn.
void Redraw(CObj* o) {
    if (GetWorldHooks().InvalidateObject) {
        GetWorldHooks().InvalidateObject(o);
    }
}

// The player's status windows show the flags (war mode, poison, paralysis): each one open is
// redrawn (gathered first, the list must not be walked while windows change).
void RefreshPlayerStatusWindows() {
    std::vector<CStatusGump*> windows;
    for (CGump* g = CGumpManager::pHead; g && IsLiveGump(g); g = g->pNext) {
        if (g->IsStatusGump() && g->pOwner == pPlayerObject) {
            windows.push_back(static_cast<CStatusGump*>(g));
        }
    }
    for (CStatusGump* w : windows) {
        // Checked again because the pointers were gathered before the first redraw, and a redraw
        // may change the window list.
        if (IsLiveGump(w)) {
            w->Redraw();
        }
    }
}

// The player's status-flag byte, with the player re-listed in the draw grid around the change,
// and its status windows refreshed when the byte changed.
void ChangePlayerStatusFlags(uint8_t flags) {
    // The caller must have made sure that pPlayerObject is set; there is no null check here.
    CPlayerMobile* p = pPlayerObject;
    const uint8_t before = p->statusFlags;
    // Only a player who was listed is listed again, so a flag change never makes an undrawn player
    // appear.
    const bool listed = p->inDrawList;
    if (listed) {
        p->RemoveFromDrawList();
    }
    p->SetStatusFlags(flags);
    if (listed) {
        p->AddToDrawList();
    }
    // Compares the stored byte, not the argument, so a repeated packet with the same flags redraws
    // no window.
    if (p->statusFlags != before) {
        RefreshPlayerStatusWindows();
    }
}

// An equipment item for a mobile: an existing one leaves its place, a missing one is made.
CDynamicObj* TakeOrMakeItem(uint32_t serial, uint16_t graphic, int8_t graphicInc) {
    // An existing item is returned with its old graphic; graphic and graphicInc matter only for a
    // new one. Callers run MayEquip first, since this already detaches or creates the item.
    if (CDynamicObj* existing = CObjectManager::FindObject(serial)) {
        existing->RemoveFromWorld();
        return existing;
    }
    // The class is fixed at creation, so a graphic that denotes a container must get the type that
    // can hold contents.
    if (IsContainerGraphic(graphic)) {
        return new CContainerObj(serial, graphic, graphicInc);
    }
    return NewDynamicObj(serial, graphic, graphicInc);
}

// Equipment must be an item: never a mobile, and never the wearer or something holding it.
bool MayEquip(uint32_t itemSerial, const CMobile* wearer) {
    // The serial alone tells items from mobiles, so this also refuses serials of mobiles that are
    // not known yet.
    if (!(itemSerial & kItemSerialBit)) {
        return false;
    }
    const CDynamicObj* existing = CObjectManager::FindObject(itemSerial);
    // An unknown serial has nothing to conflict with; TakeOrMakeItem will create it.
    if (!existing) {
        return true;
    }
    if (existing->IsMobile() || existing->pMultiComps) {
        return false;
    }
    // Equipping a container on someone inside it would close a ring: the wearer in the container,
    // the container on the wearer.
    return !(existing->IsContainer() && wearer->IsInside(static_cast<const CContainerObj*>(existing)));
}

} // namespace

// Decodes an item whose optional fields are announced by high bits of the fields before them. For
// example serial 0xC0000001 means item 0x40000001 with an amount, x 0x8123 means x 0x0123 with a
// direction byte, and y 0xC010 means y 0x0010 with both a hue and a flag byte.
void HandleWorldItemPacket(PacketSpan packet) {
    if (!LongEnough(packet, kWorldItemMinLength, "HandleWorldItemPacket")) {
        return;
    }
    PacketReader r(packet);
    uint32_t serial = r.Long();
    uint16_t graphic = r.Short();
    const bool hasAmount = (serial & 0x80000000u) != 0;
    serial &= 0x7FFFFFFFu;
    int8_t graphicInc = 0;
    if (graphic & 0x8000) {
        graphic &= 0x7FFF;
        graphicInc = static_cast<int8_t>(r.Byte());
    }
    // The optional reads must stay in wire order, since each moves the reader on. Without the bit
    // the amount is 1.
    const uint16_t amount = hasAmount ? r.Short() : 1;
    uint16_t x = r.Short();
    uint16_t y = r.Short();
    uint8_t direction = 0;
    if (x & kHasFollowingField) {
        x &= 0x7FFF;
        direction = r.Byte();
    }
    const int8_t z = static_cast<int8_t>(r.Byte());
    const uint16_t hue = (y & 0x8000) ? r.Short() : 0;
    const uint8_t flags = (y & kHasStatusField) ? r.Byte() : 0;
    // Done last because the marker bits of y decide the hue and flag reads above.
    y = (y & kHasStatusField) ? static_cast<uint16_t>(y & 0x3FFF) : static_cast<uint16_t>(y & 0x7FFF);
    // The minimum length covers only a packet without optional fields, so a missing announced
    // field is caught here.
    if (!r.Ok()) {
        Refused("HandleWorldItemPacket");
        return;
    }
    // An item packet carrying the player's serial is ignored, so it cannot move or reshape the
    // player.
    if (pPlayerObject && serial == pPlayerObject->serial) {
        return;
    }
    CObjectManager::HandleMove(serial, graphic, graphicInc, amount, x, y, z, direction, hue, flags);
}

// Places or updates a mobile, dresses it from the rows that follow and then lists it for drawing.
// For the player only the flags, notoriety and equipment are taken; body, position and hue are
// left alone.
void HandleMobileAppearPacket(PacketSpan packet) {
    if (!LongEnough(packet, kMobileAppearMinLength, "HandleMobileAppearPacket")) {
        return;
    }
    PacketReader r(packet);
    const uint32_t serial = r.Long();
    const uint16_t body = r.Short();
    const uint16_t x = r.Short();
    const uint16_t y = r.Short();
    const int8_t z = static_cast<int8_t>(r.Byte());
    const uint8_t direction = r.Byte();
    const uint16_t hue = r.Short();
    const uint8_t flags = r.Byte();
    const uint8_t notoriety = r.Byte();
    if (!r.Ok()) {
        Refused("HandleMobileAppearPacket");
        return;
    }
    // Must be asked before HandleMove, after which a newly seen mobile could no longer be told
    // from an old one.
    const bool known = CObjectManager::FindObject(serial) != nullptr;
    const bool isPlayer = pPlayerObject && serial == pPlayerObject->serial;
    if (isPlayer) {
        ChangePlayerStatusFlags(flags);
    } else {
        CObjectManager::HandleMove(serial, body, 0, 0, x, y, z, direction, hue, flags);
    }
    // Looked up afresh because HandleMove may have created the object. No object, or one that is
    // no mobile, ends the handling before the cast.
    CDynamicObj* found = CObjectManager::FindObject(serial);
    if (!found || !found->IsMobile()) {
        return;
    }
    CMobile* m = static_cast<CMobile*>(found);
    // Off the draw list while its equipment changes; the end of the method lists it again, also
    // after a cut row.
    m->RemoveFromDrawList();
    m->SetNotoriety(notoriety);
    // Equipment rows up to a serial of 0, or to the packet's end.
    while (r.Remaining() >= 4) {
        const uint32_t itemSerial = r.Long();
        if (itemSerial == 0) {
            break;
        }
        uint16_t graphic = r.Short();
        const uint8_t layer = r.Byte();
        uint16_t itemHue = 0;
        // The top bit says a hue follows, so a row is 7 or 9 bytes long. Graphic 0x9515 becomes
        // 0x1515 plus a hue; without the bit the hue is 0.
        if (graphic & 0x8000) {
            graphic &= 0x7FFF;
            itemHue = r.Short();
        }
        // The cut row is dropped, the rows before it stay on, and the mobile is still put into the
        // world below.
        if (!r.Ok()) {
            Refused("HandleMobileAppearPacket");
            break;
        }
        // The row has been read completely by now, so skipping it leaves the reader at the start
        // of the next one.
        if (layer >= kLayerCount || !MayEquip(itemSerial, m)) {
            KVReport::warning("HandleMobileAppearPacket: equipment row 0x%08X on layer %d skipped.\n",
                              itemSerial, layer);
            continue;
        }
        CDynamicObj* item = TakeOrMakeItem(itemSerial, graphic, 0);
        item->hue = NormalizeHue(itemHue);
        item->Equip(m, layer);
    }
    m->present = 1;
    // A mobile known but out of the world goes in at its stored place; one already there only
    // needs its draw entry back.
    if (m->notInWorld) {
        m->AddToWorld(m->x, m->y, m->z);
    } else {
        m->AddToDrawList();
    }
    // With a window open for this mobile, its status is asked for again so the window can show
    // current values.
    if (CGumpManager::FindGumpForObject(m, false, false, nullptr)) {
        uint8_t request[10];
        BuildStatusRequestPacket(request, kStatusRequestStatus, m->serial);
        Send(request);
    }
    // The name is asked for by a single click, and only on first sight: a mobile already known,
    // the player, flag 0x80 or body 0 sends nothing.
    if (!isPlayer && settings.ShowIncomingNames && !known && !(flags & kNoNameRequestFlag) && body != 0) {
        uint8_t request[5];
        BuildSingleClickPacket(request, serial);
        Send(request);
    }
}

// Moves a mobile that is already known; an unknown serial is ignored, as this packet carries no
// equipment to build one from.
void HandleMobileMovedPacket(PacketSpan packet) {
    if (!LongEnough(packet, kMobileMovedLength, "HandleMobileMovedPacket")) {
        return;
    }
    PacketReader r(packet);
    const uint32_t serial = r.Long();
    const uint16_t body = r.Short();
    const uint16_t x = r.Short();
    const uint16_t y = r.Short();
    const int8_t z = static_cast<int8_t>(r.Byte());
    const uint8_t direction = r.Byte();
    const uint16_t hue = r.Short();
    const uint8_t flags = r.Byte();
    const uint8_t notoriety = r.Byte();
    if (!r.Ok()) {
        Refused("HandleMobileMovedPacket");
        return;
    }
    CDynamicObj* obj = CObjectManager::FindObject(serial);
    if (!obj) {
        return;
    }
    // Comes before the player's early return, so the player's notoriety is updated too.
    if (obj->IsMobile()) {
        static_cast<CMobile*>(obj)->SetNotoriety(notoriety);
    }
    // The player's position in this packet is not used; only the flag byte is.
    if (obj == pPlayerObject) {
        ChangePlayerStatusFlags(flags);
        return;
    }
    if (!obj->IsMobile()) {
        return;
    }
    obj->present = 1;
    // HandleDeleteObjectPacket keeps party members as objects outside the world. Such a mobile
    // goes back in at its old place first, and HandleMove then takes it to the new one.
    if (obj->notInWorld) {
        obj->AddToWorld(obj->x, obj->y, obj->z);
    }
    CObjectManager::HandleMove(serial, body, 0, 0, x, y, z, direction, hue, flags);
}

// Sets the player's body, place, map and hue outright and resets the walk state. Packets for
// another serial are ignored.
void HandleUpdatePlayerPacket(PacketSpan packet) {
    if (!LongEnough(packet, kUpdatePlayerLength, "HandleUpdatePlayerPacket")) {
        return;
    }
    PacketReader r(packet);
    const uint32_t serial = r.Long();
    const uint16_t body = r.Short() & kGraphicMask;
    r.Skip(1);
    const uint16_t hue = r.Short();
    const uint8_t flags = r.Byte();
    const uint16_t x = r.Short();
    const uint16_t y = r.Short();
    const uint16_t mapNumber = r.Short();
    const uint8_t direction = r.Byte();
    const int8_t z = static_cast<int8_t>(r.Byte());
    if (!r.Ok()) {
        Refused("HandleUpdatePlayerPacket");
        return;
    }
    CPlayerMobile* p = pPlayerObject;
    if (!p || serial != p->serial) {
        return;
    }
    // The bank box is not carried along.
    CloseBankBoxWindow();
    // Both walk flags are cleared, since a block or resync request from before the new position no
    // longer applies.
    walk.walkBlocked = false;
    walk.resyncSent = false;
    p->lastActionTime = platform::GetClock().TickCount();
    MapManager::SetCenter(x, y, z, mapNumber);
    // Off the draw list before the coordinates change and back on only after ComputePlayerDrawZ
    // has worked from the new ones.
    p->RemoveFromDrawList();
    p->x = static_cast<int16_t>(x);
    p->y = static_cast<int16_t>(y);
    p->z = z;
    p->graphic = body;
    p->direction = direction;
    ComputePlayerDrawZ();
    if (p->IsInWorld()) {
        p->AddToDrawList();
    }
    p->hue = NormalizeHue(hue);
    ChangePlayerStatusFlags(flags);
    // Passes -1 for sequence and position, unlike HandleMoveRejectPacket: the position has already
    // been set above.
    HandleWalkDeny(-1, -1, -1, -1);
    WeatherManager::Clear();
}

// Removes an object on the server's word, with exceptions: the player and a dying mobile stay
// untouched, and a party member stays as an object.
void HandleDeleteObjectPacket(PacketSpan packet) {
    if (!LongEnough(packet, kDeleteObjectLength, "HandleDeleteObjectPacket")) {
        return;
    }
    PacketReader r(packet);
    const uint32_t serial = r.Long();
    if (!r.Ok()) {
        Refused("HandleDeleteObjectPacket");
        return;
    }
    CDynamicObj* obj = CObjectManager::FindObject(serial);
    if (!obj || obj == pPlayerObject) {
        return;
    }
    // A mobile whose death is under way is left to it; releasing it here would cut that short.
    if (obj->IsMobile() && static_cast<CMobile*>(obj)->IsDying()) {
        return;
    }
    // The dragged item is about to go, so the drag must end with it.
    if (pPlayerObject && pPlayerObject->layers[kDragLayer] == obj) {
        dragging = 0;
    }
    // The last target's bars go with it.
    if (lastTarget.kind == LastTargetKind::Object && lastTarget.serial == serial) {
        CTargetGump::CloseKind(CTargetGump::kLastTarget);
        CTargetGump::CloseKind(CTargetGump::kAttackTarget);
    }
    const auto& party = GetWorldHooks().IsPartyMember;
    // A party member leaves the world but keeps its object, marked as not present, so a later
    // appear or move packet finds it again. Without the hook nobody counts as a member.
    if (party && party(serial)) {
        obj->RemoveFromWorld();
        obj->present = 0;
        return;
    }
    // Must come before Release, after which obj may no longer be used.
    CObjectManager::SaveBarks(obj);
    obj->Release();
}

void HandleMoveRejectPacket(PacketSpan packet) {
    if (!LongEnough(packet, kMoveRejectLength, "HandleMoveRejectPacket")) {
        return;
    }
    PacketReader r(packet);
    const uint8_t sequence = r.Byte();
    const uint16_t x = r.Short();
    const uint16_t y = r.Short();
    const uint8_t direction = r.Byte();
    const int8_t z = static_cast<int8_t>(r.Byte());
    if (!r.Ok()) {
        Refused("HandleMoveRejectPacket");
        return;
    }
    HandleWalkDeny(sequence, x, y, z);
    if (pPlayerObject) {
        // HandleWalkDeny takes no direction, so the server's facing is set separately afterwards.
        pPlayerObject->direction = direction;
    }
}

// Confirms one step by its sequence number; the player's notoriety travels along with it.
void HandleMoveAckPacket(PacketSpan packet) {
    if (!LongEnough(packet, kMoveAckLength, "HandleMoveAckPacket")) {
        return;
    }
    PacketReader r(packet);
    const uint8_t sequence = r.Byte();
    const uint8_t notoriety = r.Byte();
    if (!r.Ok()) {
        Refused("HandleMoveAckPacket");
        return;
    }
    if (pPlayerObject) {
        pPlayerObject->SetNotoriety(notoriety);
    }
    HandleWalkAck(sequence);
}

void HandleMovePlayerPacket(PacketSpan packet) {
    if (!LongEnough(packet, kMovePlayerLength, "HandleMovePlayerPacket")) {
        return;
    }
    PacketReader r(packet);
    const uint8_t direction = r.Byte();
    if (!r.Ok()) {
        Refused("HandleMovePlayerPacket");
        return;
    }
    HandleForcedStep(direction);
}

void HandlePathfindPacket(PacketSpan packet) {
    if (!LongEnough(packet, kPathfindLength, "HandlePathfindPacket")) {
        return;
    }
    PacketReader r(packet);
    const uint16_t x = r.Short();
    const uint16_t y = r.Short();
    // Here z is a signed 16-bit value, unlike the single byte in the other packets.
    const int16_t z = static_cast<int16_t>(r.Short());
    if (!r.Ok()) {
        Refused("HandlePathfindPacket");
        return;
    }
    PathfindTo(x, y, z);
}

void HandleEquipItemPacket(PacketSpan packet) {
    if (!LongEnough(packet, kEquipItemLength, "HandleEquipItemPacket")) {
        return;
    }
    PacketReader r(packet);
    const uint32_t serial = r.Long();
    const uint16_t graphic = r.Short();
    const int8_t graphicInc = static_cast<int8_t>(r.Byte());
    const uint8_t layer = r.Byte();
    const uint32_t wearerSerial = r.Long();
    const uint16_t hue = r.Short();
    if (!r.Ok()) {
        Refused("HandleEquipItemPacket");
        return;
    }
    CDynamicObj* wearerObj = CObjectManager::FindObject(wearerSerial);
    if (!wearerObj || !wearerObj->IsMobile()) {
        return;
    }
    CMobile* wearer = static_cast<CMobile*>(wearerObj);
    // Refused before TakeOrMakeItem runs, so a bad layer or item leaves the world as it was.
    if (layer >= kLayerCount || !MayEquip(serial, wearer)) {
        KVReport::warning("HandleEquipItemPacket: item 0x%08X on layer %d refused.\n", serial, layer);
        return;
    }
    // Must be asked first, because TakeOrMakeItem makes the item if it is missing.
    const bool existed = CObjectManager::FindObject(serial) != nullptr;
    CDynamicObj* item = TakeOrMakeItem(serial, graphic & kGraphicMask, graphicInc);
    // TakeOrMakeItem leaves an existing item's graphic alone, so on the player it is brought up to
    // date here.
    if (existed && wearer == pPlayerObject) {
        item->graphic = graphic & kGraphicMask;
        item->graphicInc = graphicInc;
    }
    item->hue = NormalizeHue(hue);
    wearer->RemoveFromDrawList();
    item->Equip(wearer, layer);
    // A wearer outside the world is dressed but not listed for drawing.
    if (wearer->IsInWorld()) {
        wearer->AddToDrawList();
    }
}

// Notes which item serial the corpse wears on which layer. The items themselves are neither looked
// up nor created, so they may arrive later.
void HandleCorpseEquipmentPacket(PacketSpan packet) {
    if (!LongEnough(packet, kCorpseEquipmentMinLength, "HandleCorpseEquipmentPacket")) {
        return;
    }
    PacketReader r(packet);
    const uint32_t serial = r.Long();
    if (!r.Ok()) {
        Refused("HandleCorpseEquipmentPacket");
        return;
    }
    CDynamicObj* obj = CObjectManager::FindObject(serial);
    if (!obj || !obj->IsCorpse()) {
        return;
    }
    CCorpse* corpse = static_cast<CCorpse*>(obj);
    // Taken from the array itself, so the bound below follows if its size changes.
    constexpr int kCorpseLayers =
        static_cast<int>(sizeof corpse->layerSerials / sizeof corpse->layerSerials[0]);
    for (int row = 0; row < kCorpseRowsMax && r.Remaining() >= 1; ++row) {
        const uint8_t layer = r.Byte();
        if (layer == 0) {
            break;
        }
        const uint32_t itemSerial = r.Long();
        if (!r.Ok()) {
            Refused("HandleCorpseEquipmentPacket");
            break;
        }
        // A layer beyond the array is dropped after its serial is read, which keeps the 5-byte
        // rows aligned.
        if (layer < kCorpseLayers) {
            corpse->layerSerials[layer] = itemSerial;
        }
    }
}

void HandleHighlightPacket(PacketSpan packet) {
    if (!LongEnough(packet, kHighlightLength, "HandleHighlightPacket")) {
        return;
    }
    PacketReader r(packet);
    const uint32_t serial = r.Long();
    const uint8_t on = r.Byte();
    if (!r.Ok()) {
        Refused("HandleHighlightPacket");
        return;
    }
    // The set belongs to the login session, so without one there is nothing to change.
    if (!pLoginSession) {
        return;
    }
    std::set<uint32_t>& set = pLoginSession->highlighted;
    if (serial == kAllSerials) {
        // The set says what to redraw, so it is cleared only afterwards. Serials whose object has
        // gone are passed over.
        for (uint32_t s : set) {
            if (CDynamicObj* o = CObjectManager::FindObject(s)) {
                Redraw(o);
            }
        }
        set.clear();
        return;
    }
    // An unknown serial is neither added nor removed, so a highlight is not remembered for an
    // object that appears later.
    CDynamicObj* obj = CObjectManager::FindObject(serial);
    if (!obj) {
        return;
    }
    if (on) {
        set.insert(serial);
    } else {
        set.erase(serial);
    }
    Redraw(obj);
}

void HandleAnimationPacket(PacketSpan packet) {
    if (!LongEnough(packet, kAnimationLength, "HandleAnimationPacket")) {
        return;
    }
    PacketReader r(packet);
    const uint32_t serial = r.Long();
    const uint16_t action = r.Short();
    const uint16_t frames = r.Short();
    const uint16_t repeatCount = r.Short();
    const uint8_t backward = r.Byte();
    const uint8_t repeat = r.Byte();
    const uint8_t delay = r.Byte();
    if (!r.Ok()) {
        Refused("HandleAnimationPacket");
        return;
    }
    CDynamicObj* obj = CObjectManager::FindObject(serial);
    if (obj && obj->IsMobile()) {
        // The arguments are not in wire order: delay is read last but passed before repeatCount.
        // Any nonzero backward or repeat byte counts as true.
        static_cast<CMobile*>(obj)->StartAnimation(action, frames, delay, repeatCount, backward != 0,
                                                   repeat != 0);
    }
}

void HandleDeathAnimationPacket(PacketSpan packet) {
    if (!LongEnough(packet, kDeathAnimationLength, "HandleDeathAnimationPacket")) {
        return;
    }
    PacketReader r(packet);
    const uint32_t serial = r.Long();
    const uint32_t corpse = r.Long();
    const uint32_t value = r.Long();
    if (!r.Ok()) {
        Refused("HandleDeathAnimationPacket");
        return;
    }
    CDynamicObj* obj = CObjectManager::FindObject(serial);
    // The player's own death is not played from this packet.
    if (obj && obj->IsMobile() && obj != pPlayerObject) {
        // The third field is turned round: 0 passes 1, and any other value, say 5, passes 0.
        static_cast<CMobile*>(obj)->PlayDeath(corpse, value == 0 ? 1 : 0);
    }
}

void SetObjectPacketSenderForTests(std::function<void(ConstPacketSpan)> sender) {
    sendOverride = std::move(sender);
}
