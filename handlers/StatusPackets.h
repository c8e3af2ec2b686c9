#pragma once
// Status, skills and combat.
// Each handler gets the whole packet (type byte first) and reads it through a PacketReader.
#include "net/Packet.h"

void HandleMobileStatusPacket(PacketSpan packet);     // 0x11
void HandleMobileAttributesPacket(PacketSpan packet); // 0x2D
void HandleHitsPacket(PacketSpan packet);             // 0xA1
void HandleManaPacket(PacketSpan packet);             // 0xA2
void HandleStaminaPacket(PacketSpan packet);          // 0xA3
void HandleWarModePacket(PacketSpan packet);          // 0x72
void HandleDeathStatePacket(PacketSpan packet);       // 0x2C
void HandleAttackTargetPacket(PacketSpan packet);     // 0x30
void HandleAttackClearPacket(PacketSpan packet);      // 0x31
void HandleAttackConfirmPacket(PacketSpan packet);    // 0xAA
void HandleSwingPacket(PacketSpan packet);            // 0x2F
void HandleFollowPacket(PacketSpan packet);           // 0x15
void HandleGroupPacket(PacketSpan packet);            // 0x39
