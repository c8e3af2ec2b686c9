// The messenger link's text protocol: every incoming command and what it does to the store and
// the windows' hooks, every outgoing kind as the exact bytes queued on the link, the mail sent
// without a window and the hostile lines.
#include "ChatTestSupport.h"

#include "app/Settings.h"
#include "chat/GMSCommands.h"
#include "chat/MessageStore.h"
#include "net/GMSSock.h"
#include "screens/LoginFlow.h"
#include "tests/support/ReportLog.h"
#include "windows/CBarkGump.h"

#include <string>
#include <vector>

namespace {

using namespace chattest;
using namespace std::string_literals;

// The hooks count what windows would be told to do, the link's send buffer shows the answers, and
// the report log shows refusals. Store, hooks, login flow and settings are shared by the whole
// process, so they are put back after a test.
class MessengerLinkTest : public ChatTest {
protected:
    void SetUp() override {
        ChatTest::SetUp();
        ResetMessengerStoreForTests();
        GetMessengerLinkHooks() = MessengerLinkHooks{};
        pGMSSock = new CGMSSock();
        // Set after the reset, so that it cannot undo them. The lambdas use this and are valid
        // just while the fixture lives.
        MessengerStoreHooks& store = GetMessengerStoreHooks();
        store.refreshWindows = [this] { ++refreshes; };
        store.redrawMessageList = [this] { ++listRedraws; };
        store.redrawAddressLists = [this] { ++addressRedraws; };
    }
    void TearDown() override {
        delete pGMSSock;
        pGMSSock = nullptr;
        // Tests install link hooks that refer to their own local variables, which are gone by now,
        // so the hooks are replaced by empty ones.
        GetMessengerLinkHooks() = MessengerLinkHooks{};
        ResetMessengerStoreForTests();
        ResetLoginFlowForTests();
        settings.AcctID.clear();
        settings.PlayerName = "KV Player";
        ChatTest::TearDown();
    }

    // The bytes queued on the link; the queue is emptied.
    static Bytes TakeBytes() {
        Bytes out(pGMSSock->sendBuf, pGMSSock->sendBuf + pGMSSock->sendLen);
        pGMSSock->sendLen = 0;
        return out;
    }
    // The messages queued on the link, as text.
    static std::vector<std::u16string> TakeLinkLines() {
        const Bytes bytes = TakeBytes();
        std::vector<std::u16string> out(1);
        // Comparing at + 1 with the size, rather than at with size - 1, keeps the unsigned count
        // from wrapping when nothing is queued.
        for (size_t at = 0; at + 1 < bytes.size(); at += 2) {
            const char16_t c = static_cast<char16_t>(bytes[at] | bytes[at + 1] << 8);
            if (c == 0) {
                out.emplace_back();
            } else {
                out.back().push_back(c);
            }
        }
        out.pop_back();
        return out;
    }
    // Writes units low byte first. With terminate false the byte count alone marks the end, which
    // is how Line passes its text.
    static Bytes Encode(const std::u16string& text, bool terminate = true) {
        Bytes b;
        for (char16_t c : text) {
            b.push_back(static_cast<uint8_t>(c));
            b.push_back(static_cast<uint8_t>(c >> 8));
        }
        if (terminate) {
            b.insert(b.end(), {0, 0});
        }
        return b;
    }
    static void Line(const std::u16string& text) {
        const Bytes b = Encode(text, false);
        HandleGMSLine(b.data(), b.size());
    }
    // The texts of the system barks, oldest first.
    static std::vector<std::u16string> SystemBarks() {
        std::vector<std::u16string> out;
        // The list runs from the newest bark to older ones, so inserting at the front gives the
        // oldest first.
        for (CBarkGump* b = SystemBarkList; b; b = b->older) {
            if (auto* wide = dynamic_cast<CUnicodeBarkGump*>(b)) {
                out.insert(out.begin(), wide->wideText);
            } else {
                out.insert(out.begin(), std::u16string(b->text.begin(), b->text.end()));
            }
        }
        return out;
    }

    int refreshes = 0;
    int listRedraws = 0;
    int addressRedraws = 0;
    testsupport::ReportLog reports;
};

const std::u16string kList =
    u"4\r\nTo: <me@kv> \"me\" ()\r\nFrom: <ann@kv> \"Ann\" ()\r\nSubject: hi\r\nRead: 0\r\n"
    u"5\r\nTo: <me@kv> \"me\" ()\r\nFrom: <bo@kv> \"Bo\" ()\r\nSubject: yo\r\nRead: 0\r\n";

// One store serves the whole table, so a row starts with what the row before left: the second list
// replaces two messages by one, and the waiting state set by the DEAD row lasts to the end. Moving
// a row can change the expected counts of others.
TEST_F(MessengerLinkTest, EachIncomingCommandChangesTheStoreAndCallsItsHooks) {
    std::vector<std::u16string> pages;
    std::vector<int> bodies;
    bool messagesOpen = false;
    MessengerLinkHooks& link = GetMessengerLinkHooks();
    link.showWebPage = [&](const std::u16string& page) {
        pages.push_back(page);
        return true;
    };
    // Captures the flag by reference, so the value set for a row is the one the handler sees.
    link.messagesWindowOpen = [&] { return messagesOpen; };
    link.bodyArrived = [&](int index) { bodies.push_back(index); };

    struct Case {
        std::u16string line;
        bool messagesOpen;
        int state;                        // the link state after the line
        int messages;                     // messages stored after the line
        int addresses;                    // addresses stored after the line
        std::vector<std::u16string> sent; // command lines answered on the link
        int refreshes;                    // windows refreshed
        int listRedraws;                  // Messages list redrawn
        int addressRedraws;               // address lists redrawn
        std::vector<std::u16string> pages;
        std::vector<int> bodies;
    };
    // /p is answered by asking for the list. For /h the page starts at the fifth unit whatever the
    // third and fourth are, so /Hxx<b> gives <b>. A /f line shows the fixed failure text in place
    // of its own.
    const Case cases[] = {
        {u"/p", false, kMessengerWaiting, 0, 0, {u"/s \r\n"}, 0, 0, 0, {}, {}},
        {u"/s  " + kList, false, kMessengerListReceived, 2, 0, {}, 1, 1, 0, {}, {}},
        {u"/S  4\r\nRead: 1\r\n", false, kMessengerListReceived, 1, 0, {}, 1, 1, 0, {}, {}},
        {u"/b  <a@kv> \"A\" ()\r\n<b@kv> \"B\" ()\r\n.\r\n",
         false,
         kMessengerListReceived,
         1,
         2,
         {},
         0,
         0,
         1,
         {},
         {}},
        {u"/B  <c@kv> \"C\" ()", false, kMessengerListReceived, 1, 1, {}, 0, 0, 1, {}, {}},
        // A body while the Messages window is closed is not stored.
        {u"/r  4\r\n\r\nclosed", false, kMessengerListReceived, 1, 1, {}, 0, 0, 0, {}, {}},
        {u"/r  4\r\n\r\nopen", true, kMessengerListReceived, 1, 1, {}, 0, 0, 0, {}, {0}},
        {u"/r  4\r\nDEAD\r\n", true, kMessengerWaiting, 1, 1, {u"/s \r\n"}, 0, 0, 0, {}, {}},
        {u"/h  <html>page</html>", false, kMessengerWaiting, 1, 1, {}, 0, 0, 0, {u"<html>page</html>"}, {}},
        {u"/Hxx<b>x</b>", false, kMessengerWaiting, 1, 1, {}, 0, 0, 0, {u"<b>x</b>"}, {}},
        {u"/f  whatever", false, kMessengerWaiting, 1, 1, {}, 0, 0, 0, {kPageFailedText}, {}},
        {u"/z  unknown", false, kMessengerWaiting, 1, 1, {}, 0, 0, 0, {}, {}},
        {u"s  no slash", false, kMessengerWaiting, 1, 1, {}, 0, 0, 0, {}, {}},
        {u"/", false, kMessengerWaiting, 1, 1, {}, 0, 0, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line.begin(), c.line.begin() + std::min<size_t>(c.line.size(), 12)));
        messagesOpen = c.messagesOpen;
        refreshes = listRedraws = addressRedraws = 0;
        pages.clear();
        bodies.clear();
        Line(c.line);
        EXPECT_EQ(messengerStoreState, c.state);
        EXPECT_EQ(MessengerMessageCount(), c.messages);
        EXPECT_EQ(MessengerAddressCount(), c.addresses);
        EXPECT_EQ(TakeLinkLines(), c.sent);
        EXPECT_EQ(refreshes, c.refreshes);
        EXPECT_EQ(listRedraws, c.listRedraws);
        EXPECT_EQ(addressRedraws, c.addressRedraws);
        EXPECT_EQ(pages, c.pages);
        EXPECT_EQ(bodies, c.bodies);
    }
    std::lock_guard<std::mutex> hold(MessengerStoreLock());
    ASSERT_NE(MessengerMessageAt(0), nullptr);
    // The text is from the row with the window open: the body before it was not stored, and the
    // DEAD row left the message and its body in place.
    EXPECT_EQ(*MessengerMessageAt(0)->body, u"open");
}

TEST_F(MessengerLinkTest, AListWithUnreadMessagesSaysSoOnceAndANoticeShowsItsFirstLine) {
    Line(u"/s  " + kList);
    // This list holds no unread message, so it adds no bark. The notice after it shows its text up
    // to the first line end.
    Line(u"/s  4\r\nRead: 1\r\n");
    Line(u"/K Server going down\r\nsecond line");
    EXPECT_EQ(SystemBarks(), (std::vector<std::u16string>{u"You have a new message.", u"Server going down"}));
    EXPECT_EQ(reports.Count("HandleGMSLine: a message list of 2 messages arrived, 2 unread."), 1);
}

TEST_F(MessengerLinkTest, EveryOutgoingKindIsQueuedAsItsExactUnitsWithTheTerminator) {
    struct Case {
        int kind;
        std::u16string argument;
        std::u16string sent;
    };
    // Kinds 2, 9 and 13 ignore the argument, kind 7 starts a new line before it, and 16 falls to
    // the echo form.
    const Case cases[] = {
        {1, u"http://kv/home", u"/g http://kv/home\r\n"},
        {2, u"ignored", u"/b \r\n"},
        {3, u"<7@kv> <a@kv> \"A\" (d)", u"/a <7@kv> <a@kv> \"A\" (d)\r\n"},
        {4, u"<a@kv> \"A\" (d)", u"/d <a@kv> \"A\" (d)\r\n"},
        {5, u"<a@kv> \"A\" (d)", u"/v <a@kv> \"A\" (d)\r\n"},
        {6, u"42", u"/r 42\r\n"},
        {7, u"To: <a@kv> \"A\" (d)", u"/x\r\nTo: <a@kv> \"A\" (d)\r\n"},
        {8, u"42", u"/o 42\r\n"},
        {9, u"ignored", u"/s \r\n"},
        {10, u"7 Gwen", u"/i 7 Gwen\r\n"},
        {11, u"7 Gwen", u"/e 7 Gwen\r\n"},
        {12, u"7 Gwen hi", u"/m 7 Gwen hi\r\n"},
        {13, u"ignored", u"/y \r\n"},
        {14, u"42 1", u"/j 42 1\r\n"},
        {15, u"x", u"/q x\r\n"},
        {16, u"leaving", u"ECHO: leaving\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        SendGMSCommand(c.kind, c.argument);
        EXPECT_EQ(TakeBytes(), Encode(c.sent));
    }
    // Asking for the list puts the store into waiting, twice as once, until a list arrives.
    messengerStoreState = kMessengerNotAvailable;
    SendGMSCommand(kGMSAskMessages, u"");
    SendGMSCommand(kGMSAskMessages, u"");
    EXPECT_EQ(messengerStoreState, kMessengerWaiting);
    // The 8-bit form widens its argument.
    SendGMSCommandA(kGMSAskBody, "\xE9"
                                 "9");
    EXPECT_EQ(TakeLinkLines(), (std::vector<std::u16string>{u"/s \r\n", u"/s \r\n", u"/r \u00E99\r\n"}));
}

TEST_F(MessengerLinkTest, HostileLinesAreReadWithinTheirLengthAndBadNumbersRefused) {
    // No terminator within the longest message: dropped.
    const Bytes huge = Encode(u"/s  " + std::u16string(kGMSLineBytes / 2, u'1'), false);
    HandleGMSLine(huge.data(), huge.size());
    EXPECT_EQ(reports.Count("HandleGMSLine: a message of"), 1);
    EXPECT_EQ(MessengerMessageCount(), 0);
    // An odd byte count keeps to the whole units; a unit of 0 ends the message.
    Bytes odd = Encode(u"/s  7\r\nSubject: a", false);
    // Adds one byte, half a unit, which must not reach the subject.
    odd.push_back(u'b');
    HandleGMSLine(odd.data(), odd.size());
    // The s suffix keeps the zero unit and what follows it, so the second address is really in the
    // buffer and it is the handler that stops before it.
    const Bytes early = Encode(u"/b  <a> \"A\" ()\0<b> \"B\" ()"s, false);
    HandleGMSLine(early.data(), early.size());
    HandleGMSLine(nullptr, 10);
    {
        std::lock_guard<std::mutex> hold(MessengerStoreLock());
        ASSERT_NE(MessengerMessageAt(0), nullptr);
        EXPECT_EQ(MessengerMessageAt(0)->subject, u"a");
    }
    EXPECT_EQ(MessengerAddressCount(), 1);
    // A chat request without its session number is refused; one with more than eight digits too.
    Line(u"/i  Gwen");
    Line(u"/i  123456789 Gwen");
    EXPECT_EQ(reports.Count("HandleGMSLine: a GM chat request without a session number is refused."), 2);
    // Mail text is never taken as commands: a body holding command lines stays the body.
    GetMessengerLinkHooks().messagesWindowOpen = [] { return true; };
    // If the body were read as commands, the /p inside it would queue a /s request; the empty
    // queue shows that it was not.
    Line(u"/r  7\r\n\r\n/s  9\r\nSubject: fake\r\n/p");
    EXPECT_EQ(MessengerMessageCount(), 1);
    EXPECT_TRUE(TakeLinkLines().empty());
}

TEST_F(MessengerLinkTest, MailWithoutAWindowIsSentAndWithEditingFlagsTheWindowOpens) {
    LoginFlow.characterNames[0] = "Alden";
    LoginFlow.selectedSlot = 0;
    LoginFlow.CurrentShardName = "Velmora";
    // No editing flags are set, so this form goes straight out as mail.
    MessengerMailForm form;
    form.recipientAddress = u"gm@kv";
    form.recipientName = u"Help";
    form.subject = u"stuck";
    form.body = u"my horse\r\nis stuck";
    form.senderId = u"77";
    SendMessengerMail(form);
    // No description is given, so dummy is written in its place. The From line joins the sender id
    // to the messenger's domain and names character and shard. The last CR LF belongs to the
    // command, not to the body.
    EXPECT_EQ(TakeLinkLines(),
              (std::vector<std::u16string>{u"/x\r\nTo: <gm@kv> \"Help\" (dummy)\r\n"
                                           u"From: <77@messenger.korvane> \"Alden of Velmora\"\r\n"
                                           u"Subject: stuck\r\n\r\nmy horse\r\nis stuck\r\n"}));

    // The help e-mail form opens the window, prefilled; without one it is logged.
    SendMessengerHelpMail(u"Help Email", {u"gm@kv", u"Help", u"Subject", u"Body"});
    EXPECT_EQ(reports.Count("SendMessengerMail: no message window to open"), 1);
    std::vector<MessengerMailForm> opened;
    GetMessengerLinkHooks().openComposeWindow = [&](const MessengerMailForm& f) { opened.push_back(f); };
    SendMessengerHelpMail(u"Help Email", {u"gm@kv", u"Help", u"Subject", u"Body"});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].title, u"Help Email");
    EXPECT_EQ(opened[0].recipientAddress, u"gm@kv");
    EXPECT_EQ(opened[0].recipientName, u"Help");
    EXPECT_EQ(opened[0].subject, u"Subject");
    EXPECT_EQ(opened[0].body, u"Body");
    // The sender id is taken from the first text, the same one that gives the recipient's address.
    EXPECT_EQ(opened[0].senderId, std::optional<std::u16string>(u"gm@kv"));
    EXPECT_TRUE(opened[0].subjectEditable && opened[0].bodyEditable);
    EXPECT_TRUE(TakeLinkLines().empty());
    // Without the link object nothing is sent.
    delete pGMSSock;
    pGMSSock = nullptr;
    SendMessengerMail(form);
}

TEST_F(MessengerLinkTest, TheFromTextNamesTheAccountOrTheCharacterAndShard) {
    settings.AcctID = "tester";
    settings.PlayerName = "Fallback";
    EXPECT_EQ(MessengerFromText(true), u"tester");
    // The login flow is still empty, so the player name from the settings is used, with Nowhere as
    // the shard.
    EXPECT_EQ(MessengerFromText(false), u"Fallback of Nowhere");
    LoginFlow.characterNames[1] = "Brea";
    LoginFlow.selectedSlot = 1;
    LoginFlow.CurrentShardName = "Brightwater";
    // The slot picks the name: index 1 gives Brea, and with a name and a shard present the
    // fallbacks are not used.
    EXPECT_EQ(MessengerFromText(false), u"Brea of Brightwater");
    EXPECT_EQ(MessengerSenderAddress(u"12"), u"12@messenger.korvane");
}

} // namespace
