#include "world/MapManager.h"

#include "app/ByteReader.h"
#include "app/CDHDCache.h"
#include "app/KVReport.h"
#include "render/CDrawItem.h"
#include "render/DrawManager.h"
#include "world/CObjectManager.h"
#include "world/CPlayerMobile.h"
#include "world/LandTiles.h"
#include "world/NormalizeHue.h"
#include "world/ObjectLists.h"
#include "world/Seasons.h"
#include "world/TileData.h"
#include "world/WorldHooks.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

int MapManager::centerX = 0;
int MapManager::centerY = 0;
int MapManager::centerZ = 0;
int MapManager::staticsBlocks[MapManager::kWindowBlocks * MapManager::kWindowBlocks];
int MapManager::windowBlockX = MapManager::kNoWindow;
int MapManager::windowBlockY = MapManager::kNoWindow;
int MapManager::mapNumber = -1;
bool MapManager::zLimitMode = false;
int MapManager::zLimit = 0;

namespace {

constexpr int kFarAway = 9999;
int invalidateCount = 0;

// Four bytes, so that a cell is passed back whole in a register.
struct MapCell {
    bool inside = false;
    int8_t z = 0;
    uint16_t tile = 0;
};

bool InsideMap(int x, int y) {
    return x >= 0 && x < MapManager::kMapWidth && y >= 0 && y < MapManager::kMapHeight;
}

// While the land cells are made, each map block is looked up in the cache once and its cells
// copied here: making one cell reads its own cell, its corners and up to 16 neighbours, and a
// stretched cell's lighting 16 more corners, nearly all from the same few blocks. Slot
// (bx & 7, by & 7) holds block (bx, by), so the blocks around a 37 x 37 square never share one.
// The blocks are copied out, so nothing that the cache evicts later is read through them.
class BlockMemo {
public:
    void Begin() {
        std::fill(std::begin(blocks), std::end(blocks), kEmpty);
        active = true;
    }
    void End() { active = false; }
    bool Active() const { return active; }
    // The cells of the block (tile, z), or null when the cache has no such block.
    const uint8_t* Cells(int blockX, int blockY) {
        const int slot = (blockX & 7) * 8 + (blockY & 7);
        const int block = blockX * MapManager::kBlocksHigh + blockY;
        if (blocks[slot] != block) {
            blocks[slot] = block;
            present[slot] =
                CDHDCache::CopyRecord(CDHDCache::MAP0, block, records[slot], sizeof records[slot]);
        }
        return present[slot] ? records[slot] + kHeader : nullptr;
    }

private:
    static constexpr int kSlots = 64;
    static constexpr int kEmpty = -1;
    static constexpr int kHeader = 4;
    int blocks[kSlots] = {};
    bool present[kSlots] = {};
    uint8_t records[kSlots][MapManager::kMapBlockSize] = {};
    bool active = false;
};

BlockMemo blockMemo;

// The 64 cells (tile, z: three bytes each) of the map block holding (x, y), which is on the map;
// null when the map has no such block, whose cells then read as tile 0 at height 0.
const uint8_t* BlockCells(int x, int y) {
    if (blockMemo.Active()) {
        return blockMemo.Cells(x >> 3, y >> 3);
    }
    const int block = (x >> 3) * MapManager::kBlocksHigh + (y >> 3);
    const uint8_t* data = CDHDCache::GetRecord(CDHDCache::MAP0, block);
    return data ? data + 4 : nullptr;
}

MapCell CellOfBlock(const uint8_t* cells, int x, int y) {
    if (!cells) {
        return MapCell{true, 0, 0};
    }
    const size_t at = static_cast<size_t>(((y & 7) * 8 + (x & 7)) * 3);
    return MapCell{true, static_cast<int8_t>(cells[at + 2]),
                   static_cast<uint16_t>(cells[at] | cells[at + 1] << 8)};
}

MapCell ReadCell(int x, int y) {
    return InsideMap(x, y) ? CellOfBlock(BlockCells(x, y), x, y) : MapCell{};
}

int WrapCoord(int v, int size) {
    v %= size;
    return v < 0 ? v + size : v;
}

void InvalidateView() {
    if (GetWorldHooks().InvalidateView) {
        GetWorldHooks().InvalidateView();
    }
}

CLandTile* LandItemAt(int x, int y) {
    for (CDrawItem* item = DrawGrid::Cell(x, y); item; item = item->cellNext) {
        if (item->IsLand() && item->x == x && item->y == y) {
            return static_cast<CLandTile*>(item);
        }
    }
    return nullptr;
}

// Making a land cell reads its own map cell, its corners, and for a textured cell the sixteen
// cells from one before it to two after it in each direction (its corners among them). It is
// drawn flat when they all have the height of its first corner; a cell off the map met before
// the first one that differs makes it flat too. Two readers serve those reads.

// Reads each cell from the map as it is asked for: serves any square, one across the seam of the
// wrapping part or over the map's edge included.
struct MapCellReader {
    MapCell Cell(int x, int y) const { return ReadCell(x, y); }
    CornerZ Corners(int x, int y) const { return MapManager::GetCornerZ(x, y); }
    bool Level(int x, int y, const CornerZ& c) const {
        if (c.z[0] != c.z[1] || c.z[0] != c.z[2] || c.z[0] != c.z[3]) {
            return false;
        }
        for (int ny = y - 1; ny <= y + 2; ++ny) {
            for (int nx = x - 1; nx <= x + 2; ++nx) {
                const MapCell n = ReadCell(nx, ny);
                if (!n.inside) {
                    return true;
                }
                if (n.z != c.z[0]) {
                    return false;
                }
            }
        }
        return true;
    }
};

// The cells under the whole land square and the ring those reads reach, read from the map once per
// rebuild, where the reader above reads a cell up to 21 times. It serves a square whose ring lies on
// the map and, on the wrapping part, whose cells do not cross the seam: then a cell's neighbours on
// the map are its neighbours in the window, every corner is inside it, and no cell is off the map.
class CellWindow {
public:
    static constexpr int kSize = 2 * MapManager::kViewRadius + 4;

    static bool Serves(int mapCenterX, int mapCenterY, bool wrapping) {
        const int r = MapManager::kViewRadius;
        const bool onMap = mapCenterX - r - 1 >= 0 && mapCenterX + r + 2 < MapManager::kMapWidth &&
                           mapCenterY - r - 1 >= 0 && mapCenterY + r + 2 < MapManager::kMapHeight;
        return onMap && (!wrapping || mapCenterX + r < MapManager::kWrapWidth);
    }

    void Fill(int mapCenterX, int mapCenterY) {
        left = mapCenterX - MapManager::kViewRadius - 1;
        top = mapCenterY - MapManager::kViewRadius - 1;
        MapCell* out = cells;
        for (int y = top; y < top + kSize; ++y) {
            // A row crosses a few blocks: each is looked up once for the cells of the row in it.
            for (int x = left; x < left + kSize;) {
                const uint8_t* block = BlockCells(x, y);
                for (const int end = std::min((x | 7) + 1, left + kSize); x < end; ++x) {
                    *out++ = CellOfBlock(block, x, y);
                }
            }
        }
    }

    MapCell Cell(int x, int y) const { return *At(x, y); }

    CornerZ Corners(int x, int y) const {
        const MapCell* p = At(x, y);
        CornerZ c;
        c.z[0] = p[0].z;
        c.z[1] = p[1].z;
        c.z[2] = p[kSize + 1].z;
        c.z[3] = p[kSize].z;
        return c;
    }

    // The corners lie inside the sixteen cells, so they are level when those are.
    bool Level(int x, int y, const CornerZ&) const {
        const MapCell* p = At(x - 1, y - 1);
        const int z = p->z;
        int differs = 0;
        for (int row = 0; row < 4; ++row, p += kSize) {
            differs |= (p[0].z ^ z) | (p[1].z ^ z) | (p[2].z ^ z) | (p[3].z ^ z);
        }
        return differs == 0;
    }

private:
    const MapCell* At(int x, int y) const { return cells + (y - top) * kSize + (x - left); }

    int left = 0;
    int top = 0;
    MapCell cells[kSize * kSize] = {};
};

CellWindow cellWindow;

// Makes the land cells missing from the square around (centerX, centerY).
template <typename Reader>
void MakeLandCellsWith(const Reader& reader, int centerX, int centerY, bool gridPurged) {
    const int r = MapManager::kViewRadius;
    const bool wrapping = centerX < MapManager::kWrapWidth;
    for (int y = centerY - r; y <= centerY + r; ++y) {
        for (int x = centerX - r; x <= centerX + r; ++x) {
            if (!gridPurged && LandItemAt(x, y)) {
                continue;
            }
            int mx = x;
            int my = y;
            uint16_t land;
            if (wrapping) {
                mx = WrapCoord(x, MapManager::kWrapWidth);
                my = WrapCoord(y, MapManager::kMapHeight);
            }
            if (!wrapping && (mx < MapManager::kWrapWidth || mx >= MapManager::kMapWidth || my < 0 ||
                              my >= MapManager::kMapHeight)) {
                land = MapManager::kBeyondEdgeLand;
            } else {
                const MapCell cell = reader.Cell(mx, my);
                land = cell.inside ? SeasonRemapLand(cell.tile) : MapManager::kOffMapLand;
            }
            const CornerZ c = reader.Corners(mx, my);
            const bool flat = TileData::Land(land).texture == 0 || reader.Level(mx, my, c);
            CDrawItem* item;
            if (flat) {
                item = NewLandTile(static_cast<uint16_t>(land & 0x7FFF), x, y, c.z[0]);
            } else {
                const int z = (c.z[0] + c.z[1] + c.z[2] + c.z[3]) >> 2;
                item = NewStretchedLandTile(land, x, y, z, c.z);
            }
            item->AddToDrawList();
        }
    }
}

bool IsMapStatic(const CObj* o) {
    return !o->IsDynamic() && !o->IsMultiComponent() && !dynamic_cast<const CPreviewObj*>(o);
}

void ReleaseStatics() {
    for (CObj* o = pWorldHead; o;) {
        CObj* next = o->worldNext;
        if (IsMapStatic(o)) {
            o->Release();
        }
        o = next;
    }
}

bool PlayerInWorld() {
    return pPlayerObject && pPlayerObject->IsInWorld();
}

} // namespace

void MapManager::startup() {
    KVReport::message("MapManager::startup: begin.\n");
    centerX = 0;
    centerY = 0;
    centerZ = 0;
    std::fill(std::begin(staticsBlocks), std::end(staticsBlocks), -1);
    windowBlockX = kNoWindow;
    windowBlockY = kNoWindow;
    mapNumber = -1;
}

void MapManager::SetCenter(int x, int y, int z, int newMapNumber) {
    InvalidateView();
    if (x != -1) {
        centerX = x;
        centerY = y;
        centerZ = z;
    }
    mapNumber = newMapNumber;
    if (PlayerInWorld() && x != -1) {
        Update();
        if (GetWorldHooks().CloseMissileGumps) {
            GetWorldHooks().CloseMissileGumps();
        }
    }
}

void MapManager::Scroll(int dx, int dy, int z) {
    const bool wrapping = centerX < kWrapWidth;
    centerX += dx;
    centerY += dy;
    centerZ = z;
    if (wrapping) {
        int moveX = 0;
        int moveY = 0;
        if (centerX > kWrapWidth - 1) {
            moveX = -kWrapWidth;
        } else if (centerX < 0) {
            moveX = kWrapWidth;
        }
        if (centerY > kMapHeight - 1) {
            moveY = -kMapHeight;
        } else if (centerY < 0) {
            moveY = kMapHeight;
        }
        if (moveX || moveY) {
            centerX += moveX;
            centerY += moveY;
            InvalidateView();
            DrawGrid::MoveAll(moveX, moveY);
            // The loaded blocks are numbered in the old coordinates: the window is loaded again
            // from the new ones, so no block can be read twice.
            ReleaseStatics();
            windowBlockX = kNoWindow;
            windowBlockY = kNoWindow;
            std::fill(std::begin(staticsBlocks), std::end(staticsBlocks), -1);
        }
    }
    if (PlayerInWorld()) {
        Update();
    }
}

void MapManager::Update() {
    // The draw grid follows the view centre first: the cells that leave its window are purged
    // (after a jump beyond the window, all of them, and no land is left).
    const bool purgedAll = DrawManager::Scroll(centerX, centerY);
    // The grid keeps the land square only: cells that left it are purged.
    if (!purgedAll) {
        PurgeLandOutsideTheSquare();
    }
    LoadStatics();
    MakeLandCells(purgedAll);
    if (GetWorldHooks().RenderRadar) {
        GetWorldHooks().RenderRadar();
    }
    UpdateZLimit();
}

void MapManager::PurgeLandOutsideTheSquare() {
    DrawGrid::ForEach([](CDrawItem* item) {
        if (item->IsLand() &&
            (std::abs(item->x - centerX) > kViewRadius || std::abs(item->y - centerY) > kViewRadius)) {
            item->RemoveFromDrawList();
            item->Release();
        }
    });
}

void MapManager::ForgetWindow() {
    windowBlockX = kNoWindow;
    windowBlockY = kNoWindow;
    mapNumber = -1;
    std::fill(std::begin(staticsBlocks), std::end(staticsBlocks), -1);
}

void MapManager::Invalidate() {
    ++invalidateCount;
    ForgetWindow();
    // The draw grid's own purge: land and dynamic items go (the player is listed again, party
    // members only unlinked); the statics stay listed until they are released below.
    DrawManager::PurgeAll();
    // The statics of the forgotten blocks go too, so that loading them again cannot double them.
    ReleaseStatics();
}

bool MapManager::IsBlockLoaded(int blockNumber) {
    return std::find(std::begin(staticsBlocks), std::end(staticsBlocks), blockNumber) !=
           std::end(staticsBlocks);
}

int MapManager::LoadedBlockCount() {
    return static_cast<int>(
        std::count_if(std::begin(staticsBlocks), std::end(staticsBlocks), [](int b) { return b != -1; }));
}

void MapManager::LoadStatics() {
    const int left = (centerX - kViewRadius) >> 3;
    const int top = (centerY - kViewRadius) >> 3;
    if (left == windowBlockX && top == windowBlockY) {
        return;
    }
    auto inWindow = [&](int bx, int by) {
        return bx >= left && bx < left + kWindowBlocks && by >= top && by < top + kWindowBlocks;
    };
    for (CObj* o = pWorldHead; o;) {
        CObj* next = o->worldNext;
        if (IsMapStatic(o) && !inWindow(o->x >> 3, o->y >> 3)) {
            o->Release();
        }
        o = next;
    }
    for (int& b : staticsBlocks) {
        if (b != -1 && !inWindow(b / kBlocksHigh, b % kBlocksHigh)) {
            b = -1;
        }
    }
    // The two parts of the world are never mixed: the window reads the blocks of its own part.
    const bool wrapping = centerX < kWrapWidth;
    const int firstColumn = wrapping ? 0 : kWrapWidth / 8;
    const int endColumn = wrapping ? kWrapWidth / 8 : kBlocksWide;
    for (int by = top; by < top + kWindowBlocks; ++by) {
        for (int bx = left; bx < left + kWindowBlocks; ++bx) {
            if (bx < firstColumn || bx >= endColumn || by < 0 || by >= kBlocksHigh) {
                continue;
            }
            const int block = bx * kBlocksHigh + by;
            if (IsBlockLoaded(block)) {
                continue;
            }
            int length = 0;
            uint32_t extra = 0;
            const uint8_t* data =
                CDHDCache::GetCacheItem(CDHDCache::STAIDX0, CDHDCache::STATICS0, block, &length, &extra);
            // Placing a static reads its art through the same cache, which may evict this
            // block and reuse its memory while the records are still being read: they are
            // copied out first (the buffer is kept, so a step allocates nothing once grown).
            static std::vector<uint8_t> records;
            records.assign(data, data && length > 0 ? data + length : data);
            ByteReader r(records.data(), records.size());
            while (r.Remaining() >= kStaticRecordSize) {
                uint16_t graphic = r.U16LE();
                // The position inside the block is 0-7 whatever the byte says.
                const int sx = r.U8() & 7;
                const int sy = r.U8() & 7;
                const int sz = r.I8();
                const uint16_t recordHue = r.U16LE();
                if (graphic >= 0x4000) {
                    graphic = 1;
                }
                CObj* o = NewStaticObj(graphic);
                if (TileData::Item(o->graphic).flags & TileFlags::LightSource) {
                    o->direction = TileData::Item(o->graphic).quality;
                }
                o->hue = NormalizeHue(recordHue);
                o->AddToWorld(bx * 8 + sx, by * 8 + sy, sz);
            }
            int* slot = std::find(std::begin(staticsBlocks), std::end(staticsBlocks), -1);
            if (slot != std::end(staticsBlocks)) {
                *slot = block;
            }
        }
    }
    windowBlockX = left;
    windowBlockY = top;
}

void MapManager::MakeLandCells(bool gridPurged) {
    blockMemo.Begin();
    MakeLandCellsFromMemo(gridPurged);
    blockMemo.End();
}

void MapManager::MakeLandCellsFromMemo(bool gridPurged) {
    const bool wrapping = centerX < kWrapWidth;
    const int mapCenterX = wrapping ? WrapCoord(centerX, kWrapWidth) : centerX;
    const int mapCenterY = wrapping ? WrapCoord(centerY, kMapHeight) : centerY;
    if (CellWindow::Serves(mapCenterX, mapCenterY, wrapping)) {
        cellWindow.Fill(mapCenterX, mapCenterY);
        MakeLandCellsWith(cellWindow, centerX, centerY, gridPurged);
    } else {
        MakeLandCellsWith(MapCellReader{}, centerX, centerY, gridPurged);
    }
}

namespace {
// The drawing reads the underground cut-off from the draw manager.
void PublishZLimit(bool mode, int limit) {
    DrawManager::zLimitMode = mode;
    DrawManager::zLimit = limit;
}
} // namespace

void MapManager::UpdateZLimit() {
    const CLandTile* land = LandItemAt(centerX, centerY);
    const int landZ = land ? land->z : 0;
    const int limit = centerZ + kZLimitAbove;
    if (limit < landZ) {
        if (!zLimitMode) {
            if (GetWorldHooks().ClearGameArea) {
                GetWorldHooks().ClearGameArea();
            }
            zLimitMode = true;
            zLimit = limit;
            InvalidateView();
        } else if (zLimit != limit) {
            zLimit = limit;
            InvalidateView();
        }
    } else if (zLimitMode) {
        zLimitMode = false;
        InvalidateView();
    }
    PublishZLimit(zLimitMode, zLimit);
}

CornerZ MapManager::GetCornerZ(int x, int y) {
    CornerZ c;
    if (!InsideMap(x, y)) {
        return c;
    }
    const int x1 = (x + 1) % kMapWidth;
    const int y1 = (y + 1) % kMapHeight;
    c.z[0] = ReadCell(x, y).z;
    c.z[1] = ReadCell(x1, y).z;
    c.z[2] = ReadCell(x1, y1).z;
    c.z[3] = ReadCell(x, y1).z;
    return c;
}

int MapManager::GetCellZ(int x, int y) {
    return ReadCell(x, y).z;
}

uint16_t MapManager::GetLandTile(int x, int y) {
    const MapCell cell = ReadCell(x, y);
    return cell.inside ? SeasonRemapLand(cell.tile) : kOffMapLand;
}

bool MapManager::LineOfSight(int x0, int y0, int z0, int x1, int y1, int z1, uint32_t mask) {
    const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    if ((x0 == x1 && y0 == y1 && z0 == z1) || n == 0) {
        return true;
    }
    // 16.16 fixed point in 64 bits, so no coordinate from outside can overflow it.
    int64_t px = static_cast<int64_t>(x0) * 65536;
    int64_t py = static_cast<int64_t>(y0) * 65536;
    int64_t pz = static_cast<int64_t>(z0) * 65536;
    const int64_t sx = static_cast<int64_t>(x1 - x0) * 65536 / n;
    const int64_t sy = static_cast<int64_t>(y1 - y0) * 65536 / n;
    const int64_t sz = static_cast<int64_t>(z1 - z0) * 65536 / n;
    for (int i = 1; i < n; ++i) {
        px += sx;
        py += sy;
        pz += sz;
        const CObj* o = CObjectManager::GetObjAt(static_cast<int>(px >> 16), static_cast<int>(py >> 16),
                                                 static_cast<int>(pz >> 16));
        if (o && (o->GetTileFlags() & mask)) {
            return false;
        }
    }
    return true;
}

int MapManager::InvalidateCount() {
    return invalidateCount;
}

void MapManager::ResetForTests() {
    invalidateCount = 0;
    DrawGrid::ResetForTests();
    startup();
    zLimitMode = false;
    zLimit = 0;
    DrawManager::ResetForTests();
}

int GetDistance(int ax, int ay, int bx, int by) {
    const bool aWraps = ax < MapManager::kWrapWidth;
    const bool bWraps = bx < MapManager::kWrapWidth;
    if (aWraps != bWraps) {
        return kFarAway;
    }
    int dx = std::abs(ax - bx);
    int dy = std::abs(ay - by);
    if (aWraps) {
        dx = std::min(dx, std::abs(MapManager::kWrapWidth - dx));
        dy = std::min(dy, std::abs(MapManager::kMapHeight - dy));
    }
    return std::max(dx, dy);
}

int GetDistance(const CDrawItem* a, const CDrawItem* b) {
    return GetDistance(a->x, a->y, b->x, b->y);
}

int GetDistanceXY(const CDrawItem* a, int x, int y) {
    return GetDistance(a->x, a->y, x, y);
}
