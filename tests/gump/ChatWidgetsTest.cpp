// The scrolling-text widgets: line layout and scrolling, the edit line's keys, the pop-up list
// panel and the scroll bar's range-0 cases.
#include "ControlTestSupport.h"

#include "gump/CButtonGump.h"
#include "gump/CThumbGump.h"
#include "gump/ChatTextBox.h"
#include "gump/ChatWidgets.h"

#include <string>

namespace {

using namespace controltest;

// A chat window that records its widgets' reports.
class RecordingChat : public ChatControl {
public:
    RecordingChat() {
        x = 20;
        y = 20;
        width = 300;
        height = 240;
        CreateFrame(0, 300, 240)->Fill(0x0C63);
    }
    void HandleTextScrolled(int position, int range, int) override {
        ++scrolled;
        lastPosition = position;
        lastRange = range;
    }
    bool HandleTextEntered(const char16_t* text, CGump*) override {
        entered.push_back(text);
        return accept;
    }
    void HandleLineSelected(const char16_t* text, CGump*) override { selected.push_back(text); }
    void HandleRButtonUp(int, int) override { ++rightUps; }
    void HandleScrollBarStep(bool down, CGump*) override { steps.push_back(down); }
    int scrolled = 0;
    int lastPosition = 0;
    int lastRange = 0;
    bool accept = true;
    std::vector<std::u16string> entered;
    std::vector<std::u16string> selected;
    std::vector<bool> steps;
    int rightUps = 0;
};

class ChatWidgetsTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        chat = new RecordingChat;
        CGumpManager::AddGump(chat, nullptr);
    }
    ChatTextBox* Box(int maxLines, bool selectable = false) {
        auto* box = new ChatTextBox(chat, false, selectable, maxLines, 3, 0);
        box->Resize(10, 10, 200, 200);
        return box;
    }
    RecordingChat* chat = nullptr;
};

TEST_F(ChatWidgetsTest, LinesThatDoNotFillTheBoxSitAtItsBottom) {
    ChatTextBox* box = Box(100);
    for (int i = 0; i < 5; ++i) {
        box->AddLine(u"hello", 0x7FFF, 0, -1, -1, nullptr);
    }
    box->Relayout();
    EXPECT_EQ(box->scrollRange, 5 * 18 - 200);
    EXPECT_EQ(box->scrollPos, -110);
    EXPECT_EQ(chat->lastPosition, -110);
    EXPECT_EQ(chat->lastRange, -110);
}

TEST_F(ChatWidgetsTest, AFullBoxDropsItsOldestLineAndAViewAtTheEndStaysThere) {
    ChatTextBox* box = Box(2048);
    for (int i = 0; i < 2048; ++i) {
        box->AddLine(std::u16string(u"line " + std::u16string(1, u'a' + i % 26)).c_str(), 1, 0, -1, -1,
                     nullptr);
    }
    EXPECT_EQ(box->scrollPos, box->scrollRange);
    const int range = box->scrollRange;
    box->AddLine(u"newest", 1, 0, -1, -1, "enu!");
    EXPECT_EQ(box->lineCount, 2048);
    EXPECT_EQ(box->scrollRange, range);
    EXPECT_EQ(box->scrollPos, box->scrollRange);
    EXPECT_EQ(box->newest->text, u"newest");
    EXPECT_STREQ(box->newest->language, "enu");
    EXPECT_EQ(box->oldest->text, u"line b");
}

TEST_F(ChatWidgetsTest, ScrollingByLinesStopsAtTheEndsWithoutAReport) {
    ChatTextBox* box = Box(100);
    for (int i = 0; i < 20; ++i) {
        box->AddLine(u"x", 1, 0, -1, -1, nullptr);
    }
    const int reports = chat->scrolled;
    box->ScrollLine(true); // at the end already
    EXPECT_EQ(chat->scrolled, reports);
    box->ScrollLine(false);
    EXPECT_EQ(box->scrollPos, box->scrollRange - 18);
    EXPECT_EQ(chat->scrolled, reports + 1);
    box->SetScrollPos(0);
    box->ScrollLine(false);
    EXPECT_EQ(box->scrollPos, 0);
    // A thumb range of 0, or a box whose lines do not fill it, leaves the position alone.
    box->ScrollToThumb(5, 0);
    EXPECT_EQ(box->scrollPos, 0);
    ChatTextBox* small = Box(100);
    small->AddLine(u"one", 1, 0, -1, -1, nullptr);
    const int before = small->scrollPos;
    small->ScrollToThumb(3, 10);
    EXPECT_EQ(small->scrollPos, before);
    box->ScrollToThumb(1, 2);
    EXPECT_EQ(box->scrollPos, box->scrollRange / 2);
}

TEST_F(ChatWidgetsTest, EditLineKeysAndTheEnteredText) {
    ChatTextBox* box = Box(100);
    box->AddLine(u"", 0x1234, 0, -1, -1, nullptr);
    CGumpManager::SetFocus(box);
    box->UpdateEditLineWidth();
    EXPECT_EQ(box->caret, 0);
    EXPECT_EQ(box->MeasureEditLine(), 0);
    Type(box, u"helo");
    Keys(box, {kLeft, 'l', kHome, kDelete, 'H', kEnd, kTab, 0xE070});
    EXPECT_EQ(std::u16string(box->GetEditText()), u"Hello");
    EXPECT_EQ(box->caret, 5);
    EXPECT_GT(box->MeasureEditLine(), 0);
    box->HandleKey(kEnter);
    EXPECT_EQ(chat->entered, std::vector<std::u16string>{u"Hello"});
    EXPECT_EQ(std::u16string(box->GetEditText()), u"");
    EXPECT_EQ(box->newest->colour, 0x1234);
    EXPECT_EQ(box->caret, 0);
    // Refused: the edit line keeps its text.
    chat->accept = false;
    Type(box, u"no");
    box->HandleKey(kEnter);
    EXPECT_EQ(std::u16string(box->GetEditText()), u"no");
    box->KillFocus();
    EXPECT_EQ(box->caret, -1);
}

TEST_F(ChatWidgetsTest, ATextEndingInDollarIsSubmittedWithoutIt) {
    ChatTextBox* box = Box(100);
    box->AddLine(u"", 1, 0, -1, -1, nullptr);
    box->SetEditText(u"go north$");
    EXPECT_EQ(chat->entered, std::vector<std::u16string>{u"go north"});
    EXPECT_EQ(std::u16string(box->GetEditText()), u"");
    chat->accept = false;
    box->AppendEditText(u"wait$");
    EXPECT_EQ(chat->entered.back(), u"wait");
    EXPECT_EQ(std::u16string(box->GetEditText()), u"wait");
    box->SetEditText(u"");
    EXPECT_EQ(chat->entered.size(), 2u);
}

TEST_F(ChatWidgetsTest, TheEditLineHoldsAtMost1023Characters) {
    ChatTextBox* box = Box(100);
    box->AddLine(std::u16string(1023, u'a').c_str(), 1, 0, -1, -1, nullptr);
    box->UpdateEditLineWidth();
    box->HandleKey('b');
    EXPECT_EQ(std::u16string(box->GetEditText()).size(), 1023u);
    EXPECT_EQ(std::u16string(box->GetEditText()).back(), u'a');
    box->SetEditText(std::u16string(5000, u'c').c_str());
    EXPECT_EQ(std::u16string(box->GetEditText()).size(), 1023u);
    box->AppendEditText(u"more");
    EXPECT_EQ(std::u16string(box->GetEditText()).size(), 1023u);
}

TEST_F(ChatWidgetsTest, UpdateRemoveAndClearKeepTheRangeRight) {
    ChatTextBox* box = Box(100);
    box->AddLine(u"a", 1, 0, -1, -1, nullptr);
    box->AddLine(u"b", 1, 0, -1, -1, nullptr);
    box->UpdateLine(u"a", 5, 6, 0, 0, "deu");
    EXPECT_EQ(box->oldest->colour, 5);
    EXPECT_STREQ(box->oldest->language, "deu");
    box->UpdateLine(u"c", 7, 0, -1, -1, "fra");
    EXPECT_EQ(box->lineCount, 3);
    EXPECT_STREQ(box->newest->language, "");
    box->RemoveLine(u"b");
    EXPECT_EQ(box->lineCount, 2);
    EXPECT_EQ(box->scrollRange, 2 * 18 - 200);
    box->Clear();
    EXPECT_EQ(box->lineCount, 0);
    EXPECT_EQ(box->scrollRange, -200);
    EXPECT_EQ(box->scrollPos, 0);
}

TEST_F(ChatWidgetsTest, FindsTheFirstLineHoldingAWordWithoutRegardToCase) {
    ChatTextBox* box = Box(100);
    box->AddLine(u"The Ferry leaves at noon", 1, 0, -1, -1, nullptr);
    box->AddLine(u"ferry tickets sold out", 1, 0, -1, -1, nullptr);
    EXPECT_EQ(box->FindLineNoCase(u"FERRY"), box->oldest);
    EXPECT_EQ(box->FindLineNoCase(u"Tickets"), box->newest);
    EXPECT_EQ(box->FindLineNoCase(u"bridge"), nullptr);
    EXPECT_EQ(box->FindLineNoCase(u""), nullptr);
}

TEST_F(ChatWidgetsTest, SelectableBoxReportsTheLineUnderTheMouse) {
    ChatTextBox* box = Box(100, true);
    box->AddLine(u"first", 1, 0, -1, -1, nullptr);
    box->AddLine(u"second", 1, 0, -1, -1, nullptr);
    // The lines sit at the bottom: the newest one's top is 200 - 18.
    const Rect r = box->ScreenRect();
    MouseManager::SetMousePos(r.left + 20, r.top + 200 - 18 + 4);
    box->HandleLButtonUp(20, 200 - 18 + 4);
    EXPECT_EQ(chat->selected, std::vector<std::u16string>{u"second"});
    MouseManager::SetMousePos(r.left + 20, r.top + 3);
    box->HandleLButtonUp(20, 3);
    EXPECT_EQ(chat->selected.size(), 1u);
}

TEST_F(ChatWidgetsTest, ARightClickClosesAListPanelButReachesTheWindowThroughATextBox) {
    const ChatListEntry entries[] = {{u"General", 1}, {u"Trade", 2}, {u"Help", 3}};
    auto* panel = new ChatListPanel(chat, entries, 3, 0);
    EXPECT_EQ(panel->pParent, chat);
    EXPECT_EQ(panel->textBox->lineCount, 3);
    EXPECT_LE(panel->height, chat->height);
    panel->HandleRButtonUp(2, 2);
    EXPECT_FALSE(IsLiveGump(panel));
    EXPECT_EQ(chat->rightUps, 0);
    ChatTextBox* box = Box(10);
    box->HandleRButtonUp(4, 4);
    EXPECT_EQ(chat->rightUps, 1);
}

TEST_F(ChatWidgetsTest, TheScrollBarThumbSitsAtTheStartForAnEmptyOrNegativeRange) {
    auto* bar = new ChatScrollBar(chat);
    bar->Resize(0, 0, 150);
    const int start = bar->thumb->minY;
    const int end = bar->thumb->maxY;
    ASSERT_LT(start, end);
    const struct {
        int position, range, y;
    } cases[] = {{0, 0, start},   {5, 0, start}, {-110, -110, start},
                 {-3, 10, start}, {10, 10, end}, {20, 10, end}};
    for (const auto& c : cases) {
        bar->SetThumb(c.position, c.range);
        EXPECT_EQ(bar->thumb->y, c.y) << c.position << " of " << c.range;
    }
    // An arrow press reaches the window as a step.
    bar->upArrow->callback(bar);
    bar->lastButtonParam = 1;
    bar->HandleButtonPress(1);
    EXPECT_EQ(chat->steps, (std::vector<bool>{false, true}));
}

} // namespace
