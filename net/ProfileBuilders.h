#pragma once
// Client packets of the profile window: the profile request and the update of the player's own
// profile text (0xB8).
#include "net/Packet.h"

#include <cstdint>
#include <string>

inline constexpr size_t kProfileRequestLength = 8;
// Type, length, command, serial, update command and unit count: the update's bytes before its text.
inline constexpr size_t kProfileUpdateHeader = 12;

// Asks the server for the character's profile.
void RequestProfile(PacketSpan packet, uint32_t serial);
// The new profile text, UTF-16 big-endian without a terminator; units that do not fit the
// buffer are left out (the count says so).
void BuildProfileUpdatePacket(PacketSpan packet, uint32_t serial, const std::u16string& text);
