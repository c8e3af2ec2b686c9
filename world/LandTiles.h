#pragma once
// Land cells of the draw grid: flat cells and cells stretched over four unequal corners. Both
// come from pools of 128 per block (world/ObjectPools.h).
#include <cstdint>

#include "render/CDrawItem.h"

class CLandTile : public CDrawItem {
public:
    void Release() override;
    bool IsLand() const override { return true; }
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
    int8_t cornerZ[4] = {};
};

CLandTile* NewLandTile(uint16_t graphic, int x, int y, int z);
CStretchedLandTile* NewStretchedLandTile(uint16_t graphic, int x, int y, int z, const int8_t cornerZ[4]);
