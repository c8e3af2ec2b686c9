/*
 * Runs a scrolling column of text controls through a doubly linked list of records, one record per
 * control. Controls report committed text to HandleChildChanged and clicks to HandleChildSelected;
 * both find the record with FindLine and then add, remove or select lines. firstVisible and
 * firstVisibleIndex describe the same scroll position and have to move together. Scrolling,
 * removal and a new left edge end in PlaceLines, which works out positions, visibility, arrows and
 * background from that index. Committed edits and removals are passed on to the parent through its
 * own HandleChildChanged.
 */
#include "screens/CEditListGump.h"

#include "gump/CButtonGump.h"
#include "gump/CGumpManager.h"
#include "gump/CInputControlGump.h"
#include "gump/EditListArrows.h"
#include "gump/GumpScreen.h"
#include "platform/Clock.h"
#include "render/GumpArt.h"

#include <algorithm>
#include <cstring>

namespace {

// The ruled overlay covers the used rows and this much more.
constexpr int kOverlayExtra = 9;
constexpr int kKeyDelete = 0xE02E;
constexpr int kKeyEnd = 0xE023;

// The cast relies on the arrow passing back the list that the constructor gave to
// MakeEditListArrows.
void ScrollUpCallback(CGump* list) {
    static_cast<CEditListGump*>(list)->ScrollUp();
}

void ScrollDownCallback(CGump* list) {
    static_cast<CEditListGump*>(list)->ScrollDown();
}

bool HoldsText(const CInputControlGump* control) {
    return control->GetText()[0] != 0;
}

// Redraws only on a real change, so callers may set the same hue repeatedly at no cost.
void SetHue(CInputControlGump* control, uint16_t hue) {
    if (control->hue != hue) {
        control->hue = hue;
        control->Redraw();
    }
}

} // namespace

// The window takes its size from the background art; the two unnamed integers are ignored. The
// size has to be known before RedrawBackground, which creates the frame from it. A negative line
// limit becomes 0, and AddLine then refuses every line.
CEditListGump::CEditListGump(int x, int y, int, int, int backgroundArt, int maxLines)
    : CGump(x, y, nullptr, nullptr, 1, 0, 0), maximumLines(std::max(maxLines, 0)) {
    gumpName = "edit list gump";
    gumpArt = backgroundArt;
    GetGumpArtSize(static_cast<uint32_t>(std::max(backgroundArt, 0)), &width, &height);
    pitch = width;
    RedrawBackground();
    const EditListArrows arrows = MakeEditListArrows(this, ScrollUpCallback, ScrollDownCallback);
    upArrow = arrows.up;
    downArrow = arrows.down;
}

CEditListGump::~CEditListGump() {
    // The global focus pointer would otherwise keep pointing at the destroyed list.
    if (CGumpManager::pFocus == this) {
        CGumpManager::pFocus = nullptr;
    }
    // The line records go; their controls are children and go with the base class.
    for (EditListLine* line = head; line;) {
        EditListLine* next = line->next;
        delete line;
        line = next;
    }
    head = tail = firstVisible = selected = nullptr;
}

// The general formula puts row 0 at 3, row 1 at 20 and row 5 at 88. For rows 2 to 4 it would give
// 37, 54 and 71, one or two pixels above the tops returned here.
int CEditListGump::RowY(int row) {
    // Rows 2 to 4 sit on the ruled lines of the background.
    switch (row) {
    case 2:
        return 38;
    case 3:
        return 55;
    case 4:
        return 73;
    default:
        return kLineHeight * row + kFirstLineY;
    }
}

// Returns null for a control that is not a line, such as an arrow, and for a null pointer; the
// handlers take that as nothing to do.
EditListLine* CEditListGump::FindLine(const CGump* control) const {
    for (EditListLine* line = head; line; line = line->next) {
        if (line->control == control) {
            return line;
        }
    }
    return nullptr;
}

void CEditListGump::RedrawBackground() {
    Bitmap16* picture = Frame(0);
    if (!picture || picture->width != width || picture->height != height) {
        picture = CreateFrame(0, std::max(width, 0), std::max(height, 0));
    }
    picture->Fill(0);
    if (gumpArt <= 0) {
        return;
    }
    DrawGumpArt(SpanCopyOpaque, static_cast<uint32_t>(gumpArt), 0, 0, picture->Pixels(), picture->width,
                picture->height);
    if (lineCount > 0) {
        // Three lines counted from the first visible one give 17 * 3 + 9 = 60 pixels of overlay,
        // cut off at the window's height.
        const int used = kLineHeight * std::max(lineCount - firstVisibleIndex, 0) + kOverlayExtra;
        const Rect overlay{0, 0, width, std::min(used, height)};
        DrawGumpArtClipped(SpanCopyOpaque, static_cast<uint32_t>(gumpArt + 1), overlay, 0, 0,
                           picture->Pixels(), picture->width, picture->height);
    }
}

// A full list drops the new line without telling the caller. Null text is stored as empty. The
// parent is not notified here; HandleChildChanged does that after it has appended a line.
void CEditListGump::AddLine(const char* text, int value) {
    if (lineCount >= maximumLines) {
        return;
    }
    // The row is taken before the count goes up, because the old count is the new line's index.
    // With 6 lines and a firstVisibleIndex of 2 the new line gets row 4, at y 73.
    const int row = lineCount - firstVisibleIndex;
    const int ly = RowY(row);
    ++lineCount;
    if (firstVisibleIndex + 1 < lineCount) {
        downArrow->visible = 1;
    }
    auto* control =
        new CInputControlGump(lineX, ly, this, kLineWidth, kLineHeight, CInputControlGump::kKindText,
                              kMaxLineLength, kLineFont, kLineHue, false, false, false);
    control->visible = ly >= kFirstLineY && ly + kLineHeight <= height ? 1 : 0;
    CGumpManager::AddGump(control, this);
    control->SetText(text ? text : "");
    control->value = value;
    control->Redraw();
    auto* line = new EditListLine{control, nullptr, tail};
    if (tail) {
        tail->next = line;
    } else {
        head = line;
        firstVisible = line;
    }
    tail = line;
    RedrawBackground();
}

// Rows are numbered from the scroll position, so lines above it get negative rows. With
// firstVisibleIndex 2 the first three lines land at -31, -14 and 3, and the first two are hidden.
// A line that would stick out below the window is hidden too, never drawn in part.
void CEditListGump::PlaceLines() {
    int row = -firstVisibleIndex;
    for (EditListLine* line = head; line; line = line->next, ++row) {
        CInputControlGump* c = line->control;
        c->x = lineX;
        c->y = row < 0 ? kLineHeight * row + kFirstLineY : RowY(row);
        c->visible = c->y >= kFirstLineY && c->y + kLineHeight <= height ? 1 : 0;
    }
    upArrow->visible = firstVisibleIndex > 0 ? 1 : 0;
    downArrow->visible = firstVisibleIndex + 1 < lineCount ? 1 : 0;
    RedrawBackground();
}

void CEditListGump::SetLineX(int newX) {
    lineX = newX;
    PlaceLines();
}

// Unlinks and deletes one line with its control. Selection, focus and firstVisible are moved off
// the line first, since each could still point at it once it is freed. The pointer is invalid
// after the call.
void CEditListGump::RemoveLine(EditListLine* line) {
    if (!line) {
        return;
    }
    if (selected == line) {
        selected = nullptr;
    }
    if (CGumpManager::pFocus == line->control) {
        CGumpManager::ClearFocus();
    }
    // When a later line exists it slides into the same index, so the index stays. Removing the
    // last of 3 lines while it is on top moves firstVisible to the previous line and the index
    // from 2 to 1.
    if (firstVisible == line) {
        if (line->next) {
            firstVisible = line->next;
        } else {
            firstVisible = line->previous;
            firstVisibleIndex = std::max(firstVisibleIndex - 1, 0);
        }
    }
    delete line->control;
    if (line->previous) {
        line->previous->next = line->next;
    } else {
        head = line->next;
    }
    if (line->next) {
        line->next->previous = line->previous;
    } else {
        tail = line->previous;
    }
    delete line;
    --lineCount;
    // The lines after it move up a row.
    PlaceLines();
    if (pParent) {
        pParent->HandleChildChanged(this);
    }
}

// Gives the line back the hue that Select saved and makes it non-focusable again, so it takes a
// new selection before it can be edited.
void CEditListGump::KillFocus() {
    if (selected) {
        SetHue(selected->control, selectedHue);
        selected->control->focusable = 0;
    }
    selected = nullptr;
}

void CEditListGump::ScrollUp() {
    if (firstVisibleIndex <= 0) {
        return;
    }
    --firstVisibleIndex;
    if (firstVisible && firstVisible->previous) {
        firstVisible = firstVisible->previous;
    }
    PlaceLines();
}

// Stops when the last line is in the top row, not when it first comes into view: 5 lines allow an
// index up to 4.
void CEditListGump::ScrollDown() {
    if (firstVisibleIndex + 1 >= lineCount) {
        return;
    }
    ++firstVisibleIndex;
    if (firstVisible && firstVisible->next) {
        firstVisible = firstVisible->next;
    }
    PlaceLines();
}

std::vector<std::pair<std::string, int32_t>> CEditListGump::Lines() const {
    std::vector<std::pair<std::string, int32_t>> out;
    for (const EditListLine* line = head; line; line = line->next) {
        out.emplace_back(line->control->GetText(), line->control->value);
    }
    return out;
}

// The "(new)" text counts as a placeholder only on the tail; an inner line with the same text is
// returned as an entry.
std::vector<std::pair<std::string, int32_t>> CEditListGump::Entries() const {
    std::vector<std::pair<std::string, int32_t>> out;
    for (const EditListLine* line = head; line; line = line->next) {
        // A full list has no "(new)" line: its last line is a real one and is kept.
        const bool placeholder = line == tail && std::strcmp(line->control->GetText(), kNewLineText) == 0;
        if (HoldsText(line->control) && !placeholder) {
            out.emplace_back(line->control->GetText(), line->control->value);
        }
    }
    return out;
}

void CEditListGump::Draw(const Rect& clip) {
    if (!visible) {
        return;
    }
    if (const Bitmap16* picture = Frame(0)) {
        const Rect r = ScreenRect();
        BlitToGumpScreen(SpanCopyOpaque, *picture, r.left, r.top, clip);
    }
    DrawChildren(clip, "CEditListGump::Draw");
}

bool CEditListGump::HitTest(int px, int py) {
    return HitTestFrameRect(this, px, py);
}

// clickState is 0 when idle, 1 after a first press and 2 after a second. Releasing the button
// leaves state 1 alone, so a second press can still find it; HandleMouseTick ends it once the
// double-click time has passed.
void CEditListGump::HandleLButtonDown(int, int) {
    // Clicks are counted as for any window; nothing acts on a double click.
    if (clickState == 1) {
        clickState = 2;
    } else {
        clickState = 1;
        pressTick = platform::GetClock().TickCount();
    }
}

void CEditListGump::HandleLButtonUp(int, int) {
    if (clickState == 2) {
        clickState = 0;
    }
}

void CEditListGump::HandleMouseTick() {
    if (clickState == 1 && platform::GetClock().TickCount() - pressTick > platform::DoubleClickTime()) {
        clickState = 0;
    }
}

void CEditListGump::HandleRButtonUp(int px, int py) {
    if (pParent) {
        pParent->HandleRButtonUp(px, py);
    }
}

// The tail is spared because it is normally the "(new)" line, which must stay for further input.
void CEditListGump::HandleKey(int code) {
    if (code == kKeyDelete && selected && selected != tail) {
        RemoveLine(selected);
    }
}

// Takes the committed text of a line and decides whether the list grows, stays or shrinks. The
// parent is told once on each path, by the call at the end or by RemoveLine.
void CEditListGump::HandleChildChanged(CGump* child) {
    EditListLine* line = FindLine(child);
    if (!line) {
        return;
    }
    CInputControlGump* control = line->control;
    // In a full list AddLine does nothing, and the line simply stays the tail as a real entry.
    if (line == tail && HoldsText(control)) {
        // The "(new)" line took text: it is a real line now, and a fresh "(new)" follows.
        AddLine(kNewLineText, 0);
        SetHue(control, kLineHue);
    } else if (line == tail || HoldsText(control)) {
        SetHue(control, kLineHue);
    } else {
        // An inner line was emptied: the caret goes to the end of a neighbour and the line goes.
        EditListLine* to = line->previous ? line->previous : line->next;
        if (to) {
            CGumpManager::ClearFocus();
            to->control->focusable = 1;
            CGumpManager::SetFocus(to->control);
            to->control->HandleKey(kKeyEnd);
            to->control->Redraw();
            // Only the top row, at y 3, and hidden rows above it pass this test, since row 1 is at
            // 20. If the emptied line was on top, its predecessor at -14 scrolls into view with
            // the caret. This comes before the removal, while firstVisible can still step back
            // along the links.
            if (to->control->y <= 7) {
                ScrollUp();
            }
        }
        RemoveLine(line);
        return; // the removal told the owner
    }
    if (pParent) {
        pParent->HandleChildChanged(this);
    }
}

// Moves editing from the focused line to the next one, and does nothing on the last line or when
// the focus is elsewhere. If the next line ends below the window, the list scrolls by one row.
void CEditListGump::HandleTab() {
    EditListLine* line = FindLine(CGumpManager::pFocus);
    if (!line || !line->next) {
        return;
    }
    EditListLine* next = line->next;
    Select(next);
    next->control->focusable = 1;
    CGumpManager::ClearFocus();
    CGumpManager::SetFocus(next->control);
    next->control->Redraw();
    if (next->control->y + kLineHeight > height) {
        ScrollDown();
    }
}

// The early return protects selectedHue: selecting the same line again would save the highlight
// hue 88 as its normal hue, and the line would stay highlighted after deselection.
void CEditListGump::Select(EditListLine* line) {
    if (selected == line) {
        return;
    }
    if (selected) {
        SetHue(selected->control, selectedHue);
        selected->control->focusable = 0;
    }
    selected = line;
    selectedHue = line->control->hue;
    line->control->hue = kSelectedHue;
    line->control->Redraw();
}

// Selecting alone leaves the control non-focusable; only a further click on the selected line sets
// focusable for editing.
void CEditListGump::HandleChildSelected(CGump* child) {
    EditListLine* line = FindLine(child);
    if (!line) {
        return;
    }
    if (selected == line) {
        // A click on the selected line edits it; the "(new)" line starts empty.
        CInputControlGump* control = line->control;
        if (line == tail && std::strcmp(control->GetText(), kNewLineText) == 0) {
            control->SetText("");
        }
        control->focusable = 1;
        return;
    }
    Select(line);
    CGumpManager::SetFocus(this);
}
