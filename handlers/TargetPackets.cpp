#include "handlers/TargetPackets.h"

// Not built yet: these packets are accepted and have no effect.

void HandleTargetRequestPacket(PacketSpan) {}
void HandleMultiPlacementPacket(PacketSpan) {}
void HandleTargetObjectListPacket(PacketSpan) {}
