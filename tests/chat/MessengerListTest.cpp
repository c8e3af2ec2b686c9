// The messenger's lists: the groups and rows the Messages window builds from the store, selection
// by clicks and shift-clicks, scrolling by whole rows, and a large mailbox staying a screenful of
// controls.
#include "MessengerTestSupport.h"

#include "chat/AddressListBox.h"
#include "chat/MessageListBox.h"
#include "chat/MessengerAddressBookGump.h"
#include "chat/MessengerListGump.h"
#include "chat/MessengerReadGump.h"

namespace {

using namespace messengertest;

class MessengerListTest : public MessengerTest {
protected:
    MessengerListGump* OpenList() {
        auto* list = new MessengerListGump(0, 0, 400, 400);
        return list;
    }
    // What the rows show: "G text" for a group row ("G* " when open), "M from|subject|date" for a
    // message row ("M* " when selected).
    static std::vector<std::string> Rows(const MessageListBox* box) {
        std::vector<std::string> out;
        for (CGump* row : box->rows) {
            std::u16string text;
            if (auto* m = dynamic_cast<MessageRowBox*>(row)) {
                text = std::u16string(m->selected ? u"M* " : u"M ") + m->cells[0]->Text() + u"|" +
                       m->cells[1]->Text() + u"|" + m->cells[2]->Text();
            } else if (auto* t = dynamic_cast<TextRowBox*>(row)) {
                text = std::u16string(t->headerRow ? u"G* " : u"G ") + t->box->Text();
            }
            out.emplace_back(text.begin(), text.end());
        }
        return out;
    }
    static void Click(CGump* row) { row->HandleLButtonDown(20, 5); }
};

TEST_F(MessengerListTest, StatusLineFollowsTheLinkState) {
    auto* list = OpenList();
    // The tests of the status look at the rows only: every state but a received list has none.
    const std::pair<int, bool> states[] = {
        {kMessengerWaiting, false}, {kMessengerProcessing, false}, {kMessengerListReceived, true}};
    MessengerAddMessageHeaders(Header(1, u"Ann", u"Hi", 5, false));
    for (const auto& [state, rows] : states) {
        messengerStoreState = state;
        list->messageList->Redraw();
        EXPECT_EQ(!list->messageList->rows.empty(), rows) << state;
    }
    // With the link closed the list says so, whatever was received.
    pGMSSock->m_sock = platform::kInvalidSocket;
    list->messageList->Redraw();
    EXPECT_EQ(messengerStoreState, kMessengerNotAvailable);
    EXPECT_TRUE(list->messageList->rows.empty());
}

TEST_F(MessengerListTest, GroupsOpenOnAClickReadOnTheNextAndCloseOnTheirRow) {
    Deliver(Header(1, u"Ann", u"Hello", 5, true) + Header(2, u"Ann", u"Again", 6, false) +
            Header(3, u"Bob", u"Boat", 7, true));
    auto* list = OpenList();
    MessageListBox* box = list->messageList;
    // Two correspondents, nothing selected: two group rows, the unread one in the unread look.
    EXPECT_EQ(Rows(box), (std::vector<std::string>{"G 2 Messages from Ann", "G 1 Message from Bob"}));
    EXPECT_EQ(dynamic_cast<TextRowBox*>(box->rows[0])->box->flags, kRowBoxUnreadFlags);
    EXPECT_EQ(dynamic_cast<TextRowBox*>(box->rows[1])->box->flags, kRowBoxReadFlags);

    Click(box->rows[0]);
    EXPECT_EQ(Rows(box), (std::vector<std::string>{"G* 2 Messages from Ann", "M* Ann|Hello|1/5/00",
                                                   "M Ann|Again|1/6/00", "G 1 Message from Bob"}));
    // Shift-click below the start extends the range down to it.
    shift = true;
    Click(box->rows[2]);
    EXPECT_EQ(box->selectionStart, 0);
    EXPECT_EQ(box->selectionEnd, 1);
    // A plain click makes one selection; the second click on it reads the message.
    shift = false;
    Click(box->rows[2]);
    EXPECT_EQ(box->selectionStart, 1);
    EXPECT_EQ(box->selectionEnd, 1);
    // Shift-click above the start: the row becomes the start, the old start the end.
    shift = true;
    Click(box->rows[1]);
    EXPECT_EQ(box->selectionStart, 0);
    EXPECT_EQ(box->selectionEnd, 1);
    shift = false;
    Click(box->rows[1]);
    // Its body is not loaded: it is asked for, and nothing opens yet.
    TakeLinkLines();
    Click(box->rows[1]);
    EXPECT_EQ(OpenMessengerWindows().read, nullptr);
    EXPECT_EQ(TakeLinkLines(), std::vector<std::u16string>{u"/r 1\r\n"});
    EXPECT_EQ(PendingBodyRequest().action, kMsgCommandRead);
    // The body arrives: the read window opens and the message is marked read on the link.
    MessengerSetMessageBody(u"1\r\nSubject: Hello\r\n\r\nDear Rowan,\r\nhow are you?\r\n.\r\n");
    MessengerOpenRequestedBody(0);
    ASSERT_NE(OpenMessengerWindows().read, nullptr);
    EXPECT_EQ(TakeLinkLines(), std::vector<std::u16string>{u"/j 1 1\r\n"});
    // The open group's row closes it.
    Click(box->rows[0]);
    EXPECT_EQ(box->selectionStart, -1);
    EXPECT_EQ(Rows(box).size(), 2u);
}

TEST_F(MessengerListTest, ScrollingKeepsWholeRows) {
    std::u16string lines;
    for (int i = 0; i < 40; ++i) {
        lines += u"<a" + MessengerDecimal(i) + u"@x> \"Name " + MessengerDecimal(100 + i) + u"\" (pal)\r\n";
    }
    AddAddresses(lines);
    auto* book = new MessengerAddressBookGump(nullptr, 0, 0, 400, 400);
    AddressListBox* box = book->addressList;
    box->SetRect(Rect{10, 40, 300, 240});
    EXPECT_EQ(box->scrollRange % kRowHeight, 0);
    EXPECT_GT(box->scrollRange, 0);
    const size_t shown = box->rows.size();
    EXPECT_LE(shown * kRowHeight, static_cast<size_t>(box->inner.Height()));
    // Steps of one row, kept in the range.
    const struct {
        bool down;
        int expected;
    } steps[] = {{false, 0}, {true, 18}, {true, 36}, {false, 18}};
    for (const auto& step : steps) {
        box->HandleScrollBarStep(step.down, nullptr);
        EXPECT_EQ(box->scrollPosition, step.expected);
    }
    EXPECT_EQ(dynamic_cast<AddressRowBox*>(box->rows[0])->rowValue, 1);
    // A thumb drag lands on a whole row; a range of 0 changes nothing.
    const struct {
        int position;
        int range;
        int expected;
    } drags[] = {{1, 3, box->scrollRange / 3 / 18 * 18}, {3, 3, box->scrollRange}, {0, 3, 0}, {5, 0, 0}};
    for (const auto& drag : drags) {
        box->HandleScrollBarMoved(drag.position, drag.range, nullptr);
        EXPECT_EQ(box->scrollPosition % kRowHeight, 0);
        EXPECT_EQ(box->scrollPosition, drag.expected) << drag.position << "/" << drag.range;
    }
    // A row press chooses its address.
    box->rows[2]->HandleLButtonDown(5, 5);
    EXPECT_EQ(box->selectedIndex, 2);
    EXPECT_TRUE(box->rows[2]->selected);
}

TEST_F(MessengerListTest, AThousandLettersMakeAScreenfulOfRows) {
    std::u16string list;
    for (int i = 1; i <= 1500; ++i) {
        list += Header(i, u"Ann", u"Letter", 1 + i % 28, i % 2 == 0);
    }
    Deliver(list);
    ASSERT_EQ(MessengerMessageCount(), 1500);
    auto* window = OpenList();
    MessageListBox* box = window->messageList;
    box->selectionStart = box->selectionEnd = 0;
    box->Redraw();
    const int visible = box->inner.Height() / kRowHeight;
    EXPECT_LE(static_cast<int>(box->rows.size()), visible);
    EXPECT_EQ(box->scrollRange, ListScrollRange(1501, box->inner.top, box->inner.bottom, kRowHeight));
    // Scrolled to the end, the last message's row is the last row.
    box->HandleScrollBarMoved(1, 1, nullptr);
    ASSERT_FALSE(box->rows.empty());
    EXPECT_EQ(dynamic_cast<MessageRowBox*>(box->rows.back())->rowIndex, 1499);
}

} // namespace
