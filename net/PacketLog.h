#pragma once
// Packet logs: one line per packet with its type, length and bytes in hexadecimal. The packets
// that carry a password (account login 0x80, game login 0x91, delete character 0x83, play
// character 0x5D and the character list 0xA9) show only their type and length.
#include "net/Packet.h"

#include <string>

// True for a packet type whose bytes are never logged.
bool PacketCarriesPassword(uint8_t type);
// "out 0x73 (2): 73 00" (at most maxBytes shown, then "..."); "out 0x80 (62): (hidden)".
std::string FormatPacketForLog(ConstPacketSpan packet, bool outgoing, size_t maxBytes = 64);
// Writes the line through the report's plain output.
void LogPacket(ConstPacketSpan packet, bool outgoing);
