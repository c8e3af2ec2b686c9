#include "handlers/WorldStatePackets.h"

// Not built yet: these packets are accepted and have no effect.

void HandlePersonalLightPacket(PacketSpan) {}
void HandleGlobalLightPacket(PacketSpan) {}
void HandleGameTimePacket(PacketSpan) {}
void HandleWeatherPacket(PacketSpan) {}
void HandleSoundPacket(PacketSpan) {}
void HandleMusicPacket(PacketSpan) {}
void HandleEffectPacket(PacketSpan) {}
void HandleHuedEffectPacket(PacketSpan) {}
void HandleSequencePacket(PacketSpan) {}
void HandleRegionPacket(PacketSpan) {}
void HandleMapPlotPacket(PacketSpan) {}
void HandleMapGumpPacket(PacketSpan) {}
void HandleSeasonPacket(PacketSpan) {}
void HandleQuestArrowPacket(PacketSpan) {}
