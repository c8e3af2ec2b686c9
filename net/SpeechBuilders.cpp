/*
 * Lays out the player's typed text and menu answers as packets in a buffer the caller supplies.
 * Each builder starts the packet with its id byte and then appends the fields; the order of the
 * calls is the layout, so moving a line changes the packet. Nothing is sent from here. The two
 * Unicode builders share the language-code helper, and the numeric text entry goes through the
 * text one.
 */
#include "net/SpeechBuilders.h"

#include "app/LanguageManager.h"
#include "net/BuilderText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// The array is zeroed first and at most three characters are copied, so the last byte stays zero.
// "en" becomes 'e', 'n', 0, 0, and a null language string leaves four zeros.
void UserLanguageCode(char (&code)[kLanguageCodeLength]) {
    std::memset(code, 0, sizeof code);
    if (const char* user = LanguageManager::getUserLanguageCodeString()) {
        std::memcpy(code, user, strnlen(user, kLanguageCodeLength - 1));
    }
}

void BuildSpeechPacket(PacketSpan packet, std::string_view text, uint8_t type, const SpeechColours& c) {
    const bool emote = type == kSpeechTypeEmote;
    PacketStart(packet, 0x03);
    PacketAddByte(packet, type);
    PacketAddShort(packet, emote ? c.emoteHue : c.speechHue);
    PacketAddShort(packet, emote ? c.emoteFont : c.speechFont);
    PacketAddTerminatedText(packet, text);
}

void BuildUnicodeSpeechPacket(PacketSpan packet, std::u16string_view text, uint8_t type,
                              const SpeechColours& c) {
    const bool emote = type == kSpeechTypeEmote;
    PacketStart(packet, 0xAD);
    PacketAddByte(packet, type);
    PacketAddShort(packet, emote ? c.emoteHue : c.speechHue);
    PacketAddShort(packet, emote ? c.emoteFont : c.speechFont);
    char code[kLanguageCodeLength];
    UserLanguageCode(code);
    PacketAddData(packet, code, sizeof code);
    // Speech takes its UTF-16 units high byte first, while the prompt reply below takes them low
    // byte first; the two calls can't be swapped.
    PacketAddWideTextBE(packet, text);
}

void BuildAsciiPromptReplyPacket(PacketSpan packet, uint32_t serial, uint32_t promptId, uint32_t type,
                                 std::string_view text) {
    PacketStart(packet, 0x9A);
    PacketAddLong(packet, serial);
    PacketAddLong(packet, promptId);
    PacketAddLong(packet, type);
    PacketAddTerminatedText(packet, text);
}

void BuildUnicodePromptReplyPacket(PacketSpan packet, uint32_t serial, uint32_t promptId, uint32_t type,
                                   std::u16string_view text) {
    PacketStart(packet, 0xC2);
    PacketAddLong(packet, serial);
    PacketAddLong(packet, promptId);
    PacketAddLong(packet, type);
    char code[kLanguageCodeLength];
    UserLanguageCode(code);
    PacketAddData(packet, code, sizeof code);
    PacketAddWideTextLE(packet, text);
}

void BuildTextEntryReplyPacket(PacketSpan packet, uint32_t serial, uint16_t entryId, uint8_t flag,
                               std::string_view text) {
    PacketStart(packet, 0xAC);
    PacketAddLong(packet, serial);
    PacketAddShort(packet, entryId);
    PacketAddByte(packet, flag);
    // An embedded zero would end the text before the length field says it ends, so the text is cut
    // there first.
    size_t nul = text.find('\0');
    if (nul != std::string_view::npos) {
        text = text.substr(0, nul);
    }
    size_t room = PacketRoom(packet);
    // Three bytes are kept back: two for the length field and one for the closing zero. With 10
    // bytes of room at most 7 characters go in; testing room first keeps the unsigned subtraction
    // from wrapping.
    size_t n = room > 3 ? std::min(text.size(), room - 3) : 0;
    // The length counts the closing zero, so "abc" is sent as 4.
    PacketAddShort(packet, static_cast<uint16_t>(n + 1));
    if (n > 0) {
        PacketAddData(packet, text.data(), n);
    }
    PacketAddByte(packet, 0);
}

void BuildTextEntryReplyPacket(PacketSpan packet, uint32_t serial, uint16_t entryId, uint8_t flag,
                               int32_t number) {
    // The longest value, -2147483648, takes 11 characters and a zero, so 16 bytes are enough.
    char text[16];
    std::snprintf(text, sizeof text, "%d", number);
    BuildTextEntryReplyPacket(packet, serial, entryId, flag, std::string_view(text));
}

void BuildHelpRequestPacket(PacketSpan packet, uint8_t kind, std::string_view text) {
    PacketStart(packet, 0x9B);
    PacketAddByte(packet, kind);
    // One id byte, one kind byte and 256 text bytes make up kHelpRequestLength, 258.
    PacketAddFixedText(packet, text, kHelpTextLength);
}

void BuildRenamePacket(PacketSpan packet, uint32_t serial, std::string_view name) {
    PacketStart(packet, 0x75);
    PacketAddLong(packet, serial);
    PacketAddFixedText(packet, name, kRenameTextLength);
}

void BuildMenuChoicePacket(PacketSpan packet, uint32_t serial, uint16_t menuId, uint16_t index,
                           uint16_t graphic, uint16_t hue) {
    PacketStart(packet, 0x7D);
    PacketAddLong(packet, serial);
    PacketAddShort(packet, menuId);
    PacketAddShort(packet, index);
    PacketAddShort(packet, graphic);
    PacketAddShort(packet, hue);
}
