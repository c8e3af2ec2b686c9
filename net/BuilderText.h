#pragma once
// The text fields of client packets: fixed-width 8-bit fields (zero-padded, a text as long as
// the field fills it without a terminator), zero-terminated texts cut to the room a packet has
// left under its 16-bit length, and UTF-16 texts in either byte order.
#include "net/Packet.h"

#include <cstddef>
#include <string_view>

// Bytes a packet may still take: the buffer's end or the 65,535-byte packet limit, whichever
// comes first.
size_t PacketRoom(PacketSpan packet);
// Appends text (up to its first NUL) cut or zero-padded to width bytes.
void PacketAddFixedText(PacketSpan packet, std::string_view text, size_t width);
// Appends text (up to its first NUL) and a NUL, the text cut so that keep more bytes still fit
// after the NUL. Returns the number of text bytes written (without the NUL).
size_t PacketAddTerminatedText(PacketSpan packet, std::string_view text, size_t keep = 0);
// Appends UTF-16 units (up to the first zero unit) in big-endian order and one zero unit,
// cut to the room left.
void PacketAddWideTextBE(PacketSpan packet, std::u16string_view text);
// Appends UTF-16 units (up to the first zero unit) in little-endian order without a
// terminator, cut to the room left.
void PacketAddWideTextLE(PacketSpan packet, std::u16string_view text);
