/*
 * Takes land cells from the pools, fills them, gives them back, and answers height questions for
 * stretched ones from their four corners. A stretched cell needs its position and corners set
 * before its lighting is computed, because the lighting reads both.
 */
#include "world/LandTiles.h"

#include "world/ObjectPools.h"

#include <algorithm>
#include <cstdlib>

void CLandTile::Release() {
    if (pooled) {
        ObjectPools::Give(this);
    } else {
        delete this;
    }
}

void CStretchedLandTile::Release() {
    if (pooled) {
        ObjectPools::Give(this);
    } else {
        delete this;
    }
}

int CStretchedLandTile::GetStandZ() const {
    const int c0 = cornerZ[0], c1 = cornerZ[1], c2 = cornerZ[2], c3 = cornerZ[3];
    // The diagonal with the smaller difference is averaged, and a tie takes c0-c2: corners 0, 10,
    // 2, 0 differ by 10 and 2, giving (0 + 2) / 2 = 1.
    return std::abs(c1 - c3) >= std::abs(c0 - c2) ? (c0 + c2) / 2 : (c1 + c3) / 2;
}

int CStretchedLandTile::GetMinZ() const {
    return std::min({cornerZ[0], cornerZ[1], cornerZ[2], cornerZ[3]});
}

int CStretchedLandTile::GetZAt(int direction) const {
    const int d = direction & 7;
    if ((d & 1) == 0) {
        const int a = d / 2;
        // Even directions average the two ends of an edge: 6 gives a = 3, so c3 and c0.
        return (cornerZ[a] + cornerZ[(a + 1) & 3]) / 2;
    }
    // 1, 3, 5, 7: the corners c1, c2, c3, c0.
    return cornerZ[((d + 1) / 2) & 3];
}

CLandTile* NewLandTile(uint16_t graphic, int x, int y, int z) {
    CLandTile* t = ObjectPools::TakeLand();
    t->graphic = graphic;
    t->x = static_cast<int16_t>(x);
    t->y = static_cast<int16_t>(y);
    t->z = static_cast<int16_t>(z);
    return t;
}

CStretchedLandTile* NewStretchedLandTile(uint16_t graphic, int x, int y, int z, const int8_t cornerZ[4]) {
    CStretchedLandTile* t = ObjectPools::TakeStretchedLand();
    t->graphic = graphic;
    t->x = static_cast<int16_t>(x);
    t->y = static_cast<int16_t>(y);
    t->z = static_cast<int16_t>(z);
    std::copy(cornerZ, cornerZ + 4, t->cornerZ);
    t->ComputeLighting();
    return t;
}
