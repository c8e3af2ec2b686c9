/*
 * Decides whether a walker can enter a cell and at which height. GetCellBlockers turns the
 * contents of a cell into a flat list of vertical spans. GetStepRange reads that list for the cell
 * being left and yields the floor and ceiling of the step, and CalcStepZ searches the target
 * cell's list for a standing place within them. Both cells are read with the same mode, taken from
 * the player's state.
 */
#include "world/StepRules.h"

#include "render/CDrawItem.h"
#include "world/CObj.h"
#include "world/CPlayerMobile.h"
#include "world/LandTiles.h"
#include "world/ObjectLists.h"
#include "world/TileData.h"
#include "world/Walking.h"

#include <algorithm>

namespace {

// Also the marker for no result in CalcStepZ, so a standing place at exactly -128 reads as none.
constexpr int kLowest = -128;
constexpr int kClosingZ = 128;
constexpr int kHeadroom = 16;
constexpr int kCeilingSlack = 2;
constexpr int kMobileHeight = 16;
constexpr uint16_t kGmBody = 987;
// Tile flag: does not block a ghost or the GM body.
constexpr uint32_t kGhostPassable = 0x20000000;

// Land that never blocks or carries (the void and its edges).
constexpr bool IsSkippedLand(int land) {
    return land == 2 || (land >= 430 && land <= 437) || land == 475;
}
// Graphics a ghost walks through.
constexpr bool IsGhostPassableGraphic(int g) {
    return g == 1682 || g == 1781 || g == 1782 || g == 2118 || g == 2163;
}
// Dynamic items that never block (fields and the like).
constexpr bool IsNeverBlockingDynamic(int g) {
    return (g >= 14662 && g <= 14692) || g == 130;
}

} // namespace

int PlayerStepMode() {
    if (pPlayerObject && (pPlayerObject->IsGhost() || pPlayerObject->graphic == kGmBody)) {
        return 1;
    }
    return 0;
}

int GetCellBlockers(CellBlocker* entries, int x, int y, int mode) {
    int count = 0;
    // Filling stops silently at the limit, which keeps the last slot of the caller's list free for
    // the closing entry.
    for (CDrawItem* item = DrawGrid::Cell(x, y); item && count < kMaxCellBlockers; item = item->cellNext) {
        if (item->x != x || item->y != y) {
            continue;
        }
        if (item->IsLand()) {
            const CLandTile* land = static_cast<const CLandTile*>(item);
            if (IsSkippedLand(land->graphic)) {
                continue;
            }
            CellBlocker& e = entries[count++];
            // Walkable land carries the blocking bit as well, because CalcStepZ lets only blocking
            // entries bound a gap or raise the running floor.
            e.bits = (TileData::Land(land->graphic).flags & TileFlags::Impassable)
                         ? kBlockerBlocks
                         : static_cast<uint16_t>(kBlockerBlocks | kBlockerSurface | kBlockerClimbable);
            e.bottom = static_cast<int16_t>(item->GetMinZ());
            e.top = static_cast<int16_t>(item->GetStandZ());
            e.height = static_cast<int16_t>(e.top - e.bottom);
            e.item = item;
            continue;
        }
        if (!item->IsObject() || item->IsMobile()) {
            continue;
        }
        const CObj* o = static_cast<const CObj*>(item);
        const uint32_t flags = o->GetTileFlags();
        uint16_t bits = (flags & (TileFlags::Impassable | TileFlags::Surface)) ? kBlockerBlocks : 0;
        // Impassable cancels both carrying bits: Surface with Bridge gives 7, Impassable with
        // Surface gives 1, and Bridge alone gives 4, which can be climbed but does not block.
        if (!(flags & TileFlags::Impassable)) {
            if (flags & TileFlags::Surface) {
                bits |= kBlockerSurface;
            }
            if (flags & TileFlags::Bridge) {
                bits |= kBlockerClimbable;
            }
        }
        if (mode == 1 && (IsGhostPassableGraphic(o->graphic) || (o->IsDynamic() && o->IsMovable()) ||
                          (flags & kGhostPassable))) {
            // Only the blocking bit goes. A surface keeps its carrying bits, so a ghost can still
            // stand on it.
            bits &= static_cast<uint16_t>(~kBlockerBlocks);
        }
        if (o->IsDynamic() && IsNeverBlockingDynamic(o->graphic)) {
            bits &= static_cast<uint16_t>(~kBlockerBlocks);
        }
        if (!bits) {
            continue;
        }
        CellBlocker& e = entries[count++];
        e.bits = bits;
        e.bottom = o->z;
        e.top = static_cast<int16_t>(o->GetStandZ());
        // Height is stored apart from top because GetStepRange needs bottom + height for climbable
        // items, whatever their standing Z is.
        e.height = static_cast<int16_t>(o->GetHeight());
        e.item = item;
    }
    // Other mobiles block, unless the player is fully rested (then it pushes through).
    if (mode == 0 && !(pPlayerObject && pPlayerObject->stamina == pPlayerObject->staminaMax)) {
        for (CMobile* m = pMobileHead; m && count < kMaxCellBlockers; m = m->mobileNext) {
            // Objects were taken from the cell's draw list, but mobiles come from the global list
            // and are matched by position.
            if (m == pPlayerObject || m->x != x || m->y != y || !m->IsInWorld() || m->IsGhost()) {
                continue;
            }
            CellBlocker& e = entries[count++];
            e.bits = kBlockerBlocks;
            e.bottom = m->z;
            e.top = static_cast<int16_t>(m->z + kMobileHeight);
            e.height = kMobileHeight;
            e.item = m;
        }
    }
    return count;
}

void GetStepRange(int* pFloor, int* pCeiling, int x, int y, int z, int direction, int mode) {
    const int d = direction & 7;
    CellBlocker entries[kCellBlockerListSize];
    const int n = GetCellBlockers(entries, x - kDirDX[d], y - kDirDY[d], mode);
    int floor = kLowest;
    // With nothing to stand on in the cell, the results are floor -128 and ceiling z + 2.
    int ceiling = z;
    for (int i = 0; i < n; ++i) {
        const CellBlocker& e = entries[i];
        if (e.top > z) {
            continue;
        }
        if (e.item && e.item->IsLand()) {
            // Land counts by its height for the walking direction, not by its standing Z, so
            // sloping land can raise the ceiling.
            const int edge = e.item->GetZAt(d);
            floor = std::max(floor, edge);
            ceiling = std::max(ceiling, edge);
        } else if (e.bits & kBlockerBlocks) {
            floor = std::max(floor, static_cast<int>(e.top));
        }
        // A walker exactly on top of a climbable item may use its full height. For bottom 0, top
        // 5, height 10 and z 5, the ceiling becomes 10, or 12 with the slack, and a floor of 5
        // drops to 0. Later entries can raise that floor again, so list order matters.
        if ((e.bits & kBlockerClimbable) && e.top == z) {
            ceiling = std::max(ceiling, e.bottom + e.height);
            floor = std::min(floor, static_cast<int>(e.bottom));
        }
    }
    *pFloor = floor;
    *pCeiling = ceiling + kCeilingSlack;
}

bool CalcStepZ(int x, int y, int z, int direction, int* pOutZ) {
    const int mode = PlayerStepMode();
    int floor = 0;
    int ceiling = 0;
    GetStepRange(&floor, &ceiling, x, y, z, direction, mode);

    CellBlocker entries[kCellBlockerListSize];
    int n = GetCellBlockers(entries, x, y, mode);
    // The scan below relies on ascending bottoms. Ties go by height, and the stable sort keeps
    // cell order for full ties.
    std::stable_sort(entries, entries + n, [](const CellBlocker& a, const CellBlocker& b) {
        return a.bottom != b.bottom ? a.bottom < b.bottom : a.height < b.height;
    });
    // The closing entry: the sky, which every step must leave headroom under.
    entries[n++] = CellBlocker{kBlockerBlocks, kClosingZ, kClosingZ, kClosingZ, nullptr};

    // Distances are measured from the floor when the walker is below it.
    z = std::max(z, floor);
    int bestDistance = 1000000;
    int result = kLowest;
    int runningFloor = floor;
    int highestTop = kLowest;
    for (int i = 0; i < n; ++i) {
        const CellBlocker& e = entries[i];
        if (!(e.bits & kBlockerBlocks)) {
            continue;
        }
        // A gap of at least 16 under this blocker is needed before the entries below it are tried
        // as standing places.
        if (e.bottom - runningFloor >= kHeadroom) {
            for (int j = i - 1; j >= 0; --j) {
                const CellBlocker& q = entries[j];
                // A surface must have its top within the ceiling, a climbable item only its
                // bottom, so a stair can be entered although its top lies higher.
                const bool surface = (q.bits & kBlockerSurface) && q.top <= ceiling;
                const bool climb = (q.bits & kBlockerClimbable) && q.bottom <= ceiling;
                // A place under the top of a blocker already passed is refused. With floor 0,
                // ceiling 2, land at 0 and a slab from 10 to 12, the slab's gap is 10, too small;
                // at the closing entry the slab is above the ceiling and the land is below 12, so
                // the step fails.
                if (!(q.bits & (kBlockerSurface | kBlockerClimbable)) || q.top < highestTop ||
                    e.bottom - q.top < kHeadroom || !(surface || climb)) {
                    continue;
                }
                const int distance = std::abs(q.top - z);
                // The nearest height wins; on equal distance the first one found stays.
                if (distance < bestDistance) {
                    bestDistance = distance;
                    result = q.top;
                }
            }
        }
        // The running floor starts at the step's floor but highestTop at -128, so ground lower
        // than the floor can still be chosen when stepping down.
        runningFloor = std::max(runningFloor, static_cast<int>(e.top));
        highestTop = std::max(highestTop, static_cast<int>(e.top));
    }
    if (result == kLowest) {
        return false;
    }
    // Callers that only need to know whether the step is possible may pass null.
    if (pOutZ) {
        *pOutZ = result;
    }
    return true;
}
