/*
 * Builds the 0x98 name request for one serial in a zeroed stack buffer and hands it to the client
 * socket if there is one.
 */
#include "gump/NameRequestPacket.h"

#include "net/ClientSock.h"

namespace {
constexpr uint8_t kNameRequestType = 0x98;
} // namespace

void BuildNameRequestPacketForPick(PacketSpan packet, uint32_t serial) {
    PacketStart(packet, kNameRequestType);
    PacketAddLong(packet, serial);
}

void SendNameRequest(uint32_t serial) {
    uint8_t packet[kNameRequestPacketBytes] = {};
    BuildNameRequestPacketForPick(packet, serial);
    if (pClientSock) {
        pClientSock->SendPacket(packet);
    }
}
