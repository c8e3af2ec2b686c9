/*
 * Writes small client packets field by field and passes them to the current client socket. Each
 * Build function puts the packet id first and appends the fields in the order they are sent, while
 * the matching Send function supplies a buffer of the right size. Everything ends in
 * SendOnClientSock, which drops the packet when there is no socket.
 */
#include "shell/ClientPackets.h"

#include "net/ClientSock.h"

#include <algorithm>
#include <vector>

void SendOnClientSock(PacketSpan packet) {
    if (pClientSock) {
        pClientSock->SendPacket(packet);
    }
}

void BuildPingPacket(PacketSpan packet, uint8_t sequence) {
    PacketStart(packet, 0x73);
    PacketAddByte(packet, sequence);
}

void BuildWarModePacket(PacketSpan packet, uint8_t mode, uint8_t style0, uint8_t style1, uint8_t style2) {
    PacketStart(packet, 0x72);
    PacketAddByte(packet, mode);
    PacketAddByte(packet, style0);
    PacketAddByte(packet, style1);
    PacketAddByte(packet, style2);
}

void BuildDeathChoicePacket(PacketSpan packet, uint8_t choice) {
    PacketStart(packet, 0x2C);
    PacketAddByte(packet, choice);
}

void BuildTextCommandPacket(PacketSpan packet, uint8_t type, const std::string& text) {
    PacketStart(packet, 0x12);
    PacketAddByte(packet, type);
    size_t limit = std::min<size_t>(packet.size(), 0xFFFF);
    size_t used = PacketGetLength(packet);
    // One byte is held back for the closing zero: with a limit of 65,535 and 4 bytes used, 65,530
    // characters fit. The comparison keeps the unsigned subtraction from wrapping.
    size_t room = limit > used ? limit - used - 1 : 0;
    PacketAddData(packet, text.data(), std::min(text.size(), room));
    PacketAddByte(packet, 0);
}

void SendPingPacket(uint8_t sequence) {
    uint8_t packet[2];
    BuildPingPacket(packet, sequence);
    SendOnClientSock(packet);
}

void SendWarModePacket(uint8_t mode, const uint8_t style[3]) {
    uint8_t packet[5];
    BuildWarModePacket(packet, mode, style[0], style[1], style[2]);
    SendOnClientSock(packet);
}

void SendDeathChoicePacket(uint8_t choice) {
    uint8_t packet[2];
    BuildDeathChoicePacket(packet, choice);
    SendOnClientSock(packet);
}

void SendTextCommandPacket(uint8_t type, const std::string& text) {
    // The 5 extra bytes are the id, two for the length, the type and the closing zero, so "abc"
    // takes 8.
    std::vector<uint8_t> packet(std::min<size_t>(text.size() + 5, 0xFFFF));
    BuildTextCommandPacket(packet, type, text);
    SendOnClientSock(packet);
}

void SendTargetCancel() {
    // The fields fill the buffer exactly: 1 + 1 + 4 + 1 + 4 + 2 + 2 + 2 + 2 = 19.
    uint8_t packet[19];
    PacketStart(packet, 0x6C);
    PacketAddByte(packet, 0);
    PacketAddLong(packet, 0);
    PacketAddByte(packet, 0);
    PacketAddLong(packet, 0);
    PacketAddShort(packet, 0xFFFF);
    PacketAddShort(packet, 0xFFFF);
    PacketAddShort(packet, 0);
    PacketAddShort(packet, 0);
    SendOnClientSock(packet);
}
