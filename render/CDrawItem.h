#pragma once
// The base of everything the world view draws (land cells, objects, mobiles, the slices of tall
// figures) and the draw grid that holds them: 64 x 64 cell lists, a cell chosen by
// (x & 63, y & 63), each list sorted by ascending draw key and drawn from head to tail. The
// fixed order in which cells are drawn and the drawing of one clip rect are DrawManager's.
//
// Screen rects are kept in world pixels: a tile (x, y, z) lies at X = (x - y + 6144) * 22 and
// Y = (x + y) * 22 - 4 z; the view scroll is taken off only when a rect is dirtied or compared
// with a clip.
#include <cstdint>

#include "app/MemoryManager.h"
#include "render/Rect.h"

// The map width that keeps every column positive.
constexpr int kProjectionColumnOffset = 6144;
constexpr int kTileHalfWidth = 22;
constexpr int kPixelsPerZ = 4;

class CDrawItem : public CValidatedObject {
public:
    CDrawItem() = default;
    CDrawItem(const CDrawItem&) = delete;
    CDrawItem& operator=(const CDrawItem&) = delete;
    ~CDrawItem() override;

    // The one way to dispose of an item: pooled items go back to their pool, others are deleted.
    virtual void Release();
    // Draws the item into the span target; the clip is in screen pixels.
    virtual void Draw(const Rect&) {}
    virtual void ComputeScreenRect() {}
    // (Re)lists the item in its cell by its draw key; safe to call while listed.
    virtual void AddToDrawList();
    virtual void RemoveFromDrawList();
    virtual bool IsObject() const { return false; }
    virtual bool IsLand() const { return false; }
    virtual bool IsStretched() const { return false; }
    virtual bool IsMobile() const { return false; }
    virtual bool IsPlayer() const { return false; }
    virtual bool IsDynamic() const { return false; }
    virtual bool IsContainer() const { return false; }
    virtual bool IsMissile() const { return false; }
    virtual bool IsBigMobComponent() const { return false; }
    // Whether the rect is set only when the item is listed (and so stays while it is); items
    // that move their rects while listed (a figure as it draws, a missile) answer false.
    virtual bool RectStaysWhileListed() const { return false; }
    // Hidden items are neither drawn nor picked; the base form: hidden while unlisted.
    virtual bool IsHidden() const { return !inDrawList; }
    virtual uint32_t GetTileFlags() const { return 0; }
    virtual int GetStandZ() const { return z; }
    virtual int GetMinZ() const { return z; }
    virtual int GetZAt(int direction) const;
    virtual void RemoveFromWorld() {}

    // The sort key of the item's class (the base: z).
    virtual int ComputeDrawKey() const { return z; }
    // The shift of a tall figure's cell along its draw diagonal (containers).
    virtual int CellOffset() const { return 0; }
    // Whether the item shows a pixel at the world pixel (px, py); the base: inside its rect.
    virtual bool HitTest(int px, int py) const;
    // Drawn though hidden: items standing in front of the player show faintly (objects only).
    virtual void DrawHidden(const Rect&) {}

    // Dirties the screen rect (less the view scroll) while the item is listed.
    void Invalidate() const;
    // The screen rect less the view scroll.
    Rect ScreenRectOnView() const;

    int16_t x = -1;
    int16_t y = -1;
    int16_t z = 0;
    Rect rect; // the screen rect, world pixels
    bool inDrawList = false;
    CDrawItem* cellNext = nullptr; // drawn after this one (covers it)
    CDrawItem* cellPrev = nullptr;
    int32_t column = 0; // x - y + 6144, set on insertion
    int32_t row = 0;    // x + y
    int32_t drawKey = 0;
    // The grid cell the item was linked into (its removal unlinks from the same cell).
    int16_t listCellX = 0;
    int16_t listCellY = 0;

protected:
    friend class DrawManager;
    // Links the item into cell (cx, cy) after every item of lower or equal key; with the land
    // tie-break a land item goes before the non-land items of its own key. Does not compute the
    // rect or dirty anything.
    void LinkIntoCell(int cx, int cy, bool landTieBreak);
    // Unlinks from the cell it was linked into (dirtying its old rect unless hidden); a cell
    // head that is not this item is logged under `who` and repaired by a scan of every cell.
    void UnlinkFromCell(const char* who);
};

class DrawGrid {
public:
    static constexpr int kCells = 64;
    static constexpr int kCellMask = kCells - 1;

    // The first item of the cell that holds tile (x, y).
    static CDrawItem* Cell(int x, int y);
    static CDrawItem*& Head(int x, int y) { return cells[y & kCellMask][x & kCellMask]; }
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

    // A rect or point in the steps the spans count, so that testing a span against it needs
    // no multiplying: for whole numbers, x < 22 * n exactly when floor(x / 22) < n, and
    // x > 22 * n exactly when floor((x - 1) / 22) >= n.
    struct StepRect {
        int left;   // floor((rect.left - 1) / 22)
        int top;    // floor((rect.top - 1) / 22)
        int right;  // floor(rect.right / 22)
        int bottom; // floor(rect.bottom / 22)
    };
    static StepRect StepsOf(const Rect& r) {
        return StepRect{StepOf(int64_t{r.left} - 1), StepOf(int64_t{r.top} - 1), StepOf(r.right),
                        StepOf(r.bottom)};
    }
    // floor(pixels / 22), in 64 bits so that no edge of an int overflows.
    static int StepOf(int64_t pixels) {
        return static_cast<int>(pixels >= 0 ? pixels / kTileHalfWidth
                                            : -((-pixels + kTileHalfWidth - 1) / kTileHalfWidth));
    }

    // What the walks of the grid may know of a cell without reading its items: for a cell whose
    // items all keep their rects while listed (land, objects), the box of 22-pixel steps those
    // rects lie within (each is inside [left * 22, right * 22] x [top * 22, bottom * 22]); an
    // empty cell has left > right. Kept from one frame to the next (such cells rarely change),
    // made again after the cell's list changed. A cell with any other item is always walked.
    struct CellSpan {
        int16_t left;
        int16_t right;
        int16_t top;
        int16_t bottom;
        // Every known span starts past the two markers (an empty one too).
        bool Known() const { return left > kSpanOther; }
        // Whether no item of the cell reaches the rect (touching edges count); a span that
        // holds nothing is missed by everything. The tests are combined without branches:
        // which cells a rect misses follows no pattern a branch could learn.
        bool Misses(const StepRect& r) const {
            return Known() & ((r.right < left) | (r.left >= right) | (r.bottom < top) | (r.top >= bottom));
        }
        // Whether no item's rect holds the point (left <= px < right, top <= py < bottom),
        // given as the steps floor(px / 22), floor(py / 22).
        bool MissesPoint(int stepX, int stepY) const {
            return Known() & ((stepX < left) | (stepX >= right) | (stepY < top) | (stepY >= bottom));
        }
    };
    static CellSpan SpanOf(int x, int y) {
        CellSpan& span = SpanAt(x, y);
        if (span.left == kSpanUnknown) {
            span = MeasureSpan(x, y);
        }
        return span;
    }
    // Asks for the span's memory ahead of its use: a walk's spans are rarely in the cache when
    // a frame begins, and their places are known without reading anything else.
    static void PrefetchSpan(int x, int y) { __builtin_prefetch(&SpanAt(x, y)); }
    // The cell's list changed (or its items' rects did): its span is measured again when asked.
    static void ForgetSpan(int x, int y) { SpanAt(x, y).left = kSpanUnknown; }
    static void ForgetSpans();

private:
    friend class CDrawItem;
    // Spans start unknown (zero). A cell with an item that moves its rect while listed, or
    // with rects out of the steps a span can hold, is marked other and always walked.
    static constexpr int16_t kSpanUnknown = 0;
    static constexpr int16_t kSpanOther = 1;
    static CellSpan MeasureSpan(int x, int y);
    // The spans lie along the grid's diagonals (x + y constant), the way the walks go through
    // the cells, so that one walk's spans share cache lines.
    static CellSpan& SpanAt(int x, int y) { return spans[(x + y) & kCellMask][x & kCellMask]; }
    static CDrawItem* cells[kCells][kCells];
    static CellSpan spans[kCells][kCells];
};
