// The secure-trade packets from a hostile server, through the client socket: 0x6F offers, states
// and closes, with the packets that fill, move and delete the trade containers and their items
// (0x25, 0x2E, 0x1D) in between, so containers and partners vanish under an open window. After
// the stream every open trade window has its boxes clicked, its panes pressed, dropped on and
// right-clicked as the input says, then goes. Each run starts from the same world: the player, a
// partner and the two trade containers they wear, no window.
#include "app/KVReport.h"
#include "app/Settings.h"
#include "fuzz/FuzzArt.h"
#include "fuzz/FuzzClientStream.h"
#include "fuzz/FuzzPacketWorld.h"
#include "fuzz/FuzzUserRoot.h"
#include "gump/CGump.h"
#include "gump/CGumpManager.h"
#include "gump/CToggleControlGump.h"
#include "handlers/ContainerPackets.h"
#include "handlers/ObjectPackets.h"
#include "handlers/TradePackets.h"
#include "net/ClientSock.h"
#include "net/PacketHandlers.h"
#include "render/RecordSource.h"
#include "windows/CContainerGump.h"
#include "windows/CTradeGump.h"
#include "world/CObjectManager.h"
#include "world/CPlayerMobile.h"
#include "world/MapManager.h"
#include "world/ObjectLists.h"
#include "world/TileData.h"
#include "world/WorldHooks.h"

#include <vector>

namespace {

constexpr int kX = 1000;
constexpr int kY = 1000;
constexpr uint32_t kPlayerSerial = 1;
constexpr uint32_t kPartnerSerial = 2;
constexpr uint32_t kOwnBox = 0x40000601;
constexpr uint32_t kTheirBox = 0x40000602;
constexpr uint16_t kBoxGraphic = 0x40;
constexpr uint16_t kGoldGraphic = 0x70;
constexpr uint32_t kArts[] = {2150, 2151, 2152, 2153, 2154, 82};
constexpr int kArtSide = 32;

constexpr fuzzsupport::HandlerRegistration kHandlers[] = {
    {0x6F, HandleSecureTradePacket},
    {0x25, HandleAddToContainerPacket},
    {0x2E, HandleEquipItemPacket},
    {0x1D, HandleDeleteObjectPacket},
};

MemoryRecordSource gumpArt;
MemoryRecordSource itemArt;

CClientSock& Setup() {
    static CClientSock* sock = [] {
        fuzzsupport::UseTemporaryUserRoot("net-trade");
        fuzzsupport::RegisterQuietHandlers(kHandlers);
        fuzzsupport::PutSquareGumpArts(gumpArt, kArts, kArtSide);
        SetGumpArtRecordSource(&gumpArt);
        itemArt.Put(0x4000 + kGoldGraphic, fuzzsupport::SmallItemArt(8, 6, 0x7C00));
        SetArtRecordSource(&itemArt);
        TileData::MutableItem(kGoldGraphic).flags = TileFlags::Stackable;
        TileData::MutableItem(kBoxGraphic).flags = TileFlags::Container;
        GetContainerWindowHooks().send = [](ConstPacketSpan) {};
        fuzzsupport::DeleteGumpsTheWorldDrops();
        RegisterTradeWindow();
        fuzzsupport::PlacePlayer(kPlayerSerial, kX, kY);
        settings.PlayerName = "Fuzz";
        pClientSock = new CClientSock();
        return pClientSock;
    }();
    return *sock;
}

void FreshWorld() {
    CGumpManager::ResetForTests();
    RegisterContainerWindowFactory();
    fuzzsupport::ReleaseAllButPlayer();
    auto* partner = new CMobile(kPartnerSerial, 400, 0);
    partner->x = kX + 1;
    partner->y = kY;
    (new CContainerObj(kOwnBox, kBoxGraphic, 0))->Equip(pPlayerObject, 0);
    (new CContainerObj(kTheirBox, kBoxGraphic, 0))->Equip(partner, 0);
    pClientSock->sendLen = 0;
}

void PlayWithTrades(const uint8_t* data, size_t size) {
    std::vector<CTradeGump*> trades;
    for (CGump* g = CGumpManager::pHead; g && IsLiveGump(g); g = g->pNext) {
        if (g->IsTradeGump()) {
            trades.push_back(static_cast<CTradeGump*>(g));
        }
    }
    size_t at = 0;
    for (CTradeGump* trade : trades) {
        if (!IsLiveGump(trade) || at + 3 > size) {
            continue;
        }
        const int x = data[at] % kArtSide;
        const int y = data[at + 1] % kArtSide;
        const uint8_t what = data[at + 2];
        at += 3;
        for (CToggleControlGump* box : {trade->ownCheckBox, trade->partnerCheckBox}) {
            if (box && IsLiveGump(box)) {
                box->HandleLButtonDown(1, 1);
                box->HandleLButtonUp(1, 1);
            }
        }
        for (CContainerGump* pane : {trade->OwnPane(), trade->PartnerPane()}) {
            if (!pane) {
                continue;
            }
            pane->HandleLButtonDown(x, y);
            pane->HandleMouseDrag(x + 9, y + 9);
            pane->HandleLButtonUp(x + 9, y + 9);
            dragged = DraggedItem{};
            dragged.dragSerial = 0x40000777;
            dragged.dragGraphic = kGoldGraphic;
            dragged.dragAmount = 1;
            pane->DropDraggedItem(x, y);
            dragged = DraggedItem{};
            dragging = 0;
        }
        if (what & 1) {
            trade->HandleRButtonUp(x, y);
        }
    }
    pClientSock->sendLen = 0;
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
    PlayWithTrades(data, size);
    return 0;
}
