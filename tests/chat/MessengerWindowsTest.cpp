// The messenger's windows: the toolbar's buttons and places, the minimised mail icon, the mail
// windows' sending, replying, forwarding and deleting with the exact link lines, the address book,
// the picker, the web window's history and the dialogs; golden pictures of the main windows.
#include "MessengerTestSupport.h"

#include "chat/AddressListBox.h"
#include "chat/MessageListBox.h"
#include "chat/MessengerAddressBookGump.h"
#include "chat/MessengerComposeGump.h"
#include "chat/MessengerDialogGump.h"
#include "chat/MessengerListGump.h"
#include "chat/MessengerReadGump.h"
#include "chat/MessengerWebGump.h"
#include "render/GumpArt.h"

namespace {

using namespace messengertest;

// A bare window with only the toolbar, for the base's own behaviour.
class BareWindow : public MessengerGump {
public:
    // The size is set before FinishConstruction, so that step works with the final width and
    // height.
    BareWindow(int w, int h) {
        width = w;
        height = h;
        FinishConstruction(nullptr);
    }
};

class MessengerWindowsTest : public MessengerTest {
protected:
    // Fills the store for most tests here: message index 0 is id 11 from Ann, index 1 is id 12
    // from Bob and index 2 is id 13 from Bob. Only id 12 is unread, and Ann has no address book
    // entry, so index 1 serves the cases that need an unread letter or a known sender.
    void Letters() {
        AddAddresses(u"<Bob@x> \"Bob\" (friend)\r\n<gm@x> \"Game Masters\" (\x01)\r\n");
        Deliver(Header(11, u"Ann", u"Hello", 5, true) + Header(12, u"Bob", u"Boat trip", 6, false) +
                Header(13, u"Bob", u"Fish", 7, true));
    }
    // Builds the text of an arriving body: the id line, a header line, an empty line and then the
    // letter. Load it after the headers, because Deliver resets the messages. With the body in the
    // store, opening a letter or a reply happens at once and no "/r" request is queued.
    static void LoadBody(int id, const std::u16string& body) {
        MessengerSetMessageBody(MessengerDecimal(id) + u"\r\nSubject: x\r\n\r\n" + body);
    }
    MessengerListGump* OpenList() { return new MessengerListGump(0, 0, 400, 400); }
};

// A second request for a kind keeps the first button and its position, here 1 and not 5. The kinds
// -1 and kMsgButtonKinds lie just outside the range on either side and are ignored.
TEST_F(MessengerWindowsTest, ToolbarButtonsAreMadeOnceAndSpacedEvenly) {
    auto* w = new BareWindow(500, 300);
    w->AddToolbarButton(kMsgOK, 1);
    CButtonGump* first = w->toolbar[kMsgOK];
    w->AddToolbarButton(kMsgOK, 5);
    w->AddToolbarButton(-1, 1);
    w->AddToolbarButton(kMsgButtonKinds, 1);
    EXPECT_EQ(w->toolbar[kMsgOK], first);
    EXPECT_EQ(w->toolbarPosition[kMsgOK], 1);
    // Counting the children shows that the three ignored calls left no stray button in the window,
    // which the toolbar array alone would not reveal.
    int children = 0;
    for (CGump* c = w->pFirstChild; c; c = c->pNext) {
        ++children;
    }
    EXPECT_EQ(children, 1);
    // Four and six buttons of one size on the bottom row: equal gaps up to rounding.
    const struct {
        // Positions give an order, not pixels. The numbers skipped between the first two buttons
        // (2 in the first row, 2 to 4 in the second) must leave no hole, since the gaps are
        // expected to be equal.
        std::vector<std::pair<int, int>> kindsAtPositions;
    } rows[] = {
        {{{kMsgNew, 1}, {kMsgReply, 3}, {kMsgForward, 4}, {kMsgEdit, 5}}},
        {{{kMsgNew, 1}, {kMsgReply, 6}, {kMsgForward, 7}, {kMsgEdit, 8}, {kMsgOK, 9}, {kMsgCancel, 5}}}};
    for (const auto& row : rows) {
        auto* bar = new BareWindow(500, 300);
        // One button width for the row (the forged pictures differ).
        for (const auto& [kind, position] : row.kindsAtPositions) {
            bar->AddToolbarButton(kind, position);
            bar->toolbar[kind]->width = 24;
        }
        // Layout runs after the widths are forced to 24, so the places are worked out from that
        // width.
        bar->Layout();
        std::vector<int> xs;
        for (const auto& [kind, position] : row.kindsAtPositions) {
            xs.push_back(bar->toolbar[kind]->x);
            // One bottom row, inside the window.
            EXPECT_EQ(bar->toolbar[kind]->y, bar->toolbar[row.kindsAtPositions[0].first]->y);
            EXPECT_LE(bar->toolbar[kind]->y + bar->toolbar[kind]->height, bar->height);
        }
        // The second row lists position 5 last, so the places are sorted before neighbours are
        // compared. Each later gap is then held against the first one, with 2 pixels allowed for
        // rounding.
        std::sort(xs.begin(), xs.end());
        const int b = bar->toolbar[kMsgNew]->width;
        for (size_t i = 2; i < xs.size(); ++i) {
            EXPECT_NEAR(xs[i] - xs[i - 1], xs[1] - xs[0], 2) << row.kindsAtPositions.size() << " buttons";
        }
        EXPECT_GE(xs.front(), 0);
        EXPECT_LE(xs.back() + b, bar->width);
    }
}

// Both the constructor and Resize apply the minimum of 400 by 300: the window asked for at 100 by
// 50 starts at that size, and sizes of zero or below are raised in the same way.
TEST_F(MessengerWindowsTest, SizesAreRaisedToTheMinimumAndTheIconFollowsTheStore) {
    auto* list = new MessengerListGump(10, 10, 100, 50);
    EXPECT_EQ(list->width, 400);
    EXPECT_EQ(list->height, 300);
    list->Resize(0, -5, 0);
    EXPECT_EQ(list->width, 400);
    EXPECT_EQ(list->height, 300);
    // Width and height are raised independently: 450 is above its minimum and stays, while 200
    // becomes 300.
    list->Resize(450, 200, 0);
    EXPECT_EQ(list->width, 450);
    EXPECT_EQ(list->height, 300);
    // Minimised: the unread art while a message is unread, the plain art once all are read.
    list->Minimize();
    // Compares the minimised picture, Frame(1), pixel by pixel with the art drawn into a bitmap of
    // the same size. The bitmap is filled with 0 first, so pixels the art leaves untouched have a
    // known value. DrawAll comes before the comparison because the window picks up a change of the
    // store when it is drawn.
    const auto iconMatches = [&](int art) {
        Bitmap16 expected(list->Frame(1)->width, list->Frame(1)->height);
        expected.Fill(0);
        DrawGumpArt(nullptr, static_cast<uint32_t>(art), 0, 0, expected.Pixels(), expected.width,
                    expected.height);
        DrawAll();
        return std::equal(expected.Pixels(), expected.Pixels() + expected.width * expected.height,
                          list->Frame(1)->Pixels());
    };
    Deliver(Header(1, u"Ann", u"Hi", 5, false));
    EXPECT_TRUE(iconMatches(kMsgIconUnreadArt));
    // The flag is changed in the store itself and the window is not told, so the icon can only
    // follow by looking at the store on the next draw.
    MessengerMessageAt(0)->readFlag = 1;
    EXPECT_TRUE(iconMatches(kMsgIconArt));
    // Held on the icon past the double-click time: the release neither restores nor counts.
    list->HandleLButtonDown(2, 2);
    platform::GetClock();
    // The click state and its start tick are written directly, so the clock's advance of 5000 puts
    // the hold far beyond a first click at tick 0 before HandleMouseTick looks at it.
    list->clickState = 1;
    list->firstClickTick = 0;
    clock.Advance(5000);
    list->HandleMouseTick();
    list->HandleLButtonUp(2, 2);
    // The long hold did not count, so this press and release are only the first click and the
    // window stays minimised. The next pair, with no time passing between, is the second click.
    // Had the hold counted, this pair would already have restored the window.
    list->HandleLButtonDown(2, 2);
    list->HandleLButtonUp(2, 2);
    EXPECT_TRUE(list->minimized);
    // A double click restores.
    list->HandleLButtonDown(2, 2);
    list->HandleLButtonUp(2, 2);
    EXPECT_FALSE(list->minimized);
}

TEST_F(MessengerWindowsTest, TheToolbarRulesFollowTheSelectionAndTheComposeWindow) {
    Letters();
    auto* list = OpenList();
    // Reads the flag that UpdateToolbar leaves on the button, so UpdateToolbar has to run after
    // each change of selection or window and before the checks.
    const auto enabled = [&](int kind) { return list->toolbar[kind]->disabled == 0; };
    list->UpdateToolbar();
    EXPECT_FALSE(enabled(kMsgDelete));
    EXPECT_FALSE(enabled(kMsgReply));
    EXPECT_TRUE(enabled(kMsgNew));
    // Equal start and end select one message, here Ann's. Deleting the card is offered although
    // she is not in the address book.
    list->messageList->selectionStart = list->messageList->selectionEnd = 0;
    list->UpdateToolbar();
    EXPECT_TRUE(enabled(kMsgDelete) && enabled(kMsgDeleteCard) && enabled(kMsgReply) && enabled(kMsgForward));
    Press(list, kMsgNew);
    ASSERT_NE(OpenMessengerWindows().composeOrSend, nullptr);
    list->UpdateToolbar();
    // An open compose window turns off all three commands that would start another one; deleting
    // does not need that window and stays available.
    EXPECT_FALSE(enabled(kMsgReply) || enabled(kMsgForward) || enabled(kMsgNew));
    EXPECT_TRUE(enabled(kMsgDelete));
    // Closing the Messages window closes the compose window and tells the link.
    TakeLinkLines();
    // The Messages window is destroyed directly, without a button, so the closing of the compose
    // window and the "/y" line come from its destruction.
    delete list;
    EXPECT_EQ(OpenMessengerWindows().composeOrSend, nullptr);
    EXPECT_EQ(TakeLinkLines(), std::vector<std::u16string>{u"/y \r\n"});
}

// The Delete button only opens a question as a child of the list; the link lines and the removal
// wait for its OK.
TEST_F(MessengerWindowsTest, DeletingARangeSendsEachIdInListOrder) {
    Deliver(Header(21, u"Ann", u"a", 1, true) + Header(22, u"Ann", u"b", 2, true) +
            Header(23, u"Ann", u"c", 3, true) + Header(24, u"Ann", u"d", 4, true));
    auto* list = OpenList();
    list->messageList->selectionStart = 0;
    list->messageList->selectionEnd = 2;
    Press(list, kMsgDelete);
    auto* question = dynamic_cast<MessengerQuestionGump*>(list->pFirstChild);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->description, u"Are you sure you want to delete these messages?");
    // The result is 70, which centres a window 260 wide in the list's width of 400.
    EXPECT_EQ(question->x, 400 / 2 - 130);
    // Drops what is already queued, so that the exact comparison after the OK sees the deletion's
    // lines alone. The other unused results of TakeLinkLines serve the same purpose.
    TakeLinkLines();
    Press(question, kMsgOK);
    // The range includes both ends: indices 0 to 2 are ids 21 to 23, and id 24 moves up to index
    // 0.
    EXPECT_EQ(TakeLinkLines(), (std::vector<std::u16string>{u"/o 21\r\n", u"/o 22\r\n", u"/o 23\r\n"}));
    ASSERT_EQ(MessengerMessageCount(), 1);
    EXPECT_EQ(MessengerMessageAt(0)->messageId, 24);
    // Nothing is sent or deleted without a selection.
    list->HandleToolbarCommand(kMsgDelete, nullptr, 0);
    // The command was called past the question and without a new selection. Index 0 now holds id
    // 24, so a range left over from the first deletion would have sent another "/o" line.
    EXPECT_TRUE(TakeLinkLines().empty());
    EXPECT_EQ(MessengerMessageCount(), 1);
}

// Deleting a card touches both stores: the selected letter goes, and so does its sender's address.
// The "/v" line carries the whole address as it was received and goes out before the "/s" line.
TEST_F(MessengerWindowsTest, DeletingAGreetingCardDropsItsSenderAndAsksForTheList) {
    Letters();
    auto* list = OpenList();
    list->messageList->selectionStart = list->messageList->selectionEnd = 1;
    Press(list, kMsgDeleteCard);
    auto* question = dynamic_cast<MessengerQuestionGump*>(list->pFirstChild);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(
        question->description,
        u"This will permanently delete the greeting card you gave Bob. Are you sure you want to do this?");
    TakeLinkLines();
    Press(question, kMsgOK);
    EXPECT_EQ(TakeLinkLines(), (std::vector<std::u16string>{u"/v <Bob@x> \"Bob\" (friend)\r\n", u"/s \r\n"}));
    // One of the three letters is gone although two of them are Bob's: the card's deletion removes
    // the selected letter, not everything from that sender.
    EXPECT_EQ(MessengerMessageCount(), 2);
    EXPECT_EQ(MessengerAddressCount(), 1);
}

// Send stays disabled until both halves are there. It is checked with neither, then with a
// recipient and the placeholder body, and last with both.
TEST_F(MessengerWindowsTest, NewMessagesAreSentOnlyWithARecipientAndABody) {
    Letters();
    auto* list = OpenList();
    Press(list, kMsgNew);
    auto* compose = dynamic_cast<MessengerComposeGump*>(OpenMessengerWindows().composeOrSend);
    ASSERT_NE(compose, nullptr);
    EXPECT_EQ(compose->title, u"Send Message");
    EXPECT_EQ(compose->recipientField->Text(), kRecipientPlaceholder);
    EXPECT_EQ(compose->fromText, u"Rowan of Nowhere");
    compose->UpdateToolbar();
    EXPECT_EQ(compose->toolbar[kMsgSend]->disabled, 1);
    // The recipient field opens the picker; its OK without a choice only closes it.
    compose->HandleButtonPress(kMsgCommandPickAddress);
    MessengerGump* picker = OpenMessengerWindows().picker;
    ASSERT_NE(picker, nullptr);
    Press(picker, kMsgOK);
    EXPECT_EQ(OpenMessengerWindows().picker, nullptr);
    EXPECT_EQ(compose->addressIndex, -1);
    // Chosen: Bob (the special address sorts first, so Bob is index 1).
    compose->HandleButtonPress(kMsgCommandPickAddress);
    // The picker is fetched again from the window slot, because the OK closed the first one and
    // the old pointer is no longer valid.
    picker = OpenMessengerWindows().picker;
    picker->addressList->selectedIndex = 1;
    Press(picker, kMsgOK);
    EXPECT_EQ(compose->addressIndex, 1);
    EXPECT_EQ(compose->recipientField->Text(), u"Bob (friend)");
    compose->UpdateToolbar();
    EXPECT_EQ(compose->toolbar[kMsgSend]->disabled, 1);
    // The first click into the body empties the placeholder.
    compose->contentBox->HandleLButtonDown(20, 20);
    compose->contentBox->InsertText(u"See you at noon.");
    compose->UpdateToolbar();
    EXPECT_EQ(compose->toolbar[kMsgSend]->disabled, 0);
    // The exact From line below expects 0 before the @, so the player object is cleared to keep
    // the sender's number from depending on one.
    pPlayerObject = nullptr;
    TakeLinkLines();
    Press(compose, kMsgSend);
    // The whole letter is one queued entry although it has several line breaks: TakeLinkLines
    // splits at zero characters, not at line ends. The subject was left empty, yet its header is
    // still sent.
    EXPECT_EQ(TakeLinkLines(),
              std::vector<std::u16string>{u"/x\r\nTo: <Bob@x> \"Bob\" (friend)\r\n"
                                          u"From: <0@messenger.korvane> \"Rowan of Nowhere\"\r\n"
                                          u"Subject: \r\n\r\nSee you at noon.\r\n"});
    EXPECT_EQ(OpenMessengerWindows().composeOrSend, nullptr);
}

// The letter at index 1 has its body loaded, so Reply opens the window at once. That letter is
// unread, which is why the "/j" line and the change of readFlag can both be seen.
TEST_F(MessengerWindowsTest, RepliesQuoteTheLetterAndTheToggleLeavesItOut) {
    Letters();
    LoadBody(12, u"Shall we sail?");
    auto* list = OpenList();
    list->messageList->selectionStart = list->messageList->selectionEnd = 1;
    TakeLinkLines();
    Press(list, kMsgReply);
    auto* reply = dynamic_cast<MessengerComposeGump*>(OpenMessengerWindows().composeOrSend);
    ASSERT_NE(reply, nullptr);
    // Opening the reply marks the letter read.
    EXPECT_EQ(TakeLinkLines(), std::vector<std::u16string>{u"/j 12 1\r\n"});
    EXPECT_EQ(MessengerMessageAt(1)->readFlag, 1);
    EXPECT_EQ(reply->title, u"Reply To Message");
    EXPECT_EQ(reply->toText, u"Bob (friend)");
    EXPECT_EQ(reply->subjectField->Text(), u"Re: Boat trip");
    EXPECT_EQ(reply->toggleLabel, u"Include Original Message");
    // Sendable at once: its first run is the placeholder and two line breaks.
    reply->UpdateToolbar();
    EXPECT_EQ(reply->toolbar[kMsgSend]->disabled, 0);
    // Tab empties the first run; the quote stays.
    reply->HandleTab();
    EXPECT_EQ(reply->contentBox->Text(), u"");
    // Text() is empty at this point, so the number of runs is what shows that the quote is still
    // in the document.
    ASSERT_GE(reply->contentBox->document->runs.size(), 2u);
    reply->contentBox->InsertText(u"Yes!");
    // Off: the quote is hidden and left out; on again: both come back.
    const struct {
        bool pressToggle;
        const char16_t* expectedBody;
        bool hidden;
    } cases[] = {{true, u"Yes!", true}, {true, u"Yes!<BQ>Shall we sail?\n</BQ>", false}};
    for (const auto& c : cases) {
        Press(reply, kMsgToggle);
        // The document's flag and the window's quoteIncluded are opposites and must change
        // together. The first press sets the flag and clears quoteIncluded; the second press
        // reverses both.
        EXPECT_EQ((reply->contentBox->document->flags & kHtmlFirstRunOnly) != 0, c.hidden);
        EXPECT_EQ(reply->quoteIncluded, !c.hidden);
    }
    // A third press hides the quote again, so the letter is sent with it left out.
    Press(reply, kMsgToggle);
    TakeLinkLines();
    Press(reply, kMsgSend);
    std::vector<std::u16string> sent = TakeLinkLines();
    ASSERT_EQ(sent.size(), 1u);
    // The line break directly after "Yes!" matters: a quote sent along would stand between them
    // and the search would fail. The To and From lines are not compared here.
    EXPECT_NE(sent[0].find(u"Subject: Re: Boat trip\r\n\r\nYes!\r\n"), std::u16string::npos)
        << std::string(sent[0].begin(), sent[0].end());
}

// No addresses are loaded, so the sender cannot be matched to one. The letter has a body, as in
// the reply to Bob that could be sent at once, so the missing recipient is what keeps Send
// disabled.
TEST_F(MessengerWindowsTest, AReplyToAStrangerWaitsForARecipient) {
    Deliver(Header(31, u"Stranger", u"Who?", 5, false));
    LoadBody(31, u"Hello there");
    auto* list = OpenList();
    list->messageList->selectionStart = list->messageList->selectionEnd = 0;
    Press(list, kMsgReply);
    auto* reply = dynamic_cast<MessengerComposeGump*>(OpenMessengerWindows().composeOrSend);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->toText, kRecipientPlaceholder);
    reply->UpdateToolbar();
    EXPECT_EQ(reply->toolbar[kMsgSend]->disabled, 1);
}

TEST_F(MessengerWindowsTest, MailToASpecialAddressCarriesTheAccountName) {
    Letters();
    auto* book = new MessengerAddressBookGump(nullptr, 0, 0, 400, 400);
    book->addressList->selectedIndex = 0;
    book->UpdateToolbar();
    // The special address cannot be edited or deleted, but it can be written to.
    EXPECT_EQ(book->toolbar[kMsgEdit]->disabled, 1);
    EXPECT_EQ(book->toolbar[kMsgDeleteCard]->disabled, 1);
    EXPECT_EQ(book->toolbar[kMsgSend]->disabled, 0);
    // Press calls the handler even for a disabled button, so the command itself has to refuse the
    // special address and open no question.
    Press(book, kMsgDeleteCard);
    EXPECT_EQ(book->pFirstChild->IsMessengerGump() &&
                  dynamic_cast<MessengerQuestionGump*>(book->pFirstChild) != nullptr,
              false);
    Press(book, kMsgSend);
    auto* compose = dynamic_cast<MessengerComposeGump*>(OpenMessengerWindows().composeOrSend);
    ASSERT_NE(compose, nullptr);
    // Mail to the special address is signed with the account name instead of "Rowan of Nowhere",
    // and its recipient is shown without a description in brackets, unlike "Bob (friend)".
    EXPECT_EQ(compose->fromText, u"acct");
    EXPECT_EQ(compose->recipientField->Text(), u"Game Masters");
}

TEST_F(MessengerWindowsTest, EditingADescriptionStoresAndSendsIt) {
    Letters();
    auto* book = new MessengerAddressBookGump(nullptr, 0, 0, 400, 400);
    book->addressList->selectedIndex = 1;
    Press(book, kMsgEdit);
    auto* edit = dynamic_cast<MessengerEditDescriptionGump*>(book->pFirstChild);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->description, u"Bob");
    EXPECT_EQ(edit->contentBox->Text(), u"friend");
    // "friend" has 6 characters, so a selection from 6 to 6 is a caret at the end and the inserted
    // text is appended.
    edit->contentBox->selectionStart = edit->contentBox->selectionEnd = 6;
    edit->contentBox->InsertText(u" from the docks");
    TakeLinkLines();
    Press(edit, kMsgOK);
    // The OK changes the store and also sends the full address with the new description, so both
    // sides hold the same text.
    EXPECT_EQ(MessengerAddressAt(1)->description, u"friend from the docks");
    EXPECT_EQ(TakeLinkLines(), std::vector<std::u16string>{
                                   u"/a <0@messenger.korvane> <Bob@x> \"Bob\" (friend from the docks)\r\n"});
    // Deleting the card of a received address.
    book->addressList->selectedIndex = 1;
    // Calling the command directly skips the question. The "/d" line below carries the edited
    // description, which shows that it is built from the stored address.
    book->HandleToolbarCommand(kMsgDelete, nullptr, 0);
    EXPECT_EQ(TakeLinkLines(),
              std::vector<std::u16string>{u"/d <Bob@x> \"Bob\" (friend from the docks)\r\n"});
    EXPECT_EQ(MessengerAddressCount(), 1);
}

TEST_F(MessengerWindowsTest, TheReadWindowShowsTheLetterAndDeletesIt) {
    Letters();
    LoadBody(12, u"Shall we sail?");
    auto* list = OpenList();
    list->messageList->selectionStart = list->messageList->selectionEnd = 1;
    list->HandleButtonPress(kMsgCommandRead);
    auto* read = dynamic_cast<MessengerReadGump*>(OpenMessengerWindows().read);
    ASSERT_NE(read, nullptr);
    // The recipient shown is the account name from the settings, not the header's To field, which
    // Header leaves empty here.
    EXPECT_EQ(read->toText, u"acct");
    EXPECT_EQ(read->fromText, u"Bob");
    EXPECT_EQ(read->dateText, u"1/6/00");
    EXPECT_EQ(read->subjectText, u"Boat trip");
    EXPECT_EQ(read->contentBox->Text(), u"Shall we sail?");
    EXPECT_TRUE(read->contentBox->flags & kHtmlLinksOff);
    Press(read, kMsgDelete);
    auto* question = dynamic_cast<MessengerQuestionGump*>(read->pFirstChild);
    ASSERT_NE(question, nullptr);
    TakeLinkLines();
    // Confirming closes the read window that owns the question, so neither pointer may be used
    // after this call; the checks go through the window slot and the store.
    question->HandleButtonPress(kMsgOK);
    EXPECT_EQ(OpenMessengerWindows().read, nullptr);
    EXPECT_EQ(TakeLinkLines(), std::vector<std::u16string>{u"/o 12\r\n"});
    EXPECT_EQ(MessengerMessageCount(), 2);
}

// Creating the window puts the home page into the visited ring, so the count is 1 before any
// button is pressed.
TEST_F(MessengerWindowsTest, TheWebButtonAlternatesBetweenTheNewestPages) {
    auto* web = new MessengerWebGump(0, 0, 640, 480);
    EXPECT_EQ(web->title, u"LOADING");
    ASSERT_EQ(HTMLVisitedRing::Count(), 1);
    TakeLinkLines();
    // Only the home page: loaded once, then the button is disabled.
    Press(web, kMsgBack);
    EXPECT_EQ(TakeLinkLines(), std::vector<std::u16string>{u"/g home\r\n"});
    web->UpdateToolbar();
    EXPECT_EQ(web->toolbar[kMsgBack]->disabled, 1);
    // After one followed link it goes between the two newest.
    HTMLVisitedRing::Add(u"news");
    // From position 0 the first press asks for home, the second for news and the third for home
    // again: the button swaps between the two pages.
    HTMLVisitedRing::SetPosition(0);
    web->UpdateToolbar();
    EXPECT_EQ(web->toolbar[kMsgBack]->disabled, 0);
    Press(web, kMsgBack);
    Press(web, kMsgBack);
    Press(web, kMsgBack);
    EXPECT_EQ(TakeLinkLines(), (std::vector<std::u16string>{u"/g home\r\n", u"/g news\r\n", u"/g home\r\n"}));
    web->SetPage(u"<TITLE>Town news</TITLE><BODY>Fair today</BODY>");
    EXPECT_EQ(web->title, u"Town news");
    // Leaving while in the world says so.
    inGameFlag = true;
    // The world flag is set before this delete because the leaving line is queued while the window
    // is destroyed.
    delete web;
    EXPECT_EQ(TakeLinkLines(), std::vector<std::u16string>{u"ECHO: leaving\r\n"});
}

// Without an owner, the question acts on its command number alone. Only the GM chat command
// together with OK opens the chat; Cancel, or OK on command 7, opens nothing.
TEST_F(MessengerWindowsTest, QuestionsWithoutAnOwner) {
    const struct {
        int command;
        int kind;
        bool chatOpens;
    } cases[] = {
        {7, kMsgOK, false}, {kMsgCommandGMChat, kMsgCancel, false}, {kMsgCommandGMChat, kMsgOK, true}};
    for (const auto& c : cases) {
        auto* q = new MessengerQuestionGump(nullptr, 0, 0, 150, 100, c.command,
                                            u"A GM is requesting a chat session.");
        // The press closes the question whichever button it is, so q must not be used afterwards.
        // The walk over the top-level windows below confirms that none is left.
        q->HandleButtonPress(c.kind);
        EXPECT_EQ(CGumpManager::pGMChatGump != nullptr, c.chatOpens) << c.command;
        int windows = 0;
        for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
            windows += g->IsMessengerGump() ? 1 : 0;
        }
        EXPECT_EQ(windows, 0) << c.command;
        // Removes the chat window the last case opens; in the other cases the pointer is null and
        // the delete does nothing.
        delete CGumpManager::pGMChatGump;
    }
}

TEST_F(MessengerWindowsTest, AnInternalLinkAsksTheLinkForItsPage) {
    // The hook is installed by the fixture's SetUp. It is asserted first because the next line
    // calls it.
    ASSERT_TRUE(GetHTMLBoxShared().requestInternalPage);
    GetHTMLBoxShared().requestInternalPage(u"news");
    EXPECT_EQ(TakeLinkLines(), std::vector<std::u16string>{u"/g news\r\n"});
}

// --- golden pictures ---

TEST_F(MessengerWindowsTest, GoldenMessagesWindow) {
    Letters();
    auto* list = new MessengerListGump(0, 0, 400, 300);
    list->messageList->selectionStart = list->messageList->selectionEnd = 1;
    // The selection was written straight into the fields, so the rows have to be rebuilt before
    // they can show it.
    list->messageList->Redraw();
    DrawAll();
    gumptest::ExpectGoldenScreen("messenger_messages.txt", Rect{0, 0, 400, 300});
}

TEST_F(MessengerWindowsTest, GoldenReadWindow) {
    Letters();
    LoadBody(12, u"Shall we sail on Sunday?\nThe wind looks fair.");
    // The window is not kept in a variable: DrawAll reaches it through the gump manager. The last
    // argument is the message index, here Bob's letter with id 12.
    new MessengerReadGump(nullptr, 0, 0, 450, 300, 1);
    DrawAll();
    gumptest::ExpectGoldenScreen("messenger_read.txt", Rect{0, 0, 450, 300});
}

TEST_F(MessengerWindowsTest, GoldenComposeWindow) {
    Letters();
    LoadBody(12, u"Shall we sail?");
    auto* list = OpenList();
    list->messageList->selectionStart = list->messageList->selectionEnd = 1;
    Press(list, kMsgReply);
    MessengerGump* reply = OpenMessengerWindows().composeOrSend;
    ASSERT_NE(reply, nullptr);
    // The picture is taken from a fixed rectangle at the screen's corner, so the reply is moved
    // before drawing.
    reply->Move(-5, -5, false);
    // The Messages window is emptied and hidden instead of deleted, because deleting it would
    // close the reply as well. The pointer is cleared since the window lives on and must not reach
    // the freed list.
    delete list->messageList;
    list->messageList = nullptr;
    list->visible = 0;
    DrawAll();
    gumptest::ExpectGoldenScreen("messenger_compose.txt", Rect{0, 0, 450, 300});
}

TEST_F(MessengerWindowsTest, GoldenAddressBook) {
    Letters();
    auto* book = new MessengerAddressBookGump(nullptr, 0, 0, 400, 400);
    book->addressList->selectedIndex = 1;
    // As with the message list, a selection written into the field shows only after the rows are
    // rebuilt.
    book->addressList->Redraw();
    DrawAll();
    gumptest::ExpectGoldenScreen("messenger_address_book.txt", Rect{0, 0, 400, 400});
}

TEST_F(MessengerWindowsTest, GoldenQuestion) {
    // The question is only drawn and never answered, so its command is not carried out.
    new MessengerQuestionGump(nullptr, 0, 0, 260, 190, 8, u"Are you sure you want to delete this message?");
    DrawAll();
    gumptest::ExpectGoldenScreen("messenger_question.txt", Rect{0, 0, 260, 190});
}

} // namespace
