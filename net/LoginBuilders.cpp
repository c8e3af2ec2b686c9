/*
 * Turns login values into byte packets and queues them on the current client socket. Each builder
 * writes the type byte with PacketStart and then appends fields one after another, so the order of
 * the calls is the wire layout. The packet helpers drop a field that does not fit, so a buffer
 * needs at least the matching k...Length bytes. These fixed-length types share one running length
 * inside the helpers, so a packet must be finished before the next is started. The Send functions
 * pair a builder with a stack buffer of exactly that length.
 */
#include "net/LoginBuilders.h"

#include "app/KVReport.h"
#include "net/BuilderText.h"
#include "net/ClientSock.h"

namespace {

constexpr uint32_t kDisconnectValue = 0xFFFFFFFF;
constexpr uint16_t kCreateUnknownWord = 0xFFFF;

} // namespace

void SendOnClientSock(PacketSpan packet) {
    if (pClientSock) {
        pClientSock->SendPacket(packet);
    }
}

uint32_t ClientLocalAddress() {
    return pClientSock ? pClientSock->localAddress : 0;
}

void BuildAccountLoginPacket(PacketSpan packet, std::string_view account, std::string_view password,
                             uint8_t flag) {
    // The type byte, two 30-byte texts and the flag make 1 + 30 + 30 + 1 = 62 bytes, which is
    // kAccountLoginLength.
    PacketStart(packet, 0x80);
    PacketAddFixedText(packet, account, kLoginTextLength);
    PacketAddFixedText(packet, password, kLoginTextLength);
    PacketAddByte(packet, flag);
}

void BuildHardwareInfoPacket(PacketSpan packet) {
    HWProfile profile;
    CollectHWProfile(profile);
    BuildHardwareInfoPacket(packet, profile);
}

void BuildHardwareInfoPacket(PacketSpan packet, const HWProfile& p) {
    PacketStart(packet, 0xA4);
    PacketAddByte(packet, p.processorType);
    PacketAddShort(packet, p.processorClock);
    PacketAddByte(packet, p.nProcessors);
    // The views span the whole field instead of stopping at a terminator, so a text that fills all
    // TEXT_LENGTH characters needs none.
    PacketAddFixedText(packet, {p.szVideoCardDescrip1, HWProfile::TEXT_LENGTH}, HWProfile::TEXT_LENGTH);
    PacketAddFixedText(packet, {p.szVideoCardDescrip2, HWProfile::TEXT_LENGTH}, HWProfile::TEXT_LENGTH);
    PacketAddFixedText(packet, {p.szModemManufacturer, HWProfile::TEXT_LENGTH}, HWProfile::TEXT_LENGTH);
    PacketAddFixedText(packet, {p.szModemDescrip, HWProfile::TEXT_LENGTH}, HWProfile::TEXT_LENGTH);
    PacketAddShort(packet, p.totalRAMInMB);
    PacketAddShort(packet, p.largestPartitionInMB);
    // The cast keeps the two's complement bits: a bias of -60 goes out as 0xFFFFFFC4.
    PacketAddLong(packet, static_cast<uint32_t>(p.timeZoneBias));
    // These two zero values are part of the fixed layout; without them the packet would be 141
    // bytes instead of 149.
    PacketAddLong(packet, 0);
    PacketAddLong(packet, 0);
}

void BuildSelectServerPacket(PacketSpan packet, uint16_t serverIndex) {
    PacketStart(packet, 0xA0);
    PacketAddShort(packet, serverIndex);
}

void BuildCreateCharacterPacket(PacketSpan packet, const CharacterCreationValues& v) {
    PacketStart(packet, 0x00);
    PacketAddLong(packet, kLoginMarker);
    PacketAddShort(packet, kCreateUnknownWord);
    PacketAddShort(packet, kCreateUnknownWord);
    PacketAddByte(packet, 0);
    PacketAddFixedText(packet, v.name, kLoginTextLength);
    PacketAddFixedText(packet, v.password, kLoginTextLength);
    PacketAddByte(packet, v.female ? 1 : 0);
    PacketAddByte(packet, v.strength);
    PacketAddByte(packet, v.dexterity);
    PacketAddByte(packet, v.intelligence);
    for (int i = 0; i < 3; ++i) {
        PacketAddByte(packet, v.skills[i]);
        PacketAddByte(packet, v.skillValues[i]);
    }
    // The addition is done in int and cut to 16 bits, so hue 0 is sent as 1 and 0xFFFF would wrap
    // to 0.
    PacketAddShort(packet, static_cast<uint16_t>(v.skinHue + 1));
    PacketAddShort(packet, v.hairStyle);
    PacketAddShort(packet, static_cast<uint16_t>(v.hairHue + 1));
    // A female character sends style 0 but still sends the facial hair hue below, so the later
    // fields keep their offsets and the total stays 104 bytes.
    PacketAddShort(packet, v.female ? 0 : v.facialHairStyle);
    PacketAddShort(packet, static_cast<uint16_t>(v.facialHairHue + 1));
    PacketAddByte(packet, static_cast<uint8_t>(v.serverIndex & 0xFF));
    PacketAddByte(packet, v.startingPlace);
    PacketAddLong(packet, v.slot);
    PacketAddLong(packet, ClientLocalAddress());
    PacketAddShort(packet, static_cast<uint16_t>(v.shirtHue + 1));
    PacketAddShort(packet, static_cast<uint16_t>(v.pantsHue + 1));
}

void BuildPlayCharacterPacket(PacketSpan packet, std::string_view name, std::string_view password,
                              uint32_t slot) {
    PacketStart(packet, 0x5D);
    PacketAddLong(packet, kLoginMarker);
    PacketAddFixedText(packet, name, kLoginTextLength);
    // The character password the player typed for a character that has one; empty otherwise.
    PacketAddFixedText(packet, password, kLoginTextLength);
    PacketAddLong(packet, slot);
    PacketAddLong(packet, ClientLocalAddress());
}

void BuildDeleteCharacterPacket(PacketSpan packet, uint32_t slot, std::string_view password) {
    PacketStart(packet, 0x83);
    // Here the password comes before the slot, the reverse of a play request's tail; 1 + 30 + 4 +
    // 4 gives the 39 bytes.
    PacketAddFixedText(packet, password, kLoginTextLength);
    PacketAddLong(packet, slot);
    PacketAddLong(packet, ClientLocalAddress());
}

void BuildDisconnectPacket(PacketSpan packet) {
    PacketStart(packet, 0x01);
    PacketAddLong(packet, kDisconnectValue);
}

void BuildPingPacket(PacketSpan packet, uint8_t sequence) {
    PacketStart(packet, 0x73);
    PacketAddByte(packet, sequence);
}

void SendPingPacket(uint8_t sequence) {
    uint8_t packet[kPingLength];
    BuildPingPacket(packet, sequence);
    SendOnClientSock(packet);
}

void SendDisconnectPacket() {
    uint8_t packet[kDisconnectLength];
    BuildDisconnectPacket(packet);
    SendOnClientSock(packet);
}

bool SendHardwareProfileIfChanged() {
    HWProfile fresh;
    // A failed collection is only logged: the profile as filled so far is still compared, sent and
    // stored.
    if (!CollectHWProfile(fresh)) {
        KVReport::warning("SendHardwareProfileIfChanged: the time zone cannot be read.\n");
    }
    HWProfile stored;
    // The comparison runs only after a successful load, so an absent stored profile counts as
    // changed.
    if (LoadHWProfile(stored) && !HWProfilesDiffer(stored, fresh)) {
        return false;
    }
    uint8_t packet[kHardwareInfoLength];
    BuildHardwareInfoPacket(packet, fresh);
    SendOnClientSock(packet);
    if (!SaveHWProfile(fresh)) {
        KVReport::warning("SendHardwareProfileIfChanged: the hardware profile could not be stored.\n");
    }
    return true;
}
