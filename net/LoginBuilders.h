#pragma once
// Client packets of the login road: account login 0x80, hardware profile 0xA4, server choice
// 0xA0, character creation 0x00, play 0x5D, delete 0x83, disconnect 0x01 and the keep-alive
// 0x73. Each builder fills a caller-supplied buffer with the packet helpers; the Send* forms
// build and queue with CClientSock::SendPacket on the current client socket.
#include "app/HWProfile.h"
#include "net/Packet.h"

#include <cstdint>
#include <string_view>

// Field widths and fixed values of the login road.
inline constexpr size_t kLoginTextLength = 30;
inline constexpr uint32_t kLoginMarker = 0xEDEDEDED;

inline constexpr size_t kAccountLoginLength = 62;
inline constexpr size_t kHardwareInfoLength = 149;
inline constexpr size_t kSelectServerLength = 3;
inline constexpr size_t kCreateCharacterLength = 104;
inline constexpr size_t kPlayCharacterLength = 73;
inline constexpr size_t kDeleteCharacterLength = 39;
inline constexpr size_t kDisconnectLength = 5;
inline constexpr size_t kPingLength = 2;

// The values of the character-creation screens that packet 0x00 carries. Hues are hue numbers
// as the screens hold them; the packet sends each plus 1.
struct CharacterCreationValues {
    std::string_view name;
    std::string_view password;
    bool female = false;
    uint8_t strength = 0;
    uint8_t dexterity = 0;
    uint8_t intelligence = 0;
    uint8_t skills[3] = {};
    uint8_t skillValues[3] = {};
    uint16_t skinHue = 0;
    uint16_t hairStyle = 0;
    uint16_t hairHue = 0;
    uint16_t facialHairStyle = 0; // not sent for a female character
    uint16_t facialHairHue = 0;
    uint16_t serverIndex = 0;     // its low byte is sent
    uint8_t startingPlace = 0xFF; // 0xFF when the server sent no starting places
    uint32_t slot = 0;
    uint16_t shirtHue = 0;
    uint16_t pantsHue = 0;
};

// Queues a built packet on the current client socket (nothing without one).
void SendOnClientSock(PacketSpan packet);
// The current client socket's local IPv4 address (0 without one).
uint32_t ClientLocalAddress();

void BuildAccountLoginPacket(PacketSpan packet, std::string_view account, std::string_view password,
                             uint8_t flag);
// A freshly collected profile (CollectHWProfile).
void BuildHardwareInfoPacket(PacketSpan packet);
void BuildHardwareInfoPacket(PacketSpan packet, const HWProfile& profile);
void BuildSelectServerPacket(PacketSpan packet, uint16_t serverIndex);
void BuildCreateCharacterPacket(PacketSpan packet, const CharacterCreationValues& values);
// The character password is the one typed for a character that has one (empty: 30 zero bytes).
void BuildPlayCharacterPacket(PacketSpan packet, std::string_view name, std::string_view password,
                              uint32_t slot);
void BuildDeleteCharacterPacket(PacketSpan packet, uint32_t slot, std::string_view password);
void BuildDisconnectPacket(PacketSpan packet);
void BuildPingPacket(PacketSpan packet, uint8_t sequence);

void SendPingPacket(uint8_t sequence);
void SendDisconnectPacket();
// Sends 0xA4 when no profile is stored or the stored one differs from a fresh one, and stores
// the fresh one. True when a profile was sent.
bool SendHardwareProfileIfChanged();
