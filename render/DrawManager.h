#pragma once
// The draw grid's manager: the fixed back-to-front order of the window's cells, the drawing of
// one clip rect, picking under the mouse, and keeping the 64 x 64 grid mapped onto the world as
// the view centre moves (purging what leaves the window). Also the hiding state that the items'
// IsHidden rules read: the roof cut-off and the underground Z limit.
#include <cstddef>
#include <cstdint>

#include "render/Rect.h"

class CDrawItem;

// The cell offsets (dx, dy) drawn, stored as dy * 64 + dx, back to front.
constexpr int kDrawOrderCount = 1977;
const uint16_t* DrawOrder();
// Builds the draw order (run once before start-up; later calls change nothing).
void BuildDrawOrder();

class DrawManager {
public:
    static constexpr int kNoCutoff = 127;
    static constexpr int kWindowHalf = 32;
    static constexpr int kResetLastBase = -128;

    // Empties the draw grid; base (0, 0), last base (-128, -128).
    static void Reset();
    static void startup();

    // Draws every cell list into one clip rect (screen pixels) of the span target.
    static void DrawRect(const Rect& clip);
    // Draws every cell list into several disjoint clip rects in one walk of the grid: each item
    // goes into each rect it reaches, in the same back-to-front order as DrawRect rect by rect,
    // so the pixels are the same. Rect i is drawn through the span target moved to offsets[i]
    // (the ring base of its side of the seam); the target is restored afterwards.
    static void DrawRects(const Rect* clips, const ptrdiff_t* offsets, int count);
    // The topmost item under a screen point (null when none), and the land item nearest to it.
    static CDrawItem* PickItemAt(int screenX, int screenY, bool skipLand);
    static CDrawItem* PickLandTileAt(int screenX, int screenY);
    // Something in the grid or on the screen changed (an item linked, unlinked or redrawn, the
    // view scrolled): the next pick looks again. A pick at the same point with nothing changed
    // gives the item the last one found, without walking the grid.
    static void NoteGridChange() { ++gridGeneration; }
    // A rect of the game area (screen pixels) changed: the next pick looks again when it lies
    // there.
    static void NoteScreenChange(const Rect& screenRect);
    // The item leaves the grid: a pick that found it looks again.
    static void ForgetPick(const CDrawItem* item);
    static uint64_t GridGeneration() { return gridGeneration; }
    static CDrawItem* GetTopItemInCell(int x, int y);

    // Corpses and mobiles: lists the item in cell (cellX, cellY) moved by its cell offset after
    // every item of lower or equal key, and gives back the cell used.
    static void InsertInCell(CDrawItem* item, int& cellX, int& cellY);

    // Grid maintenance.
    static void PurgeCell(int cellX, int cellY);
    static void PurgeAll();
    // Maps the grid onto the window around the view centre, purging the cells that change;
    // true when the move was so far that every cell was purged.
    static bool Scroll(int centreX, int centreY);
    static int BaseX() { return baseX; }
    static int BaseY() { return baseY; }
    static int LastBaseX() { return lastBaseX; }
    static int LastBaseY() { return lastBaseY; }

    // The player's hooks into the purge: whether an item is the player, whether a mobile is a
    // party member (kept unlinked, not released). Unset: neither.
    using ItemTest = bool (*)(const CDrawItem* item);
    static void SetPurgeHooks(ItemTest isPartyMember);

    // Hiding state.
    static int cutoffZ;
    static int roofZ;
    static bool roofRecompute;
    static bool zLimitMode;
    static int zLimit;
    // The world view's object under the mouse (drawn highlighted) and mobile under the mouse
    // (drawn in its notoriety hue in war mode); an item that goes clears them.
    static const CDrawItem* highlightedItem;
    static const CDrawItem* onMobile;
    // Items going away clear every pointer the drawing keeps to them.
    static void ForgetItem(const CDrawItem* item);
    // Set while a tall figure's slice draws its owner (the owner's clip at its feet is lifted).
    static bool sliceDrawing;

    // Tests: how often each step ran.
    static int ResetCount();
    static bool IsStarted();
    static void ResetForTests();

private:
    static CDrawItem* WalkPick(int worldX, int worldY, bool skipLand);
    static inline uint64_t gridGeneration = 0;
    static int baseX;
    static int baseY;
    static int lastBaseX;
    static int lastBaseY;
};
