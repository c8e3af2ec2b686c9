// Status, combat, follow and group packets from a hostile server, into a world with the player
// and two other mobiles (one a party member) whose status windows are open: the bytes are cut
// into packets by the client socket and dispatched to the status handlers; then the windows are
// played with (presses, drags, releases, ticks, right clicks) as the input's first byte asks, so
// that docking and closing meet whatever the packets left. Each run starts from the same world.
#include "app/KVReport.h"
#include "fuzz/FuzzArt.h"
#include "fuzz/FuzzClientStream.h"
#include "fuzz/FuzzUserRoot.h"
#include "gump/CGump.h"
#include "gump/CGumpManager.h"
#include "gump/MouseManager.h"
#include "handlers/StatusPackets.h"
#include "net/ClientSock.h"
#include "net/PacketHandlers.h"
#include "platform/Clock.h"
#include "render/RecordSource.h"
#include "windows/CStatusGump.h"
#include "windows/SharedWindowHandlers.h"
#include "world/CObjectManager.h"
#include "world/CPlayerMobile.h"
#include "world/ObjectLists.h"
#include "world/WorldHooks.h"

#include <string>
#include <vector>

namespace {

constexpr uint32_t kPlayerSerial = 1;
constexpr uint32_t kOtherSerial = 0x200;
constexpr uint32_t kMemberSerial = 0x201;
// The status window's arts: the full window, the two small bars, the bar pictures. They are
// small (the texts and bars are clipped at their edges), so a run stays fast.
constexpr struct {
    uint32_t id;
    int side;
} kArts[] = {{2050, 40}, {2051, 36}, {2052, 36}, {2053, 8}, {2054, 8},
             {2055, 36}, {2056, 8},  {2057, 8},  {40, 8},   {41, 8}};
constexpr size_t kEventBytes = 3;
constexpr size_t kMaxEvents = 7;

struct Registration {
    uint8_t type;
    PacketHandler handler;
};
constexpr Registration kHandlers[] = {
    {0x11, HandleMobileStatusPacket}, {0x2D, HandleMobileAttributesPacket},
    {0xA1, HandleHitsPacket},         {0xA2, HandleManaPacket},
    {0xA3, HandleStaminaPacket},      {0x72, HandleWarModePacket},
    {0x2C, HandleDeathStatePacket},   {0x30, HandleAttackTargetPacket},
    {0x31, HandleAttackClearPacket},  {0xAA, HandleAttackConfirmPacket},
    {0x2F, HandleSwingPacket},        {0x15, HandleFollowPacket},
    {0x39, HandleGroupPacket},
};

platform::FakeClock fuzzClock{1000};
MemoryRecordSource gumpArt;

CClientSock& Setup() {
    static CClientSock* sock = [] {
        fuzzsupport::UseTemporaryUserRoot("net-status");
        KVReport::SetObserver([](const std::string&, const std::string&) {});
        platform::SetClock(&fuzzClock);
        for (const Registration& r : kHandlers) {
            SetPacketHandler(r.type, r.handler);
        }
        for (const auto& art : kArts) {
            gumpArt.Put(art.id, fuzzsupport::SquareGumpArt(art.side, 0x1234),
                        (static_cast<uint32_t>(art.side) << 16) | static_cast<uint32_t>(art.side));
        }
        SetGumpArtRecordSource(&gumpArt);
        RegisterStatusWindow();
        GetWorldHooks().IsPartyMember = [](uint32_t serial) { return serial == kMemberSerial; };
        GetSharedHandlerHooks().doubleClickTime = [] { return 500u; };
        StatusGumpHooks& windows = GetStatusGumpHooks();
        windows.sendCloseNotice = [](uint32_t) {};
        windows.sendRename = [](uint32_t, const std::string&) {};
        windows.sendTextCommand = [](int, const std::string&) {};
        windows.worldDoubleClick = [](CMobile*) {};
        StatusPacketHooks& packets = GetStatusPacketHooks();
        packets.playSong = [](int, int, int) {};
        packets.setWarMode = [](int mode) {
            if (pPlayerObject) {
                pPlayerObject->warMode = mode;
            }
        };
        packets.requestWarMode = [](int) {};
        packets.targetBarHits = [](uint32_t, int, int) {};
        return new CClientSock();
    }();
    return *sock;
}

void FreshWorld() {
    while (CGumpManager::pHead) {
        delete CGumpManager::pHead;
    }
    CGumpManager::pModal = nullptr;
    while (pDynamicHead && (pDynamicHead != pPlayerObject || pDynamicHead->dynNext)) {
        CDynamicObj* o = pDynamicHead == pPlayerObject ? pDynamicHead->dynNext : pDynamicHead;
        o->Release();
    }
    if (!pPlayerObject) {
        pPlayerObject = new CPlayerMobile(kPlayerSerial, 400, 0);
    }
    pPlayerObject->lastStr = pPlayerObject->lastDex = pPlayerObject->lastInt = -1;
    pPlayerObject->pCombatant = nullptr;
    pPlayerObject->warMode = 0;
    GetCombatState() = CombatState{};
    MouseManager::SetMousePos(100, 100);
    CGumpManager::OpenGump(pPlayerObject, CStatusGump::kKind, nullptr, false);
    for (uint32_t serial : {kOtherSerial, kMemberSerial}) {
        auto* m = new CMobile(serial, 400, 0);
        m->notoriety = static_cast<int>(serial & 7);
        MouseManager::SetMousePos(static_cast<int>(serial & 0xFF) + 150, 200);
        CGumpManager::OpenGump(m, CStatusGump::kKind, nullptr, false);
    }
}

// One event on the front status window, from three bytes: what, x, y.
void Play(uint8_t what, uint8_t bx, uint8_t by) {
    CGump* window = CGumpManager::pHead;
    if (!window || !window->IsStatusGump()) {
        return;
    }
    auto* status = static_cast<CStatusGump*>(window);
    const int x = bx - 64;
    const int y = by - 64;
    switch (what % 8) {
    case 0:
        status->HandleLButtonDown(x, y);
        break;
    case 1:
        status->HandleMouseDrag(x, y);
        break;
    case 2:
        status->HandleLButtonUp(x, y);
        break;
    case 3:
        fuzzClock.Advance(bx * 4u);
        status->HandleMouseTick();
        break;
    case 4:
        status->HandleButtonPress(bx % 3);
        break;
    case 5:
        status->BeginRename();
        break;
    case 6:
        window->BringToFront(false);
        if (window->pNext) {
            window->pNext->BringToFront(false);
        }
        break;
    default:
        status->HandleRButtonUp(x, y);
        break;
    }
}

} // namespace

// A run is a stream of packets; longer streams only repeat what shorter ones reach, slower.
constexpr size_t kMaxInput = 512;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > kMaxInput) {
        return 0;
    }
    CClientSock& s = Setup();
    FreshWorld();
    // The first byte: how many events (three bytes each, from the end) follow the packets.
    size_t events = data[0] % (kMaxEvents + 1);
    if (events * kEventBytes > size - 1) {
        events = (size - 1) / kEventBytes;
    }
    const uint8_t* packets = data + 1;
    const size_t packetBytes = size - 1 - events * kEventBytes;
    fuzzsupport::FeedClientSock(s, packets, packetBytes);
    for (size_t e = 0; e < events; ++e) {
        const uint8_t* ev = packets + packetBytes + e * kEventBytes;
        Play(ev[0], ev[1], ev[2]);
    }
    // Every tabled bar is a live status window.
    for (CStatusGump* slot : GetStatusBars().slots) {
        if (slot && (!IsLiveGump(slot) || !slot->IsStatusGump())) {
            __builtin_trap();
        }
    }
    return 0;
}
