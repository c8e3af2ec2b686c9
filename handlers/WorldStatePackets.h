#pragma once
// World state, sound and effects: light levels, the game clock, weather, the season (with its
// rebuild of the map view), sounds and music, graphical effects and the recording of effect
// sequences, map items with their course pins, and the quest pointer.
// Each handler gets the whole packet (type byte first) and reads it through a PacketReader.
#include "net/Packet.h"

#include <cstdint>
#include <functional>

class CGump;
class CObj;

void HandlePersonalLightPacket(PacketSpan packet); // 0x4E
void HandleGlobalLightPacket(PacketSpan packet);   // 0x4F
void HandleGameTimePacket(PacketSpan packet);      // 0x5B
void HandleWeatherPacket(PacketSpan packet);       // 0x65
void HandleSoundPacket(PacketSpan packet);         // 0x54
void HandleMusicPacket(PacketSpan packet);         // 0x6D
void HandleEffectPacket(PacketSpan packet);        // 0x70
void HandleHuedEffectPacket(PacketSpan packet);    // 0xC0
void HandleSequencePacket(PacketSpan packet);      // 0x7B
void HandleRegionPacket(PacketSpan packet);        // 0x57
void HandleMapPlotPacket(PacketSpan packet);       // 0x56
void HandleMapGumpPacket(PacketSpan packet);       // 0x90
void HandleSeasonPacket(PacketSpan packet);        // 0xBC
void HandleQuestArrowPacket(PacketSpan packet);    // 0xBA

// Every land draw item of the grid cell (x, y) unlinked and released.
void RemoveLandFromCell(int x, int y);

// The course map window of packet 0x90 and the edits of packet 0x56.
struct CourseMapRequest {
    CObj* mapItem = nullptr;
    uint16_t gumpArt = 0;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int width = 0, height = 0;
};

// What these handlers reach that lives above them: the game clock of the shell, and the course
// map and quest pointer windows (set by the code that builds those windows; unset, the packets
// are read and have no effect).
struct WorldStatePacketHooks {
    std::function<void(int hour, int minute, int second)> setGameTime;
    // The open course map window of a map item draws its map and pins again, or follows the
    // server's leave to edit the pins.
    std::function<void(CGump* window)> renderCourseMap;
    std::function<void(CGump* window, bool allowed)> setCourseMapEditing;
    std::function<void(const CourseMapRequest& request)> openCourseMap;
    std::function<void(int x, int y, bool show)> showQuestPointer;
};
WorldStatePacketHooks& GetWorldStatePacketHooks();
void ResetWorldStatePacketHooks();

// The drag animation of the container packets becomes a moving effect, and the effects answer
// the world's hooks.
void InstallWorldStatePacketHooks();
