#pragma once
// Containers and item handling: opening containers, their contents and dragging.
// Each handler gets the whole packet (type byte first) and reads it through a PacketReader.
#include "net/Packet.h"

void HandleOpenContainerPacket(PacketSpan packet);     // 0x24
void HandleAddToContainerPacket(PacketSpan packet);    // 0x25
void HandleContainerContentsPacket(PacketSpan packet); // 0x3C
void HandleDragAnimationPacket(PacketSpan packet);     // 0x23
void HandlePickUpRejectPacket(PacketSpan packet);      // 0x27
void HandleDragDonePacket(PacketSpan packet);          // 0x28, 0x29
