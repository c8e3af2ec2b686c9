#pragma once
// The conference chat's server packets: chat messages 0xB2 (by message number), chat text 0xB3
// and 0xB5, which has no effect. Each handler gets the whole packet (type byte first); texts are
// read up to their terminator or the packet's end and cut to the chat's buffers.
#include "net/Packet.h"

#include <cstddef>
#include <string>

// The chat's text buffers: a packet string, a formatted line, the joined-conference line.
inline constexpr size_t kChatStringUnits = 1024;
inline constexpr size_t kChatLineUnits = 2048;
inline constexpr size_t kChatJoinedLineUnits = 1018;

void HandleChatMessagePacket(PacketSpan packet); // 0xB2
void HandleChatTextPacket(PacketSpan packet);    // 0xB3
void HandleChatPacketB5(PacketSpan packet);      // 0xB5
