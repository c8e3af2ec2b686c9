#pragma once
// Entering the world: the login confirmation and the packets that answer or follow it.
// Each handler gets the whole packet (type byte first) and reads it through a PacketReader.
#include "net/Packet.h"

void HandleLoginConfirmPacket(PacketSpan packet);  // 0x1B
void HandleServerChangePacket(PacketSpan packet);  // 0x76
void HandleLoginCompletePacket(PacketSpan packet); // 0x55
void HandleClientVersionPacket(PacketSpan packet); // 0xBD
void HandleAssistVersionPacket(PacketSpan packet); // 0xBE
void HandleFeaturesPacket(PacketSpan packet);      // 0xB9

// The last step of logging in, run by login complete (0x55): here, the login road's windows go
// and the log says how far entering the world went.
void EnterWorld();
