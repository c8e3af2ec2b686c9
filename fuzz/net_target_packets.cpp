// Target requests from a hostile server: the bytes are cut into packets by the client socket and
// dispatched to the three target handlers; whatever placement preview they load is shown around
// the player (pieces may land anywhere, off the map too) and hidden again, and the target is
// answered and cancelled. Each run starts with no pending target and no preview.
#include "app/KVReport.h"
#include "fuzz/FuzzClientStream.h"
#include "fuzz/FuzzUserRoot.h"
#include "handlers/TargetPackets.h"
#include "net/ClientSock.h"
#include "net/LoginBuilders.h"
#include "net/PacketHandlers.h"
#include "net/TargetBuilders.h"
#include "world/CMultiPreview.h"
#include "world/CPlayerMobile.h"
#include "world/LandTiles.h"
#include "world/MapManager.h"
#include "world/ObjectLists.h"

#include <string>

namespace {

constexpr int kX = 1000;
constexpr int kY = 1000;
constexpr int kLandRadius = 8;
constexpr uint32_t kPlayerSerial = 1;

int armed = 0;

CClientSock& Setup() {
    static CClientSock* sock = [] {
        fuzzsupport::UseTemporaryUserRoot("net-targets");
        // Refused packets are logged; the lines are not needed here.
        KVReport::SetObserver([](const std::string&, const std::string&) {});
        SetPacketHandler(0x6C, HandleTargetRequestPacket);
        SetPacketHandler(0x99, HandleMultiPlacementPacket);
        SetPacketHandler(0xB4, HandleTargetObjectListPacket);
        GetTargetPacketHooks().beginTargeting = [] { ++armed; };
        pMultiPreview = new CMultiPreview();
        for (int y = kY - kLandRadius; y <= kY + kLandRadius; ++y) {
            for (int x = kX - kLandRadius; x <= kX + kLandRadius; ++x) {
                NewLandTile(3, x, y, 0)->AddToDrawList();
            }
        }
        MapManager::SetCenter(kX, kY, 0, 0);
        pPlayerObject = new CPlayerMobile(kPlayerSerial, 400, 0);
        pPlayerObject->AddToWorld(kX, kY, 0);
        auto* s = new CClientSock();
        pClientSock = s;
        return s;
    }();
    return *sock;
}

} // namespace

// A run is a stream of packets; the object list's records make up most of a long one.
constexpr size_t kMaxInput = 1024;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) {
        return 0;
    }
    CClientSock& s = Setup();
    s.sendLen = 0;
    ResetTargetStateForTests();
    pMultiPreview->Clear();
    pMultiPreview->SetActive(false);
    armed = 0;
    fuzzsupport::FeedClientSock(s, data, size, [] {
        // A frame draws the preview under the mouse, then takes it away again.
        pMultiPreview->Show(kX, kY);
        pMultiPreview->Hide();
    });
    if (pPreviewHead) {
        __builtin_trap();
    }
    const PreviewSet* set = pMultiPreview->Set();
    if (set && set->count != static_cast<int32_t>(set->pComponents.size())) {
        __builtin_trap();
    }
    // Every armed target answers with SendTargetObject.
    if (armed > 0 && pendingTarget.answer != SendTargetObject) {
        __builtin_trap();
    }
    TargetPick pick;
    pick.x = kX;
    pick.y = kY;
    AnswerTarget(pick);
    SendTargetCancel();
    s.sendLen = 0;
    return 0;
}
