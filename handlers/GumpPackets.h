#pragma once
// Server-described gumps: packet 0xB0 (serial, gump id, position, the layout text and the text
// lines) becomes a GenericGump.
#include "net/Packet.h"

#include <cstdint>
#include <string>
#include <vector>

struct GenericGumpPacket {
    uint32_t serial = 0;
    uint32_t gumpId = 0;
    int32_t x = 0;
    int32_t y = 0;
    std::string layout;
    std::vector<std::u16string> lines;
};

// Reads a 0xB0 packet; false (with a report) when a length does not agree with the packet's own.
bool ParseGenericGumpPacket(ConstPacketSpan packet, GenericGumpPacket& out);
void HandleGenericGumpPacket(PacketSpan packet);
