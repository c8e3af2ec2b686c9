#pragma once
// The base of everything the world view draws (land cells, objects) and the draw grid that
// holds them: 64 x 64 cells, a cell chosen by (x & 63, y & 63). This is the part of the grid
// that the world model needs to place, move and find its items; the draw order inside a cell,
// the screen rectangles and the drawing itself belong to the world drawing code and are kept
// to the hooks below.
#include <cstdint>

#include "app/MemoryManager.h"
#include "render/Rect.h"

class CDrawItem : public CValidatedObject {
public:
    CDrawItem() = default;
    CDrawItem(const CDrawItem&) = delete;
    CDrawItem& operator=(const CDrawItem&) = delete;
    ~CDrawItem() override;

    // The one way to dispose of an item: pooled items go back to their pool, others are deleted.
    virtual void Release();
    virtual bool IsObject() const { return false; }
    virtual bool IsMobile() const { return false; }
    virtual bool IsPlayer() const { return false; }
    virtual bool IsDynamic() const { return false; }
    virtual bool IsContainer() const { return false; }
    virtual bool IsLand() const { return false; }
    virtual uint32_t GetTileFlags() const { return 0; }
    virtual int GetStandZ() const { return z; }
    virtual int GetMinZ() const { return z; }
    virtual int GetZAt(int direction) const;
    virtual bool IsHidden() const { return false; }
    virtual void RemoveFromWorld() {}
    // Lists the item in the grid cell of its location (at the end of the cell; the drawing code
    // orders cells by draw key).
    virtual void AddToDrawList();
    virtual void RemoveFromDrawList();

    int16_t x = -1;
    int16_t y = -1;
    int16_t z = 0;
    Rect rect;
    bool inDrawList = false;
    CDrawItem* cellNext = nullptr;
    CDrawItem* cellPrev = nullptr;
};

class DrawGrid {
public:
    static constexpr int kCells = 64;

    // The first item of the cell that holds tile (x, y).
    static CDrawItem* Cell(int x, int y);
    // Calls fn(item) for every listed item; fn may take the item out of the grid.
    template <typename Fn> static void ForEach(Fn&& fn) {
        for (int cy = 0; cy < kCells; ++cy) {
            for (int cx = 0; cx < kCells; ++cx) {
                for (CDrawItem* item = cells[cy][cx]; item;) {
                    CDrawItem* next = item->cellNext;
                    fn(item);
                    item = next;
                }
            }
        }
    }
    // Takes every item out; land cells, which live only in the grid, are released.
    static void PurgeAll();
    // Moves every listed item by (dx, dy) tiles and lists it again (the wrap at the world edge).
    static void MoveAll(int dx, int dy);
    static int Count();
    static void ResetForTests();

private:
    friend class CDrawItem;
    static CDrawItem* cells[kCells][kCells];
};
