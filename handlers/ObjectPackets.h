#pragma once
// Objects and movement: items and mobiles appearing, moving and going, walk answers, equipment and
// animations. Each handler gets the whole packet (type byte first) and reads it through a PacketReader.
#include "net/Packet.h"

#include <functional>

void HandleWorldItemPacket(PacketSpan packet);       // 0x1A
void HandleMobileAppearPacket(PacketSpan packet);    // 0x78
void HandleMobileMovedPacket(PacketSpan packet);     // 0x77
void HandleUpdatePlayerPacket(PacketSpan packet);    // 0x20
void HandleDeleteObjectPacket(PacketSpan packet);    // 0x1D
void HandleMoveRejectPacket(PacketSpan packet);      // 0x21
void HandleMoveAckPacket(PacketSpan packet);         // 0x22
void HandleMovePlayerPacket(PacketSpan packet);      // 0x97
void HandlePathfindPacket(PacketSpan packet);        // 0x38
void HandleEquipItemPacket(PacketSpan packet);       // 0x2E
void HandleCorpseEquipmentPacket(PacketSpan packet); // 0x89
void HandleHighlightPacket(PacketSpan packet);       // 0xC4
void HandleAnimationPacket(PacketSpan packet);       // 0x6E
void HandleDeathAnimationPacket(PacketSpan packet);  // 0xAF

// Tests: the client packets these handlers send go here instead of the socket (null restores).
void SetObjectPacketSenderForTests(std::function<void(ConstPacketSpan)> sender);
