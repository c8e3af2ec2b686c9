#pragma once
// The client packets sent by the application object and the key rules that the network layer
// has no builder for yet: the keep-alive 0x73, the war-mode request 0x72, the death choice 0x2C,
// the text command 0x12 and the target cancel 0x6C. The builders take the packet buffer first
// and write with the packet helpers; every packet leaves through CClientSock::SendPacket.
#include "net/Packet.h"

#include <cstdint>
#include <string>

// Queues a built packet on the current client socket (nothing without one).
void SendOnClientSock(PacketSpan packet);

void BuildPingPacket(PacketSpan packet, uint8_t sequence);
void BuildWarModePacket(PacketSpan packet, uint8_t mode, uint8_t style0, uint8_t style1, uint8_t style2);
void BuildDeathChoicePacket(PacketSpan packet, uint8_t choice);
// A text too long for the packet's 16-bit length is cut to fit with its terminator; the buffer
// needs room for the whole packet (65,535 bytes hold any text).
void BuildTextCommandPacket(PacketSpan packet, uint8_t type, const std::string& text);

// Builds and sends.
void SendPingPacket(uint8_t sequence);
void SendWarModePacket(uint8_t mode, const uint8_t style[3]);
void SendDeathChoicePacket(uint8_t choice);
void SendTextCommandPacket(uint8_t type, const std::string& text);
// Answers an armed target cursor with a cancel: kind 0, the cursor id and flags (none are kept
// yet, so 0), serial 0, position 0xFFFF 0xFFFF 0 0.
void SendTargetCancel();
