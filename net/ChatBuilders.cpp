/*
 * Builds the chat open request with a fixed-size name field and the chat command with text that
 * runs to a zero unit.
 */
#include "net/ChatBuilders.h"

#include "net/BuilderText.h"
#include "net/SpeechBuilders.h"

void BuildChatOpenPacket(PacketSpan packet, std::u16string_view name) {
    PacketStart(packet, 0xB5);
    PacketAddByte(packet, 0);
    size_t i = 0;
    // The index carries on into the padding loop, so both loops together write exactly 30 units: 2
    // + 60 + 2 = 64 bytes.
    for (; i < kChatNameUnits && i < name.size() && name[i] != 0; ++i) {
        PacketAddShort(packet, static_cast<uint16_t>(name[i]));
    }
    for (; i < kChatNameUnits; ++i) {
        PacketAddShort(packet, 0);
    }
    PacketAddShort(packet, 0);
}

void BuildChatCommandPacket(PacketSpan packet, std::u16string_view command) {
    PacketStart(packet, 0xB3);
    char code[kLanguageCodeLength];
    UserLanguageCode(code);
    PacketAddData(packet, code, sizeof code);
    PacketAddWideTextBE(packet, command);
}
