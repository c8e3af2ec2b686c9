/*
 * Turns party, quest-arrow, wrestling and status-bar actions into 0xBF packets. Each sender fills
 * a buffer of its own through Start, adds its fields in wire order and hands it to
 * SendOnClientSock. The loot flag and the answers to an invitation are read from partyState at the
 * moment of the call, so its fields must be set before. No sender reports a result to its caller.
 */
#include "net/ExtendedBuilders.h"

#include "net/BuilderText.h"
#include "net/LoginBuilders.h"
#include "net/Packet.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint16_t kSubParty = 6;
constexpr uint16_t kSubQuestArrow = 7;
constexpr uint16_t kSubWrestleDisarm = 9;
constexpr uint16_t kSubWrestleStun = 10;
constexpr uint16_t kSubCloseStatusBar = 12;

constexpr uint8_t kPartyAdd = 1;
constexpr uint8_t kPartyRemove = 2;
constexpr uint8_t kPartyPrivate = 3;
constexpr uint8_t kPartyMessage = 4;
constexpr uint8_t kPartyCanLoot = 6;
constexpr uint8_t kPartyAccept = 8;
constexpr uint8_t kPartyDecline = 9;

// Enough for the longest fixed packet here: 5 bytes up to the data, a command byte and a 4-byte
// serial make 10.
constexpr size_t kSmallExtended = 16;
constexpr size_t kMaxPacket = 0xFFFF;

void Start(PacketSpan packet, uint16_t subcommand) {
    PacketStart(packet, 0xBF);
    PacketAddShort(packet, subcommand);
}

void SendPartyCommandWithSerial(uint8_t command, uint32_t serial) {
    uint8_t packet[kSmallExtended];
    Start(packet, kSubParty);
    PacketAddByte(packet, command);
    PacketAddLong(packet, serial);
    SendOnClientSock(packet);
}

// With a null serial the field is left out altogether, not sent as zero.
void SendPartyText(uint8_t command, std::u16string_view text, const uint32_t* serial) {
    // The 16 extra bytes cover the 10 in front of the text and the zero unit: 5 characters need 22
    // bytes and get 26.
    std::vector<uint8_t> packet(std::min<size_t>(kSmallExtended + 2 * text.size(), kMaxPacket));
    Start(packet, kSubParty);
    PacketAddByte(packet, command);
    if (serial) {
        PacketAddLong(packet, *serial);
    }
    PacketAddWideTextBE(packet, text);
    SendOnClientSock(packet);
}

void SendEmpty(uint16_t subcommand) {
    uint8_t packet[kSmallExtended];
    Start(packet, subcommand);
    SendOnClientSock(packet);
}

} // namespace

PartyState partyState;

void SendPartyAddMember(uint32_t serial) {
    SendPartyCommandWithSerial(kPartyAdd, serial);
}

void SendPartyRemoveMember(uint32_t serial) {
    SendPartyCommandWithSerial(kPartyRemove, serial);
}

void SendPartyPrivateMessage(std::u16string_view text, uint32_t serial) {
    SendPartyText(kPartyPrivate, text, &serial);
}

void SendPartyMessage(std::u16string_view text) {
    SendPartyText(kPartyMessage, text, nullptr);
}

void SendPartyCanLoot() {
    uint8_t packet[kSmallExtended];
    Start(packet, kSubParty);
    PacketAddByte(packet, kPartyCanLoot);
    PacketAddByte(packet, partyState.canLoot);
    SendOnClientSock(packet);
}

// Two packets, the answer first and the loot flag after it. The inviter is not cleared here, so a
// second call answers the same serial again.
void SendPartyAccept() {
    SendPartyCommandWithSerial(kPartyAccept, partyState.inviter);
    SendPartyCanLoot();
}

void SendPartyDecline() {
    SendPartyCommandWithSerial(kPartyDecline, partyState.inviter);
}

void SendQuestArrowClick(uint8_t button) {
    uint8_t packet[kSmallExtended];
    Start(packet, kSubQuestArrow);
    PacketAddByte(packet, button);
    SendOnClientSock(packet);
}

void SendWrestleDisarm() {
    SendEmpty(kSubWrestleDisarm);
}

void SendWrestleStun() {
    SendEmpty(kSubWrestleStun);
}

void SendCloseStatusBar(uint32_t serial) {
    uint8_t packet[kSmallExtended];
    Start(packet, kSubCloseStatusBar);
    PacketAddLong(packet, serial);
    SendOnClientSock(packet);
}
