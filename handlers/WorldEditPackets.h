#pragma once
// World-editing packets (applied only in the god-client mode, which is never on).
// Each handler gets the whole packet (type byte first) and reads it through a PacketReader.
#include "net/Packet.h"

void HandleWorldEditPacket(PacketSpan packet); // 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x92, 0x94
