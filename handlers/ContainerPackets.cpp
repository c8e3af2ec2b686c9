#include "handlers/ContainerPackets.h"

// Not built yet: these packets are accepted and have no effect.

void HandleOpenContainerPacket(PacketSpan) {}
void HandleAddToContainerPacket(PacketSpan) {}
void HandleContainerContentsPacket(PacketSpan) {}
void HandleDragAnimationPacket(PacketSpan) {}
void HandlePickUpRejectPacket(PacketSpan) {}
void HandleDragDonePacket(PacketSpan) {}
