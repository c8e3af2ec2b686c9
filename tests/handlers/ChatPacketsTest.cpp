// Packets 0xB2, 0xB3 and 0xB5: what each chat message number makes the chat window show, the
// texts read to their terminator or the packet's end, and the short packets dropped.
#include "tests/chat/ChatTestSupport.h"

#include "chat/ChatDialog.h"
#include "gump/ChatTextBox.h"
#include "handlers/ChatPackets.h"

#include <cstring>

namespace {

using namespace chattest;

using ChatPacketsTest = ChatTest;

// Builds raw chat packets, hands them to the chat handlers and checks what the chat window then
// holds. Message and Text lay out the bytes, SetHostLength writes the finished size over bytes 1
// and 2 in the machine's own order, and Send picks the handler from the type byte. A test that
// appends bytes afterwards has to set the length again. Tests that look at lines, users or
// conferences call OpenedChat first, because those messages are dropped while ChatGump::instance
// is null.
void SetHostLength(Bytes& b) {
    const uint16_t length = static_cast<uint16_t>(b.size());
    std::memcpy(&b[1], &length, 2);
}

// A 0xB2 packet as the dispatch hands it over; terminate: each string gets its zero unit.
Bytes Message(int id, const std::u16string& one, const std::u16string& two, bool terminate = true) {
    // The id goes in high byte first, unlike the length: 1005 becomes 0x03, 0xED. Three language
    // letters and a zero follow, so the first string starts at offset 9.
    Bytes b{0xB2, 0, 0, static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id), 'd', 'e', 'u', 0};
    PutWide(b, one);
    // Without terminators the second string is not written at all, whatever the caller passed for
    // it.
    if (terminate) {
        b.insert(b.end(), {0, 0});
        PutWide(b, two);
        b.insert(b.end(), {0, 0});
    }
    SetHostLength(b);
    return b;
}

Bytes Text(int lineType, const std::u16string& text) {
    // Here the language comes before the number, the reverse of Message, but the text still starts
    // at offset 9.
    Bytes b{
        0xB3, 0, 0, 'e', 'n', 'u', 0, static_cast<uint8_t>(lineType >> 8), static_cast<uint8_t>(lineType)};
    PutWide(b, text);
    b.insert(b.end(), {0, 0});
    SetHostLength(b);
    return b;
}

// The packet is taken by value, so its bytes outlive the handler call that reads them through a
// span. It must hold at least the type byte, and whatever is neither 0xB2 nor 0xB3 goes to the
// 0xB5 handler.
void Send(Bytes packet) {
    if (packet[0] == 0xB2) {
        HandleChatMessagePacket(PacketSpan(packet));
    } else if (packet[0] == 0xB3) {
        HandleChatTextPacket(PacketSpan(packet));
    } else {
        HandleChatPacketB5(PacketSpan(packet));
    }
}

const ChatLine* Newest(const ChatTextBox* box) {
    return box->newest;
}

// Follows the next links from the oldest line, so the result is in the order the lines were added;
// an empty box gives an empty vector.
std::vector<std::u16string> Lines(const ChatTextBox* box) {
    std::vector<std::u16string> out;
    for (const ChatLine* l = box->oldest; l; l = l->next) {
        out.push_back(l->text);
    }
    return out;
}

// Message 1005 carries the player's own name. It is Ann throughout, which the speaker colour test
// relies on.
ChatGump* OpenedChat() {
    Send(Message(1005, u"Ann", u""));
    return ChatGump::instance;
}

TEST_F(ChatPacketsTest, MessagesWithoutAWindowAreDroppedButThePromptAndTheOpenAreNot) {
    // 1003 and 1005 are left out of this list because they work without a window, as the steps
    // below show.
    for (int id : {1, 3, 37, 1000, 1004, 1006, 1008, 1009, 4242}) {
        Send(Message(id, u"0Bob", u"x"));
    }
    EXPECT_EQ(ChatGump::instance, nullptr);
    EXPECT_EQ(CGumpManager::pHead, nullptr);
    Send(Message(1003, u"", u""));
    // The cast gives null if the front window is of another type, and the assertion then stops the
    // test before the prompt is read.
    auto* prompt = dynamic_cast<ChatDialog*>(CGumpManager::pHead);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->title->newest->text, u"Choose a chat name");
    EXPECT_EQ(prompt->pParent, nullptr);
    ChatGump* chat = OpenedChat();
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->ownName, u"Ann");
    EXPECT_EQ(chat->x, 0);
    EXPECT_EQ(chat->width, 640);
    EXPECT_EQ(chat->height, 480);
    // A second open raises the same window.
    Send(Message(1005, u"Ann", u""));
    EXPECT_EQ(ChatGump::instance, chat);
    // The same number that did nothing in the loop above closes the window now that there is one.
    Send(Message(1004, u"", u""));
    EXPECT_EQ(ChatGump::instance, nullptr);
}

TEST_F(ChatPacketsTest, EachMessageNumberChangesTheWindowAsItShould) {
    ChatGump* chat = OpenedChat();
    const uint16_t system = static_cast<uint16_t>(settings.ChatColorSystemMessage);
    Send(Message(1, u"Ann", u""));
    EXPECT_EQ(Newest(chat->messageArea)->text, u"You are now Ann.");
    EXPECT_EQ(Newest(chat->messageArea)->colour, system);
    Send(Message(4, u"Bob", u""));
    EXPECT_EQ(Newest(chat->messageArea)->text, u"Bob has joined the conference.");

    // The leading digit is the user's class and is not part of the listed name: "1Cleo" shows as
    // Cleo in the operator colour.
    Send(Message(1006, u"0Bob", u""));
    Send(Message(1006, u"1Cleo", u""));
    Send(Message(1006, u"2Dan", u""));
    EXPECT_EQ(Lines(chat->userList), (std::vector<std::u16string>{u"Bob", u"Cleo", u"Dan"}));
    EXPECT_EQ(chat->userList->oldest->colour, settings.ChatColorName);
    EXPECT_EQ(chat->userList->oldest->next->colour, settings.ChatColorOpsName);
    EXPECT_EQ(chat->userList->newest->colour, settings.ChatColorMutedName);
    // A name already listed is recoloured in place, not added twice: the count stays 3 and Bob's
    // row changes from the class 0 colour to that of class 3.
    Send(Message(1006, u"3Bob", u""));
    EXPECT_EQ(chat->userList->lineCount, 3);
    EXPECT_EQ(chat->userList->oldest->colour, settings.ChatColorOpsName);

    // Leaving does two things, a line in the message area and the removal from the user list. The
    // name carries no class digit here.
    Send(Message(3, u"Dan", u""));
    EXPECT_EQ(Newest(chat->messageArea)->text, u"Dan has left the conference.");
    EXPECT_EQ(Lines(chat->userList), (std::vector<std::u16string>{u"Bob", u"Cleo"}));
    Send(Message(1007, u"Cleo", u""));
    EXPECT_EQ(Lines(chat->userList), std::vector<std::u16string>{u"Bob"});

    Send(Message(1009, u"General", u""));
    EXPECT_EQ(chat->conferenceTitle->newest->text, u"General");
    EXPECT_EQ(Newest(chat->messageArea)->text, u"You have joined General.");
    // Bob is still listed at this point, so the count of 0 shows that leaving a conference empties
    // the list.
    Send(Message(1008, u"", u""));
    EXPECT_EQ(chat->userList->lineCount, 0);
    EXPECT_EQ(chat->conferenceTitle->newest->text, u"No conference");

    Send(Message(1000, u"General", u"0"));
    Send(Message(1000, u"Secret", u"1"));
    // Two additions give three entries, so the list already held one before them; index 2 is
    // therefore Secret.
    ASSERT_EQ(chat->conferences.size(), 3u);
    EXPECT_EQ(chat->conferences[2].command, u"/join \"Secret\" ");
    Send(Message(1001, u"General", u""));
    ASSERT_EQ(chat->conferences.size(), 2u);

    // With a window open, an unknown number shows a plain error line in the ordinary text colour;
    // with none open it was dropped in the first test.
    Send(Message(4242, u"x", u"y"));
    EXPECT_EQ(Newest(chat->messageArea)->text, u"Error");
    EXPECT_EQ(Newest(chat->messageArea)->colour, settings.ChatColorText);
}

TEST_F(ChatPacketsTest, UserMessagesColourTheSpeakerByClassAndMarkTheMinimisedWindow) {
    ChatGump* chat = OpenedChat();
    struct Case {
        const char16_t* who;
        int textColour;
        int nameColour;
    };
    // The digit chooses both colours, except in the last row: Ann is the player's own name, which
    // overrides her class 0.
    const Case cases[] = {
        {u"0Bob", settings.ChatColorText, settings.ChatColorName},
        {u"1Bob", settings.ChatColorOpsText, settings.ChatColorOpsName},
        {u"2Bob", settings.ChatColorMutedText, settings.ChatColorMutedName},
        {u"0Ann", settings.ChatColorSelfText, settings.ChatColorSelfName},
    };
    for (const Case& c : cases) {
        Send(Message(37, c.who, u"hello"));
        const ChatLine* line = Newest(chat->messageArea);
        EXPECT_EQ(line->text, std::u16string(c.who + 1) + u": hello");
        EXPECT_EQ(line->colour, c.textColour);
        EXPECT_EQ(line->colour2, c.nameColour);
        // The name's colour range includes its last index: 0 to 2 covers the three letters of Bob
        // or Ann, and the colon keeps the text colour.
        EXPECT_EQ(line->start2, 0);
        EXPECT_EQ(line->end2, 2);
        EXPECT_STREQ(line->language, "deu");
    }
    Send(Message(38, u"0Bob", u"psst"));
    EXPECT_EQ(Newest(chat->messageArea)->text, u"Bob whispers: psst");
    // A name is shown as it is, never read as a format.
    Send(Message(37, u"0%1%2<b>", u"%s"));
    EXPECT_EQ(Newest(chat->messageArea)->text, u"%1%2<b>: %s");

    Send(Message(39, u"0Bob", u"while away"));
    // A message that arrives while the window is open at full size leaves no mark.
    EXPECT_EQ(chat->marked, 0);
    chat->Minimize();
    Send(Message(39, u"0Bob", u"one"));
    EXPECT_EQ(chat->marked, 1);
    Send(Message(39, u"0Bob", u"two"));
    // The mark is a flag and not a count, so a second message leaves it at 1.
    EXPECT_EQ(chat->marked, 1);
}

TEST_F(ChatPacketsTest, ChatTextTakesTheLineTypeAsSpeakerClass) {
    Send(Text(5, u"dropped"));
    ChatGump* chat = OpenedChat();
    Send(Text(5, u"Server notice"));
    EXPECT_EQ(Newest(chat->messageArea)->text, u"Server notice");
    EXPECT_EQ(Newest(chat->messageArea)->colour, settings.ChatColorSystemMessage);
    Send(Text(2, u"muted"));
    EXPECT_EQ(Newest(chat->messageArea)->colour, settings.ChatColorMutedText);
    // This text has no speaker, so no range is set for a name colour; -1 stands for none.
    EXPECT_EQ(Newest(chat->messageArea)->start2, -1);
}

TEST_F(ChatPacketsTest, TextsEndAtThePacketEndAndAreCutToTheirBuffers) {
    ChatGump* chat = OpenedChat();
    // No terminator: string 1 runs to the packet's end, string 2 is empty.
    Send(Message(1009, u"Open ended", u"", false));
    EXPECT_EQ(chat->conferenceTitle->newest->text, u"Open ended");
    // An odd byte at the end is not half a unit.
    Bytes odd = Message(1009, u"Odd", u"", false);
    odd.push_back('Z');
    // The length has to be written again to count the extra byte: 9 + 6 + 1 = 16 instead of 15.
    SetHostLength(odd);
    Send(odd);
    EXPECT_EQ(chat->conferenceTitle->newest->text, u"Odd");
    const std::u16string huge(3000, u'w');
    Send(Message(1009, huge, u"after"));
    // The stored text is one unit shorter than the buffer size, however long the string in the
    // packet is.
    EXPECT_EQ(chat->conferenceTitle->newest->text.size(), kChatStringUnits - 1);
    Send(Text(0, huge));
    EXPECT_EQ(Newest(chat->messageArea)->text.size(), kChatStringUnits - 1);
}

TEST_F(ChatPacketsTest, ShortPacketsAreLoggedAndDropped) {
    ChatGump* chat = OpenedChat();
    const int lines = chat->messageArea->lineCount;
    // The second packet is one byte short of the nine that come before the text. The third has no
    // room for a length, and SetHostLength would write past its end, hence the size check.
    for (Bytes b : {Bytes{0xB2, 0, 0, 0, 1, 'e'}, Bytes{0xB3, 0, 0, 'e', 'n', 'u', 0, 0}, Bytes{0xB5}}) {
        if (b.size() >= 3) {
            SetHostLength(b);
        }
        Send(b);
    }
    EXPECT_EQ(chat->messageArea->lineCount, lines);
    EXPECT_TRUE(Reported("HandleChatMessagePacket"));
    EXPECT_TRUE(Reported("HandleChatTextPacket"));
    Bytes b5(64, 0);
    b5[0] = 0xB5;
    Send(b5);
    EXPECT_EQ(ChatGump::instance, chat);
}

} // namespace
