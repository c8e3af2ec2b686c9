// The GM chat window over the messenger link: the link's command lines, the accepting, line and
// ending commands the window sends, the link lines that open, fill and end it, and its picture.
#include "ChatTestSupport.h"

#include "chat/GMChatGump.h"
#include "chat/GMSCommands.h"
#include "net/GMSSock.h"
#include "screens/CYesNoGump.h"

namespace {

using namespace chattest;

// Gives a test a blank chat session, default window geometry and its own link object. Outgoing
// commands are read back from the link's send buffer; incoming ones go in through Line.
class GMChatTest : public ChatTest {
protected:
    void SetUp() override {
        ChatTest::SetUp();
        // The geometry and the session outlive a window, so values left by an earlier test would
        // show up in this one.
        GMChatGump::savedGeometry = ChatGeometry{};
        CurrentGMChatSession() = GMChatSession{};
        pGMSSock = new CGMSSock();
    }
    void TearDown() override {
        // The window goes first because its destructor still queues the ending command on the
        // link. If the test has already closed it, the pointer is null and the delete does
        // nothing.
        delete GMChatGump::instance;
        delete pGMSSock;
        pGMSSock = nullptr;
        ChatTest::TearDown();
    }
    // The messages queued on the link, as text.
    std::vector<std::u16string> TakeLinkLines() {
        // One string is open from the start. A zero unit closes it and opens the next, so a, 0, b,
        // 0 gives "a", "b" and an empty string that is popped at the end.
        std::vector<std::u16string> out(1);
        for (int at = 0; at + 1 < pGMSSock->sendLen; at += 2) {
            // Units lie low byte first: the bytes 2F 00 become the slash.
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
    static void Line(const std::u16string& text, bool terminate = true) {
        Bytes b;
        for (char16_t c : text) {
            b.push_back(static_cast<uint8_t>(c));
            b.push_back(static_cast<uint8_t>(c >> 8));
        }
        if (terminate) {
            b.insert(b.end(), {0, 0});
        }
        HandleGMSLine(b.data(), b.size());
    }
};

TEST_F(GMChatTest, EachCommandKindHasItsText) {
    // Kinds 2, 9 and 13 drop the argument but keep the space, kind 7 puts it on a line of its own,
    // and 0 and 99, outside 1 to 15, give the echo text.
    const std::pair<int, const char16_t*> cases[] = {
        {1, u"/g arg\r\n"},     {2, u"/b \r\n"},     {3, u"/a arg\r\n"},    {4, u"/d arg\r\n"},
        {5, u"/v arg\r\n"},     {6, u"/r arg\r\n"},  {7, u"/x\r\narg\r\n"}, {8, u"/o arg\r\n"},
        {9, u"/s \r\n"},        {10, u"/i arg\r\n"}, {11, u"/e arg\r\n"},   {12, u"/m arg\r\n"},
        {13, u"/y \r\n"},       {14, u"/j arg\r\n"}, {15, u"/q arg\r\n"},   {0, u"ECHO: arg\r\n"},
        {99, u"ECHO: arg\r\n"},
    };
    for (const auto& [kind, text] : cases) {
        EXPECT_EQ(BuildGMSCommand(kind, u"arg"), text) << kind;
    }
    // Too long for the link's command buffer: nothing is queued.
    SendGMSCommand(12, std::u16string(kGMSCommandUnits, u'x'));
    EXPECT_TRUE(TakeLinkLines().empty());
    // Without the link object nothing is sent and nothing breaks.
    delete pGMSSock;
    pGMSSock = nullptr;
    SendGMSCommand(12, u"lost");
}

TEST_F(GMChatTest, TheWindowAcceptsSendsEveryLineAndEndsTheSession) {
    auto* chat = new GMChatGump(0, 0, 320, 240, 7, u"Gwen");
    EXPECT_EQ(CGumpManager::pGMChatGump, chat);
    // The trailing $ submits the text like Enter: the line is sent without the $ and leaves the
    // input empty for the key press below.
    chat->inputLine->SetEditText(u"my horse is stuck$");
    // An empty line is sent as well.
    chat->HandleKey(13);
    chat->Minimize();
    delete chat;
    // Read after the delete, because the constructor queues the /i line and the destructor the /e
    // line.
    EXPECT_EQ(TakeLinkLines(),
              (std::vector<std::u16string>{u"/i 7 Gwen\r\n", u"/m 7 Gwen my horse is stuck\r\n",
                                           u"/m 7 Gwen \r\n", u"/e 7 Gwen\r\n"}));
    EXPECT_EQ(GMChatGump::instance, nullptr);
    EXPECT_EQ(CGumpManager::pGMChatGump, nullptr);
    EXPECT_EQ(GMChatGump::savedGeometry.width, 320);
    EXPECT_EQ(GMChatGump::savedGeometry.minimized, 1);
}

TEST_F(GMChatTest, LosingTheFocusLeavesTheGMWindowsCaret) {
    auto* chat = new GMChatGump(0, 0, 320, 240, 7, u"Gwen");
    chat->HandleLButtonDown(100, 200);
    chat->HandleLButtonUp(100, 200);
    EXPECT_EQ(CGumpManager::pFocus, chat);
    const int caret = chat->inputLine->caret;
    // A caret of -1 before and after would pass the last check too, so it is ruled out first.
    ASSERT_NE(caret, -1);
    CGumpManager::ClearFocus();
    EXPECT_EQ(chat->inputLine->caret, caret);
}

TEST_F(GMChatTest, LinkLinesAskOpenFillAndEndTheChat) {
    Line(u"/m 7 Gwen nobody listens");
    // The command letter may be upper case, and the text after the number, spaces included, is the
    // name. The request fills the session at once, but the window waits for the answer.
    Line(u"/I  12 Gwen the Wise");
    EXPECT_EQ(GMChatGump::instance, nullptr);
    EXPECT_EQ(CurrentGMChatSession().id, 12);
    EXPECT_EQ(CurrentGMChatSession().gmName, u"Gwen the Wise");
    CYesNoGump* question = nullptr;
    for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
        question = question ? question : dynamic_cast<CYesNoGump*>(g);
    }
    ASSERT_NE(question, nullptr);
    question->yesButton->HandleLButtonDown(1, 1);
    question->yesButton->HandleLButtonUp(1, 1);
    GMChatGump* chat = GMChatGump::instance;
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->gmName, u"Gwen the Wise");
    // A second request while the window is open is ignored.
    Line(u"/i 13 Other");
    EXPECT_EQ(CurrentGMChatSession().id, 12);

    Line(u"/M: Hello, how can I help?");
    EXPECT_EQ(chat->messageArea->newest->text, u"/M: Hello, how can I help?");
    EXPECT_EQ(chat->messageArea->newest->colour, settings.ChatColorText);
    // Without a terminator within the link's limit the message is dropped.
    Bytes endless(kGMSLineBytes + 10, 'x');
    // Called directly, as Line would add the terminator whose absence is tested.
    HandleGMSLine(endless.data(), endless.size());
    EXPECT_EQ(chat->messageArea->newest->text, u"/M: Hello, how can I help?");
    EXPECT_TRUE(Reported("HandleGMSLine"));
    Line(u"/?");
    Line(u"");

    // Drops the accepting command still queued from the opening, so the last check sees just the
    // answer to /e.
    TakeLinkLines();
    // This closes the window, so chat must not be used from here on.
    Line(u"/e  ");
    EXPECT_EQ(GMChatGump::instance, nullptr);
    EXPECT_EQ(TakeLinkLines(), std::vector<std::u16string>{u"/e 12 Gwen the Wise\r\n"});
}

TEST_F(GMChatTest, GoldenGMChatWindow) {
    auto* chat = new GMChatGump(20, 20, 300, 200, 7, u"Gwen");
    chat->AddLine(u"/M: Hello, how can I help?", 0, -1, -1, nullptr);
    chat->inputLine->SetEditText(u"stuck");
    CGumpManager::DrawAllGumps(Rect{0, 0, 640, 480}, 0);
    // The compared area is the window itself, given by its corners: 20 + 300 = 320 and 20 + 200 =
    // 220.
    gumptest::ExpectGoldenScreen("gm_chat_window.txt", Rect{20, 20, 320, 220});
}

} // namespace
