/*
 * Keeps the world's items in sorted cell lists and dirties the screen where they come and go.
 * Listing computes the key, links the item into its cell, sets its rect and dirties it; removal
 * dirties the old rect first and then unlinks. A list change also forgets the cell's span, which
 * is measured again from the item rects when a walk next asks for it. Keys and rects of listed
 * items must therefore change through re-listing, unless the item declares that its rect moves.
 */
#include "render/CDrawItem.h"

#include <algorithm>
#include <vector>

#include "app/KVReport.h"
#include "render/DirtyRects.h"
#include "render/DrawManager.h"
#include "render/GraphicManager.h"

CDrawItem* DrawGrid::cells[DrawGrid::kCells][DrawGrid::kCells] = {};
DrawGrid::CellSpan DrawGrid::spans[DrawGrid::kCells][DrawGrid::kCells] = {};

CDrawItem::~CDrawItem() {
    // The derived parts are already destroyed here, so the base removal is named outright.
    if (inDrawList) {
        CDrawItem::RemoveFromDrawList();
    }
    DrawManager::ForgetItem(this);
    rect = Rect{};
    cellNext = nullptr;
    cellPrev = nullptr;
}

void CDrawItem::Release() {
    delete this;
}

int CDrawItem::GetZAt(int) const {
    return z;
}

bool CDrawItem::HitTest(int px, int py) const {
    return px >= rect.left && px < rect.right && py >= rect.top && py < rect.bottom;
}

Rect CDrawItem::ScreenRectOnView() const {
    const int sx = GraphicManager::projection.viewScrollX;
    const int sy = GraphicManager::projection.viewScrollY;
    return Rect{rect.left - sx, rect.top - sy, rect.right - sx, rect.bottom - sy};
}

void CDrawItem::Invalidate() const {
    if (inDrawList) {
        DirtyRect(ScreenRectOnView());
    }
}

void CDrawItem::LinkIntoCell(int cx, int cy, bool landTieBreak) {
    CDrawItem*& head = DrawGrid::Head(cx, cy);
    const bool land = landTieBreak && IsLand();
    CDrawItem* last = nullptr;
    for (CDrawItem* it = head; it; it = it->cellNext) {
        // The new item goes after its equals, so among equal keys the latest is drawn on top: key
        // 5 into 3, 5, 5, 8 lands just before the 8. Land stops earlier, before the first non-land
        // item of its key.
        if (it->drawKey > drawKey || (it->drawKey == drawKey && land && !it->IsLand())) {
            break;
        }
        last = it;
    }
    cellPrev = last;
    if (last) {
        cellNext = last->cellNext;
        last->cellNext = this;
    } else {
        cellNext = head;
        head = this;
    }
    if (cellNext) {
        cellNext->cellPrev = this;
    }
    // The cell is remembered because x and y may change while listed and containers are shifted;
    // removal could not work it out again.
    listCellX = static_cast<int16_t>(cx & DrawGrid::kCellMask);
    listCellY = static_cast<int16_t>(cy & DrawGrid::kCellMask);
    inDrawList = true;
    DrawGrid::ForgetSpan(cx, cy);
}

void CDrawItem::UnlinkFromCell(const char* who) {
    // The pick and the old rect are dealt with while the item still counts as listed; once
    // inDrawList is false the base IsHidden answers true and nothing would be dirtied.
    DrawManager::ForgetPick(this);
    if (!IsHidden()) {
        DirtyRect(ScreenRectOnView());
    }
    DrawGrid::ForgetSpan(listCellX, listCellY);
    if (cellNext) {
        cellNext->cellPrev = cellPrev;
    }
    if (cellPrev) {
        cellPrev->cellNext = cellNext;
    } else {
        CDrawItem*& head = DrawGrid::Head(listCellX, listCellY);
        if (head == this) {
            head = cellNext;
        } else {
            KVReport::message(
                "%s: code would have asserted because 'DrawMapThingie::table[locY][locX] == this' "
                "evaluates to 0.\n",
                who);
            for (auto& rowHeads : DrawGrid::cells) {
                for (CDrawItem*& h : rowHeads) {
                    if (h == this) {
                        h = cellNext;
                    }
                }
            }
            // The scan may have changed the head of any cell, so every span is dropped.
            DrawGrid::ForgetSpans();
        }
    }
    inDrawList = false;
    cellNext = nullptr;
    cellPrev = nullptr;
}

void CDrawItem::AddToDrawList() {
    if (inDrawList) {
        RemoveFromDrawList();
    }
    // Tile (100, 200) gives column 6044 and row 300.
    column = x - y + kProjectionColumnOffset;
    row = x + y;
    drawKey = ComputeDrawKey();
    int cx = x;
    int cy = y;
    // Adding to x what is taken from y keeps the sum, so the cell stays on the same diagonal: an
    // offset of 2 turns (10, 20) into (12, 18).
    if (IsContainer()) {
        cx += CellOffset();
        cy -= CellOffset();
    }
    LinkIntoCell(cx, cy, true);
    // The span was forgotten while linking and is measured on demand, so it picks up the rect set
    // here.
    ComputeScreenRect();
    if (!IsHidden()) {
        DirtyRect(ScreenRectOnView());
    }
}

void CDrawItem::RemoveFromDrawList() {
    if (!inDrawList) {
        return;
    }
    UnlinkFromCell("CDrawItem::RemoveFromDrawList()");
}

CDrawItem* DrawGrid::Cell(int x, int y) {
    return cells[y & kCellMask][x & kCellMask];
}

void DrawGrid::PurgeAll() {
    ForEach([](CDrawItem* item) {
        item->RemoveFromDrawList();
        if (item->IsLand()) {
            item->Release();
        }
    });
}

void DrawGrid::MoveAll(int dx, int dy) {
    // Items are gathered first and listed again after the walk; re-listing during it could put an
    // item into a cell still to come and move it twice.
    std::vector<CDrawItem*> items;
    ForEach([&](CDrawItem* item) {
        if (item->IsBigMobComponent()) {
            return; // the owner's re-listing makes its slices again
        }
        item->RemoveFromDrawList();
        items.push_back(item);
    });
    for (CDrawItem* item : items) {
        item->x = static_cast<int16_t>(item->x + dx);
        item->y = static_cast<int16_t>(item->y + dy);
        item->AddToDrawList();
    }
}

int DrawGrid::Count() {
    int n = 0;
    ForEach([&](CDrawItem*) { ++n; });
    return n;
}

void DrawGrid::ResetForTests() {
    PurgeAll();
    for (auto& rowHeads : cells) {
        for (CDrawItem*& c : rowHeads) {
            c = nullptr;
        }
    }
    ForgetSpans();
}

void DrawGrid::ForgetSpans() {
    for (auto& row : spans) {
        for (CellSpan& span : row) {
            // The marker lives in left alone; the other three fields are not read until the span
            // is measured again.
            span.left = kSpanUnknown;
        }
    }
}

DrawGrid::CellSpan DrawGrid::MeasureSpan(int x, int y) {
    constexpr CellSpan kOther{kSpanOther, 0, 0, 0};
    // Starts inside out, so the first item replaces all four edges and an empty cell is left with
    // left > right.
    Rect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const CDrawItem* item = Head(x, y); item; item = item->cellNext) {
        if (!item->RectStaysWhileListed()) {
            return kOther;
        }
        box = Rect{std::min(box.left, item->rect.left), std::min(box.top, item->rect.top),
                   std::max(box.right, item->rect.right), std::max(box.bottom, item->rect.bottom)};
    }
    if (box.left > box.right) {
        return CellSpan{kSpanOther + 1, kSpanOther, 0, 0}; // empty
    }
    // Whole steps around the rects, rounded outwards.
    const int left = StepOf(box.left);
    // Negating before and after the floor rounds up: a right edge of 45 gives step 3 (66 pixels),
    // while a left edge of 45 gives step 2 (44 pixels).
    const int right = -StepOf(-int64_t{box.right});
    const int top = StepOf(box.top);
    const int bottom = -StepOf(-int64_t{box.bottom});
    // The first steps are the sentinels; spans out of range are walked.
    if (left <= kSpanOther || right > INT16_MAX || top < INT16_MIN || bottom > INT16_MAX) {
        return kOther;
    }
    return CellSpan{static_cast<int16_t>(left), static_cast<int16_t>(right), static_cast<int16_t>(top),
                    static_cast<int16_t>(bottom)};
}
