#include "handlers/ProfilePackets.h"

#include "app/KVReport.h"
#include "gump/CGumpManager.h"
#include "handlers/HandlerSupport.h"
#include "net/PacketReader.h"
#include "windows/CProfileGump.h"
#include "world/CPlayerMobile.h"

#include <string>

namespace {

// Type, length and serial.
constexpr size_t kProfileHeader = 7;

// A text of 8-bit characters up to its zero (or the packet's end), widened; at most the window's
// capacity is kept.
std::u16string NarrowText(PacketReader& r) {
    std::u16string out;
    while (r.Remaining() > 0) {
        const uint8_t c = r.Byte();
        if (c == 0) {
            break;
        }
        if (out.size() < CProfileGump::kMaxUnits) {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

// A text of big-endian UTF-16 units up to a zero unit (or the packet's end).
std::u16string WideText(PacketReader& r) {
    std::u16string out;
    while (r.Remaining() >= 2) {
        const uint16_t unit = r.Short();
        if (unit == 0) {
            break;
        }
        if (out.size() < CProfileGump::kMaxUnits) {
            out.push_back(static_cast<char16_t>(unit));
        }
    }
    return out;
}

} // namespace

void HandleProfilePacket(PacketSpan packet) {
    if (!LongEnough(packet, kProfileHeader, "HandleProfilePacket")) {
        return;
    }
    PacketReader r(packet);
    const uint32_t serial = r.Long();
    const std::u16string title = NarrowText(r);
    const std::u16string fixedText = WideText(r);
    const std::u16string profileText = WideText(r);
    if (title.size() >= CProfileGump::kMaxUnits || fixedText.size() >= CProfileGump::kMaxUnits ||
        profileText.size() >= CProfileGump::kMaxUnits) {
        KVReport::warning("HandleProfilePacket: a text of the profile of 0x%08X is cut to %zu units.\n",
                          serial, CProfileGump::kMaxUnits);
    }
    if (FindProfileWindow(serial)) {
        return;
    }
    const bool own = pPlayerObject && pPlayerObject->serial == serial;
    CGumpManager::AddGump(new CProfileGump(title, fixedText, profileText, own, serial), nullptr);
}
