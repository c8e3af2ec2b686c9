// Golden pictures of the controls, drawn from the forged art and fonts and compared exactly with
// the files under tests/gump/golden.
#include "ControlTestSupport.h"

#include "gump/CInputControlGump.h"
#include "gump/CListBoxControlGump.h"
#include "gump/ToolTipGump.h"

#include <string>

namespace {

using namespace controltest;
using gumptest::ExpectGolden;
using gumptest::ExpectGoldenScreen;

constexpr int kFieldArt = 2443;
constexpr int kFocusedFieldArt = 2444;
constexpr int kScrollListArt = 0x0348;
constexpr uint16_t kWorld = 0x0C63;

class ControlGoldenTest : public ControlTest {};

TEST_F(ControlGoldenTest, AFocusedFieldAndASelectedLineAmongOthers) {
    // The whole screen gets one known colour first, so places the controls leave unpainted are the
    // same in every run.
    std::fill(BackBuffer::Pixels(), BackBuffer::Pixels() + BackBuffer::Size(), kWorld);
    auto* panel = new CGump(10, 10, nullptr, nullptr, 1, 200, 130);
    panel->CreateFrame(0, 200, 130)->Fill(0x2108);
    CGumpManager::AddGump(panel, nullptr);
    auto* field = new CInputControlGump(10, 8, panel, kFocusedFieldArt, kFieldArt,
                                        CInputControlGump::kKindText, 40, 1, 1153, true, false, 0);
    field->SetText("Lord Ashby");
    CGumpManager::AddGump(field, panel);
    CGumpManager::SetFocus(field);
    // The caret is placed after the focus is given, as taking the focus can set it too. Writing
    // the member draws nothing, hence the Redraw.
    field->caret = 4;
    field->Redraw();
    const char* names[3] = {"Miller", "Smith", "Weaver"};
    for (int i = 0; i < 3; ++i) {
        auto* line =
            new CSelectableLineGump(10, 36 + 30 * i, panel, 180, 28, CInputControlGump::kKindReadOnly, 40, 1,
                                    1153, false, false, false);
        line->clearBackground = 0;
        line->highlightHue = 38;
        line->hoverHue = 53;
        line->SetText(names[i]);
        // Only the middle line is highlighted, so the picture shows both looks side by side.
        line->highlighted = i == 1 ? 1 : 0;
        line->Redraw();
        CGumpManager::AddGump(line, panel);
    }
    CGumpManager::DrawAllGumps(Rect{0, 0, 640, 480}, 0);
    // The compared area is exactly the panel, 200 by 130 from 10, 10.
    ExpectGoldenScreen("input_field_and_selected_line.txt", Rect{10, 10, 210, 140});
}

TEST_F(ControlGoldenTest, AListBoxScrolledToTheMiddle) {
    auto* list = new CListBoxControlGump(100, 100, kScrollListArt, 0, 0, 1, 1153, 4);
    list->visible = 1;
    const char* words[] = {"Bow",  "Crossbow", "Dagger", "Halberd",   "Katana", "Longsword",
                           "Mace", "Spear",    "Staff",  "Warhammer", "Whip",   "Axe"};
    for (int i = 0; i < 12; ++i) {
        list->AddItem(i, words[i]);
    }
    // Four rows are visible, so the picture shows Katana to Spear, with Longsword under the mouse
    // as the second row.
    list->topIndex = 4;
    list->hoverIndex = 5;
    list->Redraw(-1);
    ASSERT_NE(list->Frame(0), nullptr);
    ExpectGolden("list_box_scrolled_to_middle.txt", *list->Frame(0));
    // Moving the hover redraws two rows only, and lands on the same picture as a full redraw.
    list->HandleMouseDrag(20, 12 + 14 * 2 + 2);
    ASSERT_EQ(list->hoverIndex, 6);
    // This has to be a copy, because the full redraw paints over the list's own frame.
    const Bitmap16 partial = *list->Frame(0);
    list->Redraw(-1);
    EXPECT_EQ(partial.pixels, list->Frame(0)->pixels);
    delete list;
}

TEST_F(ControlGoldenTest, ATooltip) {
    // The font must be chosen before the tip is made, since its picture is ready once the
    // constructor returns. The fixture puts the old settings back.
    settings.ToolTipFont = 1;
    auto* tip = new ToolTipGump(0, 0, u"Drop an item here to give it away");
    ASSERT_NE(tip->Frame(0), nullptr);
    ExpectGolden("tooltip.txt", *tip->Frame(0));
    delete tip;
}

} // namespace
