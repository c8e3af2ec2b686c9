#pragma once
// Client packets that carry text the player typed: speech 0x03 and Unicode speech 0xAD, the
// prompt replies 0x9A and 0xC2, the text-entry reply 0xAC, the help request 0x9B, the rename
// 0x75 and the picker-menu choice 0x7D.
#include "net/Packet.h"

#include <cstdint>
#include <string_view>

inline constexpr uint8_t kSpeechTypeEmote = 2;
inline constexpr size_t kLanguageCodeLength = 4;
inline constexpr size_t kHelpRequestLength = 258;
inline constexpr size_t kRenameLength = 35;
inline constexpr size_t kMenuChoiceLength = 13;
inline constexpr size_t kHelpTextLength = 256;
inline constexpr size_t kRenameTextLength = 30;

// The character's speech and emote hues and fonts; an emote (type 2) takes the emote pair,
// every other type the speech pair.
struct SpeechColours {
    uint16_t speechHue = 0;
    uint16_t speechFont = 0;
    uint16_t emoteHue = 0;
    uint16_t emoteFont = 0;
};

// The user's language code as the packets carry it: three letters and a zero byte.
void UserLanguageCode(char (&code)[kLanguageCodeLength]);

// Texts are cut to fit the 16-bit packet length; the buffer needs room for the whole packet.
void BuildSpeechPacket(PacketSpan packet, std::string_view text, uint8_t type, const SpeechColours& colours);
void BuildUnicodeSpeechPacket(PacketSpan packet, std::u16string_view text, uint8_t type,
                              const SpeechColours& colours);
void BuildAsciiPromptReplyPacket(PacketSpan packet, uint32_t serial, uint32_t promptId, uint32_t type,
                                 std::string_view text);
// The UTF-16 text in little-endian units without a terminator.
void BuildUnicodePromptReplyPacket(PacketSpan packet, uint32_t serial, uint32_t promptId, uint32_t type,
                                   std::u16string_view text);
void BuildTextEntryReplyPacket(PacketSpan packet, uint32_t serial, uint16_t entryId, uint8_t flag,
                               std::string_view text);
// A numeric entry sends its number formatted with "%d".
void BuildTextEntryReplyPacket(PacketSpan packet, uint32_t serial, uint16_t entryId, uint8_t flag,
                               int32_t number);
void BuildHelpRequestPacket(PacketSpan packet, uint8_t kind, std::string_view text);
void BuildRenamePacket(PacketSpan packet, uint32_t serial, std::string_view name);
void BuildMenuChoicePacket(PacketSpan packet, uint32_t serial, uint16_t menuId, uint16_t index,
                           uint16_t graphic, uint16_t hue);
