#include "handlers/ExtendedPackets.h"

// Not built yet: these packets are accepted and have no effect.

void HandleExtendedPacket(PacketSpan) {}
