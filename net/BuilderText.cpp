/*
 * Appends text to client packets without passing a field's width or the packet's end. The 8-bit
 * and wide writers first cut the text at its first zero. PacketRoom then gives the terminated and
 * wide writers the bytes left, so they work only on a packet already started and with an
 * up-to-date length.
 */
#include "net/BuilderText.h"

#include <algorithm>

namespace {

constexpr size_t kMaxPacketLength = 0xFFFF;

std::string_view UpToNul(std::string_view text) {
    size_t nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

std::u16string_view UpToZeroUnit(std::u16string_view text) {
    size_t zero = text.find(u'\0');
    return zero == std::u16string_view::npos ? text : text.substr(0, zero);
}

} // namespace

size_t PacketRoom(PacketSpan packet) {
    size_t limit = std::min(packet.size(), kMaxPacketLength);
    size_t used = PacketGetLength(packet);
    // A length at or past the limit gives 0, as the unsigned subtraction would wrap.
    return limit > used ? limit - used : 0;
}

void PacketAddFixedText(PacketSpan packet, std::string_view text, size_t width) {
    text = UpToNul(text);
    size_t n = std::min(text.size(), width);
    if (n > 0) {
        PacketAddData(packet, text.data(), n);
    }
    for (size_t i = n; i < width; ++i) {
        PacketAddByte(packet, 0);
    }
}

size_t PacketAddTerminatedText(PacketSpan packet, std::string_view text, size_t keep) {
    text = UpToNul(text);
    size_t room = PacketRoom(packet);
    // With room 10 and keep 4, at most 5 text bytes go in; the NUL makes 6 and 4 stay free.
    size_t n = room > keep + 1 ? std::min(text.size(), room - keep - 1) : 0;
    if (n > 0) {
        PacketAddData(packet, text.data(), n);
    }
    PacketAddByte(packet, 0);
    return n;
}

void PacketAddWideTextBE(PacketSpan packet, std::u16string_view text) {
    text = UpToZeroUnit(text);
    size_t room = PacketRoom(packet) / 2;
    // One unit is set aside for the terminator: 11 bytes of room make 5 units, so 4 of text.
    size_t n = room > 0 ? std::min(text.size(), room - 1) : 0;
    for (size_t i = 0; i < n; ++i) {
        PacketAddShort(packet, static_cast<uint16_t>(text[i]));
    }
    PacketAddShort(packet, 0);
}

void PacketAddWideTextLE(PacketSpan packet, std::u16string_view text) {
    text = UpToZeroUnit(text);
    size_t n = std::min(text.size(), PacketRoom(packet) / 2);
    for (size_t i = 0; i < n; ++i) {
        uint16_t unit = static_cast<uint16_t>(text[i]);
        PacketAddByte(packet, static_cast<uint8_t>(unit & 0xFF));
        PacketAddByte(packet, static_cast<uint8_t>(unit >> 8));
    }
}
