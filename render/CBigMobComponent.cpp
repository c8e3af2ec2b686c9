/*
 * Cuts the part of a tall figure below its feet line into bands and lists each as an item of its
 * own further down the grid's diagonal. A slice holds no picture: its Draw narrows the clip to the
 * band and has the owner draw itself. The slices hang in a doubly linked list whose head pointer
 * belongs to the owner, and both construction and destruction keep that head right.
 */
#include "render/CBigMobComponent.h"

#include <algorithm>

#include "app/KVReport.h"
#include "render/DirtyRects.h"
#include "render/DrawManager.h"
#include "render/GraphicManager.h"

namespace {
// One slice per cell of the diagonal below the owner's, never the owner's own.
constexpr int kMaxSlices = DrawGrid::kCells;
} // namespace

CBigMobComponent::CBigMobComponent(int cellX, int cellY, int top, int bottom, CDrawItem* owner,
                                   CDrawItem** list)
    : bandTop(top), bandBottom(bottom), myOwner(owner), ownerList(list) {
    // Without an owner or a list the slice stays unlinked; IsHidden then answers true and Draw
    // returns at once.
    if (!owner || !list) {
        KVReport::error("CBigMobComponent::CBigMobComponent: myOwner == NULL\n");
        myOwner = nullptr;
        ownerList = nullptr;
    }
    // Kept wrapped to 0..63, so the row set on listing is a sum of cell coordinates, not of world
    // tiles.
    x = static_cast<int16_t>(cellX & DrawGrid::kCellMask);
    y = static_cast<int16_t>(cellY & DrawGrid::kCellMask);
    if (ownerList) {
        CBigMobComponent* head = static_cast<CBigMobComponent*>(*ownerList);
        nextMobComp = head;
        if (head) {
            head->prevMobComp = this;
        }
        *ownerList = this;
        rect.left = owner->rect.left;
        rect.right = owner->rect.right;
        column = owner->column;
        drawKey = owner->drawKey;
        z = owner->z;
    }
    rect.top = bandTop;
    rect.bottom = bandBottom;
}

CBigMobComponent::~CBigMobComponent() {
    // Must come before myOwner is cleared: unlinking asks IsHidden, which is true without an
    // owner, and the band's old pixels would not be dirtied.
    if (inDrawList) {
        CDrawItem::RemoveFromDrawList();
    }
    if (nextMobComp) {
        nextMobComp->prevMobComp = prevMobComp;
    }
    if (prevMobComp) {
        prevMobComp->nextMobComp = nextMobComp;
    } else if (ownerList && *ownerList == this) {
        *ownerList = nextMobComp;
    }
    nextMobComp = nullptr;
    prevMobComp = nullptr;
    myOwner = nullptr;
    ownerList = nullptr;
}

void CBigMobComponent::AddToDrawList() {
    if (inDrawList) {
        RemoveFromDrawList();
    }
    row = x + y;
    LinkIntoCell(x, y, true);
    if (!IsHidden()) {
        DirtyRect(ScreenRectOnView());
    }
}

bool CBigMobComponent::IsHidden() const {
    return !inDrawList || !myOwner || myOwner->IsHidden();
}

void CBigMobComponent::Draw(const Rect& clip) {
    if (!myOwner) {
        return;
    }
    Rect band = clip;
    // Bands are in world pixels, the clip in screen pixels: bandTop 1000 with a scroll of 900
    // starts at screen row 100.
    band.top = std::max(clip.top, bandTop - GraphicManager::projection.viewScrollY);
    band.bottom = std::min(clip.bottom, bandBottom - GraphicManager::projection.viewScrollY);
    if (band.IsEmpty()) {
        return;
    }
    // The flag is shared by all drawing, so it is up only around the owner's call.
    DrawManager::sliceDrawing = true;
    myOwner->Draw(band);
    DrawManager::sliceDrawing = false;
}

void MakeBigMobSlices(CDrawItem* owner, CDrawItem** ownerList, int cellX, int cellY, int baseRow) {
    if (!owner || !ownerList) {
        return;
    }
    // Slice i lies i cells down the diagonal: past the grid's width it would come round into
    // the owner's own cell (and, with a sprite whose rows run thousands of pixels below its
    // feet, make thousands of slices). No figure reaches that far; the bands stop there.
    for (int i = 1; i < kMaxSlices && baseRow + kSliceHeight * (i - 1) < owner->rect.bottom; ++i) {
        // With baseRow 500 and a rect bottom of 600 the bands are 500-544, 544-588 and 588-600, in
        // the cells 1, 2 and 3 steps down the diagonal.
        const int top = baseRow + kSliceHeight * (i - 1);
        const int bottom = std::min(baseRow + kSliceHeight * i, owner->rect.bottom);
        auto* slice = new CBigMobComponent(cellX + i, cellY + i, top, bottom, owner, ownerList);
        slice->AddToDrawList();
    }
}

void ReleaseBigMobSlices(CDrawItem** ownerList) {
    if (!ownerList) {
        return;
    }
    while (*ownerList) {
        CDrawItem* head = *ownerList;
        // The loop ends because each released slice moves the head on. A dead head cannot be asked
        // for its next link, so the whole list is dropped.
        if (!CValidatedObject::IsLive(head)) {
            KVReport::message("CBigMobComponent::Release: owner's slice list holds an item that is gone. "
                              "continuing...\n");
            *ownerList = nullptr;
            return;
        }
        head->Release();
    }
}
