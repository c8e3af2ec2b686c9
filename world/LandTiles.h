#pragma once
// Land cells of the draw grid: flat cells and cells stretched over four unequal corners. Both
// come from pools of 128 per block (world/ObjectPools.h).
#include <cstdint>

#include "render/CDrawItem.h"

class CLandTile : public CDrawItem {
public:
    void Release() override;
    bool IsLand() const override { return true; }
    bool RectStaysWhileListed() const override { return true; }
    // Drawing (world/LandDrawing.cpp).
    void Draw(const Rect& clip) override;
    void ComputeScreenRect() override;
    bool IsHidden() const override;
    int ComputeDrawKey() const override { return z - 1; }
    bool HitTest(int px, int py) const override;
    uint16_t graphic = 0;

protected:
    friend class ObjectPools;
    bool pooled = false;
};

class CStretchedLandTile : public CLandTile {
public:
    void Release() override;
    // Corners c0 (x, y), c1 (x + 1, y), c2 (x + 1, y + 1), c3 (x, y + 1).
    int GetStandZ() const override;
    int GetMinZ() const override;
    int GetZAt(int direction) const override;
    bool IsStretched() const override { return true; }
    // Drawing (world/LandDrawing.cpp).
    void Draw(const Rect& clip) override;
    void ComputeScreenRect() override;
    bool IsHidden() const override;
    int ComputeDrawKey() const override { return GetStandZ() - 1; }
    // The corner lighting and the split, from the map heights around the cell.
    void ComputeLighting();
    int8_t cornerZ[4] = {};
    int32_t cornerShade[4] = {5, 5, 5, 5};
    int32_t triangles[6] = {0, 1, 2, 2, 3, 0};
    int32_t topCorner[2] = {0, 2};
    int32_t backFacing = 0;
};

CLandTile* NewLandTile(uint16_t graphic, int x, int y, int z);
CStretchedLandTile* NewStretchedLandTile(uint16_t graphic, int x, int y, int z, const int8_t cornerZ[4]);
