#pragma once
// The set-up the packet targets share: their handlers registered with reports and object packets
// going nowhere, gumps deleted when the world asks, the
// player placed, and a world emptied of everything but the player between runs.
#include "app/KVReport.h"
#include "app/Settings.h"
#include "fuzz/FuzzArt.h"
#include "gump/CGump.h"
#include "handlers/ObjectPackets.h"
#include "net/PacketHandlers.h"
#include "render/RecordSource.h"
#include "world/CObjectManager.h"
#include "world/CPlayerMobile.h"
#include "world/MapManager.h"
#include "world/ObjectLists.h"
#include "world/WorldHooks.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzsupport {

struct HandlerRegistration {
    uint8_t type;
    PacketHandler handler;
};

// Reports go nowhere, each type goes to its handler, and the object packets send nothing.
template <size_t N> void RegisterQuietHandlers(const HandlerRegistration (&handlers)[N]) {
    KVReport::SetObserver([](const std::string&, const std::string&) {});
    for (const HandlerRegistration& r : handlers) {
        SetPacketHandler(r.type, r.handler);
    }
    SetObjectPacketSenderForTests([](ConstPacketSpan) {});
}

// A gump the world lets go of is deleted (when it still lives).
inline void DeleteGumpsTheWorldDrops() {
    GetWorldHooks().DeleteGump = [](CGump* g) {
        if (IsLiveGump(g)) {
            delete g;
        }
    };
}

// The player at (x, y), the map centred on it.
inline void PlacePlayer(uint32_t serial, int x, int y) {
    pPlayerObject = new CPlayerMobile(serial, 400, 0);
    pPlayerObject->x = x;
    pPlayerObject->y = y;
    MapManager::SetCenter(x, y, 0, 0);
}

// The player at (x, y) and one other mobile at (x + 3, y - 2), both in the world; made by the
// first call, put back by the later ones.
inline void PlacePlayerAndOther(uint32_t playerSerial, uint32_t otherSerial, int x, int y) {
    if (!pPlayerObject) {
        pPlayerObject = new CPlayerMobile(playerSerial, 400, 0);
    }
    CPlayerMobile* p = pPlayerObject;
    if (p->IsInWorld()) {
        p->RemoveFromWorld();
    }
    MapManager::SetCenter(x, y, 0, 0);
    p->AddToWorld(x, y, 0);
    CDynamicObj* other = CObjectManager::FindObject(otherSerial);
    if (!other) {
        other = new CMobile(otherSerial, 400, 0);
    }
    other->RemoveFromDrawList();
    other->AddToWorld(x + 3, y - 2, 0);
}

// Every object but the player and what it holds released.
inline void ReleaseAllButPlayer() {
    for (bool again = true; again;) {
        again = false;
        for (CDynamicObj* o = pDynamicHead; o; o = o->dynNext) {
            if (o == pPlayerObject) {
                continue;
            }
            const CObj* outer = o->OutermostHolder();
            CObj* target = outer == pPlayerObject ? o : const_cast<CObj*>(outer);
            target->Release();
            again = true;
            break;
        }
    }
    while (pWorldHead && (pWorldHead != pPlayerObject || pWorldHead->worldNext)) {
        CObj* o = pWorldHead == pPlayerObject ? pWorldHead->worldNext : pWorldHead;
        o->Release();
    }
}

} // namespace fuzzsupport
