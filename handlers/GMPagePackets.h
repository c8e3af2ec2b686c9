#pragma once
// The GM help queue's packet 0xC3: the page the GM is to handle next (or an empty queue). The
// handler gets the whole packet (type byte first); a short or malformed page is logged and dropped.
#include "net/Packet.h"

void HandleGMPagePacket(PacketSpan packet); // 0xC3
