#pragma once
// Client packets of the book and map windows: the book header 0x93, the page request and the
// written pages 0x66, and the map-pin edit 0x56.
#include "net/Packet.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr size_t kBookHeaderLength = 99;
inline constexpr size_t kMapPlotLength = 11;
inline constexpr uint16_t kMapFrameX = 24;
inline constexpr uint16_t kMapFrameY = 31;

// What 0x66 sends of a book window: the book's serial and its pages' lines.
struct BookPages {
    uint32_t serial = 0;
    std::vector<std::vector<std::string>> pages; // page number n is pages[n - 1]
};

void BuildBookHeaderPacket(PacketSpan packet, uint32_t serial, std::string_view title,
                           std::string_view author);
void BuildBookPageRequestPacket(PacketSpan packet, uint32_t serial, uint16_t page);
// Without a book (null) only the type and length are written; a page the book does not have is
// sent with no lines. Lines that no longer fit the 16-bit length are not counted or sent.
void BuildBookPagesPacket(PacketSpan packet, const BookPages* book, uint16_t page);
// x and y are map-window coordinates; the window's frame is taken off them.
void BuildMapPlotPacket(PacketSpan packet, uint32_t serial, uint8_t command, uint8_t value, uint16_t x,
                        uint16_t y);
