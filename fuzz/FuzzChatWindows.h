#pragma once
// Where the chat windows of the chat fuzz targets open. A window opens where the last one was
// closed; rather than whatever the previous run left, the input's last byte picks that earlier
// window: one of a few places and sizes (with or without a moved divider, minimized or not), or,
// rarely, none, when it opens at its full default size. Earlier windows are small, as the
// resizes leave them, so that most runs draw little (their pictures fit the allocator's pooled
// sizes rather than taking a fresh mapping each).
#include "chat/ChatGump.h"

#include <cstddef>
#include <cstdint>

namespace fuzzsupport {

inline ChatGeometry EarlierChatWindow(const uint8_t* data, size_t size) {
    const uint8_t pick = size > 0 ? data[size - 1] : 0;
    if (pick == 0xFF) {
        return ChatGeometry{};
    }
    constexpr ChatGeometry kEarlier[] = {
        {10, 10, 120, 100, 0, 0, 0},
        {40, 30, 200, 150, 80, 50, 0},
        {20, 20, 1, 1, 0, 0, 0},
        {0, 0, 250, 250, 120, 100, 0},
    };
    ChatGeometry g = kEarlier[pick & 3];
    g.minimized = (pick >> 2) & 1;
    return g;
}

} // namespace fuzzsupport
