#pragma once
// Client packets of the shop and trade windows: buy 0x3B, sell 0x9F and the secure-trade
// action 0x6F.
#include "net/Packet.h"

#include <cstdint>
#include <vector>

inline constexpr uint8_t kShopBuyFlag = 2;

// One node of a shopping list, in list order.
struct ShoppingRow {
    uint8_t layer = 0;
    uint32_t serial = 0;
    uint16_t amount = 0;
};

// Rows that no longer fit the buffer or the 16-bit length are left out (the count says so).
void BuildBuyPacket(PacketSpan packet, uint32_t vendor, uint8_t flag, const std::vector<ShoppingRow>& rows);
void BuildSellPacket(PacketSpan packet, uint32_t vendor, const std::vector<ShoppingRow>& rows);
void BuildSecureTradePacket(PacketSpan packet, uint8_t action, uint32_t serial, uint32_t value1,
                            uint32_t value2);
