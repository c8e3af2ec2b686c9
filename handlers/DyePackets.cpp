// The dye window packet 0x95: the server asks for a hue for an item being dyed. The hue picker
// belongs to the screens above; it is reached through the opener the shell registers.
#include "handlers/DyePackets.h"

#include "app/KVReport.h"
#include "handlers/TradePackets.h"
#include "net/PacketReader.h"

#include <utility>

namespace {

constexpr size_t kDyeLength = 9;

DyeWindowOpener opener;

} // namespace

void SetDyeWindowOpener(DyeWindowOpener open) {
    opener = std::move(open);
}

void HandleDyeWindowPacket(PacketSpan packet) {
    if (packet.size() != kDyeLength) {
        KVReport::warning("HandleDyeWindowPacket: packet of %zu bytes, the dye window is %zu.\n",
                          packet.size(), kDyeLength);
        return;
    }
    PacketReader r(packet);
    const uint32_t serial = r.Long();
    const uint16_t value = r.Short();
    const uint16_t graphic = r.Short();
    if (!r.Ok()) {
        return;
    }
    if (!opener) {
        KVReport::warning("HandleDyeWindowPacket: no hue picker to open for 0x%08X.\n", serial);
        return;
    }
    opener(serial, value, graphic);
}
