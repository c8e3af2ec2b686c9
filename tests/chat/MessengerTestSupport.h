#pragma once
// The messenger suites' fixture: the chat fixture with an open-looking messenger link whose
// queued lines the tests take, the message store filled from link texts, and the messenger's
// windows, hooks and page history reset around each test.
#include "ChatTestSupport.h"

#include "chat/MessageStore.h"
#include "chat/MessengerGump.h"
#include "gump/HTMLBox.h"
#include "gump/HTMLDocument.h"
#include "net/GMSSock.h"
#include "world/CPlayerMobile.h"

#include <string>
#include <vector>

namespace messengertest {

class MessengerTest : public chattest::ChatTest {
protected:
    void SetUp() override {
        ChatTest::SetUp();
        ResetMessengerStoreForTests();
        ResetMessengerSettingsForTests();
        ResetHTMLBoxSharedForTests();
        HTMLVisitedRing::Shutdown();
        OpenMessengerWindows() = MessengerWindows{};
        InstallMessengerWindowHooks();
        GetHTMLBoxShared().shiftHeld = [this] { return shift; };
        pGMSSock = new CGMSSock();
        // Any valid-looking handle: the lists show the store only while the link is up.
        pGMSSock->m_sock = static_cast<platform::SocketHandle>(1000);
        settings.AcctID = "acct";
        settings.PlayerName = "Rowan";
    }
    void TearDown() override {
        CGumpManager::ResetForTests();
        OpenMessengerWindows() = MessengerWindows{};
        if (pGMSSock) {
            pGMSSock->m_sock = platform::kInvalidSocket;
            delete pGMSSock;
            pGMSSock = nullptr;
        }
        HTMLVisitedRing::Shutdown();
        ResetHTMLBoxSharedForTests();
        ResetMessengerStoreForTests();
        ChatTest::TearDown();
    }
    // The lines queued on the link, as text; the queue is emptied.
    std::vector<std::u16string> TakeLinkLines() {
        std::vector<std::u16string> out(1);
        for (int at = 0; at + 1 < pGMSSock->sendLen; at += 2) {
            const char16_t c = static_cast<char16_t>(pGMSSock->sendBuf[at] | pGMSSock->sendBuf[at + 1] << 8);
            if (c == 0) {
                out.emplace_back();
            } else {
                out.back().push_back(c);
            }
        }
        out.pop_back();
        pGMSSock->sendLen = 0;
        return out;
    }
    // One message header block of a message list.
    static std::u16string Header(int id, const std::u16string& from, const std::u16string& subject, int day,
                                 bool read, const std::u16string& to = u"") {
        std::u16string d = day < 10 ? u"0" : u"";
        d += MessengerDecimal(day);
        return MessengerDecimal(id) + u"\r\nTo: \"" + to + u"\" <" + to + u"@x> ()\r\nFrom: \"" + from +
               u"\" <" + from + u"@x> (friend)\r\nDate: Wed Jan " + d + u" 10:00:00 2000 GMT\r\nSubject: " +
               subject + u"\r\nRead: " + (read ? u"1" : u"0") + u"\r\n";
    }
    // The store as a list arriving: its messages and then the link state "list received".
    static void Deliver(const std::u16string& list) {
        MessengerResetMessages();
        MessengerAddMessageHeaders(list);
        messengerStoreState = kMessengerListReceived;
    }
    static void AddAddresses(const std::u16string& lines) {
        MessengerResetAddresses();
        MessengerAddAddresses(lines);
    }
    // Presses a toolbar button of a window as the mouse does.
    static void Press(MessengerGump* window, int kind) {
        ASSERT_NE(window->toolbar[kind], nullptr) << kind;
        window->lastButtonParam = kind;
        window->HandleButtonPress(kind);
    }
    // Draws every gump into the back buffer.
    static void DrawAll() { CGumpManager::DrawAllGumps(Rect{0, 0, 640, 480}, 0); }

    bool shift = false;
};

} // namespace messengertest
