// Field reads and writes of packets: the input is a received packet and a list of reads, then a
// list of writes into a buffer of a size the input chooses. Every read inside the packet's body
// must give the bytes there (big-endian) and every read past it must be refused; a write must
// never take the running length past the buffer.
#include "net/Packet.h"
#include "net/PacketReader.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

uint32_t BigEndian(const uint8_t* p, size_t count) {
    uint32_t v = 0;
    for (size_t i = 0; i < count; ++i) {
        v = v << 8 | p[i];
    }
    return v;
}

void Reads(const std::vector<uint8_t>& packet, const uint8_t* ops, size_t count) {
    const ConstPacketSpan span(packet);
    const size_t body = PacketBodyOffset(span);
    PacketReader reader(span);
    size_t offset = 0;      // the PacketGet* offset, from the body's start
    size_t readerAt = body; // where the bounded reader should stand
    bool readerOk = body <= packet.size();
    for (size_t i = 0; i < count; ++i) {
        const size_t size = ops[i] & 3 ? (ops[i] & 3) == 3 ? 4 : ops[i] & 3 : ops[i] >> 2;
        const bool fits = body <= packet.size() && offset + size <= packet.size() - body;
        const uint32_t expected = fits && size <= 4 ? BigEndian(packet.data() + body + offset, size) : 0;
        bool ok = false;
        uint32_t value = 0;
        switch (ops[i] & 3) {
        case 1: {
            uint8_t v;
            ok = PacketGetByte(span, offset, v);
            value = v;
            if (reader.Byte() != (readerOk && readerAt < packet.size() ? packet[readerAt] : 0)) {
                __builtin_trap();
            }
            break;
        }
        case 2: {
            uint16_t v;
            ok = PacketGetShort(span, offset, v);
            value = v;
            (void)reader.Short();
            break;
        }
        case 3:
            ok = PacketGetLong(span, offset, value);
            (void)reader.Long();
            break;
        default: {
            const uint8_t* data = nullptr;
            const size_t before = offset;
            // A zero-byte read gives 0 whether refused or not.
            ok = PacketGetData(span, offset, data, size) == size && (size == 0 ? fits : data != nullptr);
            if (ok && size && data != packet.data() + body + before) {
                __builtin_trap();
            }
            reader.Skip(size);
            break;
        }
        }
        if (readerOk && readerAt + size <= packet.size()) {
            readerAt += size;
        } else {
            readerOk = false;
        }
        if (ok != fits || (ok && (ops[i] & 3) && value != expected) || reader.Ok() != readerOk) {
            __builtin_trap();
        }
    }
}

void Writes(size_t room, uint8_t type, const uint8_t* ops, size_t count) {
    std::vector<uint8_t> buffer(room + 8, 0xEE);
    const PacketSpan span(buffer.data(), room);
    PacketStart(span, type);
    for (size_t i = 0; i < count; ++i) {
        const uint16_t before = PacketGetLength(span);
        uint16_t after = 0;
        size_t size = 0;
        switch (ops[i] & 3) {
        case 0:
            after = PacketAddByte(span, ops[i]);
            size = 1;
            break;
        case 1:
            after = PacketAddShort(span, ops[i]);
            size = 2;
            break;
        case 2:
            after = PacketAddLong(span, ops[i]);
            size = 4;
            break;
        default:
            size = ops[i] >> 2;
            after = PacketAddData(span, ops, size < count ? size : count);
            size = size < count ? size : count;
            break;
        }
        if (after > room || (after != before && after != before + size)) {
            __builtin_trap();
        }
    }
    for (size_t i = room; i < buffer.size(); ++i) {
        if (buffer[i] != 0xEE) {
            __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) {
        return 0;
    }
    const size_t packetLength = data[0] < size - 3 ? data[0] : size - 3;
    const size_t readCount = data[1] % 32;
    const size_t room = data[2];
    data += 3;
    size -= 3;
    std::vector<uint8_t> packet(data, data + packetLength);
    const uint8_t* ops = data + packetLength;
    const size_t opCount = size - packetLength;
    const size_t reads = readCount < opCount ? readCount : opCount;
    Reads(packet, ops, reads);
    Writes(room, packet.empty() ? 0 : packet[0], ops + reads, opCount - reads);
    return 0;
}
