#pragma once
// The packet format shared by both directions: a type byte, then either the fixed number of
// bytes the length table gives for the type, or (variable types) a 16-bit big-endian total
// length and the fields from offset 3. Multi-byte fields are big-endian.
//
// Building: a caller-owned buffer and its running length. A variable packet keeps the running
// length in bytes 1-2 (host order) until CClientSock::SendPacket turns it into the wire length;
// a fixed packet keeps it in one shared word, so a fixed packet is built and sent before the next
// one is started. A write that does not fit the buffer is refused and leaves the length as it was.
//
// Reading: a received packet is the span of its own bytes, type byte first; for a variable type
// bytes 1-2 are in host order. Reads past the packet's end are refused.
#include <cstddef>
#include <cstdint>
#include <span>

using PacketSpan = std::span<uint8_t>;
using ConstPacketSpan = std::span<const uint8_t>;

inline constexpr int kPacketTypeCount = 197; // types 0x00-0xC4
inline constexpr uint8_t kLastPacketType = 0xC4;
inline constexpr uint16_t kPacketVariable = 0x8000;

// The whole length of each type, type byte included, or kPacketVariable.
extern const uint16_t kPacketLengths[kPacketTypeCount];

class PacketManager {
public:
    static void startup();
    static void shutdown();
    // The table length of a type (kPacketVariable for a variable type); 0 for a type without a row.
    static uint16_t TableLength(uint8_t type) { return type <= kLastPacketType ? kPacketLengths[type] : 0; }
    static bool IsVariable(uint8_t type) { return TableLength(type) == kPacketVariable; }
    static bool HasRow(uint8_t type) { return type <= kLastPacketType; }
};

void PacketStart(PacketSpan packet, uint8_t type);
uint16_t PacketAddByte(PacketSpan packet, uint8_t value);
uint16_t PacketAddShort(PacketSpan packet, uint16_t value);
uint16_t PacketAddLong(PacketSpan packet, uint32_t value);
uint16_t PacketAddData(PacketSpan packet, const void* data, size_t count);
uint16_t PacketGetLength(ConstPacketSpan packet);
void PacketSetLength(PacketSpan packet, uint16_t length);

// 1 for a fixed type, 3 for a variable type.
size_t PacketBodyOffset(ConstPacketSpan packet);
// Reads at body start + offset and advances offset; false (value 0, offset unchanged) when the
// value lies beyond the packet.
bool PacketGetByte(ConstPacketSpan packet, size_t& offset, uint8_t& value);
bool PacketGetShort(ConstPacketSpan packet, size_t& offset, uint16_t& value);
bool PacketGetLong(ConstPacketSpan packet, size_t& offset, uint32_t& value);
// Points data at body start + offset and advances offset by count; returns count, or 0 (data
// null, offset unchanged) when the bytes lie beyond the packet.
size_t PacketGetData(ConstPacketSpan packet, size_t& offset, const uint8_t*& data, size_t count);
