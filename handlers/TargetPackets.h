#pragma once
// Target requests.
// Each handler gets the whole packet (type byte first) and reads it through a PacketReader.
#include "net/Packet.h"

void HandleTargetRequestPacket(PacketSpan packet);    // 0x6C
void HandleMultiPlacementPacket(PacketSpan packet);   // 0x99
void HandleTargetObjectListPacket(PacketSpan packet); // 0xB4
