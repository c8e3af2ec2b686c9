/*
 * Writes the reply front to back into the caller's buffer, cutting the switch and text lists to
 * the room left. Each count must match the entries that follow it, or the reader would lose its
 * place.
 */
#include "net/GumpBuilders.h"

#include "net/BuilderText.h"

#include <algorithm>

void BuildGumpReplyPacket(PacketSpan packet, uint32_t serial, uint32_t gumpId, uint32_t buttonId,
                          const std::vector<uint32_t>& switches, const std::vector<GumpReplyText>& texts) {
    PacketStart(packet, kGumpReplyType);
    PacketAddLong(packet, serial);
    PacketAddLong(packet, gumpId);
    PacketAddLong(packet, buttonId);
    // Room for the two counts is kept before any switch goes in.
    const size_t room = PacketRoom(packet);
    // With 100 bytes left, 8 are set aside for the counts and (100 - 8) / 4 = 23 switches fit.
    const size_t switchCount = std::min(switches.size(), room >= 8 ? (room - 8) / 4 : 0);
    PacketAddLong(packet, static_cast<uint32_t>(switchCount));
    for (size_t i = 0; i < switchCount; ++i) {
        PacketAddLong(packet, switches[i]);
    }
    // The text count is written now and corrected when not every text fits.
    const uint16_t countAt = PacketGetLength(packet);
    PacketAddLong(packet, static_cast<uint32_t>(texts.size()));
    uint32_t written = 0;
    for (const GumpReplyText& t : texts) {
        const size_t n = std::min(t.text.size(), kGumpReplyTextLimit);
        // A text goes in whole or not at all, and the first that does not fit ends the list, even
        // if a later one is shorter.
        if (PacketRoom(packet) < 4 + 2 * n) {
            break;
        }
        PacketAddShort(packet, t.id);
        PacketAddShort(packet, static_cast<uint16_t>(n));
        for (size_t i = 0; i < n; ++i) {
            PacketAddShort(packet, static_cast<uint16_t>(t.text[i]));
        }
        ++written;
    }
    if (written != texts.size() && countAt + 4u <= packet.size()) {
        for (int i = 0; i < 4; ++i) {
            // Highest byte first: 258 becomes 00 00 01 02.
            packet[countAt + static_cast<size_t>(i)] = static_cast<uint8_t>(written >> (24 - 8 * i));
        }
    }
}
