// Container and item-handling packets from a hostile server, into a live world with container
// windows: the bytes are cut into packets by the client socket and dispatched to the container
// handlers (and the world item and delete packets, so that containers come and go); the open
// windows are then hovered, clicked and dropped onto at points the input gives. Each run starts
// from the same world: the player and one chest, a pick-up pending from that chest, no window.
#include "app/KVReport.h"
#include "fuzz/FuzzArt.h"
#include "fuzz/FuzzClientStream.h"
#include "fuzz/FuzzPacketWorld.h"
#include "fuzz/FuzzUserRoot.h"
#include "gump/CGump.h"
#include "gump/CGumpManager.h"
#include "gump/GumpHooks.h"
#include "handlers/ContainerPackets.h"
#include "handlers/ObjectPackets.h"
#include "net/ClientSock.h"
#include "net/PacketHandlers.h"
#include "render/RecordSource.h"
#include "windows/CContainerGump.h"
#include "world/CObjectManager.h"
#include "world/CPlayerMobile.h"
#include "world/MapManager.h"
#include "world/ObjectLists.h"
#include "world/TileData.h"
#include "world/WorldActionHooks.h"
#include "world/WorldHooks.h"

#include <vector>

namespace {

constexpr int kX = 1000;
constexpr int kY = 1000;
constexpr uint32_t kPlayerSerial = 1;
constexpr uint32_t kChestSerial = 0x40000001;
constexpr uint32_t kHeldSerial = 0x40000002;
constexpr uint16_t kChestGraphic = 0x40;
constexpr uint16_t kGoldGraphic = 0x70;
// The window art every container opens with here, and a second one the open packet may name.
constexpr uint32_t kWindowArts[] = {9, 60, 80, 2330};
constexpr int kArtSide = 48;

constexpr fuzzsupport::HandlerRegistration kHandlers[] = {
    {0x23, HandleDragAnimationPacket},     {0x24, HandleOpenContainerPacket},
    {0x25, HandleAddToContainerPacket},    {0x27, HandlePickUpRejectPacket},
    {0x28, HandleDragDonePacket},          {0x29, HandleDragDonePacket},
    {0x3C, HandleContainerContentsPacket}, {0x1A, HandleWorldItemPacket},
    {0x1D, HandleDeleteObjectPacket},
};

MemoryRecordSource gumpArt;
MemoryRecordSource itemArt;

CClientSock& Setup() {
    static CClientSock* sock = [] {
        fuzzsupport::UseTemporaryUserRoot("net-containers");
        fuzzsupport::RegisterQuietHandlers(kHandlers);
        fuzzsupport::PutSquareGumpArts(gumpArt, kWindowArts, kArtSide);
        SetGumpArtRecordSource(&gumpArt);
        itemArt.Put(0x4000 + kGoldGraphic, fuzzsupport::SmallItemArt(8, 6, 0x7C00));
        itemArt.Put(0x4000 + kChestGraphic, fuzzsupport::SmallItemArt(12, 10, 0x03E0));
        SetArtRecordSource(&itemArt);
        TileData::MutableItem(kChestGraphic).flags = TileFlags::Container;
        TileData::MutableItem(kGoldGraphic).flags = TileFlags::Stackable;
        ContainerWindowHooks& w = GetContainerWindowHooks();
        w.send = [](ConstPacketSpan) {};
        WorldHooks& world = GetWorldHooks();
        const auto windowOf = [](CContainerObj* box) -> CContainerGump* {
            CGump* g = box ? box->pContainerGump : nullptr;
            return g && IsLiveGump(g) && g->IsContainerGump() ? static_cast<CContainerGump*>(g) : nullptr;
        };
        world.ItemEnteredContainer = [windowOf](CContainerObj* box, CDynamicObj* item, ContainerKind) {
            if (CContainerGump* window = windowOf(box)) {
                window->RedrawItemArea(item);
            }
        };
        world.ItemLeftContainer = [windowOf](CContainerObj* box, CDynamicObj* item) {
            if (CContainerGump* window = windowOf(box)) {
                window->ItemLeaving(item);
            }
        };
        fuzzsupport::DeleteGumpsTheWorldDrops();
        GetGumpHooks().ownerIsContainer = [](const CObj* o) { return o->IsContainer(); };
        fuzzsupport::PlacePlayer(kPlayerSerial, kX, kY);
        return new CClientSock();
    }();
    return *sock;
}

void FreshWorld() {
    CGumpManager::ResetForTests();
    RegisterContainerWindowFactory();
    CContainerGump::ResetForTests();
    // Everything not held by something else (or held by the player) goes with what it holds.
    fuzzsupport::ReleaseAllButPlayer();
    auto* chest = new CContainerObj(kChestSerial, kChestGraphic, 0);
    chest->x = kX;
    chest->y = kY + 1;
    chest->notInWorld = 0;
    dragged = DraggedItem{};
    dragged.dragSerial = kHeldSerial;
    dragged.dragGraphic = kGoldGraphic;
    dragged.dragAmount = 3;
    dragged.dragX = 20;
    dragged.dragY = 20;
    dragged.pDragFromContainer = chest;
    dragging = 1;
    pDragGump = nullptr;
}

// The open windows are handled at points the input gives.
void PlayWithWindows(const uint8_t* data, size_t size) {
    std::vector<CContainerGump*> windows;
    for (CGump* g = CGumpManager::pHead; g && IsLiveGump(g); g = g->pNext) {
        if (g->IsContainerGump()) {
            windows.push_back(static_cast<CContainerGump*>(g));
        }
    }
    size_t at = 0;
    for (CContainerGump* w : windows) {
        if (!IsLiveGump(w) || at + 2 > size) {
            continue;
        }
        const int x = static_cast<int8_t>(data[at]) + kArtSide / 2;
        const int y = static_cast<int8_t>(data[at + 1]) + kArtSide / 2;
        at += 2;
        w->HandleMouseMove(x, y);
        w->ItemAt(x, y);
        w->DropDraggedItem(x, y);
        w->HandleLButtonDown(x, y);
        w->HandleLButtonUp(x, y);
        w->HandleMouseMoveAway();
        w->Update();
    }
}

} // namespace

// A run is a stream of packets; longer streams only repeat what shorter ones reach, slower.
constexpr size_t kMaxInput = 512;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) {
        return 0;
    }
    CClientSock& s = Setup();
    FreshWorld();
    fuzzsupport::FeedClientSock(s, data, size);
    PlayWithWindows(data, size);
    if (containerBatchAdd != 0 || gumpTeardown != 0) {
        __builtin_trap();
    }
    return 0;
}
