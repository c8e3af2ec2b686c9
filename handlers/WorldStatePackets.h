#pragma once
// World state, sound and effects.
// Each handler gets the whole packet (type byte first) and reads it through a PacketReader.
#include "net/Packet.h"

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
