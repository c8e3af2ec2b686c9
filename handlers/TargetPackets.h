#pragma once
// Target requests: the server asks the player to pick an object or a place (0x6C), to place a
// multi (0x99) or to place a group of objects (0xB4). Each handler arms the target cursor and
// stores what the answer must carry; the answer is sent by SendTargetObject or SendTargetCancel
// when the player clicks or cancels. The placement packets also load the placement preview.
// Each handler gets the whole packet (type byte first) and reads it through a PacketReader.
#include "net/Packet.h"

#include <functional>

void HandleTargetRequestPacket(PacketSpan packet);    // 0x6C
void HandleMultiPlacementPacket(PacketSpan packet);   // 0x99
void HandleTargetObjectListPacket(PacketSpan packet); // 0xB4

// What the target handlers need from the shell: arming the target cursor (the targeting flag
// and the target cursor kind). The shell sets it at start-up; unset, it is skipped.
struct TargetPacketHooks {
    std::function<void()> beginTargeting;
};
TargetPacketHooks& GetTargetPacketHooks();
void ResetTargetPacketHooksForTests();
