#include "handlers/WorldEditPackets.h"

// Not built yet: these packets are accepted and have no effect.

void HandleWorldEditPacket(PacketSpan) {}
