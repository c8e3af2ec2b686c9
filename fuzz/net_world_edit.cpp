// The world-editing packets from a hostile server, with the god-client mode off and on: the first
// byte picks the packet type and the mode, the rest is the packet's body, framed as the client
// socket frames it (variable packets get their length). The in-memory edits are dropped after
// every run so each starts from the same state.
#include "app/CDHDCache.h"
#include "app/KVReport.h"
#include "handlers/WorldEditPackets.h"
#include "render/RenderReset.h"
#include "world/TileData.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Kind {
    uint8_t type;
    bool variable;
};
constexpr Kind kKinds[] = {{0x3E, false}, {0x3F, true},  {0x40, false}, {0x41, true}, {0x42, true},
                           {0x43, false}, {0x44, false}, {0x45, false}, {0x92, true}, {0x94, true}};
constexpr size_t kKindCount = sizeof kKinds / sizeof kKinds[0];

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = [] {
        KVReport::SetObserver([](const std::string&, const std::string&) {});
        ResetRenderForTests();
        TileData::Clear();
        return true;
    }();
    (void)once;
    if (size < 1 || size > 0xFFF0) {
        return 0;
    }
    const Kind kind = kKinds[(data[0] >> 1) % kKindCount];
    ForceGodClientModeForTests((data[0] & 1) != 0);
    std::vector<uint8_t> packet;
    packet.push_back(kind.type);
    if (kind.variable) {
        const size_t length = size - 1 + 3;
        packet.push_back(static_cast<uint8_t>(length >> 8));
        packet.push_back(static_cast<uint8_t>(length));
    }
    packet.insert(packet.end(), data + 1, data + size);
    HandleWorldEditPacket(PacketSpan(packet.data(), packet.size()));
    ResetGodClientModeForTests();
    CDHDCache::ResetForTests();
    return 0;
}
