#pragma once
// The character profile 0xB8: the server's answer to a profile request opens the profile window.
#include "net/Packet.h"

void HandleProfilePacket(PacketSpan packet); // 0xB8
