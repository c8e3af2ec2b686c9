#include "net/PacketLog.h"

#include "app/KVReport.h"

#include <cstdio>

namespace {

// Account login, relay login, delete, play, the three character lists (the first one, the one
// after a deletion and the older combined list, each with the five characters' passwords), and
// character creation (which carries the character's password).
constexpr uint8_t kPasswordPackets[] = {0x80, 0x91, 0x83, 0x5D, 0xA9, 0x86, 0x81, 0x00};

} // namespace

bool PacketCarriesPassword(uint8_t type) {
    for (uint8_t t : kPasswordPackets) {
        if (t == type) {
            return true;
        }
    }
    return false;
}

std::string FormatPacketForLog(ConstPacketSpan packet, bool outgoing, size_t maxBytes) {
    std::string line = outgoing ? "out" : "in";
    if (packet.empty()) {
        return line + " (empty)";
    }
    char head[32];
    std::snprintf(head, sizeof head, " 0x%02X (%zu):", packet[0], packet.size());
    line += head;
    if (PacketCarriesPassword(packet[0])) {
        return line + " (hidden)";
    }
    size_t shown = packet.size() < maxBytes ? packet.size() : maxBytes;
    for (size_t i = 0; i < shown; ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, " %02X", packet[i]);
        line += byte;
    }
    if (shown < packet.size()) {
        line += " ...";
    }
    return line;
}

void LogPacket(ConstPacketSpan packet, bool outgoing) {
    KVReport::print("%s\n", FormatPacketForLog(packet, outgoing).c_str());
}
