#pragma once
// Small helpers the server-packet handlers share.
#include "net/Packet.h"

#include <cstddef>

// True when the packet holds at least `least` bytes; otherwise logs "METHOD: packet of N bytes is
// too short." and the handler drops it.
bool LongEnough(PacketSpan packet, size_t least, const char* method);
