#include "handlers/ContainerPackets.h"

#include "app/KVReport.h"
#include "gump/CDragGump.h"
#include "gump/CGump.h"
#include "gump/CGumpManager.h"
#include "handlers/HandlerSupport.h"
#include "net/PacketReader.h"
#include "windows/CContainerGump.h"
#include "windows/TextManager.h"
#include "world/CObj.h"
#include "world/CObjectManager.h"
#include "world/CPlayerMobile.h"
#include "world/NormalizeHue.h"

#include <algorithm>
#include <vector>

namespace {

// The whole length of each fixed packet, and the least the contents packet must carry.
constexpr size_t kOpenContainerLength = 7;
constexpr size_t kAddToContainerLength = 20;
constexpr size_t kDragAnimationLength = 26;
constexpr size_t kPickUpRejectLength = 2;
constexpr size_t kContentsHeaderLength = 5;
constexpr size_t kContentsRowLength = 19;

// Window kinds the open packet names.
constexpr uint32_t kNoObject = 0xFFFFFFFF;
constexpr int kKindPaperdoll = 10;
constexpr int kKindShop = 48;
constexpr int kKindSpellbook = 0xFFFF;
constexpr int kKindRadarSmall = 5010;
constexpr int kKindRadarLarge = 5011;
constexpr int kKindOwnerless1 = 500;
constexpr int kKindOwnerless2 = 501;
constexpr uint32_t kRadarOpen = 1;
constexpr uint32_t kRadarClose = 0;

// Container windows held at once. A player keeps a few bags open, a few dozen when sorting a
// house; far more only comes from a server opening window after window, and the oldest then
// closes so that such a flood holds a bounded amount of memory.
constexpr size_t kMaxContainerWindows = 128;

// The drag animation's fixed speed arguments.
constexpr int kDragEffectSpeed = 5;
constexpr int kDragEffectFixed = 1;

ContainerPacketHooks packetHooks;

// One row of the add and contents packets.
struct ContainedItem {
    uint32_t serial = 0;
    uint16_t graphic = 0;
    int8_t graphicInc = 0;
    uint16_t amount = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    uint32_t container = 0;
    uint16_t hue = 0;
};

ContainedItem ReadContainedItem(PacketReader& r) {
    ContainedItem item;
    item.serial = r.Long();
    item.graphic = r.Short();
    item.graphicInc = static_cast<int8_t>(r.Byte());
    item.amount = r.Short();
    item.x = r.Short();
    item.y = r.Short();
    item.container = r.Long();
    item.hue = r.Short();
    return item;
}

void AddItem(const ContainedItem& i) {
    CObjectManager::AddToContainer(i.serial, i.graphic, i.graphicInc, i.amount, static_cast<int16_t>(i.x),
                                   static_cast<int16_t>(i.y), i.container, i.hue);
}

// The player's own serial names the player; any other serial is looked up.
CDynamicObj* ObjectFor(uint32_t serial) {
    if (pPlayerObject && serial == pPlayerObject->serial) {
        return pPlayerObject;
    }
    return CObjectManager::FindObject(serial);
}

CContainerObj* KnownContainer(uint32_t serial) {
    CDynamicObj* o = ObjectFor(serial);
    return o && o->IsContainer() ? static_cast<CContainerObj*>(o) : nullptr;
}

CMobile* KnownMobile(uint32_t serial) {
    CDynamicObj* o = ObjectFor(serial);
    return o && o->IsMobile() ? static_cast<CMobile*>(o) : nullptr;
}

CGump* LiveWindowOf(CContainerObj* box) {
    return box && box->pContainerGump && IsLiveGump(box->pContainerGump) ? box->pContainerGump : nullptr;
}

void ApplyPlacement(uint32_t serial, CGump* window, CGump* spellbookWindow) {
    if ((window || spellbookWindow) && CGumpManager::IsReopenQueueActive() &&
        packetHooks.applySavedPlacement) {
        packetHooks.applySavedPlacement(serial, window, spellbookWindow);
    }
}

// Before a new container window opens: when the most are open, the one at the back (the least
// recently opened or raised) is closed.
void MakeRoomForContainerWindow() {
    size_t open = 0;
    CGump* back = nullptr;
    for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
        if (g->IsContainerGump()) {
            ++open;
            back = g;
        }
    }
    if (open < kMaxContainerWindows || !back) {
        return;
    }
    KVReport::warning(
        "HandleOpenContainerPacket: %zu container windows are open; the one at the back (0x%08X) "
        "is closed.\n",
        open,
        back->pOwner && back->pOwner->IsDynamic() ? static_cast<CDynamicObj*>(back->pOwner)->serial : 0u);
    delete back;
}

bool IsLiveObject(const CObj* o) {
    return o && CValidatedObject::IsLive(o);
}

} // namespace

ContainerPacketHooks& GetContainerPacketHooks() {
    return packetHooks;
}

void ResetContainerPacketHooks() {
    packetHooks = ContainerPacketHooks{};
}

void HandleOpenContainerPacket(PacketSpan packet) {
    if (!LongEnough(packet, kOpenContainerLength, "HandleOpenContainerPacket")) {
        return;
    }
    PacketReader r(packet);
    const uint32_t serial = r.Long();
    const int kind = r.Short();
    if (!r.Ok()) {
        return;
    }
    if (serial == kNoObject) {
        ApplyPlacement(serial, CGumpManager::OpenGump(nullptr, kind, nullptr, false), nullptr);
        return;
    }
    CDynamicObj* obj = ObjectFor(serial);
    const bool isContainer = obj && obj->IsContainer();
    CGump* window = nullptr;
    switch (kind) {
    case kKindSpellbook: {
        CContainerObj* book = isContainer ? static_cast<CContainerObj*>(obj) : nullptr;
        if (CGump* open = LiveWindowOf(book)) {
            if (packetHooks.redrawSpellbook) {
                packetHooks.redrawSpellbook(open);
            }
            return;
        }
        if (!obj) {
            KVReport::warning("HandleOpenContainerPacket: no object 0x%08X for a spellbook.\n", serial);
            return;
        }
        if (!isContainer) {
            KVReport::warning("HandleOpenContainerPacket: 0x%08X is no container to open as a spellbook.\n",
                              serial);
            return;
        }
        CGump* bookWindow = packetHooks.openSpellbook ? packetHooks.openSpellbook(obj) : nullptr;
        ApplyPlacement(serial, nullptr, bookWindow);
        return;
    }
    case kKindRadarSmall:
    case kKindRadarLarge:
        if (serial == kRadarOpen) {
            window = CGumpManager::OpenGump(obj, kind, nullptr, false);
        } else if (serial == kRadarClose && CGumpManager::pRadarGump &&
                   IsLiveGump(CGumpManager::pRadarGump)) {
            delete CGumpManager::pRadarGump;
            CGumpManager::pRadarGump = nullptr;
        }
        break;
    case kKindOwnerless1:
    case kKindOwnerless2:
        window = CGumpManager::OpenGump(obj, kind, nullptr, false);
        break;
    case kKindPaperdoll:
    case kKindShop:
        if (!obj) {
            KVReport::warning("HandleOpenContainerPacket: no object 0x%08X for window %d.\n", serial, kind);
            return;
        }
        window = CGumpManager::OpenGump(obj, kind, nullptr, false);
        // A container then raises the window just opened.
        if (isContainer) {
            if (CGump* raised = CGumpManager::OpenGump(obj, kind, nullptr, true)) {
                window = raised;
            }
        }
        break;
    default:
        if (!isContainer) {
            KVReport::warning("HandleOpenContainerPacket: 0x%08X is no known container (window %d).\n",
                              serial, kind);
            return;
        }
        if (!CGumpManager::FindGumpForObject(obj, false, false, CGumpManager::pHead)) {
            MakeRoomForContainerWindow();
        }
        window = CGumpManager::OpenGump(obj, kind, nullptr, true);
        break;
    }
    ApplyPlacement(serial, window, nullptr);
}

void HandleAddToContainerPacket(PacketSpan packet) {
    if (!LongEnough(packet, kAddToContainerLength, "HandleAddToContainerPacket")) {
        return;
    }
    PacketReader r(packet);
    const ContainedItem item = ReadContainedItem(r);
    if (!r.Ok()) {
        return;
    }
    containerBatchAdd = 0;
    AddItem(item);
}

void HandleContainerContentsPacket(PacketSpan packet) {
    if (!LongEnough(packet, kContentsHeaderLength, "HandleContainerContentsPacket")) {
        return;
    }
    PacketReader r(packet);
    const size_t count = r.Short();
    // The rows must fill the packet exactly: a count the packet does not hold (or trailing
    // bytes no row explains) means the packet is not what it claims to be.
    const size_t expected = kContentsHeaderLength + count * kContentsRowLength;
    if (!r.Ok() || packet.size() != expected) {
        KVReport::warning("HandleContainerContentsPacket: packet of %zu bytes does not hold its %zu rows, "
                          "dropped.\n",
                          packet.size(), count);
        return;
    }
    std::vector<ContainedItem> rows;
    rows.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        rows.push_back(ReadContainedItem(r));
    }
    if (!r.Ok()) {
        return;
    }
    // 1. Items arrive without redrawing their areas one by one.
    containerBatchAdd = 1;
    // 2. The first row's container starts empty; a vendor's open buy window goes.
    if (!rows.empty()) {
        if (CContainerObj* first = KnownContainer(rows.front().container)) {
            CObj* holder = first->pContainer;
            if (IsLiveObject(holder) && holder->IsMobile()) {
                CGump* shop = static_cast<CMobile*>(holder)->pGump;
                if (shop && IsLiveGump(shop) && shop->IsShopGump()) {
                    delete shop;
                }
            }
            first->DeleteContents();
        }
    }
    // 3. The rows.
    for (const ContainedItem& row : rows) {
        AddItem(row);
    }
    // 4, 5. Each filled container's window is drawn whole once (every one the rows name, not
    // only the last row's: a window drawn with the batch flag set is otherwise left stale).
    containerBatchAdd = 0;
    std::vector<uint32_t> filled;
    filled.reserve(rows.size());
    for (const ContainedItem& row : rows) {
        filled.push_back(row.container);
    }
    std::sort(filled.begin(), filled.end());
    filled.erase(std::unique(filled.begin(), filled.end()), filled.end());
    for (uint32_t serial : filled) {
        CGump* window = LiveWindowOf(KnownContainer(serial));
        if (!window) {
            continue;
        }
        if (window->IsSpellbookGump()) {
            if (packetHooks.redrawSpellbook) {
                packetHooks.redrawSpellbook(window);
            }
        } else if (window->IsContainerGump()) {
            static_cast<CContainerGump*>(window)->RedrawAll();
        }
    }
}

void HandleDragAnimationPacket(PacketSpan packet) {
    if (!LongEnough(packet, kDragAnimationLength, "HandleDragAnimationPacket")) {
        return;
    }
    PacketReader r(packet);
    DragEffectRequest e;
    const uint16_t graphic = r.Short();
    const uint8_t inc = r.Byte();
    r.Short(); // amount
    r.Short();
    const uint32_t sourceSerial = r.Long();
    e.sourceX = r.Short();
    e.sourceY = r.Short();
    e.sourceZ = static_cast<int8_t>(r.Byte());
    const uint32_t targetSerial = r.Long();
    e.targetX = r.Short();
    e.targetY = r.Short();
    e.targetZ = static_cast<int8_t>(r.Byte());
    if (!r.Ok()) {
        return;
    }
    e.art = graphic + inc;
    e.source = KnownMobile(sourceSerial);
    e.target = KnownMobile(targetSerial);
    e.speed = kDragEffectSpeed;
    e.fixed = kDragEffectFixed;
    if (e.source && e.target) {
        e.kind = DragEffectKind::ObjObj;
    } else if (e.source) {
        e.kind = DragEffectKind::ObjLoc;
    } else if (e.target) {
        e.kind = DragEffectKind::LocObj;
    } else {
        e.kind = DragEffectKind::LocLoc;
    }
    if (packetHooks.startDragEffect) {
        packetHooks.startDragEffect(e);
    }
}

void HandlePickUpRejectPacket(PacketSpan packet) {
    if (!LongEnough(packet, kPickUpRejectLength, "HandlePickUpRejectPacket")) {
        return;
    }
    PacketReader r(packet);
    const uint8_t reason = r.Byte();
    if (!r.Ok()) {
        return;
    }
    // Without a pick-up waiting there is no record to rebuild from.
    if (!dragging || dragged.dragSerial == 0) {
        KVReport::warning("HandlePickUpRejectPacket: no pick-up is pending, ignored.\n");
        return;
    }
    // The item back where it was, the drag over, and why.
    CDragGump::RejectPickUp(reason);
}

void HandleDragDonePacket(PacketSpan) {
    dragging = 0;
}
