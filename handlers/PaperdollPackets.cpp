// The server opens a mobile's paperdoll (0x88): the serial, the 60-byte title text and a flag
// byte. Only a known mobile gets one; its open paperdoll is restored and raised instead of a
// second.
#include "app/KVReport.h"
#include "handlers/HandlerSupport.h"
#include "handlers/TradePackets.h"
#include "net/PacketReader.h"
#include "windows/CPaperdollGump.h"
#include "world/CObj.h"
#include "world/CObjectManager.h"
#include "world/CPlayerMobile.h"

#include <string>

namespace {
constexpr size_t kOpenPaperdollLength = 66;
constexpr size_t kTitleBytes = 60;
} // namespace

void HandleOpenPaperdollPacket(PacketSpan packet) {
    if (!LongEnough(packet, kOpenPaperdollLength, "HandleOpenPaperdollPacket")) {
        return;
    }
    PacketReader r(packet);
    const uint32_t serial = r.Long();
    const std::string title = r.FixedString(kTitleBytes);
    const uint8_t flag = r.Byte();
    if (!r.Ok()) {
        KVReport::warning("HandleOpenPaperdollPacket: the packet ends inside its fields.\n");
        return;
    }
    CDynamicObj* object =
        pPlayerObject && serial == pPlayerObject->serial ? pPlayerObject : CObjectManager::FindObject(serial);
    if (!object || !object->IsMobile()) {
        return;
    }
    OpenPaperdoll(static_cast<CMobile*>(object), title.c_str(), flag);
}
