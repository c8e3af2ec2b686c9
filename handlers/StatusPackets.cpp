#include "handlers/StatusPackets.h"

// Not built yet: these packets are accepted and have no effect.

void HandleMobileStatusPacket(PacketSpan) {}
void HandleMobileAttributesPacket(PacketSpan) {}
void HandleHitsPacket(PacketSpan) {}
void HandleManaPacket(PacketSpan) {}
void HandleStaminaPacket(PacketSpan) {}
void HandleWarModePacket(PacketSpan) {}
void HandleDeathStatePacket(PacketSpan) {}
void HandleAttackTargetPacket(PacketSpan) {}
void HandleAttackClearPacket(PacketSpan) {}
void HandleAttackConfirmPacket(PacketSpan) {}
void HandleSwingPacket(PacketSpan) {}
void HandleFollowPacket(PacketSpan) {}
void HandleGroupPacket(PacketSpan) {}
