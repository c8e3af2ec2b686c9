#pragma once
// The name request 0x98 (serial) that a mobile-picking input field sends. It is built here until
// the network layer's client builders are in; it then calls their builder instead.
#include "net/Packet.h"

#include <cstdint>

// Room for the whole packet.
constexpr size_t kNameRequestPacketBytes = 7;

// 0x98, the 16-bit length (kept in bytes 1-2 until it is sent), the 32-bit serial.
void BuildNameRequestPacketForPick(PacketSpan packet, uint32_t serial);
// Builds and queues it on the client socket (nothing without one).
void SendNameRequest(uint32_t serial);
