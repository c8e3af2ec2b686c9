// Lines a hostile messenger server could send: each input is a run of messages (cut at zero
// units) handed to the line handler with the Messages window taken as open, so message lists,
// bodies, address lists, notices and pages all reach the store. The first byte picks the command
// the first message starts with and whether the rest is read as 8-bit text (easier to shape) or
// as little-endian units. The store must stay within its caps, its fields within their size and
// the link state one of its four values.
#include "app/FileManager.h"
#include "app/KVReport.h"
#include "chat/GMChatGump.h"
#include "chat/GMSCommands.h"
#include "chat/MessageStore.h"
#include "fuzz/FuzzArt.h"
#include "fuzz/FuzzUserRoot.h"
#include "gump/CGumpManager.h"
#include "net/GMSSock.h"
#include "render/RecordSource.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kWindowArts[] = {250,  251,  252,  253,  254,  256,  2070, 2642,
                                    2700, 2701, 2703, 2708, 2709, 2710, 2711};
constexpr int kArtSide = 8;
constexpr size_t kMaxInput = 16384;
constexpr const char16_t* kCommands[] = {u"/s  ", u"/r  ", u"/b  ", u"/p", u"/K ", u"/h  ", u"/i  ", u"/m  "};
MemoryRecordSource gumpArt;

void Setup() {
    static bool done = [] {
        fuzzsupport::UseEmptyInstall("gms-line");
        FileManager::startup();
        fuzzsupport::UseTestUnicodeFonts();
        KVReport::SetObserver([](const std::string&, const std::string&) {});
        fuzzsupport::PutSquareGumpArts(gumpArt, kWindowArts, kArtSide);
        SetGumpArtRecordSource(&gumpArt);
        pGMSSock = new CGMSSock();
        GetMessengerLinkHooks().messagesWindowOpen = [] { return true; };
        GetMessengerLinkHooks().showWebPage = [](const std::u16string&) { return true; };
        return true;
    }();
    (void)done;
}

void Hand(const std::u16string& message) {
    std::vector<uint8_t> bytes;
    bytes.reserve(message.size() * 2);
    for (char16_t c : message) {
        bytes.push_back(static_cast<uint8_t>(c));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    HandleGMSLine(bytes.data(), bytes.size());
}

bool Within(const std::u16string& field) {
    return field.size() < kMessengerFieldUnits;
}

void Check() {
    if (messengerStoreState < kMessengerNotAvailable || messengerStoreState > kMessengerProcessing ||
        MessengerMessageCount() > kMaxMessengerMessages || MessengerAddressCount() > kMaxMessengerAddresses) {
        std::abort();
    }
    std::lock_guard<std::mutex> hold(MessengerStoreLock());
    for (int i = 0; MessengerMessageAt(i); ++i) {
        const MessengerMessage& m = *MessengerMessageAt(i);
        if (!Within(m.toName) || !Within(m.toAddress) || !Within(m.fromName) || !Within(m.fromAddress) ||
            !Within(m.subject) || !Within(m.dateText) || m.messageId <= 0 ||
            (m.bodyLoaded != (m.body != nullptr))) {
            std::abort();
        }
    }
    for (int i = 0; MessengerAddressAt(i); ++i) {
        const MessengerAddress& a = *MessengerAddressAt(i);
        if (!Within(a.address) || !Within(a.name) || !Within(a.description)) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > kMaxInput) {
        return 0;
    }
    Setup();
    delete GMChatGump::instance;
    CGumpManager::ResetForTests();
    ResetMessengerStoreForTests();
    GetMessengerLinkHooks().messagesWindowOpen = [] { return true; };
    GetMessengerLinkHooks().showWebPage = [](const std::u16string&) { return true; };
    const bool wide = (data[0] & 8) != 0;
    std::u16string message = kCommands[data[0] & 7];
    for (size_t at = 1; at < size;) {
        char16_t c = 0;
        if (wide) {
            if (at + 1 >= size) {
                break;
            }
            c = static_cast<char16_t>(data[at] | data[at + 1] << 8);
            at += 2;
        } else {
            c = data[at++];
        }
        if (c == 0) {
            Hand(message);
            Check();
            message.clear();
        } else {
            message.push_back(c);
        }
    }
    Hand(message);
    Check();
    pGMSSock->sendLen = 0;
    return 0;
}
