/*
 * Keeps a doubly linked list of line records beside the child controls that show them, with
 * topIndex as the index of the line at the top. Edits arrive from a control through
 * HandleChildChanged, which appends a fresh last line or removes an emptied one; clicks on a line
 * arrive through HandleChildSelected. Adding, removing and scrolling set each affected control's y
 * and visibility and then repaint the background, whose ruled part depends on lineCount and
 * topIndex. The left-button, drag and tick handlers share clickState to tell a click from a hold
 * or a drag.
 */
#include "gump/CUnicodeEditListGump.h"

#include "gump/CButtonGump.h"
#include "gump/CGumpManager.h"
#include "gump/CUnicodeInputControlGump.h"
#include "gump/EditListArrows.h"
#include "gump/GumpScreen.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "render/GumpArt.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The height of this art, plus 1, is the step between lines when one is removed or tabbed past.
constexpr int kLineStepArt = 5031;
// The ruled overlay covers the used lines and this much more.
constexpr int kOverlayExtra = 13;
constexpr int kDragThreshold = 4;
constexpr int kKeyDelete = 0xE02E;
constexpr int kWideLimit = 1023;
const char16_t* const kNewEntryText = u"(new)";

void ScrollUpCallback(CGump* list) {
    static_cast<CUnicodeEditListGump*>(list)->ScrollUp();
}

void ScrollDownCallback(CGump* list) {
    static_cast<CUnicodeEditListGump*>(list)->ScrollDown();
}

bool HoldsText(const CUnicodeInputControlGump* control) {
    return control->GetText()[0] != 0;
}

int EndOf(const char16_t* s) {
    int n = 0;
    while (s[n] != 0) {
        ++n;
    }
    return n;
}

} // namespace

CUnicodeEditListGump::CUnicodeEditListGump(int x, int y, int, int, int backgroundArt, int maxLines,
                                           int maxChars)
    : CGump(x, y, nullptr, nullptr, 1, 0, 0), maximumLines(maxLines), maximumCharacters(maxChars) {
    gumpName = "unicode edit list gump";
    gumpArt = backgroundArt;
    GetGumpArtSize(static_cast<uint32_t>(std::max(backgroundArt, 0)), &width, &height);
    pitch = width;
    RedrawBackground();
    const EditListArrows arrows = MakeEditListArrows(this, ScrollUpCallback, ScrollDownCallback);
    upArrow = arrows.up;
    downArrow = arrows.down;
}

CUnicodeEditListGump::~CUnicodeEditListGump() {
    // The line records go; their controls are children and go with the base class.
    for (UnicodeEditLine* line = firstLine; line;) {
        UnicodeEditLine* next = line->next;
        // A control still alive outlasts its record until the base class destroys it, so its back
        // pointer is cleared first and cannot lead to the deleted record.
        if (IsLiveGump(line->control)) {
            line->control->listNode = nullptr;
        }
        delete line;
        line = next;
    }
    firstLine = lastLine = firstVisibleLine = selectedLine = nullptr;
}

int CUnicodeEditListGump::LineStep() const {
    int w = 0;
    int h = 0;
    GetGumpArtSize(kLineStepArt, &w, &h);
    return h + 1;
}

UnicodeEditLine* CUnicodeEditListGump::FindLine(const CGump* control) const {
    for (UnicodeEditLine* line = firstLine; line; line = line->next) {
        if (line->control == control) {
            return line;
        }
    }
    return nullptr;
}

void CUnicodeEditListGump::RedrawBackground() {
    Bitmap16* picture = Frame(0);
    if (!picture || picture->width != width || picture->height != height) {
        picture = CreateFrame(0, width, height);
    }
    picture->Fill(0);
    if (gumpArt <= 0) {
        return;
    }
    DrawGumpArt(SpanCopyOpaque, static_cast<uint32_t>(gumpArt), 0, 0, picture->Pixels(), picture->width,
                picture->height);
    // With 5 lines and topIndex 2 the overlay covers 3 * 29 + 13 = 100 rows, cut to the gump's
    // height. The overlay is the art numbered one below the background.
    const int used = std::max(lineCount - topIndex, 0) * kLineHeight + kOverlayExtra;
    const Rect overlay{0, 0, width, std::min(used, height)};
    DrawGumpArtClipped(SpanCopyOpaque, static_cast<uint32_t>(gumpArt - 1), overlay, 0, 0, picture->Pixels(),
                       picture->width, picture->height);
}

// Appends a line at the end and does nothing once maximumLines is reached. The parent is not told
// here; HandleChildChanged does that when the new line results from typing.
void CUnicodeEditListGump::AddLine(const char16_t* text, int value) {
    // 1. Room for one more.
    if (lineCount >= maximumLines) {
        return;
    }
    ++lineCount;
    // Another line exists below the top one, so there is something to scroll down to. PlaceLines
    // applies the same condition.
    if (lineCount > topIndex + 1) {
        downArrow->visible = 1;
    }
    // 2. The line's field at the next position.
    const int row = lineCount - 1 - topIndex;
    // Focusability is fixed here from newEntryMode, so the mode has to be set before lines are
    // added. lineCount already includes the new line: with 4 lines and topIndex 1 the row is 2 and
    // y is 7 + 58 = 65.
    auto* control =
        new CUnicodeInputControlGump(kLineX, kFirstLineY + kLineHeight * row, this, kLineWidth, kLineHeight,
                                     CUnicodeInputControlGump::kKindText, maximumCharacters, kLineFont,
                                     kLineHue, !newEntryMode, false, false);
    // A line is shown whole or not at all. In a gump 100 high the lines at 7, 36 and 65 fit, as
    // the last ends at 94, while one at 94 would end at 123 and is hidden.
    control->visible = control->y >= kFirstLineY && control->y + kLineHeight <= height;
    CGumpManager::AddGump(control, this);
    auto* line = new UnicodeEditLine{control, nullptr, lastLine};
    if (lastLine) {
        lastLine->next = line;
    } else {
        firstLine = line;
        firstVisibleLine = line;
    }
    lastLine = line;
    control->listNode = line;
    control->SetText(text);
    control->value = value;
    control->Redraw();
    // 3. The background follows the number of lines.
    RedrawBackground();
}

void CUnicodeEditListGump::AddLineA(const char* text, int value) {
    char16_t wide[kWideLimit + 1];
    int n = 0;
    while (text && n < kWideLimit && text[n] != '\0') {
        // Going through unsigned char keeps bytes above 127 from turning negative: 0xE9 becomes
        // U+00E9, not U+FFE9. A null text gives an empty line.
        wide[n] = static_cast<char16_t>(static_cast<unsigned char>(text[n]));
        ++n;
    }
    wide[n] = 0;
    AddLine(wide, value);
}

void CUnicodeEditListGump::SetLineHue(UnicodeEditLine* line, uint16_t newHue) {
    if (line->control->hue != newHue) {
        line->control->hue = newHue;
        line->control->Redraw();
    }
}

// Takes a line out and deletes both its record and its control, so callers must not touch either
// afterwards. Pointers to the line are moved away first, the later lines are shifted up while its
// next link still works, and the parent is told last, when list and count agree again.
void CUnicodeEditListGump::RemoveLine(UnicodeEditLine* line) {
    if (!line) {
        return;
    }
    if (selectedLine == line) {
        selectedLine = nullptr;
    }
    if (firstVisibleLine == line) {
        firstVisibleLine = line->next ? line->next : line->previous;
    }
    const int step = LineStep();
    for (UnicodeEditLine* later = line->next; later; later = later->next) {
        later->control->y -= step;
        later->control->visible =
            later->control->y >= kFirstLineY && later->control->y + kLineHeight <= height ? 1 : 0;
    }
    delete line->control;
    if (line->previous) {
        line->previous->next = line->next;
    } else {
        firstLine = line->next;
    }
    if (line->next) {
        line->next->previous = line->previous;
    } else {
        lastLine = line->previous;
    }
    delete line;
    --lineCount;
    if (topIndex + 1 >= lineCount) {
        downArrow->visible = 0;
    }
    RedrawBackground();
    if (pParent) {
        pParent->HandleChildChanged(this);
    }
}

// Gives the selected line back the hue that HandleChildSelected saved when it was chosen.
void CUnicodeEditListGump::Deselect() {
    if (selectedLine) {
        selectedLine->control->hue = selectedHue;
        selectedLine->control->Redraw();
    }
    selectedLine = nullptr;
}

void CUnicodeEditListGump::PlaceLines() {
    // Starting below zero puts the scrolled-off lines above the first position, where the
    // visibility test hides them. With topIndex 2 the first line lands at 7 - 58 = -51 and the
    // third at 7.
    int i = -topIndex;
    for (UnicodeEditLine* line = firstLine; line; line = line->next, ++i) {
        line->control->y = kFirstLineY + kLineHeight * i;
        line->control->visible =
            line->control->y >= kFirstLineY && line->control->y + kLineHeight <= height ? 1 : 0;
    }
    upArrow->visible = topIndex > 0 ? 1 : 0;
    downArrow->visible = topIndex < lineCount - 1 ? 1 : 0;
    RedrawBackground();
}

void CUnicodeEditListGump::ScrollUp() {
    if (topIndex == 0) {
        return;
    }
    --topIndex;
    if (firstVisibleLine && firstVisibleLine->previous) {
        firstVisibleLine = firstVisibleLine->previous;
    }
    PlaceLines();
}

// Scrolling ends when the last line is at the top, so with 5 lines topIndex goes no higher than 4.
// firstVisibleLine moves in step with topIndex, as it does in ScrollUp.
void CUnicodeEditListGump::ScrollDown() {
    if (topIndex + 1 >= lineCount) {
        return;
    }
    ++topIndex;
    if (firstVisibleLine && firstVisibleLine->next) {
        firstVisibleLine = firstVisibleLine->next;
    }
    PlaceLines();
}

void CUnicodeEditListGump::Draw(const Rect& clip) {
    if (!visible) {
        return;
    }
    const Bitmap16* picture = Frame(minimized ? 1 : 0);
    if (!picture) {
        picture = Frame(0);
    }
    if (picture) {
        const Rect r = ScreenRect();
        BlitToGumpScreen(SpanCopyOpaque, *picture, r.left, r.top, clip);
    }
    DrawChildren(clip, "CUnicodeEditListGump::Draw");
}

bool CUnicodeEditListGump::HitTest(int px, int py) {
    return HitTestFrameRect(this, px, py);
}

void CUnicodeEditListGump::HandleLButtonDown(int px, int py) {
    pressX = px;
    pressY = py;
    pressed = 1;
    // clickState is 0 when idle, 1 after a first press whose meaning is still open, and 2 when a
    // second press came before that was settled.
    if (clickState == 1) {
        clickState = 2;
    } else {
        clickState = 1;
        pressTick = platform::GetClock().TickCount();
    }
}

void CUnicodeEditListGump::HandleLButtonUp(int, int) {
    pressed = 0;
    // A hold or a drag has already settled this press, so its release just resets. Otherwise state
    // 1 is left standing after the release, so that a second press can still turn it into 2.
    if (singleClickResolved) {
        singleClickResolved = 0;
        clickState = 0;
    } else if (clickState == 2) {
        clickState = 0;
    }
}

void CUnicodeEditListGump::HandleMouseTick() {
    if (clickState == 1 && platform::GetClock().TickCount() - pressTick > platform::DoubleClickTime()) {
        clickState = 0;
        // The flag is raised just while the button is down, because the release still to come is
        // what clears it.
        if (pressed) {
            singleClickResolved = 1;
        }
    }
}

void CUnicodeEditListGump::HandleMouseDrag(int px, int py) {
    // After a press at (10, 10), a move to (14, 10) leaves the click open and one to (15, 10)
    // settles it as a drag.
    if (clickState == 1 &&
        (std::abs(px - pressX) > kDragThreshold || std::abs(py - pressY) > kDragThreshold)) {
        clickState = 0;
        singleClickResolved = 1;
    }
    if (pressed && pParent) {
        // The press point stays fixed during the drag, so each step passes the whole offset from
        // it, not the distance since the previous step.
        pParent->Move(px - pressX, py - pressY, true);
    }
}

void CUnicodeEditListGump::HandleRButtonUp(int px, int py) {
    if (pParent) {
        pParent->HandleRButtonUp(px, py);
    }
}

void CUnicodeEditListGump::HandleKey(int code) {
    // The last line is the entry line and cannot be deleted. Keys reach the list itself because
    // HandleChildSelected gives it the focus.
    if (code == kKeyDelete && newEntryMode && selectedLine && selectedLine != lastLine) {
        RemoveLine(selectedLine);
    }
}

// With lines "a", "b" and an empty last one, typing into the last appends a new line, while
// emptying "b" moves the focus to "a" and removes "b". The last line itself stays when emptied.
void CUnicodeEditListGump::HandleChildChanged(CGump* child) {
    UnicodeEditLine* line = FindLine(child);
    if (!line) {
        return;
    }
    CUnicodeInputControlGump* control = line->control;
    if (line == lastLine && HoldsText(control)) {
        // 1. The last line took text: a new last line.
        AddLine(newEntryMode ? kNewEntryText : u"", 0);
        SetLineHue(line, kLineHue);
    } else if (line == lastLine || HoldsText(control)) {
        // 2. A line that still holds text, or the last line.
        SetLineHue(line, kLineHue);
    } else {
        // 3. Another line became empty: the focus moves to a neighbour and the line goes.
        UnicodeEditLine* to = line->previous ? line->previous : line->next;
        if (to) {
            // The focus leaves the emptied control before RemoveLine deletes it, and the caret
            // goes to the end of the neighbour's text so that typing continues there.
            CGumpManager::ClearFocus();
            CGumpManager::SetFocus(to->control);
            to->control->caret = EndOf(to->control->GetText());
            to->control->Redraw();
            // The neighbour is at or above the first position, so the list scrolls up one line; at
            // topIndex 0 that does nothing.
            if (to->control->y <= kFirstLineY) {
                ScrollUp();
            }
        }
        RemoveLine(line);
        return; // the removal told the parent
    }
    // 4. The window learns of the change.
    if (pParent) {
        pParent->HandleChildChanged(this);
    }
}

void CUnicodeEditListGump::HandleTab() {
    UnicodeEditLine* line = FindLine(CGumpManager::pFocus);
    if (!line || !line->next) {
        return;
    }
    UnicodeEditLine* next = line->next;
    CGumpManager::ClearFocus();
    CGumpManager::SetFocus(next->control);
    next->control->Redraw();
    // Scrolls one line when the newly focused field would reach past the bottom edge. On the last
    // line a tab has no effect at all.
    if (next->control->y + LineStep() > height) {
        ScrollDown();
    }
}

void CUnicodeEditListGump::HandleChildSelected(CGump* child) {
    UnicodeEditLine* line = FindLine(child);
    if (!line) {
        return;
    }
    if (selectedLine && selectedLine != line) {
        SetLineHue(selectedLine, selectedHue);
    }
    // The hue is saved just when the selection changes. Saving it on a second click on the same
    // line would store kSelectedHue, and Deselect could no longer restore the original.
    if (selectedLine != line) {
        selectedHue = line->control->hue;
    }
    selectedLine = line;
    line->control->hue = kSelectedHue;
    line->control->Redraw();
    CGumpManager::SetFocus(this);
}
