/*
 * Edits a macro as a column of step rows, of which a window starting at topRow is shown. The rows
 * vector gives the order of the steps, and PlaceRows derives positions, visibility and arrows from
 * it and topRow, so it has to run after either changes. ShowSteps fills the list and Steps reads
 * it back. A changed row reports to HandleChildChanged, which adds a fresh empty row when needed
 * and passes the news to the parent.
 */
#include "screens/CMacroListGump.h"

#include "gump/CButtonGump.h"
#include "gump/CGumpManager.h"
#include "gump/GumpScreen.h"
#include "render/GumpArt.h"
#include "screens/CMacroCmdGump.h"

#include <algorithm>

namespace {

constexpr int kUpArrowArt = 2435;
constexpr int kUpArrowHoverArt = 2436;
constexpr int kDownArrowArt = 2437;
constexpr int kDownArrowHoverArt = 2438;
constexpr int kArrowInset = 12;
constexpr int kUpArrowY = 4;
constexpr int kDownArrowInset = 14;

// The cast holds because the constructor makes this list the owner of both arrow buttons.
void ScrollUpCallback(CGump* list) {
    static_cast<CMacroListGump*>(list)->ScrollUp();
}

void ScrollDownCallback(CGump* list) {
    static_cast<CMacroListGump*>(list)->ScrollDown();
}

} // namespace

// The width is at least 10 + 270 + 12 = 292, more if the field art needs it. The height is taken
// as given, and rows that do not fit are reached by scrolling.
CMacroListGump::CMacroListGump(int x, int y, int w, int h, int backgroundArt, int maxRows)
    : CGump(x, y, nullptr, nullptr, 1,
            std::max(w, kRowX + std::max(kRowWidth, CMacroCmdGump::NeededWidth()) + kArrowInset), h),
      maximumRows(std::clamp(maxRows, 1, MacroDef::MAX_ACTIONS)) {
    gumpName = "macro list gump";
    gumpArt = backgroundArt;
    RedrawBackground();
    upArrow = new CButtonGump(width - kArrowInset, kUpArrowY, this, static_cast<int>(ButtonMode::Repeat), 0,
                              ScrollUpCallback, kUpArrowArt, kUpArrowArt, 0);
    upArrow->hoverArt = kUpArrowHoverArt;
    upArrow->visible = 0;
    CGumpManager::AddGump(upArrow, this);
    downArrow = new CButtonGump(width - kArrowInset, height - kDownArrowInset, this,
                                static_cast<int>(ButtonMode::Repeat), 0, ScrollDownCallback, kDownArrowArt,
                                kDownArrowArt, 0);
    downArrow->hoverArt = kDownArrowHoverArt;
    downArrow->visible = 0;
    CGumpManager::AddGump(downArrow, this);
}

void CMacroListGump::RedrawBackground() {
    Bitmap16* picture = Frame(0);
    if (!picture) {
        return;
    }
    picture->Fill(0);
    if (gumpArt > 0) {
        DrawGumpArt(SpanCopyOpaque, static_cast<uint32_t>(gumpArt), 0, 0, picture->Pixels(), picture->width,
                    picture->height);
    }
}

void CMacroListGump::PlaceRows() {
    const int count = static_cast<int>(rows.size());
    // Brings topRow back into range after a deletion has shortened the list; with no rows it
    // becomes 0.
    topRow = std::clamp(topRow, 0, std::max(count - 1, 0));
    bool below = false;
    for (int i = 0; i < count; ++i) {
        CMacroCmdGump* row = rows[static_cast<size_t>(i)];
        // With topRow 1, row 0 lands at 14 - 26 = -12 and is hidden, and row 1 at 14. In a box 100
        // high, rows at 14, 40 and 66 fit; the one at 92 would end at 118, so it is hidden and the
        // down arrow shows.
        row->y = kFirstRowY + kRowHeight * (i - topRow);
        row->visible = row->y >= kTopLimit && row->y + kRowHeight <= height ? 1 : 0;
        below |= row->y + kRowHeight > height;
    }
    upArrow->visible = topRow > 0 ? 1 : 0;
    downArrow->visible = below ? 1 : 0;
}

void CMacroListGump::AddStep(int action, int parameter, const char* text) {
    if (static_cast<int>(rows.size()) >= maximumRows) {
        return;
    }
    // The y of 0 is provisional; PlaceRows sets the real one.
    auto* row = new CMacroCmdGump(kRowX, 0, kRowWidth, kRowHeight, action, parameter, text, 0, 0);
    CGumpManager::AddGump(row, this);
    rows.push_back(row);
    PlaceRows();
}

void CMacroListGump::KeepEmptyRow() {
    const int count = static_cast<int>(rows.size());
    if (count < maximumRows && (count == 0 || rows.back()->Action() != MACRO_NONE)) {
        AddStep(MACRO_NONE, 0, nullptr);
    }
}

void CMacroListGump::DeleteStep(CMacroCmdGump* row) {
    auto it = std::find(rows.begin(), rows.end(), row);
    if (it == rows.end()) {
        return;
    }
    // Taken out of the vector before the delete, so PlaceRows does not meet a dead pointer.
    rows.erase(it);
    // The focus sits on a field inside the row, which goes with the row, hence the test of the
    // parent.
    if (CGumpManager::pFocus && CGumpManager::pFocus->pParent == row) {
        CGumpManager::ClearFocus();
    }
    delete row;
    PlaceRows();
    // Deleting from a full list of filled rows makes room, so the empty row returns here.
    KeepEmptyRow();
}

void CMacroListGump::Clear() {
    if (CGumpManager::pFocus) {
        for (CMacroCmdGump* row : rows) {
            if (CGumpManager::pFocus->pParent == row) {
                CGumpManager::ClearFocus();
                // The loop must stop here, as another turn would read through the focus pointer
                // just cleared.
                break;
            }
        }
    }
    for (CMacroCmdGump* row : rows) {
        delete row;
    }
    rows.clear();
    topRow = 0;
    PlaceRows();
}

void CMacroListGump::ShowSteps(const std::vector<MacroAction>& steps) {
    Clear();
    for (const MacroAction& step : steps) {
        if (static_cast<int>(rows.size()) >= maximumRows) {
            break;
        }
        AddStep(step.type, step.value, MacroTakesText(step.type) ? step.text.c_str() : nullptr);
    }
    KeepEmptyRow();
}

void CMacroListGump::ScrollUp() {
    if (topRow > 0) {
        --topRow;
        PlaceRows();
    }
}

void CMacroListGump::ScrollDown() {
    // Stops once the last row fits in the box, so the list does not scroll past its end.
    if (!rows.empty() && rows.back()->y + kRowHeight > height) {
        ++topRow;
        PlaceRows();
    }
}

std::vector<MacroAction> CMacroListGump::Steps() const {
    std::vector<MacroAction> out;
    for (const CMacroCmdGump* row : rows) {
        // Empty rows are skipped wherever they stand, so the result has no gaps.
        if (row->Action() != MACRO_NONE && static_cast<int>(out.size()) < MacroDef::MAX_ACTIONS) {
            out.push_back(row->Step());
        }
    }
    return out;
}

void CMacroListGump::HandleChildChanged(CGump* child) {
    auto* row = dynamic_cast<CMacroCmdGump*>(child);
    if (row && !rows.empty() && row == rows.back()) {
        // The empty last row took a step: a new empty row, kept in view.
        KeepEmptyRow();
        // Each ScrollDown moves the rows up by 26. The second test ends the loop in a box too low
        // for a single row, once the last row is at the top.
        while (rows.back()->y + kRowHeight > height && rows.back()->y > kFirstRowY) {
            ScrollDown();
        }
    }
    if (pParent) {
        pParent->HandleChildChanged(this);
    }
}

void CMacroListGump::Draw(const Rect& clip) {
    if (!visible) {
        return;
    }
    if (const Bitmap16* picture = Frame(0); picture && gumpArt > 0) {
        const Rect r = ScreenRect();
        BlitToGumpScreen(SpanCopyOpaque, *picture, r.left, r.top, clip);
    }
    DrawChildren(clip, "CMacroListGump::Draw");
}

bool CMacroListGump::HitTest(int px, int py) {
    return px >= 0 && py >= 0 && px < width && py < height;
}

void CMacroListGump::HandleLButtonDown(int, int) {
    if (pParent) {
        pParent->BringToFront(false);
    }
}

void CMacroListGump::HandleRButtonUp(int px, int py) {
    if (pParent) {
        pParent->HandleRButtonUp(px, py);
    }
}
