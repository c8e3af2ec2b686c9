#include "handlers/EnterWorldPackets.h"

// Not built yet: these packets are accepted and have no effect.

void HandleLoginConfirmPacket(PacketSpan) {}
void HandleServerChangePacket(PacketSpan) {}
void HandleLoginCompletePacket(PacketSpan) {}
void HandleClientVersionPacket(PacketSpan) {}
void HandleAssistVersionPacket(PacketSpan) {}
void HandleFeaturesPacket(PacketSpan) {}
