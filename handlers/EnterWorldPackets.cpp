/*
 * Takes the player from the login screens into play. The login confirmation sets the map area, the
 * player object and an empty world, then sends the client's opening packets; EnterWorld later
 * closes the login windows, loads the character's settings and applies the display mode. The map
 * area, the hooks and the test sender are file-level state, and the packets built here leave
 * through Send. A handler that reads fields takes them all and checks the reader before changing
 * anything, so a malformed packet leaves the state as it was.
 */
#include "handlers/EnterWorldPackets.h"

#include "app/Config.h"
#include "app/KVReport.h"
#include "app/LanguageManager.h"
#include "app/Settings.h"
#include "app/ShellState.h"
#include "gump/CGumpManager.h"
#include "gump/Macros.h"
#include "handlers/HandlerSupport.h"
#include "net/LoginBuilders.h"
#include "net/PacketReader.h"
#include "render/DirtyRects.h"
#include "render/FramePresentation.h"
#include "render/UnicodeFont.h"
#include "screens/LoginWaysBack.h"
#include "world/CObjectManager.h"
#include "world/CPlayerMobile.h"
#include "world/MapManager.h"
#include "world/Walking.h"
#include "world/WorldServices.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Counting the type byte, the fields the handler reads end at byte 31; the six bytes after them
// are required but not read.
constexpr size_t kLoginConfirmLength = 37;
constexpr size_t kServerChangeLength = 16;
constexpr size_t kAssistVersionMinLength = 7;
constexpr size_t kFeaturesLength = 3;

constexpr const char* kClientVersion = "2.0.0a";
constexpr const char* kWelcome = "Welcome to Korvane!";
constexpr const char* kCharacterConfig = "kv.cfg";
constexpr int kWelcomeFont = 3;
constexpr uint32_t kSkillsRequestMarker = 0xEDEDEDED;
constexpr uint8_t kRequestSkills = 5;
constexpr uint16_t kScreenSizeSubcommand = 5;
constexpr uint16_t kLanguageSubcommand = 11;
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;
constexpr size_t kBuildBufferSize = 64;

EnterWorldHooks hooks;
MapArea mapArea;
std::function<void(ConstPacketSpan)> sendOverride;

// Sends the packet built at the start of the buffer (only its own bytes).
void Send(PacketSpan buffer) {
    // The length is taken from the packet itself. The min keeps first() from asking for more than
    // the 64-byte buffer holds.
    const PacketSpan packet = buffer.first(std::min<size_t>(PacketGetLength(buffer), buffer.size()));
    if (sendOverride) {
        sendOverride(packet);
    } else {
        SendOnClientSock(packet);
    }
}

// Calling an empty std::function throws std::bad_function_call, so hooks without arguments go
// through this check; those with arguments are tested where they are called.
void Call(const std::function<void()>& f) {
    if (f) {
        f();
    }
}

// The map area as the server gives it, kept inside the map.
MapArea ClampedArea(int xStart, int yStart, int width, int height) {
    MapArea a;
    a.xStart = std::clamp(xStart, 0, MapManager::kMapWidth - 1);
    a.yStart = std::clamp(yStart, 0, MapManager::kMapHeight - 1);
    // The start is clamped first because the room left depends on it: a start on the last column
    // leaves a width of at most 1. As xStart stays below kMapWidth, the upper bound is at least 1,
    // and std::clamp needs a low bound that is not above the high one.
    a.width = std::clamp(width, 0, MapManager::kMapWidth - a.xStart);
    a.height = std::clamp(height, 0, MapManager::kMapHeight - a.yStart);
    return a;
}

void SendVersion() {
    uint8_t p[kBuildBufferSize];
    PacketStart(p, 0xBD);
    // The + 1 sends the terminating zero as well, so "2.0.0a" goes out as 7 bytes.
    PacketAddData(p, kClientVersion, std::char_traits<char>::length(kClientVersion) + 1);
    Send(p);
}

// The answers to the login confirmation, in their order.
void SendLoginAnswers(uint32_t serial) {
    // The packets built here share this buffer. PacketStart begins the next one at its front, so
    // each must be sent before another is started.
    uint8_t p[kBuildBufferSize];
    if (settings.ShowTips) {
        PacketStart(p, 0xA7);
        PacketAddShort(p, static_cast<uint16_t>(settings.LastTip));
        PacketAddByte(p, 1);
        Send(p);
    }
    if (settings.EnableMessenger) {
        PacketStart(p, 0xBB);
        PacketAddLong(p, serial);
        PacketAddLong(p, serial);
        Send(p);
    }
    PacketStart(p, 0x34);
    PacketAddLong(p, kSkillsRequestMarker);
    PacketAddByte(p, kRequestSkills);
    PacketAddLong(p, serial);
    Send(p);
    Call(hooks.ClearSkillGumpRequest);
    SendVersion();

    int width = kDefaultWidth;
    int height = kDefaultHeight;
    // Both numbers must parse and be positive, or both go back to the default. "800x600" gives 800
    // and 600; "800" alone has already overwritten width when sscanf returns 1, so width is reset
    // along with height.
    if (std::sscanf(settings.GamePlayWindowSize.c_str(), "%dx%d", &width, &height) != 2 || width <= 0 ||
        height <= 0) {
        width = kDefaultWidth;
        height = kDefaultHeight;
    }
    PacketStart(p, 0xBF);
    PacketAddShort(p, kScreenSizeSubcommand);
    PacketAddLong(p, static_cast<uint32_t>(width));
    PacketAddLong(p, static_cast<uint32_t>(height));
    Send(p);

    PacketStart(p, 0xBF);
    PacketAddShort(p, kLanguageSubcommand);
    // Exactly three bytes are sent, padded with zeros: a two-letter code gets one zero, a
    // three-letter code has no terminator, and a null language string sends three zeros.
    char code[3] = {};
    const char* language = LanguageManager::getUserLanguageCodeString();
    for (size_t i = 0; i < 3 && language && language[i]; ++i) {
        code[i] = language[i];
    }
    PacketAddData(p, code, 3);
    Send(p);
}

} // namespace

EnterWorldHooks& GetEnterWorldHooks() {
    return hooks;
}

// Returns a reference to the live area, so a caller that keeps it sees the values change with the
// next 0x1B or 0x76.
const MapArea& CurrentMapArea() {
    return mapArea;
}

void HandleLoginConfirmPacket(PacketSpan packet) {
    if (!LongEnough(packet, kLoginConfirmLength, "HandleLoginConfirmPacket")) {
        return;
    }
    PacketReader r(packet);
    const uint32_t serial = r.Long();
    r.Skip(4);
    const uint16_t body = r.Short() & kGraphicMask;
    const uint16_t x = r.Short();
    const uint16_t y = r.Short();
    // The cast brings back the sign of the 16-bit value: 0xFFFB becomes -5. The clamp further down
    // then limits it to a signed byte's range, so 300 ends as 127.
    const int16_t z = static_cast<int16_t>(r.Short());
    const uint8_t direction = r.Byte();
    const uint8_t mapNumber = r.Byte();
    r.Skip(4);
    const uint16_t areaX = r.Short();
    const uint16_t areaY = r.Short();
    const uint16_t areaW = r.Short();
    const uint16_t areaH = r.Short();
    if (!r.Ok()) {
        KVReport::warning("HandleLoginConfirmPacket: malformed packet dropped.\n");
        return;
    }
    // 1-2. The old connection goes; the title names the character and the shard.
    Call(hooks.DeleteRetiredConnection);
    if (hooks.SetWindowTitle) {
        // Without the ShardName hook the title ends in empty brackets.
        const std::string shard = hooks.ShardName ? hooks.ShardName() : std::string();
        hooks.SetWindowTitle(settings.PlayerName + " (" + shard + ")");
    }
    // 3. The map area and the player. The position is kept inside the map.
    mapArea = ClampedArea(areaX, areaY, areaW, areaH);
    // x and y are unsigned, so only the far edge needs a limit: an x equal to kMapWidth becomes
    // the last column.
    const int px = std::min<int>(x, MapManager::kMapWidth - 1);
    const int py = std::min<int>(y, MapManager::kMapHeight - 1);
    const int pz = std::clamp<int>(z, -128, 127);
    // An existing player object is kept and given the new serial and graphic below; a new one is
    // made only when there is none.
    if (!pPlayerObject) {
        pPlayerObject = new CPlayerMobile(serial, body, 0);
    }
    CPlayerMobile* p = pPlayerObject;
    p->serial = serial;
    p->graphic = body;
    Call(hooks.ResetPlayerSerialFields);
    // 4. The world starts empty.
    if (hooks.ResetWorldState) {
        // The hook replaces the three calls in the else branch, it does not add to them. Whichever
        // runs must leave the player object alive, because p is used again straight after.
        hooks.ResetWorldState();
    } else {
        CObjectManager::ClearWorld();
        ResetWalkQueue();
        MapManager::Invalidate();
    }
    // 5. Placed and centred.
    p->direction = direction;
    p->z = static_cast<int16_t>(pz);
    // This has to follow the clearing above, or the player would be placed in a world that is then
    // emptied. The map is centred on the same clamped position.
    p->AddToWorld(px, py, pz);
    MapManager::SetCenter(px, py, pz, mapNumber);
    // 6-8. The login screens go; the welcome; a clean screen.
    KVReport::print("HandleLoginConfirmPacket: login confirmed; the player is placed.\n");
    CloseLoginScreens();
    if (hooks.SystemMessage) {
        hooks.SystemMessage(kWelcome, 0, kWelcomeFont);
    }
    Call(hooks.ClearBackBuffer);
    inGameFlag = true;
    Call(hooks.UpdateRoofCutoff);
    // 9. The answers.
    SendLoginAnswers(serial);
}

void HandleServerChangePacket(PacketSpan packet) {
    if (!LongEnough(packet, kServerChangeLength, "HandleServerChangePacket")) {
        return;
    }
    PacketReader r(packet);
    r.Skip(6);
    const uint8_t mapNumber = r.Byte();
    const uint16_t areaX = r.Short();
    const uint16_t areaY = r.Short();
    const uint16_t areaW = r.Short();
    const uint16_t areaH = r.Short();
    if (!r.Ok()) {
        KVReport::warning("HandleServerChangePacket: malformed packet dropped.\n");
        return;
    }
    mapArea = ClampedArea(areaX, areaY, areaW, areaH);
    // Only the map number carries information here: each coordinate is passed as -1, and this
    // handler does not touch the player object.
    MapManager::SetCenter(-1, -1, -1, mapNumber);
    inGameFlag = true;
}

// The settings are read near the start because later steps depend on them, such as the choice on
// settings.FullScreen at the end. Only the drawing Z needs a player object, so that step alone
// checks for one.
void EnterWorld() {
    // What is left of the login road goes (the main menu included).
    CloseLoginRoad();
    KVReport::print("EnterWorld: the login windows are closed; entering the world.\n");
    // 1. The character's own settings and macros.
    readConfig(kCharacterConfig, true);
    LoadMacros();
    // 2-3. The world view, the speech line, the character's windows.
    Call(hooks.ShowWorldView);
    CGumpManager::CloseGameGumps();
    Call(hooks.LoadDesktop);
    // 4. The game-area edges.
    Call(hooks.RebuildGameAreaEdges);
    // 5. In play; the player's drawing Z; the transparency circle.
    Call(hooks.SetCharacterInPlay);
    if (pPlayerObject) {
        ComputePlayerDrawZ();
    }
    Call(hooks.CentreTransparencyCircle);
    // 6. The display mode as the character's settings ask.
    if (Display().fullScreenActive) {
        if (settings.FullScreen) {
            EnterWindowedMode();
            // Full screen is left and entered again, with the settings read in between so that
            // EnterFullScreen starts from the character's file. The edges built earlier belong to
            // the display before the switch, so they are rebuilt afterwards.
            readConfig(kCharacterConfig, true);
            EnterFullScreen();
            InvalidateAll();
            Call(hooks.RebuildGameAreaEdges);
        }
    } else {
        // The repaint is asked for last, once the memory DC has been recreated and the window
        // fitted.
        CGumpManager::RecreateMemoryDC();
        Call(hooks.FitWindowToGameArea);
        InvalidateAll();
    }
}

void HandleLoginCompletePacket(PacketSpan) {
    EnterWorld();
}

void HandleClientVersionPacket(PacketSpan) {
    SendVersion();
}

void HandleAssistVersionPacket(PacketSpan packet) {
    if (!LongEnough(packet, kAssistVersionMinLength, "HandleAssistVersionPacket")) {
        return;
    }
    PacketReader r(packet);
    const uint32_t value = r.Long();
    if (!r.Ok()) {
        KVReport::warning("HandleAssistVersionPacket: malformed packet dropped.\n");
        return;
    }
    uint8_t p[kBuildBufferSize];
    PacketStart(p, 0xBE);
    // The number received goes back unchanged, ahead of the version text.
    PacketAddLong(p, value);
    PacketAddData(p, kClientVersion, std::char_traits<char>::length(kClientVersion) + 1);
    Send(p);
}

void HandleFeaturesPacket(PacketSpan packet) {
    if (!LongEnough(packet, kFeaturesLength, "HandleFeaturesPacket")) {
        return;
    }
    PacketReader r(packet);
    const uint16_t flags = r.Short();
    if (!r.Ok()) {
        KVReport::warning("HandleFeaturesPacket: malformed packet dropped.\n");
        return;
    }
    // Only the lowest bit is passed on: 0x0003 gives 1 and 0x0002 gives 0.
    SetFeatureFlags(flags & 1);
}

void SetEnterWorldSenderForTests(std::function<void(ConstPacketSpan)> sender) {
    sendOverride = std::move(sender);
}

// Resets only this file's own state; the player object, inGameFlag and the settings keep their
// values between tests.
void ResetEnterWorldForTests() {
    hooks = EnterWorldHooks{};
    mapArea = MapArea{};
    sendOverride = nullptr;
}
