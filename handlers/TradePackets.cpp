/*
 * Opens, closes and updates secure-trade windows according to the action byte of one server
 * packet. An open request names the partner mobile and two containers, and ends in a new
 * CTradeGump handed to CGumpManager. Later packets name a container instead, and
 * CTradeGump::ForContainer leads from it back to the window.
 */
#include "handlers/TradePackets.h"

#include "app/KVReport.h"
#include "app/WordLists.h"
#include "gump/CGumpManager.h"
#include "handlers/HandlerSupport.h"
#include "net/LoginBuilders.h"
#include "net/PacketReader.h"
#include "net/TradeBuilders.h"
#include "windows/CTradeGump.h"
#include "world/CObj.h"
#include "world/CObjectManager.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Type, length, action, three words and the name flag.
constexpr size_t kTradeHeader = 17;

// The IsContainer test must come before the static_cast, which checks nothing at run time. An
// unknown serial or another kind of object gives null.
CContainerObj* ContainerOf(uint32_t serial) {
    CDynamicObj* o = CObjectManager::FindObject(serial);
    return o && o->IsContainer() ? static_cast<CContainerObj*>(o) : nullptr;
}

} // namespace

void HandleSecureTradePacket(PacketSpan packet) {
    if (!LongEnough(packet, kTradeHeader, "HandleSecureTradePacket")) {
        return;
    }
    PacketReader r(packet);
    const uint8_t action = r.Byte();
    const uint32_t serial = r.Long();
    const uint32_t value1 = r.Long();
    const uint32_t value2 = r.Long();
    const bool hasName = r.Byte() != 0;
    if (!r.Ok()) {
        return;
    }
    switch (action) {
    case CTradeGump::kActionOpen: {
        CDynamicObj* partner = CObjectManager::FindObject(serial);
        if (!partner || !partner->IsMobile()) {
            return;
        }
        if (IsIgnored(serial)) {
            std::vector<uint8_t> decline(kTradeHeader);
            // The refusal carries value1, a container serial, since a close is addressed by
            // container and not by partner.
            BuildSecureTradePacket(decline, CTradeGump::kActionClose, value1, 0, 0);
            SendOnClientSock(decline);
            return;
        }
        std::string name;
        if (hasName) {
            const uint8_t* at = r.Current();
            // The name may lack a terminating zero, so the search stops at the packet's end and
            // the copy at kMaxNameLength.
            const size_t n = strnlen(reinterpret_cast<const char*>(at), r.Remaining());
            name.assign(reinterpret_cast<const char*>(at), std::min(n, CTradeGump::kMaxNameLength));
        }
        // One match on either container is enough to keep the existing window and drop the new
        // request.
        if (CTradeGump::ForContainer(ContainerOf(value1)) || CTradeGump::ForContainer(ContainerOf(value2))) {
            KVReport::warning("HandleSecureTradePacket: a trade over these containers is open already.\n");
            return;
        }
        auto* window = new CTradeGump(static_cast<CMobile*>(partner), value1, value2, name.c_str());
        CGumpManager::AddGump(window, nullptr);
        return;
    }
    case CTradeGump::kActionClose:
        if (CTradeGump* window = CTradeGump::ForContainer(ContainerOf(serial))) {
            delete window;
        }
        return;
    case CTradeGump::kActionStates:
        if (CTradeGump* window = CTradeGump::ForContainer(ContainerOf(serial))) {
            // Here value1 and value2 are the two states, with nonzero meaning set; in the open
            // action they are container serials.
            window->SetStates(value1 != 0, value2 != 0);
        }
        return;
    default:
        return;
    }
}
