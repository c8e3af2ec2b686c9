// Which listed items are seen: the roof cut-off over the player, the underground Z limit, and
// the objects that stand in front of the player and cover it.
#include "world/ObjectHiding.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "render/CDrawItem.h"
#include "render/DirtyRects.h"
#include "render/DrawManager.h"
#include "world/CPlayerMobile.h"
#include "world/LandTiles.h"
#include "world/MapManager.h"
#include "world/ObjectLists.h"
#include "world/TileData.h"

namespace {

constexpr int kRoofAbovePlayer = 14;   // a roof must lie more than this above the player's z
constexpr int kCutoffAbovePlayer = 16; // the cut-off never lies lower than this above
constexpr int kRoofFloodStep = 6;      // neighbouring roof pieces join within this height
constexpr int kCoveringAboveMobile = 20;
constexpr uint32_t kFlagFrontHiding = TileFlags::Foliage;
constexpr uint32_t kFlagWindow = 0x4;

// Both ends are inclusive.
struct GraphicRange {
    int first;
    int last;
};
// Objects of one range are parts of one multi-tile object for the front-hiding test.
constexpr GraphicRange kFrontHidingGroups[] = {{3397, 3404}, {3405, 3411}, {3420, 3426},
                                               {3427, 3433}, {3443, 3449}, {3450, 3455},
                                               {3463, 3467}, {3468, 3472}, {4798, 4807}};

// One mark per grid cell for the roof flood. UpdateRoofCutoff clears it before each flood, as
// marks left from an earlier one would stop the new flood at once.
uint8_t visitMap[DrawGrid::kCells][DrawGrid::kCells];

// The index serves just to compare two graphics: 3400 gives 0, 3405 gives 1, and 3412, which lies
// between ranges, gives -1.
int FrontHidingGroup(int graphic) {
    for (size_t i = 0; i < std::size(kFrontHidingGroups); ++i) {
        if (graphic >= kFrontHidingGroups[i].first && graphic <= kFrontHidingGroups[i].last) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

uint32_t ItemFlags(const CObj* o) {
    return TileData::Item(o->graphic + o->graphicInc).flags;
}

// A land item earlier in the item's cell list lies above the limit (`orEqual`: at or above).
bool LandAboveEarlier(const CDrawItem* item, bool orEqual) {
    // Walks back from the item, so land listed after it in the cell has no say. Objects ask for at
    // or above the limit, mobiles for strictly above.
    for (const CDrawItem* p = item->cellPrev; p; p = p->cellPrev) {
        if (p->IsLand() && (orEqual ? p->z >= DrawManager::zLimit : p->z > DrawManager::zLimit)) {
            return true;
        }
    }
    return false;
}

bool PlayerRectOverlaps(const CDrawItem* item) {
    return pPlayerObject && RectsOverlap(item->rect, pPlayerObject->rect);
}

// The items of the cell that holds tile (x, y) (the cell may hold other tiles' items too; the
// callers compare locations where it matters).
template <typename Fn> void ForCell(int x, int y, Fn&& fn) {
    for (CDrawItem* item = DrawGrid::Cell(x, y); item; item = item->cellNext) {
        fn(item);
    }
}

} // namespace

// The tests run from cheap and general to the foliage test. Without a player there is nothing to
// measure against, so the object counts as hidden.
bool CObj::IsHidden() const {
    if (!inDrawList || !pPlayerObject) {
        return true;
    }
    if (DrawManager::zLimitMode && (LandAboveEarlier(this, true) || z >= DrawManager::zLimit)) {
        return true;
    }
    const uint32_t flags = ItemFlags(this);
    // Once a cut-off is in force, roof pieces go whatever their z, so the lower edge of a sloping
    // roof does not stay behind.
    if ((flags & TileFlags::Roof) && DrawManager::cutoffZ != DrawManager::kNoCutoff) {
        return true;
    }
    if (z >= DrawManager::cutoffZ) {
        return true;
    }
    if (flags & TileFlags::NoDraw) {
        return true;
    }
    if (!(flags & kFlagFrontHiding)) {
        return false;
    }
    // Ordinary calls while drawing read the cached answer; the search through the foliage list is
    // paid for just once per recomputation.
    if (!DrawManager::roofRecompute) {
        return foliageCovers != 0;
    }
    // Re-evaluated by UpdateRoofCutoff only; the answer is cached in foliageCovers.
    CObj* self = const_cast<CObj*>(this);
    self->foliageCovers = 0;
    const int playerSum = pPlayerObject->x + pPlayerObject->y;
    const int group = FrontHidingGroup(graphic);
    if (group < 0) {
        // A larger x + y lies nearer the viewer. With the player at (100, 100), a tree at (101,
        // 100) has sum 201 against 200 and can cover the player; one at (99, 100) cannot.
        if (PlayerRectOverlaps(this) && playerSum < x + y) {
            self->foliageCovers = 1;
        }
        return foliageCovers != 0;
    }
    for (CObj* o = pFoliageHead; o; o = o->foliageNext) {
        if (!o->inDrawList || FrontHidingGroup(o->graphic) != group) {
            continue;
        }
        // One covering part hides the whole object. Parts belong together when they lie on the
        // same diagonal and as many tiles apart as their graphics differ: 3399 goes with a 3397
        // two tiles away. The object finds itself in the list too, with difference and distance
        // both 0.
        if (PlayerRectOverlaps(o) && playerSum < o->x + o->y && o->x + o->y == x + y &&
            GetDistance(o->x, o->y, x, y) == std::abs(o->graphic - graphic)) {
            self->foliageCovers = 1;
            break;
        }
    }
    return foliageCovers != 0;
}

bool CMobile::IsHidden() const {
    if (!inDrawList) {
        return true;
    }
    if (z >= DrawManager::cutoffZ) {
        return true;
    }
    if (DrawManager::zLimitMode && LandAboveEarlier(this, false)) {
        return true;
    }
    // The mobile is hidden by what lies overhead only if all five cells along its line of sight
    // are covered; the first open one ends the search with false.
    static const int cells[5][2] = {{0, 0}, {1, 1}, {1, 0}, {0, 1}, {2, 2}};
    for (const auto& c : cells) {
        const int cx = x + c[0];
        const int cy = y + c[1];
        bool covered = false;
        // Covering starts 20 above the mobile: at z 0, a floor at 20 counts and one at 19 does
        // not. An item that is itself hidden covers nothing, so a roof already cut away leaves the
        // mobile in view.
        ForCell(cx, cy, [&](CDrawItem* item) {
            if (covered || item->z < z + kCoveringAboveMobile || item->IsMobile() || item->IsLand() ||
                item->IsBigMobComponent() || !item->IsObject() || item->IsHidden()) {
                return;
            }
            const uint32_t flags = item->GetTileFlags();
            if (flags & (TileFlags::Roof | TileFlags::Surface)) {
                covered = true;
            }
        });
        if (!covered) {
            return false;
        }
    }
    return true;
}

// Land exactly at the limit stays visible, unlike objects, which are hidden from the limit
// upwards.
bool CLandTile::IsHidden() const {
    return !inDrawList || (DrawManager::zLimitMode && z > DrawManager::zLimit);
}

bool CStretchedLandTile::IsHidden() const {
    // Sloping land is hidden only when both corners named by topCorner lie above the limit; one at
    // or below it keeps the tile in view.
    return !inDrawList || (DrawManager::zLimitMode && cornerZ[topCorner[0]] > DrawManager::zLimit &&
                           cornerZ[topCorner[1]] > DrawManager::zLimit);
}

int FloodRoofCells(int lowest, int x, int y, int reference) {
    uint8_t& visited = visitMap[y & DrawGrid::kCellMask][x & DrawGrid::kCellMask];
    if (visited) {
        return lowest;
    }
    // Marked before the search, so each cell is entered once even if it holds no fitting roof.
    // This is what ends the recursion on joined roofs.
    visited = 1;
    const CObj* found = nullptr;
    ForCell(x, y, [&](CDrawItem* item) {
        if (found || !item->IsObject() || item->IsMobile()) {
            return;
        }
        const CObj* o = static_cast<const CObj*>(item);
        if ((ItemFlags(o) & TileFlags::Roof) && std::abs(o->z - reference) <= kRoofFloodStep) {
            found = o;
        }
    });
    if (!found) {
        return lowest;
    }
    // The piece found becomes the new reference and the flood goes on from its own tile. A slope
    // of 20, 26, 32 is therefore followed to the end, although 32 is more than 6 from 20.
    const int z = found->z;
    const int fx = found->x;
    const int fy = found->y;
    lowest = std::min(lowest, z);
    lowest = FloodRoofCells(lowest, fx - 1, fy, z);
    lowest = FloodRoofCells(lowest, fx + 1, fy, z);
    lowest = FloodRoofCells(lowest, fx, fy - 1, z);
    lowest = FloodRoofCells(lowest, fx, fy + 1, z);
    return lowest;
}

void UpdateRoofCutoff() {
    const int oldCutoff = DrawManager::cutoffZ;
    const int oldRoof = DrawManager::roofZ;
    // Both must start from no cut-off, since the candidates below are compared with cutoffZ as it
    // falls.
    DrawManager::cutoffZ = DrawManager::kNoCutoff;
    DrawManager::roofZ = DrawManager::kNoCutoff;
    CPlayerMobile* player = pPlayerObject;
    if (!player || !player->inDrawList) {
        return;
    }
    const int px = player->x;
    const int py = player->y;
    const int pz = player->z;
    // Reads cutoffZ afresh for each item, so every accepted item lowers the bar and the lowest one
    // wins.
    auto candidate = [&](CDrawItem* item) {
        return !item->IsLand() && !item->IsMobile() && item->IsObject() && item->z > pz + kRoofAbovePlayer &&
               item->z < DrawManager::cutoffZ;
    };
    // In the player's own cell an upper floor or similar object sets the cut-off. Foliage and
    // window pieces do not, nor does a roof unless it is also a surface.
    ForCell(px, py, [&](CDrawItem* item) {
        if (!candidate(item)) {
            return;
        }
        const uint32_t flags = ItemFlags(static_cast<CObj*>(item));
        if (!(flags & (kFlagFrontHiding | kFlagWindow)) &&
            (!(flags & TileFlags::Roof) || (flags & TileFlags::Surface))) {
            DrawManager::cutoffZ = item->z;
        }
    });
    DrawManager::roofZ = DrawManager::cutoffZ;
    // Pure roof pieces are sought one tile on in x and y, and must lie below whatever the first
    // pass found.
    ForCell(px + 1, py + 1, [&](CDrawItem* item) {
        if (!candidate(item)) {
            return;
        }
        const CObj* o = static_cast<CObj*>(item);
        const uint32_t flags = ItemFlags(o);
        if ((flags & TileFlags::Roof) && !(flags & (TileFlags::Surface | kFlagWindow))) {
            DrawManager::cutoffZ = o->z;
            std::memset(visitMap, 0, sizeof visitMap);
            DrawManager::roofZ = FloodRoofCells(o->z, o->x, o->y, o->z);
        }
    });
    // While this is set, CObj::IsHidden recomputes foliageCovers instead of returning it. The loop
    // calls it for that effect and redraws just the objects whose answer changed.
    DrawManager::roofRecompute = true;
    for (CObj* o = pFoliageHead; o; o = o->foliageNext) {
        if (!o->inDrawList) {
            continue;
        }
        const int cached = o->foliageCovers;
        o->IsHidden();
        if (cached != o->foliageCovers) {
            o->Invalidate();
        }
    }
    DrawManager::roofRecompute = false;
    // Keeps the cut-off at least 16 above the player. With the player at z 0, a roof whose lowest
    // joined piece is at 10 gives 16, one at 20 gives 20.
    DrawManager::cutoffZ = std::max(DrawManager::roofZ, pz + kCutoffAbovePlayer);
    if (DrawManager::cutoffZ != oldCutoff || DrawManager::roofZ != oldRoof) {
        InvalidateAll();
    }
}
