// Bulletin boards: 0x71 opens the board (once), lists its messages with replies under their
// thread, and opens a requested message; a double click asks for a message once until it comes;
// the message window replies under the thread's top message, removes the player's own message
// until it has a reply, and posts what was written; closing the board takes its messages out of
// the world. Pictures of a board with messages and of a message.
#include "handlers/TradePackets.h"

#include "gump/CButtonGump.h"
#include "gump/CInputControlGump.h"
#include "net/ClientSock.h"
#include "render/FontManager.h"
#include "tests/windows/ContainerTestSupport.h"
#include "windows/CBBGump.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using containertest::kChest;
using containertest::kGold;

// The board and its messages are all objects in the world. SetUp creates them under these serials,
// and packets naming others are ignored.
constexpr uint32_t kBoard = 0x40000800;
constexpr uint32_t kFirst = 0x40000801;
constexpr uint32_t kSecond = 0x40000802;
constexpr uint32_t kReply = 0x40000803;
constexpr uint32_t kReplyToReply = 0x40000804;

struct Builder {
    Bytes b;
    Builder& B(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    Builder& S(uint16_t v) { return B(static_cast<uint8_t>(v >> 8)).B(static_cast<uint8_t>(v)); }
    Builder& L(uint32_t v) { return S(static_cast<uint16_t>(v >> 16)).S(static_cast<uint16_t>(v)); }
    // Writes the whole text and one zero, with no fixed width.
    Builder& Z(const std::string& s) {
        b.insert(b.end(), s.begin(), s.end());
        return B(0);
    }
    // A text with its length byte (the terminator counted).
    Builder& C(const std::string& s) { return B(static_cast<uint8_t>(s.size() + 1)).Z(s); }
    // Bytes 1 and 2 must have been reserved with S(0) after the packet number. They receive the
    // size of the whole packet, high byte first.
    Bytes Var() {
        Bytes out = b;
        out[1] = static_cast<uint8_t>(out.size() >> 8);
        out[2] = static_cast<uint8_t>(out.size());
        return out;
    }
};

// The byte after the length says what the packet is about: 0 opens a board, 1 adds a line to the
// list, 2 brings a full message. The client's own packets use 3 to ask for a message, 5 to post
// and 6 to remove.
Bytes OpenBoard(uint32_t board, const std::string& title) {
    return Builder{}.B(0x71).S(0).B(0).L(board).Z(title).Var();
}

// A parent of 0 starts a thread of its own, and another message's serial hangs the line under that
// message.
Bytes Line(uint32_t message, uint32_t parent, const std::string& author, const std::string& subject) {
    return Builder{}.B(0x71).S(0).B(1).L(kBoard).L(message).L(parent).C(author).C(subject).C("Day 3").Var();
}

// The packet does not name the parent, so the window has to learn which thread it belongs to from
// the line listed earlier.
Bytes Message(uint32_t message, const std::string& author, const std::string& subject,
              const std::vector<std::string>& body) {
    Builder b;
    b.B(0x71).S(0).B(2).L(kBoard).L(message).C(author).C(subject).C("Day 3").S(0x190).S(0).B(1).S(0x203B).S(
        0);
    // The number of lines is a single byte, so a body can have at most 255 of them.
    b.B(static_cast<uint8_t>(body.size()));
    for (const std::string& line : body) {
        b.C(line);
    }
    return b.Var();
}

void Handle(Bytes b) {
    HandleBulletinBoardPacket(PacketSpan(b.data(), b.size()));
}

class BulletinPacketsTest : public containertest::ContainerTest {
protected:
    void SetUp() override {
        ContainerTest::SetUp();
        // Whether a request is in flight is kept outside the windows, so it would carry over from
        // one test into the next.
        ResetBulletinBoardsForTests();
        // The same name as the author of some messages below, which is what makes them the
        // player's own and gives them a remove button.
        settings.PlayerName = "Alden";
        pClientSock = new CClientSock();
        RegisterBulletinBoards();
        board = new CContainerObj(kBoard, kChest, 0);
        board->x = 1000;
        board->y = 1000;
        board->notInWorld = 0;
        // A listed line needs an object to belong to, so the messages are put into the board
        // before a packet mentions them.
        for (uint32_t serial : {kFirst, kSecond, kReply, kReplyToReply}) {
            CObjectManager::AddToContainer(serial, kGold, 0, 1, 0, 0, kBoard, 0);
        }
    }
    void TearDown() override {
        // The windows go first, while the socket and the board state they may use still exist.
        CGumpManager::ResetForTests();
        delete pClientSock;
        pClientSock = nullptr;
        ResetBulletinBoardsForTests();
        ContainerTest::TearDown();
    }
    // Hands over everything queued as one run of bytes and empties the queue, so the next call
    // shows just what was sent since.
    static Bytes TakeSent() {
        Bytes out(pClientSock->sendBuf, pClientSock->sendBuf + pClientSock->sendLen);
        pClientSock->sendLen = 0;
        return out;
    }
    // The cast is not checked, so the type asked for must belong to the test passed in, such as
    // CBBGump with IsBBGump. Gives the first match from the head of the list, or null.
    template <typename T> static T* Find(bool (CGump::*is)() const) {
        for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
            if ((g->*is)()) {
                return static_cast<T*>(g);
            }
        }
        return nullptr;
    }
    static int Count(bool (CGump::*is)() const) {
        int n = 0;
        for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
            n += (g->*is)();
        }
        return n;
    }
    // The board with two messages and a reply to the first.
    CBBGump* BoardWithThread() {
        Handle(OpenBoard(kBoard, "Town Board"));
        Handle(Line(kFirst, 0, "Brea", "Apples for sale"));
        Handle(Line(kSecond, 0, "Alden", "Looking for a guide"));
        // The reply arrives after the second thread although it belongs to the first, so the order
        // of the list cannot simply be the order of arrival.
        Handle(Line(kReply, kFirst, "Alden", "How many?"));
        return Find<CBBGump>(&CGump::IsBBGump);
    }
    static void DoubleClick(CBBLineGump* line) {
        line->HandleLButtonDown(40, 5);
        line->HandleLButtonUp(40, 5);
        line->HandleLButtonDown(40, 5);
        line->HandleLButtonUp(40, 5);
    }

    CContainerObj* board = nullptr;
};

TEST_F(BulletinPacketsTest, TheBoardOpensOnceAndListsRepliesHiddenUnderTheirThread) {
    Handle(OpenBoard(0x40000999, "Nowhere"));
    EXPECT_EQ(Count(&CGump::IsBBGump), 0);
    CBBGump* window = BoardWithThread();
    ASSERT_NE(window, nullptr);
    Handle(OpenBoard(kBoard, "Town Board"));
    EXPECT_EQ(Count(&CGump::IsBBGump), 1);
    // No object has this serial, so the list stays at three lines.
    Handle(Line(0x40000999, 0, "Ghost", "No such message"));
    ASSERT_EQ(window->lineCount, 3);
    CBBLineGump* first = window->LineOf(CObjectManager::FindObject(kFirst));
    CBBLineGump* second = window->LineOf(CObjectManager::FindObject(kSecond));
    CBBLineGump* reply = window->LineOf(CObjectManager::FindObject(kReply));
    ASSERT_TRUE(first && second && reply);
    EXPECT_EQ(window->Lines(), (std::vector<CBBLineGump*>{first, reply, second}))
        << "the reply follows its thread";
    EXPECT_EQ(first->threadState, 0) << "replies hidden: the plus";
    EXPECT_FALSE(reply->visible);
    // The hidden reply takes up no room: the second thread sits one line below the first until the
    // thread is opened, and two lines below afterwards.
    EXPECT_EQ(second->y, first->y + kBBLineHeight);
    first->ToggleThread(2, 2);
    EXPECT_EQ(first->threadState, 1);
    EXPECT_TRUE(reply->visible);
    EXPECT_EQ(reply->y, first->y + kBBLineHeight);
    EXPECT_EQ(second->y, first->y + 2 * kBBLineHeight) << "the following lines move down 18";
    EXPECT_EQ(reply->x, first->x + 20);
}

TEST_F(BulletinPacketsTest, ADoubleClickAsksOnceAndTheMessageOpensWithAtMost80Lines) {
    CBBGump* window = BoardWithThread();
    ASSERT_NE(window, nullptr);
    DoubleClick(window->LineOf(CObjectManager::FindObject(kSecond)));
    // 1 + 2 + 1 + 4 + 4 = 12 bytes, with the board first and then the message.
    EXPECT_EQ(TakeSent(), (Builder{}.B(0x71).S(12).B(3).L(kBoard).L(kSecond).b));
    // A different message is asked for this time, and it is still held back: one open request
    // blocks them all until its answer arrives.
    DoubleClick(window->LineOf(CObjectManager::FindObject(kFirst)));
    EXPECT_TRUE(TakeSent().empty()) << "a request is in flight";
    Handle(Message(0x40000999, "Ghost", "Gone", {"x"}));
    EXPECT_TRUE(GetBulletinBoardState().requestInFlight) << "an unknown message leaves it in flight";
    std::vector<std::string> body;
    // One line more than a message window keeps, so the last has to be dropped.
    for (int i = 0; i < 81; ++i) {
        body.push_back("line " + std::to_string(i));
    }
    Handle(Message(kSecond, "Alden", "Looking for a guide", body));
    CBBMsgGump* message = Find<CBBMsgGump>(&CGump::IsBBMsgGump);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->lines.size(), 80u);
    EXPECT_EQ(message->subject, "Looking for a guide");
    EXPECT_FALSE(GetBulletinBoardState().requestInFlight);
    EXPECT_NE(message->removeButton, nullptr) << "the player's own message without replies";
    // Short and cut packets change nothing.
    Bytes cut = Message(kSecond, "Alden", "x", {"a", "b"});
    // Three bytes are exactly the last line, "b" with its length and its zero. The packet still
    // claims two lines and its old length, so it must be refused as a whole.
    cut.resize(cut.size() - 3);
    Handle(cut);
    Handle(Bytes{0x71, 0, 3});
    EXPECT_EQ(Count(&CGump::IsBBMsgGump), 1);
}

TEST_F(BulletinPacketsTest, TheFirstReplyTakesTheRemoveButtonAndRepliesHangUnderTheTopMessage) {
    Handle(OpenBoard(kBoard, "Town Board"));
    Handle(Line(kSecond, 0, "Alden", "Looking for a guide"));
    CBBGump* window = Find<CBBGump>(&CGump::IsBBGump);
    ASSERT_NE(window, nullptr);
    DoubleClick(window->LineOf(CObjectManager::FindObject(kSecond)));
    Handle(Message(kSecond, "Alden", "Looking for a guide", {"Anyone?"}));
    CBBMsgGump* own = Find<CBBMsgGump>(&CGump::IsBBMsgGump);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(own->removeButton, nullptr);
    TakeSent(); // the request
    BBRemoveCallback(own);
    EXPECT_EQ(TakeSent(), (Builder{}.B(0x71).S(12).B(6).L(kBoard).L(kSecond).b));
    // Someone else's answer to the open message reaches its window as well and takes the button
    // away, since a message with replies can no longer be removed.
    Handle(Line(kReply, kSecond, "Brea", "RE: Looking for a guide"));
    EXPECT_EQ(own->removeButton, nullptr);

    // A reply to the reply: the compose window answers the thread's top message.
    window->LineOf(CObjectManager::FindObject(kSecond))->ToggleThread(2, 2);
    DoubleClick(window->LineOf(CObjectManager::FindObject(kReply)));
    Handle(Message(kReply, "Brea", "RE: Looking for a guide", {"Me!"}));
    CBBMsgGump* reply = nullptr;
    // Two message windows are open by now, and Find would return whichever comes first, so this
    // one is picked by its subject.
    for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
        if (g->IsBBMsgGump() && static_cast<CBBMsgGump*>(g)->subject == "RE: Looking for a guide") {
            reply = static_cast<CBBMsgGump*>(g);
        }
    }
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->replyTo, kSecond) << "the thread parent of the requested message";
    BBReplyCallback(reply);
    CBBMsgGump* compose = nullptr;
    for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
        if (g->IsBBMsgGump() && static_cast<CBBMsgGump*>(g)->compose) {
            compose = static_cast<CBBMsgGump*>(g);
        }
    }
    ASSERT_NE(compose, nullptr);
    // The new message hangs under the thread's first message and not under the reply being
    // answered, so threads stay one level deep.
    EXPECT_EQ(compose->replyTo, kSecond);
    // The prefix is put in front even when the subject has one already.
    EXPECT_STREQ(compose->subjectField->GetText(), "RE: RE: Looking for a guide");
}

TEST_F(BulletinPacketsTest, AComposedMessageWrapsAndIsPostedByteForByte) {
    CBBGump* window = BoardWithThread();
    ASSERT_NE(window, nullptr);
    BBNewMessageCallback(window);
    CBBMsgGump* compose = Find<CBBMsgGump>(&CGump::IsBBMsgGump);
    ASSERT_NE(compose, nullptr);
    ASSERT_TRUE(compose->compose);
    compose->subjectField->SetText("Hi");
    // Long enough to wrap once and short enough to fit two lines, since the check below joins just
    // those two.
    const std::string typed = "a long line of words that runs past the width of the body";
    for (char c : typed) {
        compose->HandleKey(static_cast<unsigned char>(c));
    }
    ASSERT_GE(compose->lines.size(), 2u) << "the last words wrap to a new line";
    EXPECT_LE(FontManager::GetStringWidthN(9, static_cast<int>(compose->lines[0].size()),
                                           compose->lines[0].c_str()),
              213);
    EXPECT_EQ(compose->lines[0] + " " + compose->lines[1], typed) << "the blank at the break is dropped";
    // Enter does nothing on the 79th line.
    compose->lines.assign(79, "x");
    compose->caretLine = 78;
    compose->HandleKey(13);
    EXPECT_EQ(compose->lines.size(), 79u);
    compose->lines = {"one", "two"};
    BBPostCallback(compose);
    // The parent is 0, because this is a new thread and not a reply. Counted through, it is 12 + 4
    // + 1 + 5 + 5 = 27 bytes, so the length word is 00 1B.
    EXPECT_EQ(TakeSent(), (Builder{}.B(0x71).S(0).B(5).L(kBoard).L(0).C("Hi").B(2).C("one").C("two").Var()));
    EXPECT_EQ(Count(&CGump::IsBBMsgGump), 0) << "posting closes the window";
}

TEST_F(BulletinPacketsTest, MessagesLeavingTheWorldTakeTheirLinesAndClosingTheBoardTakesTheMessages) {
    CBBGump* window = BoardWithThread();
    ASSERT_NE(window, nullptr);
    // The message leaves the world while the board is open, and the window must drop its line at
    // once. The thread mark goes to -1, where 0 means folded and 1 unfolded.
    CObjectManager::FindObject(kReply)->Release();
    EXPECT_EQ(window->lineCount, 2);
    EXPECT_EQ(window->LineOf(CObjectManager::FindObject(kFirst))->threadState, -1) << "no replies left";
    // Closing the window removes the messages that are left but keeps the board itself, which
    // still stands in the world.
    delete window;
    EXPECT_EQ(CObjectManager::FindObject(kFirst), nullptr);
    EXPECT_EQ(CObjectManager::FindObject(kSecond), nullptr);
    EXPECT_NE(CObjectManager::FindObject(kBoard), nullptr);
}

TEST_F(BulletinPacketsTest, GoldenBoardWithMessagesAndAMessage) {
    CBBGump* window = BoardWithThread();
    ASSERT_NE(window, nullptr);
    // Unfolds the thread so the picture also shows an indented reply.
    window->LineOf(CObjectManager::FindObject(kFirst))->ToggleThread(2, 2);
    std::fill(BackBuffer::Pixels(), BackBuffer::Pixels() + BackBuffer::Size(), uint16_t{0x0C63});
    CGumpManager::DrawAllGumps(Rect{0, 0, 640, 480}, 0);
    gumptest::ExpectGoldenScreen("bulletin_board.txt", window->ScreenRect());
    // The message is asked for before its answer is handled, the same order as in play.
    DoubleClick(window->LineOf(CObjectManager::FindObject(kFirst)));
    Handle(
        Message(kFirst, "Brea", "Apples for sale", {"Fresh apples from the hills,", "two coins a dozen."}));
    CBBMsgGump* message = Find<CBBMsgGump>(&CGump::IsBBMsgGump);
    ASSERT_NE(message, nullptr);
    gumptest::ExpectGolden("bulletin_message.txt", *message->Frame(0));
}

} // namespace
