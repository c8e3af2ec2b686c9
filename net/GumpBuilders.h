#pragma once
// The reply to a server-described gump, packet 0xB1: the gump's serial and id, the button that
// closed it, the ids of the switches that are on, and every text entry's id and text.
#include "net/Packet.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

inline constexpr uint8_t kGumpReplyType = 0xB1;
// A text of an entry is sent with at most this many characters.
inline constexpr size_t kGumpReplyTextLimit = 239;

struct GumpReplyText {
    uint16_t id = 0;
    std::u16string text;
};

// Switches and texts that no longer fit the buffer or the 16-bit length are left out (the
// counts say so).
void BuildGumpReplyPacket(PacketSpan packet, uint32_t serial, uint32_t gumpId, uint32_t buttonId,
                          const std::vector<uint32_t>& switches, const std::vector<GumpReplyText>& texts);
