#pragma once
// Client packets of movement and actions on objects (walk, resync, attack, clicks, dragging,
// wearing, text commands, war mode, the death choice), status and skill requests, the small
// information requests and the bulletin-board requests. Builders fill a caller-supplied buffer;
// the Send* forms build and queue on the current client socket.
#include "net/Packet.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr uint8_t kRunningFlag = 0x80;
inline constexpr uint8_t kStatusRequestStatus = 4;
inline constexpr uint8_t kStatusRequestSkills = 5;

// What a bulletin post carries from its message window.
struct BulletinPost {
    uint32_t boardSerial = 0; // 0 when the window has no board object
    uint32_t replyTo = 0;     // the message answered; 0 for a new thread
    std::string subject;
    std::vector<std::string> lines;
};

void BuildWalkRequestPacket(PacketSpan packet, uint8_t direction, uint8_t sequence, uint32_t key);
void BuildResyncRequestPacket(PacketSpan packet);
void BuildAttackPacket(PacketSpan packet, uint32_t serial);
void BuildDoubleClickPacket(PacketSpan packet, uint32_t serial);
void BuildSingleClickPacket(PacketSpan packet, uint32_t serial);
void BuildPickUpPacket(PacketSpan packet, uint32_t serial, uint16_t amount);
void BuildDropPacket(PacketSpan packet, uint32_t serial, uint16_t x, uint16_t y, int8_t z,
                     uint32_t container);
void BuildWearItemPacket(PacketSpan packet, uint32_t item, uint8_t layer, uint32_t mobile);
void BuildDropOnGumpPacket(PacketSpan packet, uint32_t serial);
// The text and its NUL; a text too long for the 16-bit length is cut to fit.
void BuildTextCommandPacket(PacketSpan packet, uint8_t type, std::string_view text);
void BuildWarModePacket(PacketSpan packet, uint8_t mode, uint8_t style0, uint8_t style1, uint8_t style2);
void BuildDeathChoicePacket(PacketSpan packet, uint8_t choice);

void BuildStatusRequestPacket(PacketSpan packet, uint8_t requestType, uint32_t serial);
void BuildSkillLockPacket(PacketSpan packet, uint16_t skill, uint8_t state);
void BuildNameRequestPacket(PacketSpan packet, uint32_t serial);
void BuildTipRequestPacket(PacketSpan packet, uint16_t tip, uint8_t flag);
// The first three bytes of the user's language code follow the flag.
void BuildPopupHelpRequestPacket(PacketSpan packet, uint32_t serial, uint8_t flag);
void BuildDyeReplyPacket(PacketSpan packet, uint32_t serial, uint16_t value, uint16_t hue);

void BuildBulletinRequestPacket(PacketSpan packet, uint8_t subcommand, uint32_t board, uint32_t message);
// Subject and lines are cut to 254 bytes each (their length byte counts the NUL); lines past
// 255 are not sent.
void BuildBulletinPostPacket(PacketSpan packet, uint8_t subcommand, const BulletinPost& post);

void SendWarModePacket(uint8_t mode, const uint8_t style[3]);
void SendDeathChoicePacket(uint8_t choice);
void SendTextCommandPacket(uint8_t type, std::string_view text);
