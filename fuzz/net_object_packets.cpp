// Object and movement packets from a hostile server, into a live world: the bytes are cut into
// packets by the client socket and dispatched to the object, movement and enter-world
// handlers; then the world takes a few movement and walk ticks. Each run starts from the same
// world: flat land, the player in the middle, nothing else.
#include "app/KVReport.h"
#include "fuzz/FuzzClientStream.h"
#include "fuzz/FuzzUserRoot.h"
#include "handlers/EnterWorldPackets.h"
#include "handlers/ObjectPackets.h"
#include "net/ClientSock.h"
#include "net/PacketHandlers.h"
#include "render/CDrawItem.h"
#include "world/CObjectManager.h"
#include "world/CPlayerMobile.h"
#include "world/LandTiles.h"
#include "world/MapManager.h"
#include "world/ObjectLists.h"
#include "world/ObjectPools.h"
#include "world/PathManager.h"
#include "world/TileData.h"
#include "world/Walking.h"
#include "world/WorldActionHooks.h"
#include "world/WorldServices.h"

#include <string>
#include <vector>

namespace {

constexpr int kX = 1000;
constexpr int kY = 1000;
constexpr int kLandRadius = 20;
constexpr uint32_t kPlayerSerial = 1;

// A walk deny or a player update moves the map's centre, and a far move makes the whole land
// window again: that is most of a run's time, and a second move of the same input only makes
// it again. Once an input has moved the centre, its further walk denies and player updates are
// dropped; everything before them, and every other packet (steps and walk acks included), is
// handled.
constexpr int kCentreMovesPerInput = 1;
int centreMovesLeft = 0;

template <PacketHandler Handle> void MovingTheCentre(PacketSpan packet) {
    if (centreMovesLeft <= 0) {
        return;
    }
    const int x = MapManager::CenterX();
    const int y = MapManager::CenterY();
    Handle(packet);
    if (MapManager::CenterX() != x || MapManager::CenterY() != y) {
        --centreMovesLeft;
    }
}

struct Registration {
    uint8_t type;
    PacketHandler handler;
};
constexpr Registration kHandlers[] = {
    {0x1A, HandleWorldItemPacket},
    {0x1D, HandleDeleteObjectPacket},
    {0x20, MovingTheCentre<HandleUpdatePlayerPacket>},
    {0x21, MovingTheCentre<HandleMoveRejectPacket>},
    {0x22, HandleMoveAckPacket},
    {0x2E, HandleEquipItemPacket},
    {0x38, HandlePathfindPacket},
    {0x6E, HandleAnimationPacket},
    {0x77, HandleMobileMovedPacket},
    {0x78, HandleMobileAppearPacket},
    {0x89, HandleCorpseEquipmentPacket},
    {0x97, HandleMovePlayerPacket},
    {0xAF, HandleDeathAnimationPacket},
    {0xC4, HandleHighlightPacket},
    {0x76, HandleServerChangePacket},
    {0xB9, HandleFeaturesPacket},
    {0xBD, HandleClientVersionPacket},
    {0xBE, HandleAssistVersionPacket},
};

CClientSock& Setup() {
    static CClientSock* sock = [] {
        fuzzsupport::UseTemporaryUserRoot("net-objects");
        // Refused packets are logged; the lines are not needed here.
        KVReport::SetObserver([](const std::string&, const std::string&) {});
        for (const Registration& r : kHandlers) {
            SetPacketHandler(r.type, r.handler);
        }
        SetObjectPacketSenderForTests([](ConstPacketSpan) {});
        SetEnterWorldSenderForTests([](ConstPacketSpan) {});
        WorldActionHooks& h = GetWorldActionHooks();
        h.HasGameConnection = [] { return true; };
        // A few tile kinds: walls, floors, stairs, containers, piles.
        TileData::MutableItem(0x10).flags = TileFlags::Impassable;
        TileData::MutableItem(0x10).height = 20;
        TileData::MutableItem(0x11).flags = TileFlags::Surface;
        TileData::MutableItem(0x12).flags = TileFlags::Surface | TileFlags::Bridge;
        TileData::MutableItem(0x12).height = 10;
        TileData::MutableItem(0x40).flags = TileFlags::Container;
        TileData::MutableItem(0x70).flags = TileFlags::Stackable;
        PathManager::startup();
        return new CClientSock();
    }();
    return *sock;
}

void ReleaseAllButThePlayer() {
    PathManager::ClearSearch();
    // Everything not held by something else (or held by the player) goes with what it holds.
    std::vector<CDynamicObj*> outer;
    for (CDynamicObj* o = pDynamicHead; o; o = o->dynNext) {
        if (o != pPlayerObject && (!o->pContainer || o->pContainer == pPlayerObject)) {
            outer.push_back(o);
        }
    }
    for (CDynamicObj* o : outer) {
        if (CValidatedObject::IsLive(o)) {
            o->Release();
        }
    }
    while (pDynamicHead && (pDynamicHead != pPlayerObject || pDynamicHead->dynNext)) {
        CDynamicObj* o = pDynamicHead == pPlayerObject ? pDynamicHead->dynNext : pDynamicHead;
        o->Release();
    }
    for (CObj* o = pWorldHead; o;) {
        CObj* next = o->worldNext;
        if (o != pPlayerObject) {
            o->Release();
        }
        o = next;
    }
    while (pMultiCompHead) {
        pMultiCompHead->Release();
    }
}

// The flat land is made once and kept; only when runs have left many more cells (the view
// moved and made land elsewhere) is the grid purged and the land made again.
constexpr int kLandCells = (2 * kLandRadius + 1) * (2 * kLandRadius + 1);
constexpr int kRebuildAbove = kLandCells + 2000;

void FreshWorld() {
    ReleaseAllButThePlayer();
    if (!pPlayerObject) {
        pPlayerObject = new CPlayerMobile(kPlayerSerial, 400, 0);
    }
    CPlayerMobile* p = pPlayerObject;
    if (p->IsInWorld()) {
        p->RemoveFromWorld();
    }
    static bool landMade = false;
    if (!landMade || ObjectPools::Land().inUse > kRebuildAbove) {
        DrawGrid::PurgeAll();
        for (int y = kY - kLandRadius; y <= kY + kLandRadius; ++y) {
            for (int x = kX - kLandRadius; x <= kX + kLandRadius; ++x) {
                NewLandTile(3, x, y, 0)->AddToDrawList();
            }
        }
        landMade = true;
    }
    ResetWalkingForTests();
    p->serial = kPlayerSerial;
    p->graphic = 400;
    p->direction = 0;
    MapManager::SetCenter(kX, kY, 0, 0);
    p->AddToWorld(kX, kY, 0);
}

} // namespace

// A run is a stream of packets; longer streams only repeat what shorter ones reach, slower.
constexpr size_t kMaxInput = 256;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) {
        return 0;
    }
    CClientSock& s = Setup();
    FreshWorld();
    centreMovesLeft = kCentreMovesPerInput;
    fuzzsupport::FeedClientSock(s, data, size, [] {
        for (int tick = 0; tick < 2; ++tick) {
            CObjectManager::UpdateMovement();
            UpdateWalk();
            PathManager::UpdatePathWalk();
        }
    });
    if (walk.walkCount < 0 || walk.walkCount > kWalkQueueSize || walk.walkPos < 0 ||
        walk.walkPos > walk.walkCount) {
        __builtin_trap();
    }
    // What the run made goes now rather than at the start of the next: a run that ends with
    // more allocations than it freed is run again under the leak checker.
    ReleaseAllButThePlayer();
    return 0;
}
