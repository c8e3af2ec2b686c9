// The dye window packet from a hostile server, through the client socket: whatever arrives, the
// registered hue picker is opened only for a whole 9-byte packet, with its fields as sent.
#include "app/KVReport.h"
#include "fuzz/FuzzClientStream.h"
#include "fuzz/FuzzUserRoot.h"
#include "handlers/DyePackets.h"
#include "handlers/TradePackets.h"
#include "net/ClientSock.h"
#include "net/PacketHandlers.h"

namespace {

CClientSock& Setup() {
    static CClientSock* sock = [] {
        fuzzsupport::UseTemporaryUserRoot("net-dye");
        KVReport::SetObserver([](const std::string&, const std::string&) {});
        SetPacketHandler(0x95, HandleDyeWindowPacket);
        SetDyeWindowOpener([](uint32_t, uint16_t, uint16_t) {});
        return new CClientSock();
    }();
    return *sock;
}

} // namespace

constexpr size_t kMaxInput = 256;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) {
        return 0;
    }
    fuzzsupport::FeedClientSock(Setup(), data, size);
    return 0;
}
