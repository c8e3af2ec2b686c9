#include "render/CDrawItem.h"

#include <vector>

CDrawItem* DrawGrid::cells[DrawGrid::kCells][DrawGrid::kCells] = {};

CDrawItem::~CDrawItem() {
    if (inDrawList) {
        CDrawItem::RemoveFromDrawList();
    }
}

void CDrawItem::Release() {
    delete this;
}

int CDrawItem::GetZAt(int) const {
    return z;
}

void CDrawItem::AddToDrawList() {
    if (inDrawList) {
        return;
    }
    CDrawItem*& head = DrawGrid::cells[y & (DrawGrid::kCells - 1)][x & (DrawGrid::kCells - 1)];
    cellNext = nullptr;
    cellPrev = nullptr;
    if (!head) {
        head = this;
    } else {
        CDrawItem* tail = head;
        while (tail->cellNext) {
            tail = tail->cellNext;
        }
        tail->cellNext = this;
        cellPrev = tail;
    }
    inDrawList = true;
}

void CDrawItem::RemoveFromDrawList() {
    if (!inDrawList) {
        return;
    }
    CDrawItem*& head = DrawGrid::cells[y & (DrawGrid::kCells - 1)][x & (DrawGrid::kCells - 1)];
    if (cellPrev) {
        cellPrev->cellNext = cellNext;
    } else if (head == this) {
        head = cellNext;
    }
    if (cellNext) {
        cellNext->cellPrev = cellPrev;
    }
    cellNext = nullptr;
    cellPrev = nullptr;
    inDrawList = false;
}

CDrawItem* DrawGrid::Cell(int x, int y) {
    return cells[y & (kCells - 1)][x & (kCells - 1)];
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
    std::vector<CDrawItem*> items;
    ForEach([&](CDrawItem* item) {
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
    for (auto& row : cells) {
        for (CDrawItem*& c : row) {
            c = nullptr;
        }
    }
}
