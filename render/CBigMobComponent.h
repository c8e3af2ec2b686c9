#pragma once
// The slices of a tall figure (a big creature, a corpse): each 44-pixel band of the sprite below
// the owner's feet line is listed in a cell further down the screen, so that it is drawn after
// the ground and statics of the cells it overlaps. The owner keeps its slices in a list (the
// newest at the head) and releases them when it leaves the grid or goes; a slice going unlinks
// itself from that list, so no link ever points at a slice that is gone.
#include "render/CDrawItem.h"

constexpr int kSliceHeight = 44;

class CBigMobComponent : public CDrawItem {
public:
    // Links the slice at the head of *ownerList and copies the owner's left, right, column and
    // key; the band [bandTop, bandBottom) becomes its rect's top and bottom.
    CBigMobComponent(int cellX, int cellY, int bandTop, int bandBottom, CDrawItem* owner,
                     CDrawItem** ownerList);
    ~CBigMobComponent() override;

    void Release() override { delete this; }
    // Draws the owner clipped to the band (the owner's cut at its feet is lifted meanwhile).
    void Draw(const Rect& clip) override;
    // Re-listing keeps the owner's key; the rect was set at construction.
    void AddToDrawList() override;
    bool IsBigMobComponent() const override { return true; }
    bool IsHidden() const override;
    int ComputeDrawKey() const override { return drawKey; }

    // The owner is going: forget it (the slice is released by the owner right after).
    void DetachOwner() {
        myOwner = nullptr;
        ownerList = nullptr;
    }

    int bandTop = 0;
    int bandBottom = 0;
    CDrawItem* myOwner = nullptr;
    CDrawItem** ownerList = nullptr;
    CBigMobComponent* nextMobComp = nullptr;
    CBigMobComponent* prevMobComp = nullptr;
};

// After the owner was listed in cell (cellX, cellY) with its rect set: one slice per 44-pixel
// band from baseRow down to the rect's bottom, slice i in cell (cellX + i, cellY + i), at most
// 63 (the grid's width less the owner's own cell).
void MakeBigMobSlices(CDrawItem* owner, CDrawItem** ownerList, int cellX, int cellY, int baseRow);
// Releases every slice of the list (each unlinks itself from it).
void ReleaseBigMobSlices(CDrawItem** ownerList);
