#pragma once
// Entering the world: the login confirmation and the packets that answer or follow it.
// Each handler gets the whole packet (type byte first) and reads it through a PacketReader.
#include "net/Packet.h"

#include <functional>
#include <string>

void HandleLoginConfirmPacket(PacketSpan packet);  // 0x1B
void HandleServerChangePacket(PacketSpan packet);  // 0x76
void HandleLoginCompletePacket(PacketSpan packet); // 0x55
void HandleClientVersionPacket(PacketSpan packet); // 0xBD
void HandleAssistVersionPacket(PacketSpan packet); // 0xBE
void HandleFeaturesPacket(PacketSpan packet);      // 0xB9

// The last step of logging in, run by login complete (0x55) and by the login screens when they
// finish: the character's settings, macros and window layout, the world view, the game-area
// edges and the display mode. It expects the player placed in the world (0x1B).
void EnterWorld();

// The map area the server gave (0x1B, 0x76), kept inside the map.
struct MapArea {
    int xStart = 0;
    int yStart = 0;
    int width = 0;
    int height = 0;
};
const MapArea& CurrentMapArea();

// What entering the world needs from the shell, the login screens and the world view. The
// shell sets them at start-up; an unset hook is skipped (without ResetWorldState the world,
// the walk and the map are cleared here).
struct EnterWorldHooks {
    std::function<void()> DeleteRetiredConnection;
    std::function<void(const std::string& title)> SetWindowTitle;
    std::function<std::string()> ShardName;
    std::function<void()> ResetPlayerSerialFields;
    std::function<void()> ResetWorldState;
    std::function<void(const char* text, int hue, int font)> SystemMessage;
    std::function<void()> ClearBackBuffer;
    std::function<void()> UpdateRoofCutoff;
    std::function<void()> ClearSkillGumpRequest;
    // EnterWorld: the world view shown with the game-in-progress flag and the speech line.
    std::function<void()> ShowWorldView;
    std::function<void()> LoadDesktop;
    std::function<void()> RebuildGameAreaEdges;
    std::function<void()> SetCharacterInPlay;
    std::function<void()> CentreTransparencyCircle;
    // Windowed with the edges on: the main window sized to the game area.
    std::function<void()> FitWindowToGameArea;
};
EnterWorldHooks& GetEnterWorldHooks();

// Tests: the client packets go here instead of the socket (null restores); everything back.
void SetEnterWorldSenderForTests(std::function<void(ConstPacketSpan)> sender);
void ResetEnterWorldForTests();
