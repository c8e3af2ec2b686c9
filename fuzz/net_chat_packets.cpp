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
#include "fuzz/FuzzChatWindows.h"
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

#include <string>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kWindowArts[] = {250,  251,  252,  253,  254,  256,  2642, 2643, 2700,
                                    2701, 2703, 2708, 2709, 2710, 2711, 2714, 2715};
constexpr int kArtSide = 8;

MemoryRecordSource gumpArt;

// The chat texts' language section ("chat.enu"): the menu labels, prompts, messages and command
// words the windows and handlers ask for by number. Numbers without a text are empty, and the
// numbers past the last one have none, as in a short section.
std::vector<uint8_t> ChatSection() {
    const std::pair<int, const char16_t*> texts[] = {
        {0, u"New conference..."},
        {1, u"No conference"},
        {2, u"Commands"},
        {3, u"Whisper"},
        {4, u"Emote"},
        {5, u"Ignore"},
        {6, u"Stop ignoring"},
        {7, u"Private"},
        {9, u"Kick"},
        {10, u"Make moderator"},
        {11, u"Give voice"},
        {12, u"Take voice"},
        {14, u"Show who"},
        {16, u"Choose a chat name"},
        {17, u"Name:"},
        {18, u"New conference"},
        {19, u"Name:"},
        {20, u"Password:"},
        {21, u"You are now %1."},
        {22, u"%1 is not here."},
        {23, u"%1 has left the conference."},
        {24, u"%1 has joined the conference."},
        {57, u"%1: %2"},
        {58, u"%1 whispers: %2"},
        {59, u"%2 (%1)"},
        {65, u"/join "},
        {68, u"/msg "},
        {71, u"/emote "},
        {72, u"/kick "},
        {80, u"/private "},
        {90, u"/a "},
        {94, u"Welcome to the chat!"},
        {95, u"You have joined %1."},
        {96, u"Whisper to whom?"},
    };
    std::vector<std::u16string> strings(100);
    for (const auto& [n, text] : texts) {
        strings[static_cast<size_t>(n)] = text;
    }
    const auto le32 = [](std::vector<uint8_t>& b, uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }
    };
    const auto text8 = [](std::vector<uint8_t>& b, const char* t) {
        for (; *t; ++t) {
            b.push_back(static_cast<uint8_t>(*t));
        }
        b.push_back(0);
    };
    // A block: its tag, its size (big-endian), its contents, padded to an even size.
    const auto block = [](const char* tag, const std::vector<uint8_t>& contents) {
        std::vector<uint8_t> b(tag, tag + 4);
        const uint32_t n = static_cast<uint32_t>(contents.size());
        for (int shift = 24; shift >= 0; shift -= 8) {
            b.push_back(static_cast<uint8_t>(n >> shift));
        }
        b.insert(b.end(), contents.begin(), contents.end());
        if (n & 1) {
            b.push_back(0);
        }
        return b;
    };
    const auto form = [&block](const char* type, const std::vector<uint8_t>& contents) {
        std::vector<uint8_t> body(type, type + 4);
        body.insert(body.end(), contents.begin(), contents.end());
        return block("FORM", body);
    };
    std::vector<uint8_t> info;
    text8(info, "enu");
    le32(info, 2);
    le32(info, 0);
    text8(info, "chat");
    le32(info, 0);
    le32(info, static_cast<uint32_t>(strings.size()));
    std::vector<uint8_t> text;
    for (const std::u16string& line : strings) {
        for (char16_t c : line) {
            text.push_back(static_cast<uint8_t>(c));
            text.push_back(static_cast<uint8_t>(c >> 8));
        }
        text.insert(text.end(), {0, 0});
    }
    std::vector<uint8_t> lang = block("INFO", info);
    const std::vector<uint8_t> textBlock = block("TEXT", text);
    lang.insert(lang.end(), textBlock.begin(), textBlock.end());
    return form("DATA", form("LANG", lang));
}

CClientSock& Setup() {
    static CClientSock* sock = [] {
        // The chat texts come from their language section, read once and then kept by the
        // language manager; the install has no other language files.
        fuzzsupport::UseEmptyInstall("net-chat");
        FileManager::startup();
        LanguageManager::SetFileLoader([](const std::string& name, std::vector<uint8_t>& bytes) {
            if (name != "chat.enu") {
                return false;
            }
            bytes = ChatSection();
            return true;
        });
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

// Everything a run opened goes at its end, so that a run frees what it made and is not run again
// under the leak checker for memory the next run would have freed.
void CloseEverything() {
    delete ChatGump::instance;
    CGumpManager::ResetForTests();
}

} // namespace

// A run is a stream of packets; longer streams only repeat what shorter ones reach, slower.
constexpr size_t kMaxInput = 2048;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) {
        return 0;
    }
    CClientSock& s = Setup();
    CloseEverything();
    ChatGump::savedGeometry = fuzzsupport::EarlierChatWindow(data, size);
    fuzzsupport::FeedClientSock(s, data, size);
    PlayWithChat(data, size);
    if (GMPageBox() && size > 0) {
        RunGMPageCommand(static_cast<GMPageCommand>(data[0] % 6), data[0]);
    }
    CloseEverything();
    s.sendLen = 0;
    return 0;
}
