// Spellbook packets from a hostile server: the bytes are cut into packets by the client socket
// and dispatched to the open-container, contents, add-to-container and delete handlers, with the
// spellbook windows made and redrawn as the shell wires them; the open books are then paged,
// clicked, double-clicked (casting) and dragged from at points the input gives, which lets spell
// icons out onto the desktop. Each run starts from the same world: the player and one spellbook.
#include "app/KVReport.h"
#include "fuzz/FuzzArt.h"
#include "fuzz/FuzzClientStream.h"
#include "fuzz/FuzzPacketWorld.h"
#include "fuzz/FuzzUserRoot.h"
#include "gump/CGump.h"
#include "gump/CGumpManager.h"
#include "gump/GumpHooks.h"
#include "handlers/ContainerPackets.h"
#include "handlers/ObjectPackets.h"
#include "net/ClientSock.h"
#include "net/PacketHandlers.h"
#include "render/RecordSource.h"
#include "windows/CContainerGump.h"
#include "windows/CSpellIconGump.h"
#include "windows/CSpellbookGump.h"
#include "windows/Spells.h"
#include "world/CObjectManager.h"
#include "world/TileData.h"
#include "world/WorldHooks.h"

#include <vector>

namespace {

constexpr int kX = 1000;
constexpr int kY = 1000;
constexpr uint32_t kPlayerSerial = 1;
constexpr uint32_t kBookSerial = 0x40000001;
constexpr uint16_t kBookGraphic = 3834;
constexpr int kArtSide = 24;

// The book, its bookmark, tabs, corners, minimised picture and divider, and the first icons.
constexpr uint32_t kArts[] = {2220, 2221, 2222, 2223, 2224, 2225, 2226, 2227, 2228, 2229, 2230, 2231,
                              2232, 2234, 2235, 2236, 2101, 2240, 2241, 2242, 2243, 2248, 2263, 2303};

constexpr fuzzsupport::HandlerRegistration kHandlers[] = {
    {0x24, HandleOpenContainerPacket},     {0x25, HandleAddToContainerPacket},
    {0x3C, HandleContainerContentsPacket}, {0x1A, HandleWorldItemPacket},
    {0x1D, HandleDeleteObjectPacket},
};

MemoryRecordSource gumpArt;

CClientSock& Setup() {
    static CClientSock* sock = [] {
        fuzzsupport::UseTemporaryUserRoot("net-spellbook");
        fuzzsupport::RegisterQuietHandlers(kHandlers);
        fuzzsupport::PutSquareGumpArts(gumpArt, kArts, kArtSide);
        SetGumpArtRecordSource(&gumpArt);
        TileData::MutableItem(kBookGraphic).flags = TileFlags::Container;
        ContainerPacketHooks& hooks = GetContainerPacketHooks();
        hooks.openSpellbook = CSpellbookGump::Open;
        hooks.redrawSpellbook = CSpellbookGump::Redraw;
        WorldHooks& world = GetWorldHooks();
        world.ItemEnteredContainer = [](CContainerObj* box, CDynamicObj*, ContainerKind) {
            CSpellbookGump::Redraw(box ? box->pContainerGump : nullptr);
        };
        world.ItemLeftContainer = [](CContainerObj* box, CDynamicObj*) {
            CSpellbookGump::Redraw(box ? box->pContainerGump : nullptr);
        };
        fuzzsupport::DeleteGumpsTheWorldDrops();
        GetGumpHooks().ownerIsContainer = [](const CObj* o) { return o->IsContainer(); };
        fuzzsupport::PlacePlayer(kPlayerSerial, kX, kY);
        return new CClientSock();
    }();
    return *sock;
}

void FreshWorld() {
    CGumpManager::ResetForTests();
    RegisterContainerWindowFactory();
    CContainerGump::ResetForTests();
    fuzzsupport::ReleaseAllButPlayer();
    auto* book = new CContainerObj(kBookSerial, kBookGraphic, 0);
    book->x = kX;
    book->y = kY + 1;
    book->notInWorld = 0;
    LastCastSpell = -1;
}

void PlayWithBooks(const uint8_t* data, size_t size) {
    std::vector<CGump*> windows;
    for (CGump* g = CGumpManager::pHead; g && IsLiveGump(g); g = g->pNext) {
        if (g->IsSpellbookGump() || g->IsSpellIconGump()) {
            windows.push_back(g);
        }
    }
    size_t at = 0;
    for (CGump* g : windows) {
        if (at + 3 > size) {
            break;
        }
        const int x = data[at] + static_cast<int8_t>(data[at + 2]);
        const int y = data[at + 1];
        const uint8_t turns = data[at + 2];
        at += 3;
        if (!IsLiveGump(g)) {
            continue;
        }
        if (g->IsSpellbookGump()) {
            auto* book = static_cast<CSpellbookGump*>(g);
            for (int i = 0; i < (turns & 7); ++i) {
                (turns & 8) ? book->PrevPage() : book->NextPage();
            }
            book->OnClick(x, y);
            book->HandleLButtonDown(x, y);
            book->HandleMouseDrag(x + (turns >> 4), y + (turns >> 4));
            if (IsLiveGump(book)) {
                book->HandleLButtonUp(x, y);
                book->OnDoubleClick(x, y);
                book->ListedSpellAt(x, y);
                book->IconSpellAt(x, y);
            }
        } else {
            g->HandleLButtonDown(x, y);
            g->HandleMouseDrag(x + 3, y);
            g->HandleLButtonUp(x, y);
            g->HandleMouseTick();
        }
    }
}

} // namespace

// A run is a stream of packets; longer streams only repeat what shorter ones reach, slower.
constexpr size_t kMaxInput = 512;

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
