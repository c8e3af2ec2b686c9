// The profile packet from a hostile server, through the client socket: 0xB8 answers that open a
// profile window with a title and two texts that may run to the packet's end. After the stream
// every open profile is clicked (which starts editing the player's own), typed into and scrolled
// as the input says, then closed (which may send the changed text). Each run starts from the same
// world: the player, no window.
#include "app/KVReport.h"
#include "fuzz/FuzzArt.h"
#include "fuzz/FuzzClientStream.h"
#include "fuzz/FuzzUserRoot.h"
#include "gump/CGump.h"
#include "gump/CGumpManager.h"
#include "handlers/ProfilePackets.h"
#include "net/ClientSock.h"
#include "net/PacketHandlers.h"
#include "render/RecordSource.h"
#include "render/UnicodeFont.h"
#include "windows/CProfileGump.h"
#include "world/CPlayerMobile.h"
#include "world/MapManager.h"

#include <vector>

namespace {

constexpr uint32_t kPlayerSerial = 1;
constexpr uint32_t kArts[] = {2080, 2081, 2082, 2083, 2093, 2094, 2095, 2516, 31, 92, 93, 94, 95, 96, 97};
constexpr int kArtSide = 24;

MemoryRecordSource gumpArt;

CClientSock& Setup() {
    static CClientSock* sock = [] {
        fuzzsupport::UseTemporaryUserRoot("net-profile");
        KVReport::SetObserver([](const std::string&, const std::string&) {});
        SetPacketHandler(0xB8, HandleProfilePacket);
        fuzzsupport::PutSquareGumpArts(gumpArt, kArts, kArtSide);
        SetGumpArtRecordSource(&gumpArt);
        fuzzsupport::UseTestUnicodeFonts();
        pPlayerObject = new CPlayerMobile(kPlayerSerial, 400, 0);
        MapManager::SetCenter(1000, 1000, 0, 0);
        pClientSock = new CClientSock();
        return pClientSock;
    }();
    return *sock;
}

void PlayWithProfiles(const uint8_t* data, size_t size) {
    std::vector<CProfileGump*> windows;
    for (CGump* g = CGumpManager::pHead; g && IsLiveGump(g); g = g->pNext) {
        if (g->IsProfileGump()) {
            windows.push_back(static_cast<CProfileGump*>(g));
        }
    }
    size_t at = 0;
    for (CProfileGump* window : windows) {
        if (!IsLiveGump(window)) {
            continue;
        }
        window->HandleLButtonUp(10, 10);
        window->editing = 1; // another character's fixed text is edited too, to reach that road
        for (size_t k = 0; k < 32 && at < size; ++k, ++at) {
            static constexpr int kMoves[] = {8,      9,      13,     0xE023, 0xE024,
                                             0xE025, 0xE026, 0xE027, 0xE028, 0xE02E};
            const uint8_t c = data[at];
            window->HandleKey(c < 0x20 ? kMoves[c % 10] : c);
        }
        window->HandleScroll(at < size ? data[at] : 1, 200, nullptr);
        window->Resize(window->width, 150 + (at < size ? data[at] : 0), 0);
        delete window;
    }
    pClientSock->sendLen = 0;
}

} // namespace

constexpr size_t kMaxInput = 2048;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) {
        return 0;
    }
    CClientSock& s = Setup();
    CGumpManager::ResetForTests();
    s.sendLen = 0;
    fuzzsupport::FeedClientSock(s, data, size);
    PlayWithProfiles(data, size);
    return 0;
}
