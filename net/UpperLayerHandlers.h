#pragma once
// Handlers that live in the layers above the network layer (server-described gumps, the
// in-game windows, chat and the GM tools). Those layers register them at start-up; the dispatch
// switch calls them through this table, and a packet whose handler is not registered has no
// effect.
#include "net/Packet.h"

using PacketHandler = void (*)(PacketSpan packet);

enum class UpperLayerHandler {
    HandleGenericGumpPacket, // 0xB0, server-described gumps
    HandleUnicodeSpeech,     // 0xAE, in-game windows
    HandleProfilePacket,     // 0xB8, in-game windows
    HandleChatMessagePacket, // 0xB2, chat
    HandleChatTextPacket,    // 0xB3, chat
    HandleChatPacketB5,      // 0xB5, chat
    HandleGMPagePacket,      // 0xC3, GM help queue
    Count
};

void SetUpperLayerHandler(UpperLayerHandler which, PacketHandler handler);
void CallUpperLayerHandler(UpperLayerHandler which, PacketSpan packet);
// Tests: forgets every registration.
void ResetUpperLayerHandlersForTests();
