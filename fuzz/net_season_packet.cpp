// The season packet from a hostile server, through the client socket into a live world: each
// change of season rebuilds the map view around the player (statics released, land made again,
// the player put back), with the light and weather packets beside it. Each run starts from the
// same world: the land around the player, the player and one other mobile, season 1.
#include "app/KVReport.h"
#include "app/Settings.h"
#include "fuzz/FuzzClientStream.h"
#include "fuzz/FuzzPacketWorld.h"
#include "fuzz/FuzzUserRoot.h"
#include "gump/CGumpManager.h"
#include "gump/WeatherManager.h"
#include "handlers/WorldStatePackets.h"
#include "net/ClientSock.h"
#include "net/PacketHandlers.h"
#include "render/CDrawItem.h"
#include "world/CObjectManager.h"
#include "world/CPlayerMobile.h"
#include "world/MapManager.h"
#include "world/Seasons.h"
#include "world/WorldServices.h"

#include <string>

namespace {

constexpr int kX = 1000;
constexpr int kY = 1000;
constexpr uint32_t kPlayerSerial = 1;
constexpr uint32_t kOtherSerial = 2;

// Each change of season makes the whole map view again. The first change rebuilds from the
// starting season, the second from whichever season the first left, so two reach every rebuild
// (any season to any other, and a rebuild over a rebuilt view); later ones only make it again.
// Once an input has changed the season twice, its further season packets are dropped (the light
// and weather packets are all handled).
constexpr int kSeasonChangesPerInput = 2;
int seasonChangesLeft = 0;

void HandleSeasonWithinBudget(PacketSpan packet) {
    if (seasonChangesLeft <= 0) {
        return;
    }
    const int before = season;
    HandleSeasonPacket(packet);
    if (season != before) {
        --seasonChangesLeft;
    }
}

CClientSock& Setup() {
    static CClientSock* sock = [] {
        fuzzsupport::UseTemporaryUserRoot("net-season");
        KVReport::SetObserver([](const std::string&, const std::string&) {});
        SetPacketHandler(0xBC, HandleSeasonWithinBudget);
        SetPacketHandler(0x4F, HandleGlobalLightPacket);
        SetPacketHandler(0x4E, HandlePersonalLightPacket);
        SetPacketHandler(0x65, HandleWeatherPacket);
        InstallWorldStatePacketHooks();
        return new CClientSock();
    }();
    return *sock;
}

void FreshWorld() {
    CGumpManager::ResetForTests();
    WeatherManager::ResetForTests();
    season = 1;
    settings.Desolation = true;
    globalLightLevel = 0;
    personalLightLevel = 0;
    fuzzsupport::PlacePlayerAndOther(kPlayerSerial, kOtherSerial, kX, kY);
}

} // namespace

constexpr size_t kMaxInput = 64;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) {
        return 0;
    }
    CClientSock& s = Setup();
    FreshWorld();
    seasonChangesLeft = kSeasonChangesPerInput;
    fuzzsupport::FeedClientSock(s, data, size);
    if (season < 0 || season > 4 || !pPlayerObject->IsInWorld()) {
        __builtin_trap();
    }
    // The weather's particles and windows go now rather than at the start of the next run: a
    // run that ends with more allocations than it freed is run again under the leak checker.
    WeatherManager::ResetForTests();
    CGumpManager::ResetForTests();
    return 0;
}
