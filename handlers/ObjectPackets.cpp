#include "handlers/ObjectPackets.h"

// Not built yet: these packets are accepted and have no effect.

void HandleWorldItemPacket(PacketSpan) {}
void HandleMobileAppearPacket(PacketSpan) {}
void HandleMobileMovedPacket(PacketSpan) {}
void HandleUpdatePlayerPacket(PacketSpan) {}
void HandleDeleteObjectPacket(PacketSpan) {}
void HandleMoveRejectPacket(PacketSpan) {}
void HandleMoveAckPacket(PacketSpan) {}
void HandleMovePlayerPacket(PacketSpan) {}
void HandlePathfindPacket(PacketSpan) {}
void HandleEquipItemPacket(PacketSpan) {}
void HandleCorpseEquipmentPacket(PacketSpan) {}
void HandleHighlightPacket(PacketSpan) {}
void HandleAnimationPacket(PacketSpan) {}
void HandleDeathAnimationPacket(PacketSpan) {}
