/*
 * Draws the rows of two list controls and turns a left press on a row into a change of the list's
 * selection. A row is a container whose picture is either blank or an inverted copy of the list
 * behind it, with its text held in child boxes drawn on top. Placing a row sets its geometry, lays
 * out the cells and then rebuilds the picture, so the selected flag and the list's own picture
 * must be ready before that call. A press writes to the list's selection fields and asks the list
 * to redraw; the row does not repaint itself.
 */
#include "gump/HTMLRowBoxes.h"

#include "gump/CGumpManager.h"
#include "gump/GumpScreen.h"
#include "platform/KeyCodes.h"
#include "render/GraphicManager.h"
#include "render/SpanOperators.h"

#include <algorithm>

bool RowShiftHeld() {
    HTMLBoxShared& shared = GetHTMLBoxShared();
    // The hook replaces the whole test, so when it is set the Ctrl and Alt exclusion below does
    // not apply.
    if (shared.shiftHeld) {
        return shared.shiftHeld();
    }
    return platform::IsKeyDown(platform::vk::SHIFT) && !platform::IsKeyDown(platform::vk::CONTROL) &&
           !platform::IsKeyDown(platform::vk::MENU);
}

void RowBoxBase::Draw(const Rect& clip) {
    if (!visible) {
        return;
    }
    if (const Bitmap16* picture = Frame(curFrame)) {
        const Rect r = ScreenRect();
        // The size is the smaller of row and picture, so a picture made at another size is never
        // read past its edges, while the picture's own width stays the source stride.
        BlitToGumpScreen(SpanCopyOpaque, picture->Pixels(), picture->width,
                         std::min<int>(width, picture->width), std::min<int>(height, picture->height), r.left,
                         r.top, clip);
    }
    DrawChildren(clip, "RowBoxBase::Draw");
}

namespace {

// A row's cell: drawn with colour key 0, so the row's own picture (its highlight) shows around
// the text.
class RowCellBox : public HTMLBox {
public:
    using HTMLBox::HTMLBox;
    void Draw(const Rect& clip) override {
        if (!visible) {
            return;
        }
        if (const Bitmap16* picture = Frame(curFrame)) {
            const Rect r = ScreenRect();
            BlitToGumpScreen(SpanCopyOpaque, picture->Pixels(), picture->width,
                             std::min<int>(width, picture->width), std::min<int>(height, picture->height),
                             r.left, r.top, clip);
        }
        DrawChildren(clip, "RowCellBox::Draw");
    }
};

} // namespace

HTMLBox* RowBoxBase::MakeCell(int userId, const std::u16string& text, bool plain) {
    auto* box = new RowCellBox(this, userId, plain ? kRowBoxReadFlags : kRowBoxUnreadFlags, false, true);
    box->clearOnFirstEdit = false;
    box->SetText(text.c_str(), 1);
    return box;
}

Bitmap16* RowBoxBase::ClearPicture() {
    // At least one pixel each way, so a row with no size yet still has a picture to fill.
    Bitmap16* picture = CreateFrame(0, std::max(width, 1), std::max(height, 1));
    picture->Fill(0);
    return picture;
}

namespace {

// A selected row shows the list beneath it inverted from x to its right edge: the parent's
// picture under the row is copied and every pixel becomes its complement (0 becoming 1).
void InvertFrom(Bitmap16& picture, const CGump* row, int fromX) {
    // Keeps the complement within the bits of the pixel format: with 15-bit pixels 0x7C00 becomes
    // 0x03FF, and the top bit stays clear.
    const uint16_t bits = GraphicManager::Use565() ? 0xFFFF : 0x7FFF;
    const Bitmap16* under = row->pParent ? row->pParent->Frame(0) : nullptr;
    for (int py = 0; py < picture.height; ++py) {
        for (int px = std::max(fromX, 0); px < picture.width; ++px) {
            const int ux = row->x + px;
            const int uy = row->y + py;
            // Pixels outside the parent's picture, or without a parent, count as 0 and so come out
            // as 1.
            uint16_t p = 0;
            if (under && ux >= 0 && uy >= 0 && ux < under->width && uy < under->height) {
                p = under->Pixels()[static_cast<size_t>(uy) * under->width + ux];
            }
            // 1 rather than 0 because 0 is the colour key and would leave a hole in the highlight.
            picture.At(px, py) = p == 0 ? 1 : static_cast<uint16_t>(~p & bits);
        }
    }
}

void PlaceCell(HTMLBox* box, int x, int width, int height) {
    if (box) {
        box->SetRect(x, 0, std::max(width, 1), std::max(height, 1));
    }
}

// A press on a message row or a plain group row: the single selection of that message, or,
// when it already is, the window opens it. The list may delete the row: nothing of it is
// touched afterwards.
void SelectOrOpen(MessageRowList* list, int rowIndex) {
    // Both ends must match: with 2 to 5 selected, a press on 3 narrows the selection to 3, and
    // only the next press on 3 opens it.
    if (list->selectionStart != rowIndex || list->selectionEnd != rowIndex) {
        list->selectionStart = rowIndex;
        list->selectionEnd = rowIndex;
        list->Redraw();
        return;
    }
    if (CGump* window = list->pParent; window && IsLiveGump(window) && window->IsChatControl()) {
        window->lastButtonParam = kRowOpenCommand;
        window->HandleButtonPress(kRowOpenCommand);
    }
}

} // namespace

MessageRowBox::MessageRowBox(MessageRowList* owner, int index, const std::u16string& from,
                             const std::u16string& subject, const std::u16string& date, bool plain)
    : rowIndex(index), list(owner) {
    gumpName = "message row box";
    CGumpManager::AddGump(this, owner);
    cells[0] = MakeCell(0, from, plain);
    cells[1] = MakeCell(1, subject, plain);
    cells[2] = MakeCell(2, date, plain);
}

void MessageRowBox::SetColumns(const Rect& r, int x1, int x2, int x3) {
    rect = r;
    x = r.left;
    y = r.top;
    width = std::max(r.Width(), 1);
    height = std::max(r.Height(), 1);
    pitch = width;
    columns[0] = x1;
    columns[1] = x2;
    columns[2] = x3;
    // Each cell stops 2 pixels short of the next column. With columns at 0, 80 and 200 in a row
    // 300 wide, the cells are 78, 118 and 98 wide.
    PlaceCell(cells[0], x1, x2 - x1 - 2, height);
    PlaceCell(cells[1], x2, x3 - x2 - 2, height);
    PlaceCell(cells[2], x3, width - x3 - 2, height);
    Bitmap16* picture = ClearPicture();
    if (selected) {
        InvertFrom(*picture, this, x1);
    }
}

void MessageRowBox::HandleLButtonDown(int px, int py) {
    ChatControl::HandleLButtonDown(px, py);
    // Copied to locals because the list may delete this row during the redraw.
    MessageRowList* owner = list;
    const int index = rowIndex;
    // The current start is the anchor, and start never ends up above the pressed end. From 5 to 5,
    // a press on 8 gives 5 to 8 and a press on 2 gives 2 to 5. With nothing selected, Shift acts
    // as a plain press.
    if (RowShiftHeld() && owner->selectionStart >= 0) {
        if (index < owner->selectionStart) {
            owner->selectionEnd = owner->selectionStart;
            owner->selectionStart = index;
        } else {
            owner->selectionEnd = index;
        }
        owner->Redraw();
        return;
    }
    SelectOrOpen(owner, index);
}

TextRowBox::TextRowBox(MessageRowList* owner, int index, const std::u16string& text, bool plain)
    : rowIndex(index), list(owner) {
    gumpName = "text row box";
    CGumpManager::AddGump(this, owner);
    box = MakeCell(0, text, plain);
}

void TextRowBox::SetRect(const Rect& r) {
    rect = r;
    x = r.left;
    y = r.top;
    width = std::max(r.Width(), 1);
    height = std::max(r.Height(), 1);
    pitch = width;
    // The text is indented 15 pixels and ends 2 before the right edge, so a row 200 wide has a
    // cell of 183. This kind of row has no highlight, and its picture stays blank.
    PlaceCell(box, 15, width - 17, height);
    ClearPicture();
}

void TextRowBox::HandleLButtonDown(int px, int py) {
    ChatControl::HandleLButtonDown(px, py);
    MessageRowList* owner = list;
    // A header row has no message to select, so it empties the selection with -1 at both ends and
    // returns before the select-or-open step.
    if (headerRow) {
        owner->selectionStart = -1;
        owner->selectionEnd = -1;
        owner->Redraw();
        return;
    }
    SelectOrOpen(owner, rowIndex);
}

AddressRowBox::AddressRowBox(AddressRowList* owner, int value, const std::u16string& text)
    : rowValue(value), list(owner) {
    gumpName = "address row box";
    CGumpManager::AddGump(this, owner);
    box = MakeCell(0, text, true);
}

void AddressRowBox::SetRect(const Rect& r) {
    rect = r;
    x = r.left;
    y = r.top;
    width = std::max(r.Width(), 1);
    height = std::max(r.Height(), 1);
    pitch = width;
    PlaceCell(box, 2, width - 2, height);
    Bitmap16* picture = ClearPicture();
    if (selected) {
        // From 0, so the highlight covers the full width, including the 2 pixels left of the text.
        InvertFrom(*picture, this, 0);
    }
}

void AddressRowBox::HandleLButtonDown(int px, int py) {
    ChatControl::HandleLButtonDown(px, py);
    // Stores the value given at construction, not the row's position. A repeated press only
    // selects the same value again.
    list->selectedIndex = rowValue;
    list->Redraw();
}
