#include "handlers/TradePackets.h"

// Not built yet: these packets are accepted and have no effect.

void HandleSecureTradePacket(PacketSpan) {}
void HandleBulletinBoardPacket(PacketSpan) {}
void HandleDyeWindowPacket(PacketSpan) {}
