#include "handlers/GumpPackets.h"

#include "app/ByteReader.h"
#include "app/KVReport.h"
#include "gump/CGumpManager.h"
#include "gump/GenericGump.h"
#include "render/GraphicManager.h"

#include <algorithm>

namespace {

// Type byte and 16-bit length.
constexpr size_t kHeaderBytes = 3;
// Server gumps held at once. A server shows a player a handful of gumps at a time (a menu, a
// dialogue, a few panels); 32 lies far above that. With each layout's own budget this keeps a
// flood of gump packets to a bounded amount of memory: a gump past the limit is refused.
constexpr size_t kMaxServerGumps = 32;

size_t OpenServerGumps() {
    size_t open = 0;
    for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
        open += g->IsGenericGump() ? 1 : 0;
    }
    return open;
}

} // namespace

bool ParseGenericGumpPacket(ConstPacketSpan packet, GenericGumpPacket& out) {
    ByteReader r(packet);
    r.Skip(kHeaderBytes);
    out.serial = r.U32BE();
    out.gumpId = r.U32BE();
    out.x = static_cast<int32_t>(r.U32BE());
    out.y = static_cast<int32_t>(r.U32BE());
    const uint16_t layoutLength = r.U16BE();
    if (!r.Ok() || !r.Has(layoutLength)) {
        KVReport::warning(
            "HandleGenericGumpPacket: a layout of %u bytes does not fit a packet of %zu bytes; the "
            "gump is dropped.\n",
            static_cast<unsigned>(layoutLength), packet.size());
        return false;
    }
    const char* layout = reinterpret_cast<const char*>(r.Current());
    out.layout.assign(layout, std::find(layout, layout + layoutLength, '\0'));
    r.Skip(layoutLength);
    const uint16_t lineCount = r.U16BE();
    if (!r.Ok()) {
        KVReport::warning("HandleGenericGumpPacket: the packet ends before its text-line count; the gump is "
                          "dropped.\n");
        return false;
    }
    out.lines.clear();
    out.lines.reserve(std::min<size_t>(lineCount, r.Remaining() / 2));
    for (uint16_t i = 0; i < lineCount; ++i) {
        const uint16_t length = r.U16BE();
        if (!r.Ok() || !r.Has(static_cast<size_t>(length) * 2)) {
            KVReport::warning(
                "HandleGenericGumpPacket: text line %u of %u does not fit the packet; the gump is "
                "dropped.\n",
                static_cast<unsigned>(i), static_cast<unsigned>(lineCount));
            return false;
        }
        std::u16string line;
        line.reserve(length);
        for (uint16_t k = 0; k < length; ++k) {
            const char16_t c = static_cast<char16_t>(r.U16BE());
            if (c == 0) {
                r.Skip(static_cast<size_t>(length - k - 1) * 2);
                break;
            }
            line += c;
        }
        out.lines.push_back(std::move(line));
    }
    return true;
}

void HandleGenericGumpPacket(PacketSpan packet) {
    GenericGumpPacket parsed;
    if (!ParseGenericGumpPacket(packet, parsed)) {
        return;
    }
    if (const size_t open = OpenServerGumps(); open >= kMaxServerGumps) {
        KVReport::warning("HandleGenericGumpPacket: %zu server gumps are open; gump 0x%08X is refused.\n",
                          open, parsed.gumpId);
        return;
    }
    // The position is kept inside the client area, so the gump can always be reached.
    const int maxX = std::max(GraphicManager::GetClientWidth() - 1, 0);
    const int maxY = std::max(GraphicManager::GetClientHeight() - 1, 0);
    new GenericGump(std::clamp(parsed.x, 0, maxX), std::clamp(parsed.y, 0, maxY), parsed.layout, parsed.lines,
                    parsed.serial, parsed.gumpId);
}
