#pragma once
// The view centre and what surrounds it: a window of 6 x 6 map blocks of statics and a 37 x 37
// square of land cells in the draw grid, shifted when the view wraps around the world's edges.
// Also the distances on the wrapping surface, corner heights, land tiles, line of sight and the
// underground cut-off (Z-limit mode).
//
// The world is 6144 x 4096 tiles in 8 x 8 blocks. The part with x below 5120 wraps in both
// directions (x modulo 5120, y modulo 4096); the part from 5120 on does not.
#include <cstdint>

class CDrawItem;

struct CornerZ {
    int8_t z[4] = {}; // (x, y), (x + 1, y), (x + 1, y + 1), (x, y + 1)
};

class MapManager {
public:
    static constexpr int kMapWidth = 6144;
    static constexpr int kMapHeight = 4096;
    static constexpr int kWrapWidth = 5120;
    static constexpr int kBlocksWide = 768;
    static constexpr int kBlocksHigh = 512;
    static constexpr int kWindowBlocks = 6;
    static constexpr int kViewRadius = 18; // the land square is 37 x 37
    static constexpr int kNoWindow = -9999;
    static constexpr int kMapBlockSize = 196;
    static constexpr int kStaticRecordSize = 7;
    static constexpr uint16_t kOffMapLand = 32769;
    static constexpr uint16_t kBeyondEdgeLand = 580;
    static constexpr int kZLimitAbove = 16;

    static void startup();
    // Invalidates the view; x = -1 keeps the centre. With the player in the world (and a new
    // centre) the window is brought up to date.
    static void SetCenter(int x, int y, int z, int mapNumber);
    static void Scroll(int dx, int dy, int z);
    // Scrolls the draw grid, loads statics, makes land cells, renders the radar and recomputes
    // the Z-limit mode.
    static void Update();
    // Forgets the window, the map number and the loaded blocks and purges the draw grid.
    static void Invalidate();
    // Forgets the window, the map number and the loaded blocks only (the grid stays).
    static void ForgetWindow();

    // The steps of Update, one by one (tests and the benchmark).
    static void LoadStatics();
    // Makes the land cells of the square that are not listed; after a purge of the whole grid
    // (no land listed anywhere) every cell is made without looking for one.
    static void MakeLandCells(bool gridPurged = false);
    static void UpdateZLimit();

    static CornerZ GetCornerZ(int x, int y);
    // The height of one map cell: the first of its corner heights (0 outside the map).
    static int GetCellZ(int x, int y);
    static uint16_t GetLandTile(int x, int y);
    static bool LineOfSight(int x0, int y0, int z0, int x1, int y1, int z1, uint32_t mask);

    static int CenterX() { return centerX; }
    static int CenterY() { return centerY; }
    static int CenterZ() { return centerZ; }
    static int MapNumber() { return mapNumber; }
    static int WindowBlockX() { return windowBlockX; }
    static int WindowBlockY() { return windowBlockY; }
    static bool IsBlockLoaded(int blockNumber);
    static int LoadedBlockCount();
    static bool ZLimitMode() { return zLimitMode; }
    static int ZLimit() { return zLimit; }

    static int InvalidateCount(); // tests
    static void ResetForTests();

private:
    static void MakeLandCellsFromMemo(bool gridPurged);
    static void PurgeLandOutsideTheSquare();

    static int centerX;
    static int centerY;
    static int centerZ;
    static int staticsBlocks[kWindowBlocks * kWindowBlocks];
    static int windowBlockX;
    static int windowBlockY;
    static int mapNumber;
    static bool zLimitMode;
    static int zLimit;
};

// The larger of the x and y distances; across the edges on the wrapping part; 9999 when the
// points lie on different sides of x = 5120.
int GetDistance(int ax, int ay, int bx, int by);
int GetDistance(const CDrawItem* a, const CDrawItem* b);
int GetDistanceXY(const CDrawItem* a, int x, int y);
