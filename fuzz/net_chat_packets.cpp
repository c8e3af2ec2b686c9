// The conference chat's and the GM help queue's packets from a hostile server: the bytes are cut
// into packets by the client socket and dispatched to the chat message, chat text, 0xB5 and GM
// page handlers; the windows and prompts they open are then clicked, typed into, resized and
// closed, and the page menu's commands run, as the input says. Each run starts with no window.
#include "app/FileManager.h"
#include "app/KVReport.h"
#include "app/LanguageManager.h"
#include "chat/ChatDialog.h"
#include "chat/ChatGump.h"
#include "chat/GMPage.h"
#include "fuzz/FuzzArt.h"
#include "fuzz/FuzzClientStream.h"
#include "fuzz/FuzzUserRoot.h"
#include "gump/CGumpManager.h"
#include "gump/ChatTextBox.h"
#include "handlers/ChatPackets.h"
#include "handlers/GMPagePackets.h"
#include "net/ClientSock.h"
#include "net/PacketHandlers.h"
#include "render/RecordSource.h"
#include "render/UnicodeFont.h"

#include <vector>

namespace {

constexpr uint32_t kWindowArts[] = {250,  251,  252,  253,  254,  256,  2642, 2643, 2700,
                                    2701, 2703, 2708, 2709, 2710, 2711, 2714, 2715};
constexpr int kArtSide = 8;

MemoryRecordSource gumpArt;

CClientSock& Setup() {
    static CClientSock* sock = [] {
        // The chat texts are looked up in the language files (and not found). The install has
        // none, so the look-up answers at once instead of searching the disk for every text.
        fuzzsupport::UseEmptyInstall("net-chat");
        FileManager::startup();
        LanguageManager::SetFileLoader([](const std::string&, std::vector<uint8_t>&) { return false; });
        fuzzsupport::UseTestUnicodeFonts();
        KVReport::SetObserver([](const std::string&, const std::string&) {});
        SetPacketHandler(0xB2, HandleChatMessagePacket);
        SetPacketHandler(0xB3, HandleChatTextPacket);
        SetPacketHandler(0xB5, HandleChatPacketB5);
        SetPacketHandler(0xC3, HandleGMPagePacket);
        fuzzsupport::PutSquareGumpArts(gumpArt, kWindowArts, kArtSide);
        SetGumpArtRecordSource(&gumpArt);
        return new CClientSock();
    }();
    return *sock;
}

// The open chat windows and dialogs are used at points and with keys the input gives.
void PlayWithChat(const uint8_t* data, size_t size) {
    size_t at = 0;
    for (int round = 0; round < 4 && at + 3 <= size; ++round, at += 3) {
        const int x = data[at];
        const int y = data[at + 1];
        const uint8_t what = data[at + 2];
        if (ChatGump* chat = ChatGump::instance) {
            chat->HandleLButtonDown(x, y);
            chat->HandleLButtonUp(x, y);
            chat->HandleButtonPress(what & 1);
            if (what & 2) {
                chat->HandleLineSelected(u"x", chat->userList);
            }
            if (what & 4) {
                chat->Resize(x, y, (what >> 3) & 1);
            }
            if (what & 16) {
                chat->Minimize();
            }
            chat->HandleKey('a' + (what & 7));
            chat->HandleKey(13);
            if (what & 32) {
                delete chat;
            }
        }
        for (CGump* g = CGumpManager::pHead; g && IsLiveGump(g); g = g->pNext) {
            if (auto* dialog = dynamic_cast<ChatDialog*>(g)) {
                dialog->HandleKey('n');
                dialog->HandleButtonPress(what >> 7);
                break;
            }
        }
    }
}

} // namespace

// A run is a stream of packets; longer streams only repeat what shorter ones reach, slower.
constexpr size_t kMaxInput = 2048;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) {
        return 0;
    }
    CClientSock& s = Setup();
    delete ChatGump::instance;
    CGumpManager::ResetForTests();
    fuzzsupport::FeedClientSock(s, data, size);
    PlayWithChat(data, size);
    if (GMPageBox() && size > 0) {
        RunGMPageCommand(static_cast<GMPageCommand>(data[0] % 6), data[0]);
    }
    s.sendLen = 0;
    return 0;
}
