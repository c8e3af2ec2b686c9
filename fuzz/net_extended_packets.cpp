// The extended command 0xBF from a hostile server, into a world with the player and two other
// mobiles in a party the player leads, with the party chat window, a server gump and (as the
// input's first byte asks) the party window open: the bytes are cut into packets by the client
// socket and dispatched to the extended handler; then the party window's buttons are pressed as
// the first byte asks. Each run starts from the same world.
#include "app/FileManager.h"
#include "app/KVReport.h"
#include "fuzz/FuzzArt.h"
#include "fuzz/FuzzClientStream.h"
#include "fuzz/FuzzJournal.h"
#include "fuzz/FuzzUserRoot.h"
#include "gump/CGump.h"
#include "gump/CGumpManager.h"
#include "handlers/ExtendedPackets.h"
#include "handlers/GumpPackets.h"
#include "net/ClientSock.h"
#include "net/PacketHandlers.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "render/GraphicManager.h"
#include "render/UnicodeFont.h"
#include "windows/CParty.h"
#include "windows/CPartyChatGump.h"
#include "windows/CStatusGump.h"
#include "windows/PartyGump.h"
#include "windows/SharedWindowHandlers.h"
#include "windows/TextManager.h"
#include "world/CObjectManager.h"
#include "world/CPlayerMobile.h"
#include "world/ObjectLists.h"
#include "world/WorldHooks.h"

#include <array>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kPlayerSerial = 1;
constexpr uint32_t kAllySerial = 0x200;
constexpr uint32_t kOtherSerial = 0x201;
constexpr size_t kMaxPresses = 6;

platform::FakeClock fuzzClock{1000};

CClientSock& Setup() {
    static CClientSock* sock = [] {
        fuzzsupport::UseEmptyInstall("net-extended");
        KVReport::SetObserver([](const std::string&, const std::string&) {});
        // No fonts are loaded: every text drawn would otherwise put a "Missing Font!" box on stderr.
        platform::SetMessageBoxSink([](const std::string&, const std::string&) {});
        FileManager::startup();
        fuzzsupport::UseTestUnicodeFonts();
        GraphicManager::SetClientSize(640, 480);
        platform::SetClock(&fuzzClock);
        SetPacketHandler(0xBF, HandleExtendedPacket);
        RegisterStatusWindow();
        GetWorldHooks().IsPartyMember = [](uint32_t serial) { return party.IsMember(serial); };
        GetSharedHandlerHooks().doubleClickTime = [] { return 500u; };
        GetStatusGumpHooks().sendCloseNotice = [](uint32_t) {};
        GetExtendedPacketHooks().sendMessengerMail = [](const std::u16string&,
                                                        const std::array<std::u16string, 4>&) {};
        fuzzsupport::FillJournal();
        return new CClientSock();
    }();
    return *sock;
}

// A small server gump with id 7 that the close subcommand may close.
void OpenServerGump() {
    std::vector<uint8_t> b = {0xB0, 0, 0};
    for (uint32_t v : {0x99u, 7u, 10u, 10u}) {
        for (int s = 24; s >= 0; s -= 8) {
            b.push_back(static_cast<uint8_t>(v >> s));
        }
    }
    const std::string layout = "{button 0 0 1 2 1 0 3}";
    b.push_back(0);
    b.push_back(static_cast<uint8_t>(layout.size() + 1));
    b.insert(b.end(), layout.begin(), layout.end());
    b.insert(b.end(), {0, 0, 0});
    const uint16_t n = static_cast<uint16_t>(b.size());
    b[1] = static_cast<uint8_t>(n);
    b[2] = static_cast<uint8_t>(n >> 8);
    HandleGenericGumpPacket(PacketSpan(b));
}

// No windows, no party and no object but the player.
void ClearWorld() {
    while (CGumpManager::pHead) {
        delete CGumpManager::pHead;
    }
    CGumpManager::pModal = nullptr;
    ResetPartyForTests();
    while (pDynamicHead && (pDynamicHead != pPlayerObject || pDynamicHead->dynNext)) {
        CDynamicObj* o = pDynamicHead == pPlayerObject ? pDynamicHead->dynNext : pDynamicHead;
        o->Release();
    }
}

// The party window's pictures are large: it is opened only when the input asks for it.
void FreshWorld(CClientSock& s, bool withPartyWindow) {
    ClearWorld();
    if (!pPlayerObject) {
        pPlayerObject = new CPlayerMobile(kPlayerSerial, 400, 0);
    }
    for (uint32_t serial : {kAllySerial, kOtherSerial}) {
        new CMobile(serial, 400, 0);
    }
    party.members[0].serial = kPlayerSerial;
    party.members[1].serial = kAllySerial;
    party.SetName(kAllySerial, "Ally");
    if (withPartyWindow) {
        OpenPartyGump();
    }
    OpenPartyChat();
    OpenServerGump();
    s.sendLen = 0;
}

} // namespace

// A run is a stream of packets; longer streams only repeat what shorter ones reach, slower.
constexpr size_t kMaxInput = 1024;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > kMaxInput) {
        return 0;
    }
    CClientSock& s = Setup();
    FreshWorld(s, (data[0] & 0x80) != 0);
    // The first byte: bit 7 opens the party window; the rest, how many of its buttons (one byte
    // each, from the end) are pressed.
    size_t presses = data[0] % (kMaxPresses + 1);
    if (presses > size - 1) {
        presses = size - 1;
    }
    const uint8_t* packets = data + 1;
    const size_t packetBytes = size - 1 - presses;
    fuzzsupport::FeedClientSock(s, packets, packetBytes, [&s] { s.sendLen = 0; });
    for (size_t i = 0; i < presses && pPartyGump; ++i) {
        // Not OK or Cancel, which close the window.
        const int param = packets[packetBytes + i] % 80;
        pPartyGump->HandleButtonPress(param);
        s.sendLen = 0;
    }
    if (party.Count() > CParty::kMaxMembers || (pPartyGump && !IsLiveGump(pPartyGump)) ||
        (PartyChatWindow() && !IsLiveGump(PartyChatWindow()))) {
        __builtin_trap();
    }
    // The windows and mobiles go now rather than at the start of the next run: a run that ends
    // with more allocations than it freed is run again under the leak checker.
    ClearWorld();
    fuzzsupport::RestoreJournal();
    return 0;
}
