/*
 * Turns the GM queue's page packet into a GMPage and hands it to ShowGMPage. The call id is looked
 * at first: kGMPageNone means an empty queue, and nothing after it is read. Otherwise the fields
 * are read in packet order, and one check before the message covers all of them.
 */
#include "handlers/GMPagePackets.h"

#include "app/KVReport.h"
#include "chat/GMPage.h"
#include "handlers/HandlerSupport.h"
#include "net/PacketReader.h"

#include <algorithm>

namespace {

// Type, length, four unread bytes and the call id.
constexpr size_t kPageHeader = 11;

// Takes all n bytes out of the packet even when only keep of them are stored, so the next field
// starts at the right place. With n 40 and keep 30, the last ten are read and discarded.
std::string Bytes(PacketReader& r, size_t n, size_t keep) {
    std::string out;
    for (size_t i = 0; i < n && r.Ok(); ++i) {
        const char c = static_cast<char>(r.Byte());
        if (out.size() < keep) {
            out.push_back(c);
        }
    }
    // A name ends at its first zero byte.
    out.resize(std::min(out.size(), out.find('\0')));
    return out;
}

} // namespace

void HandleGMPagePacket(PacketSpan packet) {
    if (!LongEnough(packet, kPageHeader, "HandleGMPagePacket")) {
        return;
    }
    PacketReader r(packet);
    r.Skip(4);
    GMPage page;
    page.callId = r.Long();
    if (r.Ok() && page.callId == kGMPageNone) {
        ShowEmptyGMQueue();
        return;
    }
    page.customerA = r.Long();
    page.customerB = r.Long();
    page.customerSerial = r.Long();
    page.customerName = Bytes(r, r.Byte(), kGMPageNameBytes);
    r.Skip(2);
    page.location = Bytes(r, r.Byte(), kGMPageLocationBytes);
    page.secondsWaiting = r.Long();
    page.facet = r.Short();
    page.x = r.Long();
    page.y = r.Long();
    page.z = static_cast<int32_t>(r.Long());
    page.volume = r.Long();
    page.rank = r.Long();
    r.Skip(4);
    page.pageType = r.Long();
    page.noJump = r.I8();
    for (int i = 0; i < 3; ++i) {
        page.language[i] = static_cast<char>(r.Byte());
    }
    const size_t units = r.Short();
    // Units are two bytes each, so a count of 20 needs 40 unread bytes.
    if (!r.Ok() || !r.Has(2 * units)) {
        KVReport::warning("HandleGMPagePacket: malformed packet of %zu bytes dropped.\n", packet.size());
        return;
    }
    for (size_t i = 0; i < units; ++i) {
        const char16_t c = static_cast<char16_t>(r.U16LE());
        if (c == 0) {
            r.Skip(2 * (units - i - 1));
            break;
        }
        page.message.push_back(c);
    }
    ShowGMPage(page);
}
