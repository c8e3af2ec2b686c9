// The bulletin-board packets from a hostile server, through the client socket: 0x71 boards,
// message lines and whole messages, with the packets that fill the board with message items and
// take them away (0x25, 0x3C, 0x1D) in between. After the stream the open boards' lines are
// clicked, double-clicked and toggled, the message windows are typed into, replied to, posted
// and removed, and everything is closed. Each run starts from the same world: the player and a
// board holding four message items, no window.
#include "app/KVReport.h"
#include "app/Settings.h"
#include "fuzz/FuzzArt.h"
#include "fuzz/FuzzClientStream.h"
#include "fuzz/FuzzPacketWorld.h"
#include "fuzz/FuzzUserRoot.h"
#include "gump/CGump.h"
#include "gump/CGumpManager.h"
#include "handlers/ContainerPackets.h"
#include "handlers/ObjectPackets.h"
#include "handlers/TradePackets.h"
#include "net/ClientSock.h"
#include "net/PacketHandlers.h"
#include "render/RecordSource.h"
#include "windows/CBBGump.h"
#include "world/CObjectManager.h"
#include "world/CPlayerMobile.h"
#include "world/MapManager.h"
#include "world/ObjectLists.h"
#include "world/TileData.h"
#include "world/WorldHooks.h"

#include <vector>

namespace {

constexpr uint32_t kPlayerSerial = 1;
constexpr uint32_t kBoard = 0x40000800;
constexpr uint16_t kBoardGraphic = 0xC1;
constexpr uint16_t kMessageGraphic = 0xA0;
constexpr uint32_t kArts[] = {2170, 5401, 5411, 55,   56,   2088, 2080, 2081, 2082, 2083,
                              2084, 2085, 2091, 2094, 2101, 2179, 2180, 2181, 2182};
constexpr int kArtSide = 16;

constexpr fuzzsupport::HandlerRegistration kHandlers[] = {
    {0x71, HandleBulletinBoardPacket},
    {0x25, HandleAddToContainerPacket},
    {0x3C, HandleContainerContentsPacket},
    {0x1D, HandleDeleteObjectPacket},
};

// Kept at namespace scope because Setup hands out its address, which must stay valid for every
// later run.
MemoryRecordSource gumpArt;

// The lambda initialises a static, so the process-wide setup runs on the first call only and later
// calls return the same socket. FreshWorld uses the player and socket made here, so this has to
// run before it.
CClientSock& Setup() {
    static CClientSock* sock = [] {
        fuzzsupport::UseTemporaryUserRoot("net-board");
        fuzzsupport::RegisterQuietHandlers(kHandlers);
        fuzzsupport::PutSquareGumpArts(gumpArt, kArts, kArtSide);
        SetGumpArtRecordSource(&gumpArt);
        TileData::MutableItem(kBoardGraphic).flags = TileFlags::Container;
        WorldHooks& world = GetWorldHooks();
        fuzzsupport::DeleteGumpsTheWorldDrops();
        world.ClearGumpOwner = [](CGump* g, CDynamicObj* object) {
            // The live test comes first so that a pointer to a deleted window is never
            // dereferenced, and the owner is cleared only if it is still this object.
            if (IsLiveGump(g) && g->pOwner == object) {
                g->pOwner = nullptr;
            }
        };
        RegisterBulletinBoards();
        pPlayerObject = new CPlayerMobile(kPlayerSerial, 400, 0);
        MapManager::SetCenter(1000, 1000, 0, 0);
        settings.PlayerName = "Fuzz";
        pClientSock = new CClientSock();
        return pClientSock;
    }();
    return *sock;
}

void FreshWorld() {
    CGumpManager::ResetForTests();
    ResetBulletinBoardsForTests();
    // Releasing an object can unlink or free it, so its dynNext can't be followed afterwards; the
    // scan restarts from the head after each release and ends when a full pass finds nothing to
    // release. Contained objects are passed over, and the player is kept because Setup creates it
    // only once.
    for (bool again = true; again;) {
        again = false;
        for (CDynamicObj* o = pDynamicHead; o; o = o->dynNext) {
            if (o != pPlayerObject && !o->pContainer) {
                o->Release();
                again = true;
                break;
            }
        }
    }
    auto* board = new CContainerObj(kBoard, kBoardGraphic, 0);
    board->x = 1000;
    board->y = 1000;
    board->notInWorld = 0;
    // The messages get serials 0x40000801 to 0x40000804, right after the board's own, so packets
    // in the input can name them.
    for (uint32_t i = 1; i <= 4; ++i) {
        CObjectManager::AddToContainer(kBoard + i, kMessageGraphic, 0, 1, 0, 0, kBoard, 0);
    }
    pClientSock->sendLen = 0;
}

// Reads the same bytes that were fed to the socket, again from the start. One cursor is shared by
// all windows, so what one window consumes shifts the choices of the next; once the input runs
// out, next() yields 0.
void PlayWithBoards(const uint8_t* data, size_t size) {
    size_t at = 0;
    const auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    // The windows are gathered before any is used, because the callbacks below can open or delete
    // windows and would upset a walk along pNext. For the same reason each one is tested for life
    // again when its turn comes.
    std::vector<CGump*> windows;
    for (CGump* g = CGumpManager::pHead; g && IsLiveGump(g); g = g->pNext) {
        if (g->IsBBGump() || g->IsBBMsgGump()) {
            windows.push_back(g);
        }
    }
    for (CGump* g : windows) {
        if (!IsLiveGump(g)) {
            continue;
        }
        if (g->IsBBGump()) {
            auto* board = static_cast<CBBGump*>(g);
            for (CBBLineGump* line : board->Lines()) {
                if (!IsLiveGump(line)) {
                    continue;
                }
                line->ToggleThread(next() % 20, 2);
                line->HandleLButtonDown(40, 5);
                line->HandleLButtonUp(40, 5);
                line->HandleLButtonDown(40, 5);
                // The second release lands at x 0 to 29 instead of 40, so press and release
                // positions differ.
                line->HandleLButtonUp(next() % 30, 5);
            }
            BBScrollDownCallback(board);
            board->HandleScroll(next(), 255, nullptr);
            BBScrollCallback(board);
            // A window opened here is not in the list gathered above, so it gets no keys in this
            // run.
            if (next() & 1) {
                BBNewMessageCallback(board);
            }
            continue;
        }
        auto* message = static_cast<CBBMsgGump*>(g);
        // Stopping at the end of the input matters: next() would otherwise keep returning 0, which
        // maps to key 8.
        for (int k = 0; k < 24 && at < size; ++k) {
            static constexpr int kMoves[] = {8,      13,     0xE021, 0xE022, 0xE023,
                                             0xE024, 0xE025, 0xE026, 0xE027, 0xE028};
            const uint8_t c = next();
            // Bytes below 0x20 select a key from the table by remainder: 0x0D is 13, 13 % 10 is 3,
            // giving 0xE022. Other bytes are passed on unchanged.
            message->HandleKey(c < 0x20 ? kMoves[c % 10] : c);
        }
        BBMsgScrollDownCallback(message);
        BBMsgScrollUpCallback(message);
        // This comes last because an action may delete the window, and nothing touches message
        // afterwards. A remainder of 3 leaves it alone; exhausted input gives 0, a reply.
        switch (next() % 4) {
        case 0:
            BBReplyCallback(message);
            break;
        case 1:
            BBRemoveCallback(message);
            break;
        case 2:
            BBPostCallback(message); // deletes a compose window
            break;
        default:
            break;
        }
    }
    // Drops whatever the actions queued for sending, so that output does not pile up from run to
    // run.
    pClientSock->sendLen = 0;
}

} // namespace

constexpr size_t kMaxInput = 1024;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Longer inputs are skipped whole, not cut to the limit.
    if (size > kMaxInput) {
        return 0;
    }
    CClientSock& s = Setup();
    // The world is reset at the start of a run, not the end, so windows and objects left by one
    // input stay until the next.
    FreshWorld();
    fuzzsupport::FeedClientSock(s, data, size);
    PlayWithBoards(data, size);
    return 0;
}
