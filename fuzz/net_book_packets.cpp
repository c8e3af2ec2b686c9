// The book packets from a hostile server, through the client socket: headers 0x93 that open (or
// renew) a book's window, pages 0x66 that fill it and deletions 0x1D that take the book away
// under an open window. After the stream the open books are clicked, typed into and turned as the
// input says, then closed (which sends what changed). Each run starts from the same world: the
// player and two books, no window.
#include "app/KVReport.h"
#include "fuzz/FuzzArt.h"
#include "fuzz/FuzzClientStream.h"
#include "fuzz/FuzzPacketWorld.h"
#include "fuzz/FuzzUserRoot.h"
#include "gump/CGump.h"
#include "gump/CGumpManager.h"
#include "handlers/ObjectPackets.h"
#include "handlers/TradePackets.h"
#include "net/ClientSock.h"
#include "net/PacketHandlers.h"
#include "platform/MessageBox.h"
#include "render/RecordSource.h"
#include "windows/CBookGump.h"
#include "world/CObjectManager.h"
#include "world/CPlayerMobile.h"
#include "world/MapManager.h"
#include "world/ObjectLists.h"
#include "world/WorldHooks.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kX = 1000;
constexpr int kY = 1000;
constexpr uint32_t kPlayerSerial = 1;
constexpr uint32_t kBookSerials[] = {0x40000500, 0x40000501};
constexpr uint32_t kBookArts[] = {510, 511, 512};
// Small pictures: the drawing is not what is fuzzed, and a picture the size of the real book
// would spend most of each run filling pixels.
constexpr int kArtSide = 40;
constexpr int kCornerSide = 12;

constexpr fuzzsupport::HandlerRegistration kHandlers[] = {
    {0x93, HandleBookHeaderPacket},
    {0x66, HandleBookPagesPacket},
    {0x1D, HandleDeleteObjectPacket},
};

MemoryRecordSource gumpArt;

CClientSock& Setup() {
    static CClientSock* sock = [] {
        fuzzsupport::UseTemporaryUserRoot("net-books");
        fuzzsupport::RegisterQuietHandlers(kHandlers);
        // No fonts are loaded: every text drawn would otherwise put a "Missing Font!" box on stderr.
        platform::SetMessageBoxSink([](const std::string&, const std::string&) {});
        for (uint32_t id : kBookArts) {
            const int side = id == 510 ? kArtSide : kCornerSide;
            gumpArt.Put(id, fuzzsupport::SquareGumpArt(side, 0x1234),
                        (static_cast<uint32_t>(side) << 16) | static_cast<uint32_t>(side));
        }
        SetGumpArtRecordSource(&gumpArt);
        WorldHooks& world = GetWorldHooks();
        world.ClearGumpOwner = [](CGump* g, CDynamicObj* object) {
            if (IsLiveGump(g) && g->pOwner == object) {
                g->pOwner = nullptr;
            }
        };
        fuzzsupport::PlacePlayer(kPlayerSerial, kX, kY);
        pClientSock = new CClientSock();
        return pClientSock;
    }();
    return *sock;
}

void FreshWorld() {
    CGumpManager::ResetForTests();
    for (bool again = true; again;) {
        again = false;
        for (CDynamicObj* o = pDynamicHead; o; o = o->dynNext) {
            if (o != pPlayerObject) {
                o->Release();
                again = true;
                break;
            }
        }
    }
    for (uint32_t serial : kBookSerials) {
        auto* book = new CDynamicObj(serial, 0xC0, 0);
        book->x = kX + 1;
        book->y = kY;
    }
    pClientSock->sendLen = 0;
}

void CheckPage(const BookPage& page) {
    if (page.lineCount > BookPage::kLines) {
        __builtin_trap();
    }
    for (const auto& line : page.lines) {
        if (strnlen(line, BookPage::kLineBytes) > static_cast<size_t>(BookPage::kMaxLineLength)) {
            __builtin_trap();
        }
    }
}

// Every page the book holds: those never written are all the one empty page.
void CheckPages(const CBookGump* book) {
    CheckPage(BookPageStore::Empty());
    for (size_t i = 0; i < book->pages.size(); ++i) {
        if (book->pages.Made(i)) {
            CheckPage(book->pages[i]);
        }
    }
}

// Every open book: a press where the input says, keys from the input, a turn, then closed.
void PlayWithBooks(const uint8_t* data, size_t size) {
    std::vector<CBookGump*> books;
    for (CGump* g = CGumpManager::pHead; g && IsLiveGump(g); g = g->pNext) {
        if (g->IsBookGump()) {
            books.push_back(static_cast<CBookGump*>(g));
        }
    }
    size_t at = 0;
    for (CBookGump* book : books) {
        if (!IsLiveGump(book)) {
            continue;
        }
        const int x = at < size ? data[at] * 2 % 400 : 230;
        const int y = at + 1 < size ? data[at + 1] : 40;
        book->HandleLButtonDown(x, y);
        book->HandleLButtonUp(x, y);
        for (size_t k = 0; k < 48 && at + 2 + k < size; ++k) {
            const uint8_t c = data[at + 2 + k];
            static constexpr int kMoves[] = {8,      13,     0xE021, 0xE022, 0xE023, 0xE024,
                                             0xE025, 0xE026, 0xE027, 0xE028, 0xE02E};
            book->HandleKey(c < 0x20 ? kMoves[c % 11] : c);
        }
        CheckPages(book);
        at += 50;
        book->NextPage();
        book->OnDoubleClick(book->width - 1, 0); // the last spread
        book->PrevPage();
        book->OnDoubleClick(0, 0);
        CheckPages(book);
        delete book;
    }
}

} // namespace

// A run is a stream of packets; longer streams only repeat what shorter ones reach, slower.
constexpr size_t kMaxInput = 1024;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) {
        return 0;
    }
    CClientSock& s = Setup();
    FreshWorld();
    fuzzsupport::FeedClientSock(s, data, size);
    PlayWithBooks(data, size);
    return 0;
}
