// The conference chat window and its prompt dialog: the chat texts and their formatting, the chat
// open request and chat commands on the wire, the menus, the user list, the dialogs' answers,
// resizing and the golden pictures.
#include "ChatTestSupport.h"

#include "chat/ChatDialog.h"
#include "chat/ChatSend.h"
#include "chat/ChatStrings.h"
#include "gump/CButtonGump.h"
#include "gump/ChatTextBox.h"
#include "gump/ChatWidgets.h"
#include "net/ChatBuilders.h"

namespace {

using namespace chattest;

using ChatWindowTest = ChatTest;

// The caller does not own the window: the fixture's TearDown deletes whatever ChatGump::instance
// holds. Tests that delete it earlier rely on the destructor clearing that pointer.
ChatGump* OpenChat(const char16_t* name = u"Ann", int w = 360, int h = 220) {
    auto* chat = new ChatGump(10, 10, w, h, name);
    return chat;
}

// A null edit text is read as an empty line, since a std::u16string cannot be built from null.
std::u16string EditText(const ChatTextBox* box) {
    const char16_t* t = box->GetEditText();
    return t ? t : u"";
}

TEST_F(ChatWindowTest, FormatChatStringPlacesBothParametersAndReportsTheNameRange) {
    struct Case {
        const char16_t* text;
        const char16_t* p1;
        const char16_t* p2;
        const char16_t* out;
        int start;
        int end;
    };
    // The range gives the first and last index of the text put in for %1, both inclusive: in "<hi>
    // says Bob" the name is at 10 to 12. Any other character after a percent sign brings in the
    // second parameter, so "%x" and "%%" both become "hi". A lone percent sign at the end is kept.
    const Case cases[] = {
        {u"%1: %2", u"Bob", u"hi", u"Bob: hi", 0, 2},
        {u"<%2> says %1", u"Bob", u"hi", u"<hi> says Bob", 10, 12},
        {u"no names", u"Bob", u"hi", u"no names", -1, -1},
        {u"%x and %%", u"Bob", u"hi", u"hi and hi", -1, -1},
        {u"100%", u"Bob", u"hi", u"100%", -1, -1},
        // A parameter is text, never a format: its own "%1" stays as it is.
        {u"%1: %2", u"%2%1", u"%s", u"%2%1: %s", 0, 3},
        {nullptr, u"Bob", u"hi", u"", -1, -1},
    };
    for (const Case& c : cases) {
        // All three outputs start with wrong values, so the row with null text proves that they
        // are overwritten with an empty string and -1.
        std::u16string out = u"stale";
        int start = 7;
        int end = 7;
        FormatChatText(c.text, out, c.p1, c.p2, &start, &end);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
    }
    std::u16string out;
    // Null range pointers are allowed for callers that do not need the position of the name.
    FormatChatString(95, out, u"General", u"", nullptr, nullptr);
    EXPECT_EQ(out, u"You have joined General.");
    FormatChatString(5000, out, u"General", u"", nullptr, nullptr);
    EXPECT_EQ(out, u"");
    // A number without a text gives null here, while FormatChatString() turns the same case into
    // an empty string.
    EXPECT_EQ(GetChatString(5000), nullptr);
    // A forced reload frees the section the texts were read from: they come from the new one.
    ASSERT_NE(LanguageManager::loadSection("chat", LanguageManager::getUserLanguageCode(), "chat", true,
                                           false, false),
              nullptr);
    FormatChatString(95, out, u"General", u"", nullptr, nullptr);
    EXPECT_EQ(out, u"You have joined General.");
}

TEST_F(ChatWindowTest, TheOpenRequestCarriesThirtyUnitsOfTheNameAndAFinalZero) {
    // Builds the expected packet: two leading bytes, 30 units with the high byte first and zeros
    // after a short name, then a zero unit. That is 2 + 60 + 2 = 64 bytes whatever the name's
    // length, so a 40-letter name loses its last ten.
    const auto expected = [](const std::u16string& name) {
        Bytes b{0xB5, 0};
        for (size_t i = 0; i < 30; ++i) {
            const char16_t c = i < name.size() ? name[i] : 0;
            b.push_back(static_cast<uint8_t>(c >> 8));
            b.push_back(static_cast<uint8_t>(c));
        }
        b.push_back(0);
        b.push_back(0);
        return b;
    };
    SendChatOpen(u"Ann");
    SendChatOpen(u"");
    const std::u16string longName(40, u'\u00E9');
    SendChatOpen(longName);
    const std::vector<Bytes> sent = TakeSent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], expected(u"Ann"));
    EXPECT_EQ(sent[1], expected(u""));
    EXPECT_EQ(sent[2], expected(longName.substr(0, 30)));
    EXPECT_EQ(sent[2].size(), kChatOpenLength);
}

TEST_F(ChatWindowTest, CommandWordsBecomeTheirLetters) {
    struct Case {
        const char16_t* typed;
        const char16_t* command;
    };
    // The letter replaces the command word and one space. Text that matches no command goes out as
    // plain speech with an 'a' in front, and so does "/jo", which is too short to match "/join".
    const Case cases[] = {
        {u"hello there", u"ahello there"},
        {u"/join General", u"bGeneral"},
        // The word's last character (its space) is not compared, and only one space goes.
        {u"/joinGeneral", u"bGeneral"},
        {u"/join  two", u"b two"},
        {u"/JOIN x", u"bx"},
        {u"/msg Bob hi", u"eBob hi"},
        {u"/emote waves", u"hwaves"},
        {u"/jo", u"a/jo"},
        {u"", u"a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChatGump::CommandFor(c.typed), c.command);
    }
}

TEST_F(ChatWindowTest, EnteredTextGoesOutAsAChatCommandAndANewLineStarts) {
    ChatGump* chat = OpenChat();
    // A '$' at the end of the text acts as Enter: the line is sent without it. The next line has
    // none and waits for key 13.
    chat->inputLine->SetEditText(u"/join General$");
    chat->inputLine->SetEditText(u"hi all");
    chat->HandleKey(13);
    const std::vector<Bytes> sent = TakeSent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], CommandPacket(u"bGeneral"));
    EXPECT_EQ(sent[1], CommandPacket(u"ahi all"));
    EXPECT_EQ(EditText(chat->inputLine), u"");
    // Without a connection object nothing is sent, and nothing breaks.
    delete pClientSock;
    // Cleared after the delete, because TearDown deletes the pointer again, and deleting null does
    // nothing.
    pClientSock = nullptr;
    chat->inputLine->SetEditText(u"lost$");
}

TEST_F(ChatWindowTest, ConferencesAreListedOnceAndEntryZeroStays) {
    ChatGump* chat = OpenChat();
    ASSERT_EQ(chat->conferences.size(), 1u);
    EXPECT_EQ(chat->conferences[0].label, u"New conference...");
    // The first entry opens the dialog for a new conference, so removing it by its label must do
    // nothing.
    chat->RemoveConference(u"New conference...");
    EXPECT_EQ(chat->conferences.size(), 1u);
    chat->AddConference(u"General", false);
    chat->AddConference(u"Traders", true);
    // "General" is already listed, so this call adds no entry but changes its command. The flag
    // decides how the command ends: with a space when a password has to be typed, or with the '$'
    // that sends the line at once.
    chat->AddConference(u"General", true);
    ASSERT_EQ(chat->conferences.size(), 3u);
    EXPECT_EQ(chat->conferences[1].command, u"/join \"General\" ");
    EXPECT_EQ(chat->conferences[2].command, u"/join \"Traders\" ");
    chat->AddConference(u"General", false);
    EXPECT_EQ(chat->conferences[1].command, u"/join \"General\"$");
    chat->RemoveConference(u"General");
    ASSERT_EQ(chat->conferences.size(), 2u);
    EXPECT_EQ(chat->conferences[1].label, u"Traders");
}

TEST_F(ChatWindowTest, ChoosingAConferenceJoinsItOrLeavesThePasswordToTheUser) {
    ChatGump* chat = OpenChat();
    chat->AddConference(u"General", false);
    chat->AddConference(u"Secret", true);
    chat->HandleButtonPress(0);
    ASSERT_NE(chat->conferencePanel, nullptr);
    // The stored command ends in '$', so putting it on the input line sends it straight away. The
    // quotes around the name are part of what goes out.
    chat->HandleLineSelected(u"General", chat->conferencePanel);
    EXPECT_EQ(chat->conferencePanel, nullptr);
    EXPECT_EQ(TakeSent(), std::vector<Bytes>{CommandPacket(u"b\"General\"")});
    chat->HandleButtonPress(0);
    // This command ends in a space instead, so it stays on the input line, and the focus moves to
    // the window for the password to be typed.
    chat->HandleLineSelected(u"Secret", chat->conferencePanel);
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(EditText(chat->inputLine), u"/join \"Secret\" ");
    EXPECT_EQ(CGumpManager::pFocus, chat);
    // A second press of the button closes the open panel.
    chat->HandleButtonPress(0);
    chat->HandleButtonPress(0);
    EXPECT_EQ(chat->conferencePanel, nullptr);
}

TEST_F(ChatWindowTest, TheNewConferenceDialogSendsTheNameAndAPasswordWhenGiven) {
    ChatGump* chat = OpenChat();
    // An empty password leaves out the braces altogether; otherwise it follows the name inside
    // them.
    for (const auto& [password, command] :
         {std::pair<std::u16string, std::u16string>{u"", u"cTavern"}, {u"pw", u"cTavern{pw}"}}) {
        chat->HandleButtonPress(0);
        chat->HandleLineSelected(u"New conference...", chat->conferencePanel);
        ChatDialog* dialog = nullptr;
        // The dialog is reached by walking the window's children. The cast gives null for other
        // kinds of gump, and the first dialog met is kept.
        for (CGump* g = chat->pFirstChild; g; g = g->pNext) {
            dialog = dialog ? dialog : dynamic_cast<ChatDialog*>(g);
        }
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->HasSecondField());
        EXPECT_EQ(CGumpManager::pFocus, dialog);
        dialog->field1->SetEditText(u"Tavern");
        dialog->field2->SetEditText(password.c_str());
        dialog->HandleButtonPress(ChatDialog::kOK);
        EXPECT_EQ(TakeSent(), std::vector<Bytes>{CommandPacket(command)});
    }
    // Cancel sends nothing.
    chat->HandleButtonPress(0);
    chat->HandleLineSelected(u"New conference...", chat->conferencePanel);
    for (CGump* g = chat->pFirstChild; g; g = g->pNext) {
        if (auto* d = dynamic_cast<ChatDialog*>(g)) {
            d->field1->SetEditText(u"Tavern");
            d->HandleButtonPress(ChatDialog::kCancel);
            // Leaves the loop straight after the press, which may take the dialog out of the list
            // being walked, so that g->pNext is not read afterwards.
            break;
        }
    }
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(ChatWindowTest, CommandMenuEntriesPromptForTheirArgument) {
    ChatGump* chat = OpenChat();
    chat->HandleButtonPress(1);
    ASSERT_NE(chat->commandPanel, nullptr);
    EXPECT_EQ(chat->commandPanel->x, chat->MainWidth());
    chat->HandleLineSelected(u"Whisper", chat->commandPanel);
    EXPECT_EQ(chat->commandPanel, nullptr);
    ChatDialog* dialog = nullptr;
    for (CGump* g = chat->pFirstChild; g; g = g->pNext) {
        dialog = dialog ? dialog : dynamic_cast<ChatDialog*>(g);
    }
    ASSERT_NE(dialog, nullptr);
    // The dialog's id tells its answer which menu entry asked: the first entry uses 1, and the
    // emote entry further down uses 3.
    EXPECT_EQ(dialog->id, 1);
    // A single field is enough here, unlike the new conference dialog with its name and password.
    EXPECT_FALSE(dialog->HasSecondField());
    ASSERT_NE(dialog->title->newest, nullptr);
    EXPECT_EQ(dialog->title->newest->text, u"Whisper to whom?");
    dialog->field1->SetEditText(u"Bob");
    // Enter in the field accepts the dialog; entry 0 leaves the line for the user to finish.
    dialog->HandleKey(13);
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(EditText(chat->inputLine), u"/msg Bob ");
    EXPECT_EQ(CGumpManager::pFocus, chat);

    // Entry 1 (emote) is sent at once with its argument.
    chat->HandleButtonPress(1);
    // The finished line passes through the same command translation as typed text, which turns
    // "/emote " into 'h'.
    chat->HandleLineSelected(u"Emote", chat->commandPanel);
    for (CGump* g = chat->pFirstChild; g; g = g->pNext) {
        if (auto* d = dynamic_cast<ChatDialog*>(g)) {
            EXPECT_EQ(d->id, 3);
            d->field1->SetEditText(u"waves");
            d->HandleButtonPress(ChatDialog::kOK);
            break;
        }
    }
    EXPECT_EQ(TakeSent(), std::vector<Bytes>{CommandPacket(u"hwaves")});
}

TEST_F(ChatWindowTest, ChoosingAUserStartsAWhisperOrAppendsTheName) {
    ChatGump* chat = OpenChat();
    chat->UpdateUser(u"Bob", 0);
    // What a click does depends on the input line. An empty line gets the start of a whisper; a
    // line with text gets the bare name at its end, with no space added, so the second click gives
    // "/msg Bob Bob".
    chat->HandleLineSelected(u"Bob", chat->userList);
    EXPECT_EQ(EditText(chat->inputLine), u"/msg Bob ");
    EXPECT_TRUE(TakeSent().empty());
    chat->HandleLineSelected(u"Bob", chat->userList);
    EXPECT_EQ(EditText(chat->inputLine), u"/msg Bob Bob");
    EXPECT_EQ(CGumpManager::pFocus, chat);
}

TEST_F(ChatWindowTest, TheNamePromptSendsTheOpenRequestOnlyWhenAccepted) {
    // The prompt has no parent window and uses id -1. Accepting it sends the open request, not a
    // chat command.
    auto* prompt = new ChatDialog(nullptr, -1, u"Choose a chat name", u"Name:", nullptr);
    // Centred on a 640-pixel-wide screen, whose middle is 320.
    EXPECT_EQ(prompt->x, 320 - ChatDialog::kWidth / 2);
    prompt->field1->SetEditText(u"Ann");
    // A right click cancels: the name already typed is not sent, and a new prompt is made for the
    // second half of the test.
    prompt->HandleRButtonUp(0, 0);
    EXPECT_TRUE(TakeSent().empty());
    prompt = new ChatDialog(nullptr, -1, u"Choose a chat name", u"Name:", nullptr);
    prompt->field1->SetEditText(u"Ann");
    prompt->HandleKey(13);
    const std::vector<Bytes> sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][0], 0xB5);
    // The name starts at byte 2 with the high byte first, so 'A' is at byte 3, after a zero.
    EXPECT_EQ(sent[0][3], 'A');
}

TEST_F(ChatWindowTest, ClosingTheWindowInTheWorldSendsTheLeaveCommandAndSavesItsGeometry) {
    ChatGump* chat = OpenChat();
    // Outside the world, closing sends nothing but still stores the window's place and size, which
    // the next Open() uses.
    delete chat;
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(ChatGump::instance, nullptr);
    EXPECT_EQ(ChatGump::savedGeometry.x, 10);
    EXPECT_EQ(ChatGump::savedGeometry.width, 360);
    inGameFlag = true;
    chat = ChatGump::Open(u"Ann");
    EXPECT_EQ(chat->x, 10);
    EXPECT_EQ(chat->width, 360);
    // Only one window exists at a time: a second Open() returns the one already there.
    EXPECT_EQ(ChatGump::Open(u"Ann"), chat);
    delete chat;
    EXPECT_EQ(TakeSent(), std::vector<Bytes>{CommandPacket(u"X")});
}

TEST_F(ChatWindowTest, TheDividerMovesTheColumnsAndTheMinimumsHold) {
    ChatGump* chat = OpenChat(u"Ann", 400, 300);
    EXPECT_EQ(chat->MainWidth(), 200);
    EXPECT_EQ(chat->MainBottom(), 180);
    // With 1 as the last argument the window stays 400 by 300 and the divider goes to (250, 200).
    // The side column gets the remaining 400 - 250 = 150 and the bottom strip 300 - 200 = 100.
    chat->Resize(250, 200, 1);
    EXPECT_EQ(chat->sideWidth, 150);
    EXPECT_EQ(chat->bottomHeight, 100);
    EXPECT_EQ(chat->messageArea->x + chat->messageArea->width, 250);
    EXPECT_EQ(chat->inputLine->y, 200 + 6);
    // Asks for less than the window can shrink to. The main area ends exactly at its minimums.
    chat->Resize(100, 110, 0);
    EXPECT_EQ(chat->MainWidth(), ChatGump::kMinMainWidth);
    EXPECT_EQ(chat->MainBottom(), ChatGump::kMinMainBottom);
    EXPECT_EQ(chat->GetMinResizeWidth(), ChatGump::kMinMainWidth);
    EXPECT_EQ(chat->GetMinResizeHeight(), ChatGump::kMinMainBottom);
}

// Closed with a moved divider, the window opens again with it: every box where the moved window
// had it, with the same view and picture.
TEST_F(ChatWindowTest, AReopenedWindowKeepsItsMovedDividerAndItsBoxesPictures) {
    // The defaulted comparison covers every field, pixels included, so a box that is in the right
    // place but drawn or scrolled differently still fails.
    struct BoxState {
        int x, y, width, height, scrollPos, scrollRange;
        std::vector<uint16_t> pixels;
        bool operator==(const BoxState&) const = default;
    };
    // Records the five text boxes in a fixed order, so two snapshots compare box by box. A box
    // without a picture gives an empty pixel list.
    const auto boxes = [](ChatGump* chat) {
        std::vector<BoxState> out;
        for (ChatTextBox* box : {chat->conferenceTitle, chat->commandTitle, chat->messageArea,
                                 chat->inputLine, chat->userList}) {
            out.push_back({box->x, box->y, box->width, box->height, box->scrollPos, box->scrollRange,
                           box->Frame(0) ? box->Frame(0)->pixels : std::vector<uint16_t>{}});
        }
        return out;
    };
    ChatGump* chat = OpenChat(u"Ann", 400, 300);
    chat->Resize(250, 200, 1);
    const std::vector<BoxState> moved = boxes(chat);
    // The destructor saves the geometry that Open() reads next. The snapshot was taken before
    // this, since the boxes go with the window.
    delete chat;
    chat = ChatGump::Open(u"Ann");
    EXPECT_EQ(chat->sideWidth, 150);
    EXPECT_EQ(chat->bottomHeight, 100);
    EXPECT_TRUE(boxes(chat) == moved);
}

TEST_F(ChatWindowTest, ADoubleClickRestoresTheMinimisedWindowAndClearsTheMark) {
    ChatGump* chat = OpenChat();
    chat->Minimize();
    chat->MarkNewMessage();
    EXPECT_EQ(chat->marked, 1);
    // The first press and release only begin the double click, so the window has to stay
    // minimised. The second pair at the same point restores it and clears the mark together.
    chat->HandleLButtonDown(2, 2);
    chat->HandleLButtonUp(2, 2);
    EXPECT_EQ(chat->minimized, 1);
    chat->HandleLButtonDown(2, 2);
    chat->HandleLButtonUp(2, 2);
    EXPECT_EQ(chat->minimized, 0);
    EXPECT_EQ(chat->marked, 0);
}

TEST_F(ChatWindowTest, GoldenChatWindowWithAConferenceUsersAndLines) {
    ChatGump* chat = OpenChat(u"Ann", 360, 220);
    chat->SetConferenceTitle(u"General");
    chat->UpdateUser(u"Ann", 0);
    chat->UpdateUser(u"Bob", 1);
    chat->UpdateUser(u"Cleo", 2);
    chat->AddMessage(u"Bob: hello Ann", 1, 0, 2, nullptr);
    chat->AddMessage(u"Ann: hi!", ChatGump::kSelfClass, 0, 2, nullptr);
    // There is no '$' at the end, so the text stays on the line and appears in the picture.
    chat->inputLine->SetEditText(u"typing");
    CGumpManager::DrawAllGumps(Rect{0, 0, 640, 480}, 0);
    // The rectangle is the window itself: its corner at (10, 10) plus 360 by 220.
    gumptest::ExpectGoldenScreen("chat_window_conference.txt", Rect{10, 10, 370, 230});
}

TEST_F(ChatWindowTest, GoldenChatNamePrompt) {
    new ChatDialog(nullptr, -1, u"Choose a chat name", u"Name:", nullptr);
    CGumpManager::DrawAllGumps(Rect{0, 0, 640, 480}, 0);
    // The new prompt is taken from the head of the gump list. Its own position and size set the
    // area to compare, so the check follows the prompt if the layout moves it.
    auto* prompt = static_cast<ChatDialog*>(CGumpManager::pHead);
    gumptest::ExpectGoldenScreen("chat_name_prompt.txt", Rect{prompt->x, prompt->y, prompt->x + prompt->width,
                                                              prompt->y + prompt->height});
}

} // namespace

namespace {

using PointerTest = chattest::ChatTest;

TEST_F(PointerTest, ThePointerFindsTheWindowsButtonsThroughItsChildren) {
    // Placed at the origin and as large as the screen, so screen points and window points are the
    // same. Each lookup must then give the child under the point and not the window that contains
    // it.
    auto* chat = new ChatGump(0, 0, 640, 480, u"Ann");
    EXPECT_EQ(CGumpManager::GetGumpAt(626, 14, nullptr, false), static_cast<CGump*>(chat->closeButton));
    EXPECT_EQ(CGumpManager::GetGumpAt(200, 420, nullptr, false), static_cast<CGump*>(chat->inputLine));
    // A press on the input line and its release leave no capture behind.
    MouseManager::OnLButtonDown(200, 420);
    // A capture left behind here would keep sending later mouse events to the input line.
    MouseManager::OnLButtonUp(200, 420);
    EXPECT_EQ(MouseManager::GetCapture(), nullptr);
}

} // namespace
