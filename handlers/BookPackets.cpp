// The book packets: the header 0x93 opens a book's window (or renews the title and author of the
// open one) and the pages 0x66 fill it.
#include "app/KVReport.h"
#include "gump/CGump.h"
#include "gump/CGumpManager.h"
#include "handlers/HandlerSupport.h"
#include "handlers/TradePackets.h"
#include "net/PacketReader.h"
#include "windows/CBookGump.h"
#include "world/CObj.h"
#include "world/CObjectManager.h"
#include "world/CPlayerMobile.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// The sum of the fields: 1 type byte, 4 for the serial, 2 flags, 2 for the page count, 60 for the
// title and 30 for the author. A change to either text width must change this too.
constexpr size_t kHeaderLength = 99;
constexpr size_t kTitleBytes = 60;
constexpr size_t kAuthorBytes = 30;
constexpr size_t kPagesHeader = 9;
// The page number and line count, two bytes each: the least one page can take, since a page may
// have no lines.
constexpr size_t kPageHeader = 4;

// Compares with the player's serial before asking the object manager. Null means no such object,
// and both handlers then drop the packet without a warning.
CDynamicObj* BookObject(uint32_t serial) {
    if (pPlayerObject && serial == pPlayerObject->serial) {
        return pPlayerObject;
    }
    return CObjectManager::FindObject(serial);
}

// Returns the first live match in the window list. The spellbook test keeps the cast to CBookGump
// limited to plain book windows.
CBookGump* OpenBookOf(const CObj* book) {
    for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
        if (IsLiveGump(g) && g->IsBookGump() && !g->IsSpellbookGump() && g->pOwner == book) {
            return static_cast<CBookGump*>(g);
        }
    }
    return nullptr;
}

// A fixed text field: up to its first zero byte.
std::string FixedText(const uint8_t* bytes, size_t n) {
    return std::string(reinterpret_cast<const char*>(bytes),
                       strnlen(reinterpret_cast<const char*>(bytes), n));
}

} // namespace

void HandleBookHeaderPacket(PacketSpan packet) {
    // The length must match exactly, so the two fixed text fields read through Current() below lie
    // wholly inside the packet.
    if (packet.size() != kHeaderLength) {
        KVReport::warning("HandleBookHeaderPacket: packet of %zu bytes, the header is %zu.\n", packet.size(),
                          kHeaderLength);
        return;
    }
    PacketReader r(packet);
    const uint32_t serial = r.Long();
    const bool writable = r.Byte() != 0;
    const bool editable = r.Byte() != 0;
    const int pages = r.Short();
    const std::string title = FixedText(r.Current(), kTitleBytes);
    r.Skip(kTitleBytes);
    const std::string author = FixedText(r.Current(), kAuthorBytes);
    r.Skip(kAuthorBytes);
    if (!r.Ok()) {
        return;
    }
    CDynamicObj* book = BookObject(serial);
    if (!book) {
        return;
    }
    // With a window already open, only the title and author are renewed; the page count and both
    // flags of this packet are not applied to it.
    if (CBookGump* open = OpenBookOf(book)) {
        open->SetHeader(title.c_str(), author.c_str());
        return;
    }
    auto* window = new CBookGump(0, 0, CBookGump::kBookArt, book, title.c_str(), author.c_str(), pages,
                                 writable, editable);
    CGumpManager::AddGump(window, nullptr);
}

void HandleBookPagesPacket(PacketSpan packet) {
    if (!LongEnough(packet, kPagesHeader, "HandleBookPagesPacket")) {
        return;
    }
    PacketReader r(packet);
    const uint32_t serial = r.Long();
    const size_t count = r.Short();
    // Checks the claimed count before any page is stored. For example, 3 pages need at least 12
    // bytes after the header; with 11 left the whole packet is dropped.
    if (count * kPageHeader > r.Remaining()) {
        KVReport::warning("HandleBookPagesPacket: %zu pages do not fit a packet of %zu bytes.\n", count,
                          packet.size());
        return;
    }
    CDynamicObj* book = BookObject(serial);
    CBookGump* window = book ? OpenBookOf(book) : nullptr;
    if (!window) {
        return;
    }
    // Pages are stored one at a time as they are read, so when a later page is malformed the
    // earlier ones stay in the window.
    for (size_t i = 0; i < count; ++i) {
        const int number = r.Short();
        const size_t lineCount = r.Short();
        if (!r.Ok()) {
            KVReport::warning("HandleBookPagesPacket: packet of %zu bytes ends inside page %zu.\n",
                              packet.size(), i + 1);
            return;
        }
        std::vector<std::string> lines;
        for (size_t k = 0; k < lineCount; ++k) {
            const uint8_t* at = r.Current();
            const size_t room = r.Remaining();
            // A line must have its zero byte inside the packet. With nothing left to read the
            // search is skipped and the line counts as unterminated.
            const void* end = room ? std::memchr(at, 0, room) : nullptr;
            if (!end) {
                KVReport::warning("HandleBookPagesPacket: line %zu of page %d has no end.\n", k + 1, number);
                return;
            }
            const size_t n = static_cast<size_t>(static_cast<const uint8_t*>(end) - at);
            // Lines past the page's limit are not kept but are still walked over, so the reader
            // stands at the next page's number afterwards.
            if (lines.size() < static_cast<size_t>(BookPage::kLines)) {
                if (n > static_cast<size_t>(BookPage::kMaxLineLength)) {
                    KVReport::warning("HandleBookPagesPacket: line %zu of page %d is cut to %d characters.\n",
                                      k + 1, number, BookPage::kMaxLineLength);
                }
                lines.emplace_back(reinterpret_cast<const char*>(at), n);
            }
            // Steps over the text and its zero byte: "abc" has n = 3 and moves 4 bytes, an empty
            // line moves 1.
            r.Skip(n + 1);
        }
        if (lineCount > static_cast<size_t>(BookPage::kLines)) {
            KVReport::warning("HandleBookPagesPacket: page %d has %zu lines, %d are kept.\n", number,
                              lineCount, BookPage::kLines);
        }
        // A page number the window refuses costs only that page; its lines are already read, so
        // the loop goes on with the next.
        if (!window->StorePage(number, lines)) {
            KVReport::warning("HandleBookPagesPacket: page %d is not one of the window's.\n", number);
            continue;
        }
        // A read-only book is redrawn after each stored page, a writable one only if the stored
        // page is on view.
        if (!window->writable || window->PageShown(number)) {
            window->RedrawPages();
        }
    }
}
