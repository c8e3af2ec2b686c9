/*
 * Turns movement, object, status and bulletin-board actions into client packets. Each builder
 * first calls PacketStart with the packet's type byte, then appends fields in wire order to a
 * buffer the caller owns and has sized, so reordering two calls changes the message. The Send*
 * functions at the end size a buffer themselves, run the matching builder and pass the bytes to
 * SendOnClientSock. No state is kept here between calls.
 */
#include "net/ActionBuilders.h"

#include "app/LanguageManager.h"
#include "net/BuilderText.h"
#include "net/LoginBuilders.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kStatusMarker = 0xEDEDEDED;
constexpr size_t kLanguagePrefix = 3;
// With the NUL counted, 254 text bytes give a length of 255, the largest value one byte holds.
constexpr size_t kMaxBulletinText = 254; // the length byte counts the NUL
constexpr size_t kMaxBulletinLines = 255;
constexpr size_t kMaxVariableLength = 0xFFFF;

// Writes a length byte, the text and a NUL. The text ends at its first embedded NUL or at 254
// bytes, so the length byte and the data agree. "Hello" becomes 6, five characters, 0; an empty
// string becomes 1, 0.
void AddLengthPrefixedText(PacketSpan packet, const std::string& text) {
    size_t n = std::min(strnlen(text.c_str(), text.size()), kMaxBulletinText);
    PacketAddByte(packet, static_cast<uint8_t>(n + 1));
    if (n > 0) {
        PacketAddData(packet, text.data(), n);
    }
    PacketAddByte(packet, 0);
}

} // namespace

void BuildWalkRequestPacket(PacketSpan packet, uint8_t direction, uint8_t sequence, uint32_t key) {
    PacketStart(packet, 0x02);
    PacketAddByte(packet, direction);
    PacketAddByte(packet, sequence);
    PacketAddLong(packet, key);
}

void BuildResyncRequestPacket(PacketSpan packet) {
    PacketStart(packet, 0x22);
    PacketAddByte(packet, 0);
    PacketAddByte(packet, 0);
}

void BuildAttackPacket(PacketSpan packet, uint32_t serial) {
    PacketStart(packet, 0x05);
    PacketAddLong(packet, serial);
}

void BuildDoubleClickPacket(PacketSpan packet, uint32_t serial) {
    PacketStart(packet, 0x06);
    PacketAddLong(packet, serial);
}

void BuildSingleClickPacket(PacketSpan packet, uint32_t serial) {
    PacketStart(packet, 0x09);
    PacketAddLong(packet, serial);
}

void BuildPickUpPacket(PacketSpan packet, uint32_t serial, uint16_t amount) {
    PacketStart(packet, 0x07);
    PacketAddLong(packet, serial);
    PacketAddShort(packet, amount);
}

void BuildDropPacket(PacketSpan packet, uint32_t serial, uint16_t x, uint16_t y, int8_t z,
                     uint32_t container) {
    PacketStart(packet, 0x08);
    PacketAddLong(packet, serial);
    PacketAddShort(packet, x);
    PacketAddShort(packet, y);
    // The cast keeps the bit pattern of a negative height: -5 goes out as 0xFB.
    PacketAddByte(packet, static_cast<uint8_t>(z));
    PacketAddLong(packet, container);
}

void BuildWearItemPacket(PacketSpan packet, uint32_t item, uint8_t layer, uint32_t mobile) {
    PacketStart(packet, 0x13);
    PacketAddLong(packet, item);
    PacketAddByte(packet, layer);
    PacketAddLong(packet, mobile);
}

// The same serial fills both four-byte fields.
void BuildDropOnGumpPacket(PacketSpan packet, uint32_t serial) {
    PacketStart(packet, 0xBB);
    PacketAddLong(packet, serial);
    PacketAddLong(packet, serial);
}

void BuildTextCommandPacket(PacketSpan packet, uint8_t type, std::string_view text) {
    PacketStart(packet, 0x12);
    PacketAddByte(packet, type);
    PacketAddTerminatedText(packet, text);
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

// The constant marker has to precede the request type, which moves the type and serial four bytes
// further in.
void BuildStatusRequestPacket(PacketSpan packet, uint8_t requestType, uint32_t serial) {
    PacketStart(packet, 0x34);
    PacketAddLong(packet, kStatusMarker);
    PacketAddByte(packet, requestType);
    PacketAddLong(packet, serial);
}

void BuildSkillLockPacket(PacketSpan packet, uint16_t skill, uint8_t state) {
    PacketStart(packet, 0x3A);
    PacketAddShort(packet, skill);
    PacketAddByte(packet, state);
}

void BuildNameRequestPacket(PacketSpan packet, uint32_t serial) {
    PacketStart(packet, 0x98);
    PacketAddLong(packet, serial);
}

void BuildTipRequestPacket(PacketSpan packet, uint16_t tip, uint8_t flag) {
    PacketStart(packet, 0xA7);
    PacketAddShort(packet, tip);
    PacketAddByte(packet, flag);
}

void BuildPopupHelpRequestPacket(PacketSpan packet, uint32_t serial, uint8_t flag) {
    PacketStart(packet, 0xB6);
    PacketAddLong(packet, serial);
    PacketAddByte(packet, flag);
    // Zero-filled, so a code shorter than three bytes is padded and a null code sends three zeros.
    // A full code leaves no room for a NUL, which is why the length is passed explicitly instead
    // of treating this as a C string.
    char code[kLanguagePrefix] = {};
    if (const char* user = LanguageManager::getUserLanguageCodeString()) {
        std::memcpy(code, user, strnlen(user, kLanguagePrefix));
    }
    PacketAddData(packet, code, kLanguagePrefix);
}

void BuildDyeReplyPacket(PacketSpan packet, uint32_t serial, uint16_t value, uint16_t hue) {
    PacketStart(packet, 0x95);
    PacketAddLong(packet, serial);
    PacketAddShort(packet, value);
    PacketAddShort(packet, hue);
}

void BuildBulletinRequestPacket(PacketSpan packet, uint8_t subcommand, uint32_t board, uint32_t message) {
    PacketStart(packet, 0x71);
    PacketAddByte(packet, subcommand);
    PacketAddLong(packet, board);
    PacketAddLong(packet, message);
}

// The line count precedes the lines on the wire, so a first pass measures how many fit and a
// second writes exactly that many. The subject is added before measuring because it uses up the
// same room.
void BuildBulletinPostPacket(PacketSpan packet, uint8_t subcommand, const BulletinPost& post) {
    PacketStart(packet, 0x71);
    PacketAddByte(packet, subcommand);
    PacketAddLong(packet, post.boardSerial);
    PacketAddLong(packet, post.replyTo);
    AddLengthPrefixedText(packet, post.subject);
    // Only the lines that fit the buffer and the 16-bit length are counted and sent.
    size_t count = 0;
    size_t room = PacketRoom(packet);
    // One byte is held back for the line count; the test keeps a full buffer from wrapping the
    // unsigned value.
    room = room > 0 ? room - 1 : 0;
    for (; count < post.lines.size() && count < kMaxBulletinLines; ++count) {
        const std::string& line = post.lines[count];
        // The 2 covers the length byte and the NUL, matching what AddLengthPrefixedText writes.
        // With 20 bytes of room, 19 remain for lines; five-character lines need 7 each, so two fit
        // and the third stops the loop with 5 left.
        size_t need = std::min(strnlen(line.c_str(), line.size()), kMaxBulletinText) + 2;
        if (need > room) {
            break;
        }
        room -= need;
    }
    PacketAddByte(packet, static_cast<uint8_t>(count));
    for (size_t i = 0; i < count; ++i) {
        AddLengthPrefixedText(packet, post.lines[i]);
    }
}

// The caller must supply three readable style bytes; the array size in the parameter is not
// enforced by the language.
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

void SendTextCommandPacket(uint8_t type, std::string_view text) {
    // The 5 extra bytes are the packet type, the 16-bit length, the command type and the NUL, so
    // "abc" gets 8 bytes. The cap keeps the total within what the length field can express.
    std::vector<uint8_t> packet(std::min<size_t>(text.size() + 5, kMaxVariableLength));
    BuildTextCommandPacket(packet, type, text);
    SendOnClientSock(packet);
}
