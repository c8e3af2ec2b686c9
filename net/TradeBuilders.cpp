/*
 * Builds the buy, sell and secure-trade packets in the caller's buffer. The two shop builders
 * first work out how many whole rows fit, then write just those from the front of the list.
 */
#include "net/TradeBuilders.h"

#include "net/BuilderText.h"

#include <algorithm>

namespace {

// Layer 1, serial 4 and amount 2 bytes; a sell row has no layer and takes 6.
constexpr size_t kBuyRow = 7;
constexpr size_t kSellRow = 6;

} // namespace

void BuildBuyPacket(PacketSpan packet, uint32_t vendor, uint8_t flag, const std::vector<ShoppingRow>& rows) {
    PacketStart(packet, 0x3B);
    PacketAddLong(packet, vendor);
    PacketAddByte(packet, flag);
    // With 20 bytes of room two rows of 7 fit.
    size_t count = std::min(rows.size(), PacketRoom(packet) / kBuyRow);
    for (size_t i = 0; i < count; ++i) {
        PacketAddByte(packet, rows[i].layer);
        PacketAddLong(packet, rows[i].serial);
        PacketAddShort(packet, rows[i].amount);
    }
}

void BuildSellPacket(PacketSpan packet, uint32_t vendor, const std::vector<ShoppingRow>& rows) {
    PacketStart(packet, 0x9F);
    PacketAddLong(packet, vendor);
    size_t room = PacketRoom(packet);
    // The row count itself takes two bytes: room 20 leaves 18, or three rows. Room below 2 would
    // wrap the subtraction.
    size_t count = std::min(rows.size(), room >= 2 ? (room - 2) / kSellRow : 0);
    PacketAddShort(packet, static_cast<uint16_t>(count));
    for (size_t i = 0; i < count; ++i) {
        PacketAddLong(packet, rows[i].serial);
        PacketAddShort(packet, rows[i].amount);
    }
}

void BuildSecureTradePacket(PacketSpan packet, uint8_t action, uint32_t serial, uint32_t value1,
                            uint32_t value2) {
    PacketStart(packet, 0x6F);
    PacketAddByte(packet, action);
    PacketAddLong(packet, serial);
    PacketAddLong(packet, value1);
    PacketAddLong(packet, value2);
    PacketAddByte(packet, 0);
}
