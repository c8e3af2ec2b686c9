#pragma once
// The conference chat's client packets: the chat open request 0xB5 (64 bytes, the chat name in
// 30 UTF-16 units) and the chat command 0xB3 (a command letter and its arguments).
#include "net/Packet.h"

#include <string_view>

inline constexpr size_t kChatOpenLength = 64;
inline constexpr size_t kChatNameUnits = 30;

// 0xB5, a zero byte, the name cut or zero-padded to 30 big-endian units, a final zero unit.
void BuildChatOpenPacket(PacketSpan packet, std::u16string_view name);
// 0xB3, the length, the user's language code (3 letters and a zero byte), the command in
// big-endian units and a zero unit; a command too long for the packet is cut.
void BuildChatCommandPacket(PacketSpan packet, std::u16string_view command);
