#include "net/ClientSock.h"

#include "app/KVReport.h"
#include "net/Huffman.h"
#include "net/NetHooks.h"
#include "net/PacketHandlers.h"

#include <array>
#include <cstring>
#include <initializer_list>

namespace {

// The cases of the dispatch: the types that go to their handler, by handler group. Every other
// type is cut by the splitter and has no effect; 0x33 pauses and resumes dispatch (below).
constexpr std::array<bool, 256> MakeDispatchedSet() {
    std::array<bool, 256> set{};
    auto add = [&set](std::initializer_list<uint8_t> types) {
        for (uint8_t t : types) {
            set[t] = true;
        }
    };
    // The login server.
    add({0x53, 0x5C, 0x81, 0x82, 0x85, 0x86, 0x8C, 0xA8, 0xA9});
    // Entering the world.
    add({0x1B, 0x55, 0x76, 0xB9, 0xBB, 0xBD, 0xBE});
    // Objects and movement.
    add({0x1A, 0x1D, 0x20, 0x21, 0x22, 0x2E, 0x38, 0x6E, 0x77, 0x78, 0x89, 0x97, 0xAF, 0xC4});
    // Containers and items.
    add({0x23, 0x24, 0x25, 0x27, 0x28, 0x29, 0x3C});
    // Status, skills, combat.
    add({0x11, 0x15, 0x2C, 0x2D, 0x2F, 0x30, 0x31, 0x39, 0x3A, 0x72, 0xA1, 0xA2, 0xA3, 0xAA});
    // Speech, prompts, text windows.
    add({0x1C, 0x7C, 0x8B, 0x98, 0x9A, 0xA5, 0xA6, 0xAB, 0xB7, 0xC1, 0xC2});
    // World state, effects.
    add({0x4E, 0x4F, 0x54, 0x56, 0x57, 0x5B, 0x65, 0x6D, 0x70, 0x7B, 0x90, 0xBA, 0xBC, 0xC0});
    // Targets.
    add({0x6C, 0x99, 0xB4});
    // Trade, shops, books, boards, paperdoll, dyes.
    add({0x3B, 0x66, 0x6F, 0x71, 0x74, 0x88, 0x93, 0x95, 0x9E});
    // The extended command.
    add({0xBF});
    // World editing.
    add({0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x92, 0x94});
    // Server-described gumps.
    add({0xB0});
    // Unicode speech and the character profile (in-game windows).
    add({0xAE, 0xB8});
    // Chat and the GM help queue.
    add({0xB2, 0xB3, 0xB5, 0xC3});
    // Accepted without effect (0x73: the server's echo of the keep-alive).
    add({0x69, 0x6A, 0x73});
    return set;
}

constexpr std::array<bool, 256> kDispatched = MakeDispatchedSet();

std::array<PacketHandler, 256> g_handlers = {};

uint8_t ByteAt(PacketSpan packet, size_t i) {
    return i < packet.size() ? packet[i] : 0;
}

// Hands a packet to the packet log and to its handler.
inline void Deliver(const NetHooks& hooks, PacketSpan packet) {
    if (hooks.packetDispatched) {
        hooks.packetDispatched(packet);
    }
    if (const PacketHandler handler = g_handlers[packet[0]]) {
        handler(packet);
    }
}

} // namespace

bool IsDispatchedType(uint8_t type) {
    return kDispatched[type];
}

bool SetPacketHandler(uint8_t type, PacketHandler handler) {
    if (!kDispatched[type]) {
        KVReport::error("SetPacketHandler: packet type 0x%02X is not dispatched to a handler.\n", type);
        return false;
    }
    g_handlers[type] = handler;
    return true;
}

PacketHandler GetPacketHandler(uint8_t type) {
    return g_handlers[type];
}

void ResetPacketHandlersForTests() {
    g_handlers.fill(nullptr);
}

void CClientSock::ProcessInput() {
    // A poll of this socket from inside one of its own handlers would cut the same bytes again.
    if (dispatching) {
        return;
    }
    dispatching = true;
    if (gameMode) {
        size_t out = static_cast<size_t>(inLen);
        const size_t consumed =
            HuffmanDecode(rawBuf, static_cast<size_t>(rawLen), huffBitPos, inBuf, out, kBufferSize);
        std::memmove(rawBuf, rawBuf + consumed, static_cast<size_t>(rawLen) - consumed);
        rawLen -= static_cast<int>(consumed);
        inLen = static_cast<int>(out);
        SplitPackets(inBuf, inLen);
    } else {
        SplitPackets(rawBuf, rawLen);
    }
    dispatching = false;
    // A handler replaced or dropped this socket: nothing works on it any more.
    if (retired) {
        delete this;
    }
}

void CClientSock::DropInput(const char* why, unsigned value) {
    KVReport::error("CClientSock::ProcessInput: %s 0x%X; closing the connection.\n", why, value);
    Close();
    DiscardReceived();
    splitFailed = true;
}

void CClientSock::DiscardReceived() {
    rawLen = 0;
    inLen = 0;
    huffBitPos = 0;
    readOffset = 0;
    heldBytes = 0;
    removedBytes = 0;
    dispatchPaused = 0;
    groupedPackets.count = 0;
    groupedPackets.entries.clear();
}

// The buffer during a split: consumed bytes up to readOffset, then the held packets (heldBytes),
// then the bytes removed behind them (removedBytes), then what is still to be cut.
void CClientSock::SplitPackets(uint8_t* buffer, int& length) {
    splitBuffer = buffer;
    splitFailed = false;
    removedBytes = 0;
    // Held packets that leave no room for any more bytes, or for the rest of the length of a
    // variable packet behind them, could never be joined by more input: they are released as
    // when a packet does not fit behind them.
    auto heldFillBuffer = [&] {
        return heldBytes > 0 && static_cast<size_t>(length - readOffset - removedBytes) >= kBufferSize;
    };
    auto forceRelease = [&] {
        dispatchPaused = 0;
        ReleaseGroupedPackets();
        return !retired;
    };
    const NetHooks& hooks = GetNetHooks();
    for (;;) {
        // While dispatch runs and nothing is held, packets are cut and handed on with the cursor
        // in locals; it is written back before anything outside the splitter runs and read
        // again after, and everything else (a pause, an error, an unfinished packet) goes to
        // the general path below.
        if (dispatchPaused == 0 && heldBytes == 0 && removedBytes == 0) {
            uint8_t* p = buffer + readOffset;
            uint8_t* const end = buffer + length;
            bool ranOutside = false;
            while (p < end) {
                const uint8_t type = p[0];
                const uint16_t tableLength = PacketManager::TableLength(type);
                const bool outside = hooks.packetDispatched || g_handlers[type];
                if (tableLength == 1 && !outside) {
                    // The shortest packets step by a constant, so the next one's type can be
                    // read before this one's length arrives from the table.
                    ++p;
                    continue;
                }
                size_t packetLength = tableLength;
                if (tableLength == kPacketVariable) {
                    if (end - p < 3) {
                        break;
                    }
                    packetLength = static_cast<size_t>((p[1] << 8) | p[2]);
                    if (packetLength < 3) {
                        break; // refused below
                    }
                } else if (tableLength == 0 || type == 0x33) {
                    break; // an unknown type or a pause: below
                }
                if (static_cast<size_t>(end - p) < packetLength) {
                    break;
                }
                if (tableLength == kPacketVariable) {
                    const uint16_t hostLength = static_cast<uint16_t>(packetLength);
                    std::memcpy(p + 1, &hostLength, 2);
                }
                if (outside) {
                    readOffset = static_cast<int>(p - buffer);
                    Deliver(hooks, PacketSpan(p, packetLength));
                    if (splitFailed || retired) {
                        return;
                    }
                    readOffset += static_cast<int>(packetLength);
                    ranOutside = true;
                    break;
                }
                p += packetLength;
            }
            if (ranOutside) {
                continue;
            }
            readOffset = static_cast<int>(p - buffer);
        }
        const int at = readOffset + heldBytes + removedBytes;
        if (at >= length) {
            if (heldFillBuffer()) {
                if (!forceRelease()) {
                    return;
                }
                continue;
            }
            break;
        }
        const size_t available = static_cast<size_t>(length - at);
        uint8_t* p = buffer + at;
        const uint8_t type = p[0];
        if (!PacketManager::HasRow(type)) {
            DropInput("received a packet of unknown type", type);
            return;
        }
        const uint16_t tableLength = PacketManager::TableLength(type);
        const bool variable = tableLength == kPacketVariable;
        size_t packetLength = tableLength;
        if (variable) {
            if (available < 3) {
                if (heldFillBuffer()) {
                    if (!forceRelease()) {
                        return;
                    }
                    continue;
                }
                break;
            }
            packetLength = static_cast<size_t>((p[1] << 8) | p[2]);
            if (packetLength < 3 || packetLength > kBufferSize) {
                DropInput("received a packet with a bad length, type", type);
                return;
            }
        }
        // A packet that could never fit behind the held ones releases them first.
        if (static_cast<size_t>(heldBytes) + packetLength > kBufferSize) {
            if (!forceRelease()) {
                return;
            }
            continue;
        }
        if (available < packetLength) {
            break; // incomplete: wait for the rest
        }
        if (variable) {
            const uint16_t hostLength = static_cast<uint16_t>(packetLength);
            std::memcpy(p + 1, &hostLength, 2);
        }
        const bool wasPaused = dispatchPaused != 0;
        if (wasPaused && removedBytes > 0) {
            // Held packets lie back to back: this one closes the gap behind the others.
            uint8_t* heldEnd = buffer + readOffset + heldBytes;
            std::memmove(heldEnd, p, packetLength);
            p = heldEnd;
        }
        DispatchPacket(PacketSpan(p, packetLength));
        if (splitFailed || retired) {
            return;
        }
        if (!wasPaused) {
            readOffset += static_cast<int>(packetLength);
        }
    }
    // Compact once: close the gap behind the held packets, then move what is left (held packets
    // first) to the front of the buffer.
    if (removedBytes > 0) {
        const int heldEnd = readOffset + heldBytes;
        const int rest = heldEnd + removedBytes;
        std::memmove(buffer + heldEnd, buffer + rest, static_cast<size_t>(length - rest));
        length -= removedBytes;
        removedBytes = 0;
    }
    if (readOffset > 0) {
        std::memmove(buffer, buffer + readOffset, static_cast<size_t>(length - readOffset));
        length -= readOffset;
        readOffset = 0;
    }
}

void CClientSock::DispatchPacket(PacketSpan packet) {
    if (packet.empty()) {
        return;
    }
    const uint8_t type = packet[0];
    if (dispatchPaused) {
        if (type != 0x33) {
            GroupPacket(packet);
        } else if (ByteAt(packet, 1) == 0) {
            dispatchPaused = 0;
            heldBytes += 2; // the resume packet goes with the held ones
            ReleaseGroupedPackets();
        } else {
            removedBytes += 2; // a second pause while paused: removed, without effect
        }
        return;
    }
    if (type == 0x33) {
        if (ByteAt(packet, 1) != 0) {
            dispatchPaused = 1;
        }
        return;
    }
    Deliver(GetNetHooks(), packet);
}

void CClientSock::GroupPacket(PacketSpan packet) {
    if (!splitBuffer) {
        return;
    }
    const uint8_t* region = splitBuffer + readOffset;
    if (packet.data() < region || packet.data() + packet.size() > splitBuffer + kBufferSize) {
        return;
    }
    GroupedPackets& g = groupedPackets;
    if (g.count == g.capacity) {
        g.capacity = g.capacity == 0 ? GroupedPackets::kFirstCapacity : g.capacity * 2;
        g.entries.reserve(static_cast<size_t>(g.capacity));
    }
    const ptrdiff_t offset = packet.data() - region;
    if (offset > 0xFFFF || packet.size() > 0xFFFF) {
        return;
    }
    g.entries.push_back({static_cast<uint16_t>(offset), static_cast<uint16_t>(packet.size())});
    ++g.count;
    heldBytes += static_cast<int>(packet.size());
}

void CClientSock::ReleaseGroupedPackets() {
    GroupedPackets& g = groupedPackets;
    if (splitBuffer) {
        const NetHooks& hooks = GetNetHooks();
        for (int i = 0; i < g.count; ++i) {
            const GroupedPackets::Entry e = g.entries[static_cast<size_t>(i)];
            const PacketSpan packet(splitBuffer + readOffset + e.offset, e.length);
            // Only a pause changes how the rest is dispatched; the others go straight on.
            if (packet[0] == 0x33 || dispatchPaused) {
                DispatchPacket(packet);
            } else if (hooks.packetDispatched || g_handlers[packet[0]]) {
                Deliver(hooks, packet);
            } else {
                continue;
            }
            if (retired) {
                return; // a handler let this socket go: it is deleted as it stands
            }
        }
    }
    g.count = 0;
    g.entries.clear();
    // The held bytes go, and with them any removed behind them.
    readOffset += heldBytes + removedBytes;
    heldBytes = 0;
    removedBytes = 0;
}
