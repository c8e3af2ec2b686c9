#pragma once
// The extended command and its party subcommand.
// Each handler gets the whole packet (type byte first) and reads it through a PacketReader.
#include "net/Packet.h"

void HandleExtendedPacket(PacketSpan packet); // 0xBF
