#pragma once
// A bounded reader over one received packet, positioned at the start of its fields (offset 1 of
// a fixed packet, 3 of a variable one). Reads beyond the packet's own length yield zero and mark
// the reader failed; a handler reads its fields and checks Ok() once.
#include "app/ByteReader.h"
#include "net/Packet.h"

class PacketReader : public ByteReader {
public:
    explicit PacketReader(ConstPacketSpan packet) : ByteReader(packet.data(), packet.size()) {
        Seek(PacketBodyOffset(packet));
    }
    uint8_t Byte() { return U8(); }
    uint16_t Short() { return U16BE(); }
    uint32_t Long() { return U32BE(); }
};
