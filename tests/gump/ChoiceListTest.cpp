// Scroll and panel choices, and the list boxes of the drop-down fields: choosing, reporting once,
// scrolling, widening and the range-0 cases.
#include "ControlTestSupport.h"

#include "gump/CButtonGump.h"
#include "gump/CInputControlGump.h"
#include "gump/CListBoxControlGump.h"
#include "gump/CScrollChoiceGump.h"
#include "gump/CThumbGump.h"
#include "platform/Cursor.h"
#include "render/GumpArt.h"

#include <string>

namespace {

using namespace controltest;

constexpr int kFrameArt = 2600;
constexpr int kScrollListArt = 0x0348;
constexpr int kListFont = 1;

// Supplies a field to receive the choice and a list to make it from. The list boxes further down
// build on the same fixture.
class ChoiceListTest : public ControlTest {
protected:
    CInputControlGump* Target() {
        auto* field = new CInputControlGump(10, 10, window, 150, 24, CInputControlGump::kKindReadOnly, 40, 1,
                                            1153, false, true, false);
        CGumpManager::AddGump(field, window);
        return field;
    }
    // Entry i gets the id 100 + i and the text "entry i", so the value that lands in a field tells
    // which row was chosen: the third row gives 102.
    CScrollChoiceGump* DropDown(CInputControlGump* target, int entries) {
        auto* list = new CScrollChoiceGump(window, kFrameArt, 20, 20, 200, 150, target, false, false);
        for (int i = 0; i < entries; ++i) {
            list->AddEntry(100 + i, ("entry " + std::to_string(i)).c_str(), 0);
        }
        list->Render();
        // The list goes in as a top-level gump, although the fixture's window was named as its
        // owner in the constructor.
        CGumpManager::AddGump(list, nullptr);
        return list;
    }
    // The mouse manager's two calls per tick (under the mouse and the capture).
    static void Tick(CGump* g) {
        if (IsLiveGump(g)) {
            g->HandleMouseTick();
        }
        if (IsLiveGump(g)) {
            g->HandleMouseTick();
        }
    }
};

TEST_F(ChoiceListTest, ADropDownChoiceReachesTheFieldAndTheOwnerExactlyOnce) {
    CInputControlGump* field = Target();
    CScrollChoiceGump* list = DropDown(field, 5);
    const int rowH = list->RowHeight();
    // With a row height of 0 the point below would fall in the first row, and the test would check
    // the wrong entry.
    ASSERT_GT(rowH, 0);
    // One pixel inside the third row: two whole rows are skipped, which leads to index 2 and id
    // 102.
    const int y = list->table.listTop + 2 * rowH + 1;
    list->HandleLButtonDown(list->table.listLeft + 3, y);
    // The button stays down for several ticks: the first due step chooses and the list goes.
    for (int i = 0; i < 6; ++i) {
        // Six rounds make up to twelve calls. A list that chose again on a later one would push
        // the window's count above 1.
        Tick(list);
    }
    EXPECT_FALSE(IsLiveGump(list));
    EXPECT_EQ(window->changed, 1);
    EXPECT_EQ(window->lastChanged, field);
    EXPECT_EQ(field->value, 102);
    EXPECT_STREQ(field->GetText(), "entry 2");
}

TEST_F(ChoiceListTest, RowsAreInclusiveAndChoicesOutsideThemDoNothing) {
    CInputControlGump* field = Target();
    CScrollChoiceGump* list = DropDown(field, 3);
    const ChoiceEntryTable& t = list->table;
    EXPECT_TRUE(t.InList(t.listLeft, t.listTop));
    // The right and bottom edges still belong to the list, so it is one pixel larger each way than
    // a rectangle with open ends.
    EXPECT_TRUE(t.InList(t.listRight, t.listBottom));
    EXPECT_FALSE(t.InList(t.listLeft - 1, t.listTop));
    EXPECT_FALSE(t.InList(t.listLeft, t.listBottom + 1));
    list->ChooseAt(t.listLeft - 1, t.listTop); // outside the rows
    // This point is inside the list's area but on a row with no entry, so being in the area is not
    // enough for a choice.
    list->ChooseAt(t.listLeft, t.listBottom);  // below the three entries
    EXPECT_TRUE(IsLiveGump(list));
    EXPECT_EQ(window->changed, 0);
    list->ChooseAt(t.listLeft, t.listTop);
    EXPECT_FALSE(IsLiveGump(list));
    EXPECT_EQ(field->value, 100);
}

TEST_F(ChoiceListTest, ArrowsAndThumbKeepTheTopIndexInRangeAndNeverDivideByZero) {
    // An empty list: the arrows do nothing and the thumb leaves the top at 0.
    CScrollChoiceGump* empty = DropDown(Target(), 0);
    // With no entries there is no valid index to step to, so the top must stay at 0 and not become
    // 1 or -1.
    empty->StepTop(1);
    empty->StepTop(-1);
    EXPECT_EQ(empty->table.topIndex, 0);
    empty->HandleScroll(50, 100, nullptr);
    EXPECT_EQ(empty->table.topIndex, 0);
    // A thumb range of 0 (or below) puts the top at the start.
    CScrollChoiceGump* list = DropDown(Target(), 100);
    // The top is moved away from 0 first; otherwise the reset by an empty thumb range would not be
    // seen.
    list->table.topIndex = 40;
    list->HandleScroll(10, 0, nullptr);
    EXPECT_EQ(list->table.topIndex, 0);
    list->HandleScroll(10, -5, nullptr);
    EXPECT_EQ(list->table.topIndex, 0);
    // The thumb's share is applied to the number of entries: 50 of 100 with 100 entries gives 50.
    list->HandleScroll(50, 100, nullptr);
    EXPECT_EQ(list->table.topIndex, 50);
    // A position past the range stops at the last entry, 99. The top may thus be the very last
    // entry, not just the start of the last full page.
    list->HandleScroll(500, 100, nullptr);
    EXPECT_EQ(list->table.topIndex, 99);
    // At top 99 of 100 the down arrow does nothing.
    list->StepTop(1);
    EXPECT_EQ(list->table.topIndex, 99);
    list->StepTop(-1);
    EXPECT_EQ(list->table.topIndex, 98);
    // The 101st entry is ignored; long texts are cut to 79.
    list->AddEntry(1, std::string(200, 'z').c_str(), 0);
    EXPECT_EQ(list->table.count, 100);
    // The list above is full and takes no more, so the cut of a long text needs a new one.
    CScrollChoiceGump* one = DropDown(Target(), 0);
    one->AddEntry(1, std::string(200, 'z').c_str(), 0);
    EXPECT_EQ(std::string(one->table.texts[0]).size(), 79u);
}

TEST_F(ChoiceListTest, RightClicksCancelOnlyWhenTheCreatorAsked) {
    CScrollChoiceGump* list = DropDown(Target(), 3);
    list->HandleRButtonUp(5, 5);
    EXPECT_TRUE(IsLiveGump(list));
    // The flag is changed on the same list, so the two clicks differ in nothing else. Cancelling
    // closes the list without a report to the window.
    list->rightClickCancels = 1;
    list->HandleRButtonUp(5, 5);
    EXPECT_FALSE(IsLiveGump(list));
    EXPECT_EQ(window->changed, 0);
}

TEST_F(ChoiceListTest, HoverTracksTheRowUnderTheMouse) {
    CScrollChoiceGump* list = DropDown(Target(), 4);
    // A reference, so each check below sees the index the last mouse move left behind.
    const ChoiceEntryTable& t = list->table;
    list->HandleMouseMove(t.listLeft + 1, t.listTop + list->RowHeight() + 1);
    EXPECT_EQ(t.hoverIndex, 1);
    // Leaving the rows must clear the hover to -1; a kept index would leave the old row marked.
    list->HandleMouseMove(t.listLeft - 5, t.listTop);
    EXPECT_EQ(t.hoverIndex, -1);
    // Ten rows down is beyond the four entries, and that counts as no row just like a point
    // outside.
    list->HandleMouseMove(t.listLeft + 1, t.listTop + 10 * list->RowHeight());
    EXPECT_EQ(t.hoverIndex, -1);
}

TEST_F(ChoiceListTest, TheServerListChoosesThroughTheShardScreenAndSaysHowItClosed) {
    int chosenId = -1;
    std::string chosenName;
    std::vector<bool> closes;
    std::vector<int> sorts;
    // The hooks hold references to this test's local variables. The lists report on deletion, so
    // both are deleted here, while those variables still exist.
    ControlHooks& hooks = GetControlHooks();
    hooks.chooseShard = [&](int id, const char* name) {
        chosenId = id;
        chosenName = name;
    };
    hooks.serverListClosed = [&](bool cancelled) { closes.push_back(cancelled); };
    hooks.sortServers = [&](CScrollChoiceGump*, int key) { sorts.push_back(key); };
    // This list has neither an owner nor a target field. Its choices go out through the hooks
    // instead.
    auto* servers = new CScrollChoiceGump(nullptr, kFrameArt, 0, 0, 400, 300, nullptr, true, false);
    CGumpManager::AddGump(servers, nullptr);
    servers->AddEntry(7, "Lakeshore", 0);
    servers->AddEntry(9, "Ashfield", 0);
    servers->table.markedIds[1] = 9;
    servers->Render();
    servers->ChooseAt(servers->table.listLeft, servers->table.listTop + servers->RowHeight());
    EXPECT_EQ(chosenId, 9);
    EXPECT_EQ(chosenName, "Ashfield");
    // Unlike a drop-down list, the server list stays open after a choice.
    EXPECT_TRUE(IsLiveGump(servers));
    // The three sort buttons.
    int buttons = 0;
    for (CGump* g = servers->pFirstChild; g; g = g->pNext) {
        // The buttons have no names to look up, so they are found among the children by their
        // tooltip ids, which run from 100058 to 100060.
        if (g->IsButtonGump() && g->toolTipId >= 100058 && g->toolTipId <= 100060) {
            static_cast<CButtonGump*>(g)->callback(servers);
            ++buttons;
        }
    }
    EXPECT_EQ(buttons, 3);
    EXPECT_EQ(sorts.size(), 3u);
    // A choice was made before, so the close is reported as not cancelled. The second list goes
    // away without a choice and reports true.
    delete servers;
    EXPECT_EQ(closes, std::vector<bool>{false});
    auto* cancelledList = new CScrollChoiceGump(nullptr, kFrameArt, 0, 0, 400, 300, nullptr, true, false);
    CGumpManager::AddGump(cancelledList, nullptr);
    delete cancelledList;
    EXPECT_EQ(closes, (std::vector<bool>{false, true}));
}

TEST_F(ChoiceListTest, APanelReportsEveryPressAndChoiceAndStaysOpen) {
    CInputControlGump* field = Target();
    auto* panel = new CPanelChoiceGump(10, 60, 120, 60, window, field, 0, false);
    panel->AddEntry(5, "Skin Tone", 0);
    panel->AddEntry(6, "Shirt Color", 0);
    panel->Render();
    CGumpManager::AddGump(panel, window);
    // One pixel into the second row, whose id is 6. The press alone already makes the panel report
    // once, before anything is chosen.
    panel->HandleLButtonDown(2, panel->RowHeight() + 1);
    EXPECT_EQ(window->changed, 1);
    EXPECT_EQ(window->lastChanged, panel);
    Tick(panel); // the choose step: the field, then the panel
    EXPECT_TRUE(IsLiveGump(panel));
    EXPECT_EQ(field->value, 6);
    // One report came from the press, then one from the field and one from the panel itself. The
    // second call of the tick adds no more.
    EXPECT_EQ(window->changed, 3);
    EXPECT_EQ(window->lastChanged, panel);
    panel->HandleScroll(3, 0, nullptr);
    EXPECT_EQ(panel->table.topIndex, 0);
}

// --- list boxes ---

class ListBoxTest : public ChoiceListTest {
protected:
    // A row count of 0 makes a plain list that grows with its entries; any other count limits the
    // visible rows and makes it scroll. The caller either adds the list to the manager or deletes
    // it.
    CListBoxControlGump* ScrollList(int x, int y, int rows) {
        auto* list = new CListBoxControlGump(x, y, kScrollListArt, 0, 0, kListFont, 1153, rows);
        list->visible = 1;
        return list;
    }
    // A text of exactly this width in the list font when one can be made from its letters (the
    // glyph widths summed, as the font measures a line), else the widest below it.
    static std::string TextOfWidth(int width) {
        const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
        // For each width this holds the letter that last brought a text to it, or -1 if no text
        // has that width. Smaller widths are filled first, so each one can build on them.
        std::vector<int> from(static_cast<size_t>(width) + 1, -1);
        // Width 0 is the empty text. The entry only has to be non-negative, as the walk back ends
        // before it would be used as a letter.
        from[0] = 0;
        for (int w = 1; w <= width; ++w) {
            for (size_t i = 0; i < letters.size() && from[w] < 0; ++i) {
                const int cw = FontManager::GetCharWidth(kListFont, static_cast<unsigned char>(letters[i]));
                // A letter of width 0 must be left out, since it would point a width back at
                // itself and the walk below would never end.
                if (cw > 0 && cw <= w && from[w - cw] >= 0) {
                    from[w] = static_cast<int>(i);
                }
            }
        }
        int w = width;
        // If letters were only 3 and 5 wide, 7 could not be made, and this would settle on 6. It
        // stops at 0 at the latest.
        while (w > 0 && from[w] < 0) {
            --w;
        }
        std::string s;
        // Follows the stored letters back to 0. The order of the letters does not matter, as the
        // width is a plain sum.
        while (w > 0) {
            const char c = letters[static_cast<size_t>(from[w])];
            s += c;
            w -= FontManager::GetCharWidth(kListFont, static_cast<unsigned char>(c));
        }
        return s;
    }
};

TEST_F(ListBoxTest, EntriesGrowTheListAndKeepItOnTheScreen) {
    CListBoxControlGump* list = ScrollList(100, 400, 0);
    // The height without entries, taken from the list so that the checks do not depend on the size
    // of the art.
    const int h0 = list->height;
    for (int i = 0; i < 101; ++i) {
        list->AddItem(i, "row");
    }
    EXPECT_EQ(list->count, 100); // the 101st changes nothing
    // Each entry adds a row of 14 pixels, so 100 of them add 1400, far more than the 480 lines of
    // the screen.
    EXPECT_EQ(list->height, h0 + 100 * 14);
    EXPECT_EQ(list->y, 0); // taller than the screen: never above 0
    CListBoxControlGump* low = ScrollList(100, 450, 0);
    low->AddItem(1, "a");
    // The added row would pass the bottom of the screen, so the list is moved up until it ends
    // there.
    EXPECT_EQ(low->y + low->height, 480);
    // A scrolling list grows only up to its visible rows and ends at 460.
    CListBoxControlGump* scrolling = ScrollList(100, 450, 3);
    for (int i = 0; i < 10; ++i) {
        scrolling->AddItem(i, "b");
    }
    // Ten entries add only three rows of height, 42 pixels, and the remaining ones are reached by
    // scrolling.
    EXPECT_EQ(scrolling->height, h0 + 3 * 14);
    EXPECT_EQ(scrolling->y + scrolling->height, 460);
    // These lists never went to the manager, so the test has to free them itself.
    delete list;
    delete low;
    delete scrolling;
}

TEST_F(ListBoxTest, AWideTextWidensTheListAroundItsCentre) {
    auto* list = new CListBoxControlGump(300, 100, 2600, 100, 40, 0, kListFont, 1153, 0);
    const std::string text = TextOfWidth(200);
    int tw = 0;
    int th = 0;
    int b = 0;
    FontManager::GetStringInfo(kListFont, text.c_str(), tw, th, b);
    list->AddItem(1, text.c_str());
    // Makes sure that the font could produce a text of exactly 200 pixels. The fixed numbers below
    // hold for that width only.
    ASSERT_EQ(tw, 200);
    // The text needs 200 + 12 = 212 pixels where the list had 100. Half of the extra 112 goes to
    // each side, so the left edge moves from 300 to 244.
    EXPECT_EQ(list->width, 212);
    EXPECT_EQ(list->x, 300 - 56);
    EXPECT_EQ(list->x, 300 - (tw + 12 - 100) / 2);
    // A text that fits changes nothing.
    list->AddItem(2, "x");
    EXPECT_EQ(list->width, tw + 12);
    delete list;
}

TEST_F(ListBoxTest, HoldingTheMouseAboveAScrollingListScrollsOneStepPerTickToTheTop) {
    CListBoxControlGump* list = ScrollList(100, 100, 3);
    for (int i = 0; i < 10; ++i) {
        list->AddItem(i, "c");
    }
    CGumpManager::AddGump(list, nullptr);
    // Set directly, so that the climb to the top begins three steps away.
    list->topIndex = 3;
    MouseManager::SetMousePos(150, 90); // above the list
    // The top goes 2, 1, 0 and then stays at 0 for the last two ticks.
    for (int tick = 1; tick <= 5; ++tick) {
        list->HandleMouseTick();
        EXPECT_EQ(list->topIndex, std::max(3 - tick, 0)) << tick;
    }
    // Below it: down to the last full page, then it stops.
    MouseManager::SetMousePos(150, list->y + list->height + 5);
    // More ticks than the seven steps needed, to show that the list stops with the last three
    // entries in view.
    for (int tick = 0; tick < 20; ++tick) {
        list->HandleMouseTick();
    }
    EXPECT_EQ(list->topIndex, 10 - 3);
}

TEST_F(ListBoxTest, ReleasingChoosesTheHoveredEntryOrNothing) {
    CInputControlGump* field = Target();
    CListBoxControlGump* list = ScrollList(100, 100, 0);
    for (int i = 0; i < 4; ++i) {
        list->AddItem(10 + i, ("item " + std::to_string(i)).c_str());
    }
    list->targetControl = field;
    list->Redraw(-1);
    CGumpManager::AddGump(list, nullptr);
    // A release outside closes it without touching the field.
    list->HandleMouseDrag(-20, -20);
    EXPECT_EQ(list->hoverIndex, -1);
    list->HandleLButtonUp(-20, -20);
    EXPECT_FALSE(IsLiveGump(list));
    EXPECT_EQ(window->changed, 0);
    // Over an entry: it goes into the field once.
    list = ScrollList(100, 100, 0);
    for (int i = 0; i < 4; ++i) {
        list->AddItem(10 + i, ("item " + std::to_string(i)).c_str());
    }
    list->targetControl = field;
    list->Redraw(-1);
    CGumpManager::AddGump(list, nullptr);
    int topW = 0;
    int topH = 0;
    // The rows start below the top piece of the art, so its height is part of the mouse position.
    // Two rows and 3 pixels further down is index 2, with id 12.
    GetGumpArtSize(kScrollListArt, &topW, &topH);
    list->HandleMouseDrag(20, topH + 14 * 2 + 3);
    EXPECT_EQ(list->hoverIndex, 2);
    list->HandleLButtonUp(20, topH + 14 * 2 + 3);
    EXPECT_FALSE(IsLiveGump(list));
    EXPECT_EQ(field->value, 12);
    EXPECT_STREQ(field->GetText(), "item 2");
    EXPECT_EQ(window->changed, 1);
}

TEST_F(ListBoxTest, TheFramedListLeavesAFieldThatAlreadyHoldsTheEntryAlone) {
    CInputControlGump* field = Target();
    // The field already holds the id of the second entry, which makes choosing that entry no
    // change.
    field->value = 21;
    auto* list = new CListBoxControlGump(50, 50, 2600, 120, 10, 0, kListFont, 1153, 0);
    list->AddItem(20, "straight");
    list->AddItem(21, "curly");
    list->targetControl = field;
    list->visible = 1;
    list->Redraw(-1);
    CGumpManager::AddGump(list, nullptr);
    // The framed list has no piece above its rows, so y 16 is 2 pixels into the second row.
    list->HandleMouseDrag(5, 14 + 2);
    EXPECT_EQ(list->hoverIndex, 1);
    // Here the press itself chooses and closes the list. The field keeps its value and the window
    // hears nothing.
    list->HandleLButtonDown(5, 14 + 2);
    EXPECT_FALSE(IsLiveGump(list));
    EXPECT_EQ(window->changed, 0);
}

} // namespace
