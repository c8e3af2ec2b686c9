#pragma once
// The Z rules shared by walking and the path search: what blocks a cell, the floor and ceiling a
// walker leaves from, and whether (and at which Z) a step can be made.
#include <cstdint>

class CDrawItem;

// Bits of a cell blocker.
constexpr uint16_t kBlockerBlocks = 1;
constexpr uint16_t kBlockerSurface = 2;
constexpr uint16_t kBlockerClimbable = 4;

// A cell holds at most this many blockers; the list a caller gives has room for one more, the
// closing entry CalcStepZ appends.
constexpr int kMaxCellBlockers = 256;
constexpr int kCellBlockerListSize = kMaxCellBlockers + 1;

struct CellBlocker {
    uint16_t bits = 0;
    int16_t bottom = 0;
    int16_t top = 0;
    int16_t height = 0;
    CDrawItem* item = nullptr;
};

// Mode 1 for a ghost or the GM body (fewer things block), else 0.
int PlayerStepMode();
// Fills entries (at least kMaxCellBlockers long) with the blockers of cell (x, y).
int GetCellBlockers(CellBlocker* entries, int x, int y, int mode);
// The floor and ceiling of the cell left behind, (x - dx, y - dy), for a walker at z.
void GetStepRange(int* pFloor, int* pCeiling, int x, int y, int z, int direction, int mode);
// Can a walker at z step in direction onto (x, y), and at which Z.
bool CalcStepZ(int x, int y, int z, int direction, int* pOutZ);
