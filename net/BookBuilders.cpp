/*
 * Builds the book and map-window packets into buffers supplied by the caller. Page requests and
 * written pages share type 0x66 and the same leading fields; the value in the line-count position
 * tells them apart. Nothing is sent or stored here.
 */
#include "net/BookBuilders.h"

#include "net/BuilderText.h"

#include <cstring>

namespace {

constexpr size_t kTitleLength = 60;
constexpr size_t kAuthorLength = 30;
constexpr uint16_t kNoLines = 0xFFFF;

} // namespace

// Fixed layout: 1 + 4 + 1 + 1 + 2 + 60 + 30 bytes make the 99 of kBookHeaderLength.
void BuildBookHeaderPacket(PacketSpan packet, uint32_t serial, std::string_view title,
                           std::string_view author) {
    PacketStart(packet, 0x93);
    PacketAddLong(packet, serial);
    PacketAddByte(packet, 0);
    PacketAddByte(packet, 0);
    PacketAddShort(packet, 0);
    PacketAddFixedText(packet, title, kTitleLength);
    PacketAddFixedText(packet, author, kAuthorLength);
}

void BuildBookPageRequestPacket(PacketSpan packet, uint32_t serial, uint16_t page) {
    PacketStart(packet, 0x66);
    PacketAddLong(packet, serial);
    // One page entry follows.
    PacketAddShort(packet, 1);
    PacketAddShort(packet, page);
    PacketAddShort(packet, kNoLines);
}

void BuildBookPagesPacket(PacketSpan packet, const BookPages* book, uint16_t page) {
    PacketStart(packet, 0x66);
    if (!book) {
        return;
    }
    PacketAddLong(packet, book->serial);
    PacketAddShort(packet, 1);
    PacketAddShort(packet, page);
    static const std::vector<std::string> kNone;
    // Pages are numbered from 1, so page 0 and pages past the end select the shared empty list.
    // Both choices are const lvalues, so the reference binds without copying the lines.
    const std::vector<std::string>& lines =
        page >= 1 && page <= book->pages.size() ? book->pages[page - 1] : kNone;
    size_t room = PacketRoom(packet);
    // Two bytes are reserved for the count, written before the lines it describes.
    room = room >= 2 ? room - 2 : 0;
    size_t count = 0;
    for (; count < lines.size() && count < 0xFFFF; ++count) {
        // Each line costs its text up to the first NUL plus a terminator: "abc" takes 4 bytes.
        size_t need = strnlen(lines[count].c_str(), lines[count].size()) + 1;
        if (need > room) {
            break;
        }
        room -= need;
    }
    PacketAddShort(packet, static_cast<uint16_t>(count));
    for (size_t i = 0; i < count; ++i) {
        PacketAddTerminatedText(packet, lines[i]);
    }
}

void BuildMapPlotPacket(PacketSpan packet, uint32_t serial, uint8_t command, uint8_t value, uint16_t x,
                        uint16_t y) {
    PacketStart(packet, 0x56);
    PacketAddLong(packet, serial);
    PacketAddByte(packet, command);
    PacketAddByte(packet, value);
    // Window position (100, 50) is sent as (76, 19). Subtraction wraps at 16 bits, so x = 20 goes
    // out as 0xFFFC.
    PacketAddShort(packet, static_cast<uint16_t>(x - kMapFrameX));
    PacketAddShort(packet, static_cast<uint16_t>(y - kMapFrameY));
}
