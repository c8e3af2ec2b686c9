// The scrolling-text widgets: line layout and scrolling, the edit line's keys, the pop-up list
// panel and the scroll bar's range-0 cases.
#include "ControlTestSupport.h"

#include "gump/CButtonGump.h"
#include "gump/CThumbGump.h"
#include "gump/ChatTextBox.h"
#include "gump/ChatWidgets.h"
#include "render/GraphicManager.h"
#include "render/GumpArt.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace controltest;

// A chat window that records its widgets' reports.
class RecordingChat : public ChatControl {
public:
    // The frame is built by hand at the same 300 by 240 as the width and height fields, and its
    // fill gives the window pixels of its own behind the widgets.
    RecordingChat() {
        x = 20;
        y = 20;
        width = 300;
        height = 240;
        CreateFrame(0, 300, 240)->Fill(0x0C63);
    }
    // A widget reports each scroll here. The count lets a test tell "moved" from "already at the
    // end", and the last pair shows what a scroll bar would be given.
    void HandleTextScrolled(int position, int range, int) override {
        ++scrolled;
        lastPosition = position;
        lastRange = range;
    }
    // The return value decides what the edit line does next: true lets the box clear it, false
    // makes the box keep the text. Tests flip accept to exercise both.
    bool HandleTextEntered(const char16_t* text, CGump*) override {
        entered.push_back(text);
        return accept;
    }
    void HandleLineSelected(const char16_t* text, CGump*) override { selected.push_back(text); }
    void HandleRButtonUp(int, int) override { ++rightUps; }
    // One entry is recorded per arrow step, true for down and false for up, so both the order and
    // the direction can be compared at once.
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
    // The base SetUp must come first because it loads the fonts the boxes measure with. The chat
    // is then added as a top-level window next to the fixture's own window.
    void SetUp() override {
        ControlTest::SetUp();
        chat = new RecordingChat;
        CGumpManager::AddGump(chat, nullptr);
    }
    // The box is always 200 pixels high, which is where the 200 in the range sums below comes
    // from. A scroll range is the height of all lines minus the height of the box.
    ChatTextBox* Box(int maxLines, bool selectable = false) {
        auto* box = new ChatTextBox(chat, false, selectable, maxLines, 3, 0);
        box->Place(10, 10, 200, 200);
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
    // Five lines of 18 pixels make 90, and 90 - 200 = -110. A negative range means the lines are
    // shorter than the box. The position equals it, so the first line is drawn 110 pixels down and
    // the last one ends at the bottom edge.
    EXPECT_EQ(box->scrollRange, 5 * 18 - 200);
    EXPECT_EQ(box->scrollPos, -110);
    EXPECT_EQ(chat->lastPosition, -110);
    EXPECT_EQ(chat->lastRange, -110);
}

TEST_F(ChatWidgetsTest, AFullBoxDropsItsOldestLineAndAViewAtTheEndStaysThere) {
    ChatTextBox* box = Box(2048);
    // The letter cycles through the alphabet, so neighbouring lines differ and the test can tell
    // which line was dropped. The first is "line a", the second "line b".
    for (int i = 0; i < 2048; ++i) {
        box->AddLine(std::u16string(u"line " + std::u16string(1, u'a' + i % 26)).c_str(), 1, 0, -1, -1,
                     nullptr);
    }
    EXPECT_EQ(box->scrollPos, box->scrollRange);
    // Kept before the extra line goes in: one line leaves as one arrives, so neither the count nor
    // the range may change.
    const int range = box->scrollRange;
    // The language is given with four characters on purpose; the line keeps the first three,
    // "enu".
    box->AddLine(u"newest", 1, 0, -1, -1, "enu!");
    EXPECT_EQ(box->lineCount, 2048);
    EXPECT_EQ(box->scrollRange, range);
    EXPECT_EQ(box->scrollPos, box->scrollRange);
    EXPECT_EQ(box->newest->text, u"newest");
    EXPECT_STREQ(box->newest->language, "enu");
    EXPECT_EQ(box->oldest->text, u"line b");
}

// A box placed again keeps its picture's storage: at any new size, and with the scroll set in the
// same step, it paints what a box placed once at that size and scrolled there paints.
TEST_F(ChatWidgetsTest, APlacedAgainBoxPaintsWhatANewBoxPaints) {
    // Builds a box with a fixed set of twelve lines at a given size. The text is long enough to
    // wrap in a narrow box, and each line has its own colour, so a line painted at the wrong
    // height changes the pixels.
    const auto filled = [this](int w, int h) {
        auto* box = new ChatTextBox(chat, true, true, 100, 3, 0x1234);
        box->Place(10, 10, w, h);
        for (int i = 0; i < 12; ++i) {
            box->AddLine(u"some words to wrap", static_cast<uint16_t>(0x7C00 + i), 0, -1, -1, nullptr);
        }
        return box;
    };
    ChatTextBox* moved = filled(200, 200);
    // The order matters, because the moved box carries its storage from one size to the next:
    // smaller, the same again, larger, a single pixel, then larger again.
    const int sizes[][2] = {{120, 80}, {120, 80}, {250, 300}, {1, 1}, {90, 40}};
    for (const auto& size : sizes) {
        // Each size is tried at the start and 25 pixels in, so the second pass also covers a
        // change of scroll without a change of size.
        for (int position : {0, 25}) {
            moved->PlaceScrolled(12, 14, size[0], size[1], position);
            // These must be read before the fresh box is made. Both boxes report to the same chat,
            // and the fresh one's reports overwrite the last position and range.
            const int reportedPosition = chat->lastPosition;
            const int reportedRange = chat->lastRange;
            // This box already has the final size when its lines are added, so the Place below
            // only changes its position. That makes it the reference for the moved box.
            ChatTextBox* fresh = filled(size[0], size[1]);
            fresh->Place(12, 14, size[0], size[1]);
            fresh->SetScrollPos(position);
            ASSERT_NE(moved->Frame(0), nullptr);
            EXPECT_EQ(moved->Frame(0)->width, size[0]);
            EXPECT_EQ(moved->Frame(0)->height, size[1]);
            EXPECT_EQ(reportedPosition, chat->lastPosition);
            EXPECT_EQ(reportedRange, chat->lastRange);
            EXPECT_EQ(moved->scrollPos, fresh->scrollPos);
            EXPECT_EQ(moved->scrollRange, fresh->scrollRange);
            EXPECT_EQ(moved->Frame(0)->pixels, fresh->Frame(0)->pixels) << size[0] << "x" << size[1];
            // The reference box is dropped after each comparison, while the moved one lives
            // through all ten rounds.
            delete fresh;
        }
    }
}

TEST_F(ChatWidgetsTest, ScrollingByLinesStopsAtTheEndsWithoutAReport) {
    ChatTextBox* box = Box(100);
    for (int i = 0; i < 20; ++i) {
        box->AddLine(u"x", 1, 0, -1, -1, nullptr);
    }
    // Twenty lines of 18 pixels give a range of 360 - 200 = 160, and adding lines leaves the view
    // at that end. Counting from here leaves out the reports made while filling.
    const int reports = chat->scrolled;
    box->ScrollLine(true); // at the end already
    EXPECT_EQ(chat->scrolled, reports);
    // One line up is 18 pixels, from 160 to 142, and counts as one report.
    box->ScrollLine(false);
    EXPECT_EQ(box->scrollPos, box->scrollRange - 18);
    EXPECT_EQ(chat->scrolled, reports + 1);
    // From the very top a further step up must not make the position negative, although negative
    // positions do occur in boxes that are not full.
    box->SetScrollPos(0);
    box->ScrollLine(false);
    EXPECT_EQ(box->scrollPos, 0);
    // A thumb range of 0, or a box whose lines do not fill it, leaves the position alone.
    box->ScrollToThumb(5, 0);
    EXPECT_EQ(box->scrollPos, 0);
    // One line gives a range of 18 - 200 = -182. Scaling that by 3 of 10 would pull the line off
    // the bottom, so the thumb is ignored here.
    ChatTextBox* small = Box(100);
    small->AddLine(u"one", 1, 0, -1, -1, nullptr);
    const int before = small->scrollPos;
    small->ScrollToThumb(3, 10);
    EXPECT_EQ(small->scrollPos, before);
    // The thumb's share of its own range is carried over to the box: 1 of 2 with a range of 160
    // gives position 80.
    box->ScrollToThumb(1, 2);
    EXPECT_EQ(box->scrollPos, box->scrollRange / 2);
}

TEST_F(ChatWidgetsTest, EditLineKeysAndTheEnteredText) {
    ChatTextBox* box = Box(100);
    // The newest line serves as the edit line, so an empty one is added before any key is sent.
    // Its colour is checked again after the text is entered.
    box->AddLine(u"", 0x1234, 0, -1, -1, nullptr);
    CGumpManager::SetFocus(box);
    box->UpdateEditLineWidth();
    EXPECT_EQ(box->caret, 0);
    EXPECT_EQ(box->MeasureEditLine(), 0);
    Type(box, u"helo");
    // Step by step: Left puts the caret before the o and 'l' makes "hello". Home and Delete leave
    // "ello", 'H' makes "Hello", and End moves the caret to 5. Tab and the code 0xE070 must
    // neither insert anything nor move the caret.
    Keys(box, {kLeft, 'l', kHome, kDelete, 'H', kEnd, kTab, 0xE070});
    EXPECT_EQ(std::u16string(box->GetEditText()), u"Hello");
    EXPECT_EQ(box->caret, 5);
    EXPECT_GT(box->MeasureEditLine(), 0);
    box->HandleKey(kEnter);
    EXPECT_EQ(chat->entered, std::vector<std::u16string>{u"Hello"});
    EXPECT_EQ(std::u16string(box->GetEditText()), u"");
    // An accepted entry empties the edit line but keeps its colour, so the next text looks the
    // same. The caret goes back to 0 and does not vanish.
    EXPECT_EQ(box->newest->colour, 0x1234);
    EXPECT_EQ(box->caret, 0);
    // Refused: the edit line keeps its text.
    chat->accept = false;
    Type(box, u"no");
    box->HandleKey(kEnter);
    EXPECT_EQ(std::u16string(box->GetEditText()), u"no");
    box->KillFocus();
    // A caret of -1 stands for no caret at all; 0 is a real place before the first character.
    EXPECT_EQ(box->caret, -1);
}

TEST_F(ChatWidgetsTest, ATextEndingInDollarIsSubmittedWithoutIt) {
    ChatTextBox* box = Box(100);
    box->AddLine(u"", 1, 0, -1, -1, nullptr);
    // No Enter is sent. The trailing dollar alone submits the text, and the window receives it
    // without the dollar.
    box->SetEditText(u"go north$");
    EXPECT_EQ(chat->entered, std::vector<std::u16string>{u"go north"});
    EXPECT_EQ(std::u16string(box->GetEditText()), u"");
    chat->accept = false;
    // The same rule holds for appended text. As the window refuses it, the text stays in the edit
    // line, but the dollar is already gone.
    box->AppendEditText(u"wait$");
    EXPECT_EQ(chat->entered.back(), u"wait");
    EXPECT_EQ(std::u16string(box->GetEditText()), u"wait");
    // Setting an empty text is not an entry, so the window still has just the two it was given.
    box->SetEditText(u"");
    EXPECT_EQ(chat->entered.size(), 2u);
}

TEST_F(ChatWidgetsTest, TheEditLineHoldsAtMost1023Characters) {
    ChatTextBox* box = Box(100);
    // The line starts exactly at the limit, so one more key is the first that must be turned away.
    box->AddLine(std::u16string(1023, u'a').c_str(), 1, 0, -1, -1, nullptr);
    box->UpdateEditLineWidth();
    box->HandleKey('b');
    EXPECT_EQ(std::u16string(box->GetEditText()).size(), 1023u);
    // The length alone would also pass if the new key had replaced the last character; the final
    // 'a' shows that the key was dropped.
    EXPECT_EQ(std::u16string(box->GetEditText()).back(), u'a');
    // A text that is too long is cut to the limit, not refused, and appending to the full line
    // then adds nothing.
    box->SetEditText(std::u16string(5000, u'c').c_str());
    EXPECT_EQ(std::u16string(box->GetEditText()).size(), 1023u);
    box->AppendEditText(u"more");
    EXPECT_EQ(std::u16string(box->GetEditText()).size(), 1023u);
}

TEST_F(ChatWidgetsTest, UpdateRemoveAndClearKeepTheRangeRight) {
    ChatTextBox* box = Box(100);
    box->AddLine(u"a", 1, 0, -1, -1, nullptr);
    box->AddLine(u"b", 1, 0, -1, -1, nullptr);
    // Lines are looked up by their text. "a" exists, so its colour and language change in place
    // and the count stays the same.
    box->UpdateLine(u"a", 5, 6, 0, 0, "deu");
    EXPECT_EQ(box->oldest->colour, 5);
    EXPECT_STREQ(box->oldest->language, "deu");
    // No line holds "c", so the update adds one at the end. That new line has an empty language,
    // whatever was passed with it.
    box->UpdateLine(u"c", 7, 0, -1, -1, "fra");
    EXPECT_EQ(box->lineCount, 3);
    EXPECT_STREQ(box->newest->language, "");
    box->RemoveLine(u"b");
    EXPECT_EQ(box->lineCount, 2);
    EXPECT_EQ(box->scrollRange, 2 * 18 - 200);
    box->Clear();
    EXPECT_EQ(box->lineCount, 0);
    // With no lines the range is 0 - 200. Clear puts the position at 0 and not at the negative
    // range, unlike a box that holds a few lines.
    EXPECT_EQ(box->scrollRange, -200);
    EXPECT_EQ(box->scrollPos, 0);
}

TEST_F(ChatWidgetsTest, FindsTheFirstLineHoldingAWordWithoutRegardToCase) {
    ChatTextBox* box = Box(100);
    box->AddLine(u"The Ferry leaves at noon", 1, 0, -1, -1, nullptr);
    box->AddLine(u"ferry tickets sold out", 1, 0, -1, -1, nullptr);
    // Both lines contain the word. The search runs from the oldest line to the newest, so the
    // older one is returned.
    EXPECT_EQ(box->FindLineNoCase(u"FERRY"), box->oldest);
    EXPECT_EQ(box->FindLineNoCase(u"Tickets"), box->newest);
    EXPECT_EQ(box->FindLineNoCase(u"bridge"), nullptr);
    // An empty word finds nothing, although it could be said to occur in every line.
    EXPECT_EQ(box->FindLineNoCase(u""), nullptr);
}

TEST_F(ChatWidgetsTest, SelectableBoxReportsTheLineUnderTheMouse) {
    ChatTextBox* box = Box(100, true);
    box->AddLine(u"first", 1, 0, -1, -1, nullptr);
    box->AddLine(u"second", 1, 0, -1, -1, nullptr);
    // The lines sit at the bottom: the newest one's top is 200 - 18.
    const Rect r = box->ScreenRect();
    // The mouse manager holds screen coordinates, while the handler takes coordinates inside the
    // box. Both are set to the same point, 4 pixels into the newest line.
    MouseManager::SetMousePos(r.left + 20, r.top + 200 - 18 + 4);
    box->HandleLButtonUp(20, 200 - 18 + 4);
    EXPECT_EQ(chat->selected, std::vector<std::u16string>{u"second"});
    // Two lines fill only the lowest 36 pixels, from 164 down, so y 3 is empty space and the click
    // selects nothing.
    MouseManager::SetMousePos(r.left + 20, r.top + 3);
    box->HandleLButtonUp(20, 3);
    EXPECT_EQ(chat->selected.size(), 1u);
}

TEST_F(ChatWidgetsTest, ARightClickClosesAListPanelButReachesTheWindowThroughATextBox) {
    const ChatListEntry entries[] = {{u"General", 1}, {u"Trade", 2}, {u"Help", 3}};
    auto* panel = new ChatListPanel(chat, entries, 3, 0);
    // The panel was never passed to AddGump here; its constructor has already made the chat its
    // parent.
    EXPECT_EQ(panel->pParent, chat);
    EXPECT_EQ(panel->textBox->lineCount, 3);
    EXPECT_LE(panel->height, chat->height);
    panel->HandleRButtonUp(2, 2);
    // The panel may be gone after the click, so the test asks whether the pointer is still live
    // before anything else touches it.
    EXPECT_FALSE(IsLiveGump(panel));
    EXPECT_EQ(chat->rightUps, 0);
    ChatTextBox* box = Box(10);
    box->HandleRButtonUp(4, 4);
    EXPECT_EQ(chat->rightUps, 1);
}

TEST_F(ChatWidgetsTest, TheScrollBarThumbSitsAtTheStartForAnEmptyOrNegativeRange) {
    auto* bar = new ChatScrollBar(chat);
    bar->Place(0, 0, 150);
    const int start = bar->thumb->minY;
    const int end = bar->thumb->maxY;
    // If both ends were equal, the cases below could not tell the start from the end.
    ASSERT_LT(start, end);
    // A range of 0 cannot be divided by, and -110 of -110 would come out as a full 1, which is the
    // end. Both must give the start. Positions outside a proper range are held at its ends: -3 of
    // 10 at the start, 20 of 10 at the end.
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
    // The down step is sent as a button press with parameter 1, whereas the up step went straight
    // through the arrow's callback. Both ways end in the same window report.
    bar->lastButtonParam = 1;
    bar->HandleButtonPress(1);
    EXPECT_EQ(chat->steps, (std::vector<bool>{false, true}));
}

} // namespace

namespace {

TEST_F(ChatWidgetsTest, AResizeFrameSizeDoesNotMoveAScrollBarOrATextBox) {
    // The window operation that takes a new size from a resize frame is not the widgets' own
    // placement: called on a widget it changes nothing.
    auto* bar = new ChatScrollBar(chat);
    bar->Place(4, 6, 150);
    ChatTextBox* box = Box(10);
    // The calls go through the base type, as they would from code that knows only that it holds
    // some gump.
    CGump* asGumps[] = {bar, box};
    for (CGump* g : asGumps) {
        const Rect before{g->x, g->y, g->x + g->width, g->y + g->height};
        g->Resize(300, 200, 0);
        EXPECT_EQ(g->x, before.left) << g->gumpName;
        EXPECT_EQ(g->y, before.top) << g->gumpName;
        EXPECT_EQ(g->x + g->width, before.right) << g->gumpName;
        EXPECT_EQ(g->y + g->height, before.bottom) << g->gumpName;
    }
}

// Gump art of w x h whose rows hold runs of differing colours and a transparent run, so that any
// piece out of place shows.
std::vector<uint8_t> PatternArt(int w, int h) {
    // The data opens with one word per row. Each holds the index, counted in words from the start,
    // of that row's first run.
    std::vector<uint32_t> words(static_cast<size_t>(h));
    for (int row = 0; row < h; ++row) {
        // The current size is the index the next run will get. With 3 rows of width 5, row 0
        // starts at word 3, and as it has four runs, row 1 starts at 7.
        words[static_cast<size_t>(row)] = static_cast<uint32_t>(words.size());
        for (int column = 0; column < w;) {
            // Runs are 1 to 3 pixels long and are cut at the row's end. Row 0 at width 5 gives 1,
            // 2, 1 and 1.
            const int count = std::min(1 + (row + column) % 3, w - column);
            // Colour 0 marks a transparent run, such as the one at column 1 of row 0. The other
            // colours depend on row and column, so a shifted piece does not match.
            const uint32_t colour =
                (row * 7 + column) % 4 == 1 ? 0 : 0x0421u * static_cast<uint32_t>(row + 1) + column;
            // The colour takes the low 16 bits and the run length the high 16. A colour must
            // therefore stay below 0x10000, which limits how many rows this pattern can have.
            words.push_back(colour | (static_cast<uint32_t>(count) << 16));
            column += count;
        }
    }
    std::vector<uint8_t> bytes;
    // Each word is written lowest byte first, whatever the byte order of the machine.
    for (uint32_t word : words) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
        }
    }
    return bytes;
}

// Each piece of a border drawn as its own copy of the art, as a picture of the border's size.
std::vector<uint16_t> PiecesDrawnOneByOne(bool vertical, int art, int w, int h, int length) {
    // A length of 0 or less still gives a picture one pixel long, left blank because the loop
    // below does not run.
    const int along = std::max(length, 1);
    Bitmap16 picture(static_cast<uint16_t>(vertical ? w : along),
                     static_cast<uint16_t>(vertical ? along : h));
    const Rect clip{0, 0, picture.width, picture.height};
    // Pieces start at every multiple of the art's size, and the clip cuts the last one. With width
    // 5 and length 23, the piece at 20 shows 3 columns.
    for (int at = 0; at < length; at += vertical ? h : w) {
        DrawGumpArtClipped(SpanCopyOpaque, static_cast<uint32_t>(art), clip, vertical ? 0 : at,
                           vertical ? at : 0, picture.Pixels(), picture.width, picture.height);
    }
    return picture.pixels;
}

TEST_F(ChatWidgetsTest, ABorderRepeatsItsArtPieceByPieceAlongTheEdgeInBothPixelFormats) {
    constexpr int kArt = 2700;
    constexpr int kW = 5;
    constexpr int kH = 3;
    // The size is packed with the width in the high half and the height in the low half.
    gumps.Put(kArt, PatternArt(kW, kH), (kW << 16) | kH);
    auto* border = new ChatBorder(chat);
    for (bool use565 : {false, true}) {
        GraphicManager::SetUse565(use565);
        for (bool vertical : {false, true}) {
            // The lengths sit around the places where tiling can go wrong: nothing to draw, just
            // under, at and over one piece across, and one pixel past two pieces down.
            for (int length : {-3, 0, 1, kW - 1, kW, kW + 1, 2 * kH + 1, 23, 64}) {
                DrawChatBorderEdge(border, vertical, kArt, 4, 6, length);
                EXPECT_EQ(border->Frame(0)->pixels, PiecesDrawnOneByOne(vertical, kArt, kW, kH, length))
                    << (vertical ? "down " : "across ") << length << (use565 ? " in 5:6:5" : "");
            }
        }
    }
    // The pixel format is shared by all drawing, so it is put back before the pictures below and
    // before later tests.
    GraphicManager::SetUse565(false);

    // Down a picture wider than the art, from a column inside it: only the art's columns.
    Bitmap16 wide(12, 20);
    ChatBorder::DrawTiledEdge(wide, kArt, 3, 2, 15);
    Bitmap16 expected(12, 20);
    // The strip starts at row 2 and is 15 long, so it ends at 17. Five pieces of 3 rows fit
    // exactly, and the rows below must stay untouched.
    const Rect clip{0, 0, 12, 17};
    for (int y = 2; y < 17; y += kH) {
        DrawGumpArtClipped(SpanCopyOpaque, kArt, clip, 3, y, expected.Pixels(), 12, 20);
    }
    EXPECT_EQ(wide.pixels, expected.pixels);
}

} // namespace
