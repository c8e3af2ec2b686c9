// World-state, sound and effect packets from a hostile server, into a live world: the bytes are
// cut into packets by the client socket and dispatched to the light, clock, weather, sound,
// music, effect, sequence, map item and quest arrow handlers (the season packet, whose
// rebuild of the map view is slow, has a target of its own); after each piece the
// effects, the sequences and the weather take two ticks, and at the end the view is drawn. Each run starts
// from the same world: flat land, the player and one other mobile, no effect, no weather.
#include "app/KVReport.h"
#include "app/Settings.h"
#include "fuzz/FuzzClientStream.h"
#include "fuzz/FuzzPacketWorld.h"
#include "fuzz/FuzzUserRoot.h"
#include "gump/CGumpManager.h"
#include "gump/CMissileGump.h"
#include "gump/CSequence.h"
#include "gump/WeatherManager.h"
#include "handlers/WorldStatePackets.h"
#include "media/MusicManager.h"
#include "net/ClientSock.h"
#include "net/PacketHandlers.h"
#include "render/CDrawItem.h"
#include "render/DrawManager.h"
#include "render/StaticArt.h"
#include "world/AnimationLists.h"
#include "world/CObjectManager.h"
#include "world/CPlayerMobile.h"
#include "world/LandTiles.h"
#include "world/MapManager.h"
#include "world/ObjectLists.h"
#include "world/ScreenMissiles.h"
#include "world/Seasons.h"
#include "world/WorldServices.h"

#include <string>
#include <vector>

namespace {

constexpr int kX = 1000;
constexpr int kY = 1000;
constexpr int kLandRadius = 8;
constexpr uint32_t kPlayerSerial = 1;
constexpr uint32_t kOtherSerial = 2;
constexpr int kViewWidth = 160;
constexpr int kViewHeight = 120;

struct Registration {
    uint8_t type;
    PacketHandler handler;
};
constexpr Registration kHandlers[] = {
    {0x4E, HandlePersonalLightPacket}, {0x4F, HandleGlobalLightPacket}, {0x54, HandleSoundPacket},
    {0x56, HandleMapPlotPacket},       {0x57, HandleRegionPacket},      {0x5B, HandleGameTimePacket},
    {0x65, HandleWeatherPacket},       {0x6D, HandleMusicPacket},       {0x70, HandleEffectPacket},
    {0x7B, HandleSequencePacket},      {0x90, HandleMapGumpPacket},     {0xBA, HandleQuestArrowPacket},
    {0xC0, HandleHuedEffectPacket},
};

std::vector<uint16_t> view(static_cast<size_t>(kViewWidth) * kViewHeight);

CClientSock& Setup() {
    static CClientSock* sock = [] {
        fuzzsupport::UseTemporaryUserRoot("net-world-state");
        KVReport::SetObserver([](const std::string&, const std::string&) {});
        for (const Registration& r : kHandlers) {
            SetPacketHandler(r.type, r.handler);
        }
        MusicManager::EnableMusic(false);
        InstallAnimationListHooks();
        InstallWorldStatePacketHooks();
        return new CClientSock();
    }();
    return *sock;
}

void MakeLand() {
    DrawGrid::PurgeAll();
    for (int y = kY - kLandRadius; y <= kY + kLandRadius; ++y) {
        for (int x = kX - kLandRadius; x <= kX + kLandRadius; ++x) {
            NewLandTile(3, x, y, 0)->AddToDrawList();
        }
    }
}

void FreshWorld() {
    CGumpManager::ResetForTests();
    ResetSequencesForTests();
    WeatherManager::ResetForTests();
    ScreenMissiles::ResetForTests();
    globalLightLevel = 0;
    personalLightLevel = 0;
    settings.Desolation = true;
    static bool landMade = false;
    if (!landMade) {
        MakeLand();
        landMade = true;
    }
    fuzzsupport::PlacePlayerAndOther(kPlayerSerial, kOtherSerial, kX, kY);
}

void Ticks() {
    for (int tick = 0; tick < 2; ++tick) {
        CGumpManager::Update();
        WeatherManager::Update();
        UpdateAnimations();
    }
}

void DrawView() {
    SetSpanTarget(view.data(), kViewWidth, view.size());
    DrawManager::DrawRect(Rect{0, 0, kViewWidth, kViewHeight});
    SetSpanTarget(nullptr, 0, 0);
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
    fuzzsupport::FeedClientSock(s, data, size, Ticks);
    DrawView();
    // The caps hold whatever arrived.
    if (EffectCount() > CMissileGump::kMaxEffects ||
        WeatherManager::ParticleCount() > WeatherManager::kMaxParticles ||
        WeatherManager::ParticleCount() < 0) {
        __builtin_trap();
    }
    // The windows, effects and particles go now rather than at the start of the next run: a run
    // that ends with more allocations than it freed is run again under the leak checker.
    CGumpManager::ResetForTests();
    ResetSequencesForTests();
    WeatherManager::ResetForTests();
    ScreenMissiles::ResetForTests();
    return 0;
}
