#pragma once
// The login server's packets: refusals, the server list, the relay to a game server and the character lists.
// Each handler gets the whole packet (type byte first) and reads it through a PacketReader.
#include "net/Packet.h"

void HandleLoginDeniedPacket(PacketSpan packet);         // 0x82
void HandleServerListPacket(PacketSpan packet);          // 0xA8
void HandleServerRelayPacket(PacketSpan packet);         // 0x8C
void HandleCharacterListPacket(PacketSpan packet);       // 0xA9
void HandleDeleteRefusedPacket(PacketSpan packet);       // 0x85
void HandleCharacterListUpdatePacket(PacketSpan packet); // 0x86
void HandleCharacterSelectPacket(PacketSpan packet);     // 0x81
void HandleErrorCodePacket(PacketSpan packet);           // 0x53
