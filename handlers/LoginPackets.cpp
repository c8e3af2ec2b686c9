#include "handlers/LoginPackets.h"

// Not built yet: these packets are accepted and have no effect.

void HandleLoginDeniedPacket(PacketSpan) {}
void HandleServerListPacket(PacketSpan) {}
void HandleServerRelayPacket(PacketSpan) {}
void HandleCharacterListPacket(PacketSpan) {}
void HandleDeleteRefusedPacket(PacketSpan) {}
void HandleCharacterListUpdatePacket(PacketSpan) {}
void HandleCharacterSelectPacket(PacketSpan) {}
void HandleErrorCodePacket(PacketSpan) {}
