/*
 * Builds and reads packets in caller-supplied buffers. PacketStart writes the type and sets the
 * running length, then the PacketAdd functions go through Append, which copies bytes at that
 * length and moves it on. A variable packet keeps its length in its own bytes 1 and 2, while all
 * fixed packets share g_fixedLength, so only one fixed packet can be under construction at a time.
 * The PacketGet functions read by an offset counted from the body and check each read through At.
 */
#include "net/Packet.h"

#include "app/KVReport.h"

#include <cstring>

namespace {
constexpr uint16_t VAR = kPacketVariable;
} // namespace

// Indexed by the type byte, twenty entries to a row, so an entry added or removed shifts every
// later type. Type 0x80 is index 128, the ninth entry of the seventh row: 62 bytes, the same as
// kAccountLoginLength.
const uint16_t kPacketLengths[kPacketTypeCount] = {
    104, 5,   7,   VAR, 2,   5,   5,   7,   14,  5,   11,  266, VAR, 3,   VAR, 61,  215, VAR, VAR, 10,
    6,   9,   1,   VAR, VAR, VAR, VAR, 37,  VAR, 5,   4,   8,   19,  8,   3,   26,  7,   20,  5,   2,
    5,   1,   5,   2,   2,   17,  15,  10,  5,   1,   2,   2,   10,  653, VAR, 8,   7,   9,   VAR, VAR,
    VAR, 2,   37,  VAR, 201, VAR, VAR, 553, 713, 5,   VAR, 11,  73,  93,  5,   9,   VAR, VAR, 6,   2,
    VAR, VAR, VAR, 2,   12,  1,   11,  110, 106, VAR, VAR, 4,   2,   73,  VAR, 49,  5,   9,   15,  13,
    1,   4,   VAR, 21,  VAR, VAR, 3,   9,   19,  3,   14,  VAR, 28,  VAR, 5,   2,   VAR, 35,  16,  17,
    VAR, 9,   VAR, 2,   VAR, 13,  2,   VAR, 62,  VAR, 2,   39,  69,  2,   VAR, VAR, 66,  VAR, VAR, VAR,
    11,  VAR, VAR, VAR, 19,  65,  VAR, 99,  VAR, 9,   VAR, 2,   VAR, 26,  VAR, 258, 309, 51,  VAR, VAR,
    3,   9,   9,   9,   149, VAR, VAR, 4,   VAR, VAR, 5,   VAR, VAR, VAR, VAR, 13,  VAR, VAR, VAR, VAR,
    VAR, 64,  9,   VAR, VAR, 3,   6,   9,   3,   VAR, VAR, VAR, 36,  VAR, VAR, VAR, 6,
};

namespace {

// The running length of the fixed packet under construction.
uint16_t g_fixedLength = 0;

uint16_t HostShort(const uint8_t* p) {
    // The length field starts at byte 1, which need not be aligned for a 16-bit read, hence
    // memcpy. It is held in host byte order, unlike the values added to the body.
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

void SetHostShort(uint8_t* p, uint16_t v) {
    std::memcpy(p, &v, 2);
}

// Appends count bytes at the running length when they fit; returns the running length.
uint16_t Append(PacketSpan packet, const uint8_t* bytes, size_t count) {
    if (packet.empty()) {
        return 0;
    }
    const uint16_t length = PacketGetLength(packet);
    // A packet that was never started (or has no room for its length) takes nothing.
    if (length == 0 || length > packet.size() || count > packet.size() - length || length + count > 0xFFFF) {
        // What does not fit is dropped whole and the length stays unchanged, which is how a caller
        // can tell. A shorter value added later may still fit.
        return length;
    }
    if (count > 0) {
        std::memcpy(packet.data() + length, bytes, count);
    }
    const uint16_t next = static_cast<uint16_t>(length + count);
    PacketSetLength(packet, next);
    return next;
}

} // namespace

void PacketManager::startup() {
    KVReport::print("PacketManager::startup: begin.\n");
}

void PacketManager::shutdown() {
    // The main window's menu belongs to the platform layer's window, which frees it itself.
}

void PacketStart(PacketSpan packet, uint8_t type) {
    if (packet.empty()) {
        return;
    }
    packet[0] = type;
    if (PacketManager::IsVariable(type)) {
        // The starting length of 3 covers the type byte and the length field itself. A smaller
        // buffer gets no length, so PacketGetLength returns 0 and Append adds nothing.
        if (packet.size() >= 3) {
            SetHostShort(packet.data() + 1, 3);
        }
    } else {
        // The type byte is already counted; the rest of the buffer is not cleared.
        g_fixedLength = 1;
    }
}

uint16_t PacketAddByte(PacketSpan packet, uint8_t value) {
    return Append(packet, &value, 1);
}

uint16_t PacketAddShort(PacketSpan packet, uint16_t value) {
    // The highest byte goes first whatever the host order: 0x1234 is stored as 12 34.
    const uint8_t b[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    return Append(packet, b, 2);
}

uint16_t PacketAddLong(PacketSpan packet, uint32_t value) {
    const uint8_t b[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                          static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    return Append(packet, b, 4);
}

uint16_t PacketAddData(PacketSpan packet, const void* data, size_t count) {
    return Append(packet, static_cast<const uint8_t*>(data), count);
}

uint16_t PacketGetLength(ConstPacketSpan packet) {
    if (packet.empty()) {
        return 0;
    }
    if (PacketManager::IsVariable(packet[0])) {
        return packet.size() >= 3 ? HostShort(packet.data() + 1) : 0;
    }
    // For a fixed type this is the running length of the fixed packet last started or set,
    // whichever packet is passed in.
    return g_fixedLength;
}

void PacketSetLength(PacketSpan packet, uint16_t length) {
    if (packet.empty()) {
        return;
    }
    if (PacketManager::IsVariable(packet[0])) {
        if (packet.size() >= 3) {
            SetHostShort(packet.data() + 1, length);
        }
    } else {
        g_fixedLength = length;
    }
}

size_t PacketBodyOffset(ConstPacketSpan packet) {
    return !packet.empty() && PacketManager::IsVariable(packet[0]) ? 3 : 1;
}

namespace {

bool At(ConstPacketSpan packet, size_t offset, size_t count, size_t& at) {
    const size_t body = PacketBodyOffset(packet);
    // Each subtraction is reached only after the test before it has ruled out wrapping below zero.
    // In a 7-byte fixed packet the body starts at 1, so 4 bytes at offset 4 are refused: only 2
    // remain.
    if (body > packet.size() || offset > packet.size() - body || count > packet.size() - body - offset) {
        return false;
    }
    at = body + offset;
    return true;
}

} // namespace

bool PacketGetByte(ConstPacketSpan packet, size_t& offset, uint8_t& value) {
    size_t at;
    if (!At(packet, offset, 1, at)) {
        value = 0;
        return false;
    }
    value = packet[at];
    offset += 1;
    return true;
}

bool PacketGetShort(ConstPacketSpan packet, size_t& offset, uint16_t& value) {
    size_t at;
    // A failed read gives 0 and leaves the offset alone, so the caller must check the result to
    // tell it from a real 0.
    if (!At(packet, offset, 2, at)) {
        value = 0;
        return false;
    }
    value = static_cast<uint16_t>((packet[at] << 8) | packet[at + 1]);
    offset += 2;
    return true;
}

bool PacketGetLong(ConstPacketSpan packet, size_t& offset, uint32_t& value) {
    size_t at;
    if (!At(packet, offset, 4, at)) {
        value = 0;
        return false;
    }
    // Without the casts a byte of 0x80 or more would be shifted into the sign bit of an int.
    value = (static_cast<uint32_t>(packet[at]) << 24) | (static_cast<uint32_t>(packet[at + 1]) << 16) |
            (static_cast<uint32_t>(packet[at + 2]) << 8) | packet[at + 3];
    offset += 4;
    return true;
}

size_t PacketGetData(ConstPacketSpan packet, size_t& offset, const uint8_t*& data, size_t count) {
    size_t at;
    if (!At(packet, offset, count, at)) {
        data = nullptr;
        return 0;
    }
    // Points into the packet without copying, so it is valid only as long as the packet's buffer.
    // A successful read of 0 bytes also returns 0, but only a failed one sets data to null.
    data = packet.data() + at;
    offset += count;
    return count;
}
