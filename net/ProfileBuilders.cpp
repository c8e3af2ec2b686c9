/*
 * Writes the two 0xB8 packets into the caller's buffer field by field in wire order, the command
 * byte telling request from update.
 */
#include "net/ProfileBuilders.h"

#include <algorithm>

namespace {

constexpr uint8_t kRequest = 0;
constexpr uint8_t kUpdate = 1;
constexpr uint16_t kUpdateCommand = 1;

} // namespace

void RequestProfile(PacketSpan packet, uint32_t serial) {
    PacketStart(packet, 0xB8);
    PacketAddByte(packet, kRequest);
    PacketAddLong(packet, serial);
}

void BuildProfileUpdatePacket(PacketSpan packet, uint32_t serial, const std::u16string& text) {
    PacketStart(packet, 0xB8);
    PacketAddByte(packet, kUpdate);
    PacketAddLong(packet, serial);
    PacketAddShort(packet, kUpdateCommand);
    // A 17-byte buffer has room for (17 - 12) / 2 = 2 units, so a five-unit text goes out cut to
    // 2. The size check keeps the unsigned subtraction from wrapping.
    const size_t room = packet.size() > kProfileUpdateHeader ? (packet.size() - kProfileUpdateHeader) / 2 : 0;
    const size_t count = std::min({text.size(), room, static_cast<size_t>(0x7FFF)});
    PacketAddShort(packet, static_cast<uint16_t>(count));
    for (size_t i = 0; i < count; ++i) {
        PacketAddShort(packet, static_cast<uint16_t>(text[i]));
    }
}
