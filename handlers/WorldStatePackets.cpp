/*
 * Applies server packets for light, time, weather, sound, effects, map charts and seasons to
 * shared globals, managers and shell hooks. A typical handler reads its fields, tests r.Ok() and
 * acts only then, so a short packet leaves the state as it was. Sequence packets span several
 * calls: one starts a recording, sounds arriving meanwhile may be taken into it, and a later one
 * plays it. A season change is the heaviest path, as RebuildForSeason empties the view and sets it
 * up again around the player.
 */
#include "handlers/WorldStatePackets.h"

#include "app/KVReport.h"
#include "app/Settings.h"
#include "app/ShellState.h"
#include "gump/CGumpManager.h"
#include "gump/CMissileGump.h"
#include "gump/CSequence.h"
#include "gump/WeatherManager.h"
#include "handlers/ContainerPackets.h"
#include "handlers/HandlerSupport.h"
#include "media/MusicManager.h"
#include "media/SoundManager.h"
#include "net/ClientSock.h"
#include "net/LoginConnect.h"
#include "net/PacketReader.h"
#include "render/BackBuffer.h"
#include "render/DirtyRects.h"
#include "render/DrawManager.h"
#include "windows/TextManager.h"
#include "world/CObjectManager.h"
#include "world/CPlayerMobile.h"
#include "world/MapManager.h"
#include "world/ObjectHiding.h"
#include "world/ObjectLists.h"
#include "world/WorldHooks.h"
#include "world/WorldServices.h"

#include <cstring>

namespace {

// The whole length of each packet.
constexpr size_t kPersonalLightLength = 6;
constexpr size_t kGlobalLightLength = 2;
constexpr size_t kGameTimeLength = 4;
constexpr size_t kWeatherLength = 4;
constexpr size_t kSoundLength = 12;
constexpr size_t kMusicLength = 3;
constexpr size_t kEffectLength = 28;
// The 28 bytes of the plain effect plus hue and render mode, four bytes each.
constexpr size_t kHuedEffectLength = 36;
constexpr size_t kSequenceLength = 2;
constexpr size_t kRegionLength = 110;
constexpr size_t kMapPlotLength = 11;
constexpr size_t kMapGumpLength = 19;
constexpr size_t kSeasonLength = 3;
constexpr size_t kQuestArrowLength = 6;

constexpr int kDesolation = 4;
constexpr int kDesolationSound = 581;
constexpr uint16_t kFirstCourseArt = 5021;
constexpr int kPinOffsetX = 24;
constexpr int kPinOffsetY = 31;
constexpr int kLastPinCommand = 5;
constexpr int kEditLeaveCommand = 7;
constexpr int kEditDeniedCommand = 8;
constexpr int kAppendPin = 1;
constexpr int kInsertPin = 2;
// A chart holds at most this many pins; further ones from the server are dropped.
constexpr int kMaxPins = 50;
constexpr int kMessageHue = 0;
constexpr int kMessageFont = 3;

WorldStatePacketHooks hooks;

// Gives null for an unknown serial or an object that is not a mobile; the type test must precede
// the unchecked static_cast.
CMobile* KnownMobile(uint32_t serial) {
    CDynamicObj* o = CObjectManager::FindObject(serial);
    return o && o->IsMobile() ? static_cast<CMobile*>(o) : nullptr;
}

void Malformed(const char* method) {
    KVReport::warning("%s: malformed packet dropped.\n", method);
}

// The fields of 0x70 and 0xC0 up to the effect bytes.
struct EffectFields {
    uint8_t type = 0;
    uint32_t source = 0;
    uint32_t target = 0;
    uint16_t graphic = 0;
    int sx = 0, sy = 0, sz = 0;
    int tx = 0, ty = 0, tz = 0;
    uint8_t speed = 0;
    uint8_t duration = 0;
    // Passed on to the effect functions in packet order, without interpretation here.
    uint8_t bytes[4] = {};
};

// Reads in packet order and does not test the reader, so callers must check r.Ok() before they use
// the result.
EffectFields ReadEffect(PacketReader& r) {
    EffectFields f;
    f.type = r.Byte();
    f.source = r.Long();
    f.target = r.Long();
    f.graphic = r.Short();
    f.sx = r.Short();
    f.sy = r.Short();
    // Heights are signed bytes, so 0xFB means -5, while the map coordinates stay unsigned words.
    f.sz = static_cast<int8_t>(r.Byte());
    f.tx = r.Short();
    f.ty = r.Short();
    f.tz = static_cast<int8_t>(r.Byte());
    f.speed = r.Byte();
    f.duration = r.Byte();
    for (uint8_t& b : f.bytes) {
        b = r.Byte();
    }
    return f;
}

// The new season of a season byte.
int SeasonOf(int value) {
    // Values 0 to 3 pass unchanged and 5 or more become 0. A 4 counts only with
    // settings.Desolation on; otherwise the current season is returned, which HandleSeasonPacket
    // then treats as no change.
    if (value < kDesolation) {
        return value;
    }
    if (value == kDesolation) {
        return settings.Desolation ? kDesolation : season;
    }
    return 0;
}

// Releases the view's statics: every world object that is neither dynamic nor part of a multi.
void ReleaseViewStatics() {
    for (CObj* o = pWorldHead; o;) {
        // The successor is fetched first, because Release may free the object that holds the link.
        CObj* next = o->worldNext;
        if (!o->IsDynamic() && !o->IsMultiComponent()) {
            o->Release();
        }
        o = next;
    }
}

// Switches the season and builds the view anew. The order matters: the new season is set first,
// old statics and land go next, and the player and map centre return before the redraw. Without a
// player the view is still emptied and redrawn, but nothing is centred and no sound plays.
void RebuildForSeason(int newSeason) {
    // 1.
    season = newSeason;
    // Both light levels start again from 0, and the player's own level is reset with them. A later
    // global light packet with the former nonzero level therefore counts as a change.
    globalLightLevel = 0;
    personalLightLevel = 0;
    CPlayerMobile* player = pPlayerObject;
    if (player) {
        player->SetPersonalLight(0);
    }
    // 2.
    if (player && player->IsInWorld()) {
        player->RemoveFromWorld();
    }
    ReleaseViewStatics();
    // 3.
    const int mapNumber = MapManager::MapNumber();
    MapManager::ForgetWindow();
    for (int cy = 0; cy < DrawGrid::kCells; ++cy) {
        for (int cx = 0; cx < DrawGrid::kCells; ++cx) {
            RemoveLandFromCell(cx, cy);
        }
    }
    // 4.
    ResetWalkQueue();
    if (player) {
        // The player leaves the draw list before AddToWorld places it again.
        player->RemoveFromDrawList();
        player->AddToWorld(player->x, player->y, player->z);
        MapManager::SetCenter(player->x, player->y, player->z, mapNumber);
    }
    // Pixels may be null, in which case there is nothing to clear. Size counts 16-bit pixels,
    // hence the multiplication to bytes.
    if (uint16_t* pixels = BackBuffer::Pixels()) {
        std::memset(pixels, 0, BackBuffer::Size() * sizeof(uint16_t));
    }
    // Runs once the player and the map centre are in place, followed by a redraw of the whole
    // view.
    UpdateRoofCutoff();
    InvalidateAll();
    // 5.
    if (newSeason == kDesolation && inGameFlag && player) {
        SoundManager::PlaySoundAt(
            kDesolationSound,
            SoundPosition{static_cast<uint16_t>(player->x), static_cast<uint16_t>(player->y)}, 1.0f, 0, 0, 0);
    }
}

} // namespace

WorldStatePacketHooks& GetWorldStatePacketHooks() {
    return hooks;
}

// Clears the hooks of this module only; the drag-effect hook set by InstallWorldStatePacketHooks
// belongs to the container packets and stays.
void ResetWorldStatePacketHooks() {
    hooks = WorldStatePacketHooks{};
}

void RemoveLandFromCell(int x, int y) {
    // Taking a land cell out changes no other item of the list: the walk goes on from the
    // item that followed it (a season change runs this for every cell of the grid, so nothing
    // is allocated here).
    for (CDrawItem* item = DrawGrid::Cell(x, y); item;) {
        CDrawItem* next = item->cellNext;
        if (item->IsLand()) {
            // The item is unlinked before Release, so that the cell does not keep a pointer to a
            // freed item.
            item->RemoveFromDrawList();
            item->Release();
        }
        item = next;
    }
}

void HandlePersonalLightPacket(PacketSpan packet) {
    if (!LongEnough(packet, kPersonalLightLength, "HandlePersonalLightPacket")) {
        return;
    }
    PacketReader r(packet);
    const uint32_t serial = r.Long();
    // The level is signed here, so 0xFF arrives as -1; the global light level below is read as 0
    // to 255.
    const int level = static_cast<int8_t>(r.Byte());
    if (!r.Ok()) {
        return;
    }
    if (CMobile* m = KnownMobile(serial)) {
        m->SetPersonalLight(level);
    }
}

void HandleGlobalLightPacket(PacketSpan packet) {
    if (!LongEnough(packet, kGlobalLightLength, "HandleGlobalLightPacket")) {
        return;
    }
    PacketReader r(packet);
    const int level = r.Byte();
    // An unchanged level returns early and saves the radar and full-view redraw.
    if (!r.Ok() || level == globalLightLevel) {
        return;
    }
    globalLightLevel = level;
    if (GetWorldHooks().RenderRadar) {
        GetWorldHooks().RenderRadar();
    }
    InvalidateAll();
}

void HandleGameTimePacket(PacketSpan packet) {
    if (!LongEnough(packet, kGameTimeLength, "HandleGameTimePacket")) {
        return;
    }
    PacketReader r(packet);
    const int hour = r.Byte();
    const int minute = r.Byte();
    const int second = r.Byte();
    // Without the hook the time is dropped; it is not kept for later.
    if (r.Ok() && hooks.setGameTime) {
        hooks.setGameTime(hour, minute, second);
    }
}

void HandleWeatherPacket(PacketSpan packet) {
    if (!LongEnough(packet, kWeatherLength, "HandleWeatherPacket")) {
        return;
    }
    PacketReader r(packet);
    const int type = r.Byte();
    const int count = r.Byte();
    const int temperature = static_cast<int8_t>(r.Byte());
    if (r.Ok()) {
        WeatherManager::SetWeather(type, count, temperature);
    }
}

void HandleSoundPacket(PacketSpan packet) {
    if (!LongEnough(packet, kSoundLength, "HandleSoundPacket")) {
        return;
    }
    PacketReader r(packet);
    const uint8_t mode = r.Byte();
    const int id = r.Short();
    // This word is unused but must be read to reach the coordinates.
    r.Short();
    const int x = r.Short();
    const int y = r.Short();
    const int z = r.Short();
    if (!r.Ok()) {
        return;
    }
    // Mode 0 sets the ambient sound and ends here, so such a sound has no position and does not
    // enter a sequence.
    if (mode == 0) {
        SoundManager::SetAmbientSound(id);
        return;
    }
    // The id comes from an unsigned word, so the upper bound is the only one to test.
    if (id >= SoundManager::SOUND_COUNT) {
        KVReport::message("HandleSoundPacket: sound id %d is outside the sound table; ignored.\n", id);
        return;
    }
    // A true result means the recording has taken the sound, and playing it here as well would
    // sound it too early.
    if (RecordSoundIfSequencing(id, x, y, z)) {
        return;
    }
    SoundManager::PlaySoundAt(id, SoundPosition{static_cast<uint16_t>(x), static_cast<uint16_t>(y)}, 1.0f, 0,
                              0, 0);
}

void HandleMusicPacket(PacketSpan packet) {
    if (!LongEnough(packet, kMusicLength, "HandleMusicPacket")) {
        return;
    }
    PacketReader r(packet);
    const int song = r.Short();
    if (!r.Ok()) {
        return;
    }
    if (song >= MusicManager::SONG_COUNT) {
        KVReport::message("HandleMusicPacket: song %d is outside the song table; ignored.\n", song);
        return;
    }
    MusicManager::PlaySong(song, 1, 0);
}

void HandleEffectPacket(PacketSpan packet) {
    if (!LongEnough(packet, kEffectLength, "HandleEffectPacket")) {
        return;
    }
    PacketReader r(packet);
    const EffectFields f = ReadEffect(r);
    if (!r.Ok()) {
        Malformed("HandleEffectPacket");
        return;
    }
    // Serials are resolved now, and an unknown one becomes null. The coordinates go along in
    // either case.
    PlayGraphicEffect(f.type, KnownMobile(f.source), KnownMobile(f.target), f.graphic, f.sx, f.sy, f.sz, f.tx,
                      f.ty, f.tz, f.speed, f.duration, f.bytes[0], f.bytes[1], f.bytes[2], f.bytes[3]);
}

void HandleHuedEffectPacket(PacketSpan packet) {
    if (!LongEnough(packet, kHuedEffectLength, "HandleHuedEffectPacket")) {
        return;
    }
    PacketReader r(packet);
    const EffectFields f = ReadEffect(r);
    // Hue and render mode follow the common fields, so they must be read after ReadEffect.
    const uint32_t hue = r.Long();
    const uint32_t renderMode = r.Long();
    if (!r.Ok()) {
        Malformed("HandleHuedEffectPacket");
        return;
    }
    PlayHuedGraphicEffect(f.type, KnownMobile(f.source), KnownMobile(f.target), f.graphic, f.sx, f.sy, f.sz,
                          f.tx, f.ty, f.tz, f.speed, f.duration, f.bytes[0], f.bytes[1], f.bytes[2],
                          f.bytes[3], hue, renderMode);
}

// Action 0 starts a recording; another value ends it and becomes its repeat count. A packet with
// 0, some sounds and a packet with 3 thus play the recorded sequence with repeatCount 3.
void HandleSequencePacket(PacketSpan packet) {
    if (!LongEnough(packet, kSequenceLength, "HandleSequencePacket")) {
        return;
    }
    PacketReader r(packet);
    const uint8_t action = r.Byte();
    if (!r.Ok()) {
        return;
    }
    if (action == 0) {
        // A second start leaves the running recording untouched.
        if (sequenceRecording) {
            CGumpManager::OpenMessageGump("already sequencing!", nullptr, false, false, false);
            return;
        }
        pRecordingSequence = new CSequence();
        sequenceRecording = true;
        return;
    }
    if (!sequenceRecording || !pRecordingSequence) {
        CGumpManager::OpenMessageGump("not sequencing!", nullptr, false, false, false);
        return;
    }
    CSequence* sequence = pRecordingSequence;
    // Recording is switched off before playback, so that the sequence's own sounds are not
    // recorded again.
    sequenceRecording = false;
    pRecordingSequence = nullptr;
    sequence->repeatCount = action;
    // An empty sequence has nothing to play and is deleted here. Otherwise playback starts at the
    // first record and this handler keeps no pointer to the sequence.
    if (!sequence->pFirst) {
        delete sequence;
        return;
    }
    sequence->PlayRecord(sequence->pFirst);
}

void HandleRegionPacket(PacketSpan packet) {
    // Read and discarded: the client keeps no region sent by the server.
    LongEnough(packet, kRegionLength, "HandleRegionPacket");
}

void HandleMapPlotPacket(PacketSpan packet) {
    if (!LongEnough(packet, kMapPlotLength, "HandleMapPlotPacket")) {
        return;
    }
    PacketReader r(packet);
    const uint32_t serial = r.Long();
    const int command = r.Byte();
    const int value = r.Byte();
    const int x = r.Short();
    const int y = r.Short();
    if (!r.Ok()) {
        return;
    }
    CDynamicObj* o = CObjectManager::FindObject(serial);
    if (!o || !o->IsMapItem()) {
        return;
    }
    auto* chart = static_cast<CMapObj*>(o);
    CGump* window = chart->pCourseGump;
    // The chart may still point to a window that has closed, so the pointer is checked with
    // IsLiveGump before use. Without an open window the command is dropped.
    if (!window || !IsLiveGump(window)) {
        return;
    }
    // Commands 1 to 5 edit pins, 7 and 8 concern edit mode, and others such as 6 fall through
    // without effect.
    if (command >= 1 && command <= kLastPinCommand) {
        // The limit concerns the two commands that add a pin. With 49 pins one more is accepted;
        // with 50 the other edit commands still work.
        if ((command == kAppendPin || command == kInsertPin) && chart->pinCount >= kMaxPins) {
            KVReport::message("HandleMapPlotPacket: the chart holds %d pins already; pin dropped.\n",
                              chart->pinCount);
            return;
        }
        // The offsets turn packet coordinates 100, 50 into 124, 81.
        chart->EditPins(command, value, x + kPinOffsetX, y + kPinOffsetY);
        if (hooks.renderCourseMap) {
            hooks.renderCourseMap(window);
        }
    } else if (command == kEditLeaveCommand) {
        if (hooks.setCourseMapEditing) {
            // A value of 1 turns editing on; other values turn it off.
            hooks.setCourseMapEditing(window, value == 1);
        }
    } else if (command == kEditDeniedCommand) {
        TextManager::SystemMessage(kMessageHue, kMessageFont, "Request to edit denied.");
    }
}

void HandleMapGumpPacket(PacketSpan packet) {
    if (!LongEnough(packet, kMapGumpLength, "HandleMapGumpPacket")) {
        return;
    }
    PacketReader r(packet);
    const uint32_t serial = r.Long();
    CourseMapRequest request;
    request.gumpArt = r.Short();
    request.x1 = r.Short();
    request.y1 = r.Short();
    request.x2 = r.Short();
    request.y2 = r.Short();
    request.width = r.Short();
    request.height = r.Short();
    if (!r.Ok()) {
        return;
    }
    CDynamicObj* o = CObjectManager::FindObject(serial);
    // The art must be at least 5021 and the serial must name a known map item, or no window is
    // requested.
    if (!o || !o->IsMapItem() || request.gumpArt < kFirstCourseArt) {
        return;
    }
    request.mapItem = o;
    if (hooks.openCourseMap) {
        hooks.openCourseMap(request);
    }
}

void HandleSeasonPacket(PacketSpan packet) {
    if (!LongEnough(packet, kSeasonLength, "HandleSeasonPacket")) {
        return;
    }
    PacketReader r(packet);
    const int value = r.Byte();
    const int playSound = r.Byte();
    if (!r.Ok()) {
        return;
    }
    const int newSeason = SeasonOf(value);
    // A season for a connection that is not the current one is only kept with it.
    if (pLoginSession && pLoginSession->connection != pClientSock) {
        // While the current season is 4, a value is stored only if the session's own season is 4
        // too and playSound is nonzero.
        if (season == kDesolation && (pLoginSession->season != kDesolation || playSound == 0)) {
            return;
        }
        pLoginSession->season = newSeason;
        return;
    }
    // Season 4 can be left only with a nonzero playSound: the pair 1, 0 is ignored, while 1, 1
    // rebuilds for season 1. Despite its name the byte does not decide whether RebuildForSeason
    // plays the sound.
    if (season == kDesolation && playSound == 0) {
        return;
    }
    // Rebuilding for the same season would empty and reload the view for nothing. This also
    // catches a 4 that SeasonOf turned into the current season.
    if (newSeason == season) {
        return;
    }
    RebuildForSeason(newSeason);
}

void HandleQuestArrowPacket(PacketSpan packet) {
    if (!LongEnough(packet, kQuestArrowLength, "HandleQuestArrowPacket")) {
        return;
    }
    PacketReader r(packet);
    const uint8_t show = r.Byte();
    const int x = r.Short();
    const int y = r.Short();
    if (r.Ok() && hooks.showQuestPointer) {
        // The coordinates are passed on even when the pointer is to be hidden.
        hooks.showQuestPointer(x, y, show != 0);
    }
}

void InstallWorldStatePacketHooks() {
    InstallEffectHooks();
    // Gives the container handlers their drag effects, so it must run before they need them. The
    // lambda captures nothing and stays usable as long as the hook is set.
    GetContainerPacketHooks().startDragEffect = [](const DragEffectRequest& e) {
        const auto art = static_cast<uint16_t>(e.art);
        // The kind tells which ends are objects and which are places: LocObj, for example, uses
        // the source coordinates and the target object. The fields of the unused ends are not
        // read.
        switch (e.kind) {
        case DragEffectKind::LocLoc:
            NewDragEffectLocLoc(art, e.sourceX, e.sourceY, e.sourceZ, e.targetX, e.targetY, e.targetZ,
                                e.speed, e.fixed, 0);
            break;
        case DragEffectKind::LocObj:
            NewDragEffectLocObj(art, e.sourceX, e.sourceY, e.sourceZ, e.target, e.speed, e.fixed, 0);
            break;
        case DragEffectKind::ObjLoc:
            NewDragEffectObjLoc(art, e.source, e.targetX, e.targetY, e.targetZ, e.speed, e.fixed, 0);
            break;
        case DragEffectKind::ObjObj:
            NewDragEffectObjObj(art, e.source, e.target, e.speed, e.fixed, 0);
            break;
        }
    };
}
