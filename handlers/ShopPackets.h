#pragma once
// The vendor's packets: the buy list's prices and names (0x74), the sell list (0x9E) and the end
// of a deal (0x3B). Each handler gets the whole packet (type byte first) and reads it through a
// PacketReader; a short or malformed packet is logged and dropped whole.
#include "net/Packet.h"

void HandleBuyListPacket(PacketSpan packet);  // 0x74
void HandleSellListPacket(PacketSpan packet); // 0x9E
void HandleBuyDonePacket(PacketSpan packet);  // 0x3B
