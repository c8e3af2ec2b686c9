/*
 * Draws and picks the items of a 64 x 64 cell window that slides over the world, with grid slots
 * reused modulo 64. A fixed diagonal order of window offsets is built once; drawing walks it
 * forwards and picking backwards, so the item drawn last is found first. Cell spans let both walks
 * skip cells without touching their items. Scroll empties the slots that change owner and moves
 * the base, on which each walk depends. The last pick is remembered and holds until the grid
 * generation or one of its other inputs changes.
 */
#include "render/DrawManager.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/KVReport.h"
#include "render/CDrawItem.h"
#include "render/DirtyRects.h"
#include "render/GraphicManager.h"
#include "render/StaticArt.h"

namespace {

// Must stay 64: offsets are unpacked with a shift by 6 and a mask of kCells - 1, and the numbering
// in BuildDrawOrder uses 126, which is 2 * 63.
constexpr int kCells = DrawGrid::kCells;
// The window's cells that can reach the game area: -30 < dx - dy < 30 and 30 < dx + dy < 98.
constexpr int kMinDiagonalGap = -30;
constexpr int kMaxDiagonalGap = 30;
constexpr int kMinDiagonalSum = 30;
constexpr int kMaxDiagonalSum = 98;
// The wrapping part of the world and the window positions that cross its edges.
constexpr int kWrapWidth = 5120;
constexpr int kWrapHeight = 4096;
// A window based at 5056 has 5119, the last wrapping column, as its own last column.
constexpr int kCrossX = kWrapWidth - kCells;  // 5056
constexpr int kCrossY = kWrapHeight - kCells; // 4032

// Window offsets dy * 64 + dx relative to the base, not grid slots, so the table stays valid when
// the window scrolls.
std::array<uint16_t, kDrawOrderCount> drawOrder{};
// Zero means the table is not built yet.
int drawOrderCount = 0;

// Part of the pick's question, so a remembered pick does not outlive a Reset.
int resetCount = 0;
bool started = false;
DrawManager::ItemTest isPartyMember = nullptr;

// The item's screen rect reaches the clip (world pixels); touching an edge counts.
inline bool ReachesClip(const Rect& r, const Rect& clip) {
    return !(clip.bottom < r.top || clip.top > r.bottom || clip.right < r.left || clip.left > r.right);
}

// Turns an order entry into the grid slot it stands for now: with BaseX 60, window column 10 is
// slot 70 & 63 = 6. The entry must be below drawOrderCount.
inline int CellIndex(int entry, int& cx, int& cy) {
    const int offset = drawOrder[entry];
    cx = (DrawManager::BaseX() + (offset & (kCells - 1))) & (kCells - 1);
    cy = (DrawManager::BaseY() + (offset >> 6)) & (kCells - 1);
    return offset;
}

// How many entries ahead of its use a walk asks for a cell's span.
constexpr int kSpanPrefetchDistance = 16;

// The range check lets walks ask ahead past either end of the order.
inline void PrefetchSpanOf(int entry) {
    if (entry >= 0 && entry < drawOrderCount) {
        int cx = 0;
        int cy = 0;
        CellIndex(entry, cx, cy);
        DrawGrid::PrefetchSpan(cx, cy);
    }
}

// Whether no item of a cell of the given span reaches any of the rects.
inline bool MissesAll(DrawGrid::CellSpan span, const DrawGrid::StepRect* rects, int count) {
    // An unknown span proves nothing, so its cell has to be walked.
    if (!span.Known()) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        if (!span.Misses(rects[i])) {
            return false;
        }
    }
    return true;
}

void ClearClip(const Rect& clip) {
    const SpanTarget& t = GetSpanTarget();
    if (!t.pixels || clip.IsEmpty()) {
        return;
    }
    for (int yy = clip.top; yy < clip.bottom; ++yy) {
        // Signed, because the target's offset is negative for rects past the ring seam.
        const ptrdiff_t at = t.offset + static_cast<ptrdiff_t>(yy) * t.pitch + clip.left;
        const size_t count = static_cast<size_t>(clip.right - clip.left);
        // A row that does not fit wholly in the buffer is left alone. Comparing count with the
        // room that remains avoids a sum that could overflow.
        if (at >= 0 && static_cast<size_t>(at) <= t.limit && count <= t.limit - static_cast<size_t>(at)) {
            std::memset(t.pixels + at, 0, count * sizeof(uint16_t));
        }
    }
}

} // namespace

int DrawManager::cutoffZ = DrawManager::kNoCutoff;
int DrawManager::roofZ = DrawManager::kNoCutoff;
bool DrawManager::roofRecompute = false;
bool DrawManager::zLimitMode = false;
int DrawManager::zLimit = 0;
bool DrawManager::sliceDrawing = false;
// This pointer and onMobile do not own their items; ForgetItem clears them.
const CDrawItem* DrawManager::highlightedItem = nullptr;
const CDrawItem* DrawManager::onMobile = nullptr;
// The base masked to 0..63, as used for grid slots; lastBaseX and lastBaseY keep the full world
// position, which Scroll needs to measure distance.
int DrawManager::baseX = 0;
int DrawManager::baseY = 0;
int DrawManager::lastBaseX = DrawManager::kResetLastBase;
int DrawManager::lastBaseY = DrawManager::kResetLastBase;

void BuildDrawOrder() {
    if (drawOrderCount != 0) {
        return;
    }
    // Number the cells by diagonals, back to front; the inverse, filtered, is the order.
    static int number[kCells][kCells];
    int s = 0;
    // Fills the top row from the start and the bottom row from the end, as seeds for the two
    // halves. The top row gets 0, 2, 5, 9 and so on, the bottom row, from the right, 4095, 4093,
    // 4090.
    for (int i = 0; i < kCells; ++i) {
        number[0][i] = s;
        number[kCells - 1][kCells - 1 - i] = kCells * kCells - 1 - s;
        s += i + 2;
    }
    // Upper half, each row built on the one above. Cell (0,1) gets 0 + 1 = 1, between 0 at (0,0)
    // and 2 at (1,0), so a diagonal is numbered from its lower left end to its upper right.
    for (int dy = 1; dy < kCells - 1; ++dy) {
        for (int dx = 0; dx < kCells; ++dx) {
            if (dx + dy < kCells) {
                number[dy][dx] = number[dy - 1][dx] + dx + dy;
            }
        }
    }
    // Lower half, built upwards from the bottom row: cell (63,62) gets 4095 + 125 - 126 = 4094.
    for (int dy = kCells - 2; dy >= 1; --dy) {
        for (int dx = 0; dx < kCells; ++dx) {
            if (dx + dy >= kCells) {
                number[dy][dx] = number[dy + 1][dx] + dx + dy - 126;
            }
        }
    }
    std::vector<int> inverse(kCells * kCells, -1);
    for (int dy = 0; dy < kCells; ++dy) {
        for (int dx = 0; dx < kCells; ++dx) {
            const int n = number[dy][dx];
            if (n >= 0 && n < kCells * kCells) {
                inverse[static_cast<size_t>(n)] = dy * kCells + dx;
            }
        }
    }
    for (int offset : inverse) {
        if (offset < 0) {
            continue;
        }
        const int dx = offset & (kCells - 1);
        const int dy = offset >> 6;
        // Keeps the strict diamond of cells that can reach the game area; the count test guards
        // the fixed-size table.
        if (dx - dy > kMinDiagonalGap && dx - dy < kMaxDiagonalGap && dx + dy > kMinDiagonalSum &&
            dx + dy < kMaxDiagonalSum && drawOrderCount < kDrawOrderCount) {
            drawOrder[static_cast<size_t>(drawOrderCount++)] = static_cast<uint16_t>(offset);
        }
    }
}

const uint16_t* DrawOrder() {
    BuildDrawOrder();
    return drawOrder.data();
}

// Heads are simply set to null: no item is unlinked or released here. The spans describe the old
// contents, so they are forgotten too.
void DrawManager::Reset() {
    ++resetCount;
    NoteGridChange();
    BuildDrawOrder();
    for (int cy = 0; cy < kCells; ++cy) {
        for (int cx = 0; cx < kCells; ++cx) {
            DrawGrid::Head(cx, cy) = nullptr;
        }
    }
    DrawGrid::ForgetSpans();
    baseX = 0;
    baseY = 0;
    lastBaseX = kResetLastBase;
    lastBaseY = kResetLastBase;
}

void DrawManager::startup() {
    KVReport::message("DrawManager::startup: begin.\n");
    BuildDrawOrder();
    zLimitMode = false;
    started = true;
}

// Item rects are in world pixels, so the clip is shifted by the view scroll for the tests, while
// the items are given the screen clip. The span target must already be set for this rect.
void DrawManager::DrawRect(const Rect& screenClip) {
    BuildDrawOrder();
    const int sx = GraphicManager::projection.viewScrollX;
    const int sy = GraphicManager::projection.viewScrollY;
    const Rect world{screenClip.left + sx, screenClip.top + sy, screenClip.right + sx,
                     screenClip.bottom + sy};
    // Blanked first, so that a pixel no item covers in this mode ends as 0 instead of keeping its
    // old value.
    if (zLimitMode) {
        ClearClip(screenClip);
    }
    const DrawGrid::StepRect steps = DrawGrid::StepsOf(world);
    for (int i = 0; i < drawOrderCount; ++i) {
        PrefetchSpanOf(i + kSpanPrefetchDistance);
        int cx = 0;
        int cy = 0;
        CellIndex(i, cx, cy);
        if (DrawGrid::SpanOf(cx, cy).Misses(steps)) {
            continue;
        }
        // Head to tail is the drawing order within a cell; WalkPick goes through it from the tail.
        for (CDrawItem* item = DrawGrid::Head(cx, cy); item; item = item->cellNext) {
            if (!ReachesClip(item->rect, world)) {
                continue;
            }
            if (!item->IsHidden()) {
                item->Draw(screenClip);
            } else {
                item->DrawHidden(screenClip);
            }
        }
    }
}

// Rects drawn per walk of the grid; more are drawn in further walks.
constexpr int kRectsPerWalk = 64;

// Does the work of DrawRect for many clips in one walk. Items form the outer loop and clips the
// inner one, so back-to-front order holds inside each clip. Every clip has its own buffer offset;
// pixels, pitch and limit come from the current span target, which is restored at the end.
void DrawManager::DrawRects(const Rect* clips, const ptrdiff_t* offsets, int count) {
    if (!clips || !offsets || count <= 0) {
        return;
    }
    BuildDrawOrder();
    const SpanTarget saved = GetSpanTarget();
    SpanTarget target = saved;
    // Neighbouring draws often share an offset, so the target is set only when it differs.
    const auto useOffset = [&](ptrdiff_t offset) {
        if (target.offset != offset) {
            target.offset = offset;
            SetSpanTarget(target);
        }
    };
    const int sx = GraphicManager::projection.viewScrollX;
    const int sy = GraphicManager::projection.viewScrollY;
    for (int first = 0; first < count; first += kRectsPerWalk) {
        const int n = std::min(kRectsPerWalk, count - first);
        const Rect* screen = clips + first;
        const ptrdiff_t* offset = offsets + first;
        // The rects in world pixels and the box around them: an item that misses the box misses
        // every rect.
        Rect world[kRectsPerWalk];
        DrawGrid::StepRect worldSteps[kRectsPerWalk];
        Rect box{};
        for (int i = 0; i < n; ++i) {
            world[i] =
                Rect{screen[i].left + sx, screen[i].top + sy, screen[i].right + sx, screen[i].bottom + sy};
            worldSteps[i] = DrawGrid::StepsOf(world[i]);
            // The box starts from the first rect, not from the empty one, whose zeros would
            // stretch it to the world origin.
            box = i == 0 ? world[i]
                         : Rect{std::min(box.left, world[i].left), std::min(box.top, world[i].top),
                                std::max(box.right, world[i].right), std::max(box.bottom, world[i].bottom)};
            if (zLimitMode) {
                useOffset(offset[i]);
                ClearClip(screen[i]);
            }
        }
        const DrawGrid::StepRect boxSteps = DrawGrid::StepsOf(box);
        for (int e = 0; e < drawOrderCount; ++e) {
            PrefetchSpanOf(e + kSpanPrefetchDistance);
            int cx = 0;
            int cy = 0;
            CellIndex(e, cx, cy);
            const DrawGrid::CellSpan span = DrawGrid::SpanOf(cx, cy);
            // The box is the cheap test; the second catches cells that lie in the gaps between
            // scattered rects.
            if (span.Misses(boxSteps) || MissesAll(span, worldSteps, n)) {
                continue;
            }
            for (CDrawItem* item = DrawGrid::Head(cx, cy); item; item = item->cellNext) {
                if (!ReachesClip(item->rect, box)) {
                    continue;
                }
                for (int i = 0; i < n; ++i) {
                    if (!ReachesClip(item->rect, world[i])) {
                        continue;
                    }
                    useOffset(offset[i]);
                    if (!item->IsHidden()) {
                        item->Draw(screen[i]);
                    } else {
                        item->DrawHidden(screen[i]);
                    }
                }
            }
        }
    }
    SetSpanTarget(saved);
}

namespace {

// The last pick: what it was asked and what it found. Everything the walk reads besides the
// grid (whose changes bump the generation) is part of the question.
struct PickMemo {
    bool valid = false;
    uint64_t generation = 0;
    int px = 0;
    int py = 0;
    bool skipLand = false;
    int cutoffZ = 0;
    bool zLimitMode = false;
    int zLimit = 0;
    int resetCount = 0;
    // Not compared in Same, since px and py already include them with the scroll; NoteScreenChange
    // needs them to tell whether a change lies under the mouse.
    int screenX = 0;
    int screenY = 0;
    // Not owned. Null is an answer as well: a pick that hit nothing is remembered too.
    CDrawItem* found = nullptr;

    bool Same(const PickMemo& o) const {
        return valid && o.valid && generation == o.generation && px == o.px && py == o.py &&
               skipLand == o.skipLand && cutoffZ == o.cutoffZ && zLimitMode == o.zLimitMode &&
               zLimit == o.zLimit && resetCount == o.resetCount;
    }
};
PickMemo lastPick;

} // namespace

// Repeats the last answer while its question is unchanged. The remembered item is read to check
// that it is still linked and visible, so ForgetPick or ForgetItem has to be called before an item
// is destroyed.
CDrawItem* DrawManager::PickItemAt(int screenX, int screenY, bool skipLand) {
    BuildDrawOrder();
    const int px = screenX + GraphicManager::projection.viewScrollX;
    const int py = screenY + GraphicManager::projection.viewScrollY;
    PickMemo ask{true,       gridGeneration, px,         py,      skipLand, cutoffZ,
                 zLimitMode, zLimit,         resetCount, screenX, screenY,  nullptr};
    // The item found last time is looked at again: one hidden or taken out since is no answer.
    if (ask.Same(lastPick) &&
        (!lastPick.found || (lastPick.found->inDrawList && !lastPick.found->IsHidden()))) {
        return lastPick.found;
    }
    ask.found = WalkPick(px, py, skipLand);
    lastPick = ask;
    return ask.found;
}

// Takes world pixels and returns the first hit from front to back, or null. The draw order must
// have been built, or the loop has nothing to walk.
CDrawItem* DrawManager::WalkPick(int px, int py, bool skipLand) {
    const int stepX = DrawGrid::StepOf(px);
    const int stepY = DrawGrid::StepOf(py);
    for (int i = drawOrderCount - 1; i >= 0; --i) {
        PrefetchSpanOf(i - kSpanPrefetchDistance);
        int cx = 0;
        int cy = 0;
        CellIndex(i, cx, cy);
        if (DrawGrid::SpanOf(cx, cy).MissesPoint(stepX, stepY)) {
            continue;
        }
        // A cell stores only its head, so the tail is searched for before going backwards.
        CDrawItem* tail = DrawGrid::Head(cx, cy);
        while (tail && tail->cellNext) {
            tail = tail->cellNext;
        }
        for (CDrawItem* item = tail; item; item = item->cellPrev) {
            const Rect& r = item->rect;
            // Right and bottom edges are outside here, unlike in ReachesClip, where touching
            // counts.
            if (px < r.left || px >= r.right || py < r.top || py >= r.bottom) {
                continue;
            }
            if (item->IsHidden() || item->IsBigMobComponent() || item->IsMissile()) {
                continue;
            }
            if (item->IsLand() && (skipLand || (zLimitMode && item->z > zLimit))) {
                continue;
            }
            // The rect test has passed, so the item itself decides whether the point hits it.
            if (item->HitTest(px, py)) {
                return item;
            }
        }
    }
    return nullptr;
}

// Rects of neighbouring land tiles can overlap, so all those holding the point are compared and
// the nearest centre wins, by horizontal plus vertical distance. For {0,0,44,44} and the point
// (30,20) that is 8 + 2 = 10. On a tie the tile met first stays. Hidden state and z limit are not
// considered.
CDrawItem* DrawManager::PickLandTileAt(int screenX, int screenY) {
    BuildDrawOrder();
    const int px = screenX + GraphicManager::projection.viewScrollX;
    const int py = screenY + GraphicManager::projection.viewScrollY;
    const int stepX = DrawGrid::StepOf(px);
    const int stepY = DrawGrid::StepOf(py);
    CDrawItem* best = nullptr;
    int bestDistance = 0;
    for (int i = drawOrderCount - 1; i >= 0; --i) {
        int cx = 0;
        int cy = 0;
        CellIndex(i, cx, cy);
        if (DrawGrid::SpanOf(cx, cy).MissesPoint(stepX, stepY)) {
            continue;
        }
        for (CDrawItem* item = DrawGrid::Head(cx, cy); item; item = item->cellNext) {
            const Rect& r = item->rect;
            if (!item->IsLand() || px < r.left || px >= r.right || py < r.top || py >= r.bottom) {
                continue;
            }
            const int d = std::abs(px - (r.left + r.right) / 2) + std::abs(py - (r.top + r.bottom) / 2);
            if (!best || d < bestDistance) {
                best = item;
                bestDistance = d;
            }
        }
    }
    return best;
}

// Returns the tail of the cell's chain, which is drawn last, or null for an empty cell.
CDrawItem* DrawManager::GetTopItemInCell(int x, int y) {
    CDrawItem* item = DrawGrid::Cell(x, y);
    while (item && item->cellNext) {
        item = item->cellNext;
    }
    return item;
}

// Computes an item's projection, draw key and screen rect from its position, then links it. An
// item that is already linked is taken out first. cellX and cellY are the caller's variables and
// come back as the cell really used.
void DrawManager::InsertInCell(CDrawItem* item, int& cellX, int& cellY) {
    if (!item) {
        return;
    }
    if (item->inDrawList) {
        item->RemoveFromDrawList();
    }
    item->column = item->x - item->y + kProjectionColumnOffset;
    item->row = item->x + item->y;
    item->drawKey = item->ComputeDrawKey();
    item->inDrawList = true;
    item->ComputeScreenRect();
    item->inDrawList = false;
    // Moves the item along its diagonal: x grows by what y loses, so the sum stays. An offset of 1
    // turns (10,20) into (11,19).
    cellX += item->CellOffset();
    cellY -= item->CellOffset();
    item->LinkIntoCell(cellX, cellY, false);
    // Marked after linking; a hidden item marks nothing.
    if (!item->IsHidden()) {
        DirtyRect(item->ScreenRectOnView());
    }
}

// Empties one grid slot apart from statics and preview pieces. Removed items are released, except
// the player, who is put back, and party members, who stay alive but unlinked.
void DrawManager::PurgeCell(int cellX, int cellY) {
    NoteGridChange();
    CDrawItem* player = nullptr;
    // One purged item at a time, looked up from the head again: a removal may release slices
    // (of tall figures) that follow in the same cell.
    for (;;) {
        CDrawItem* item = DrawGrid::Head(cellX, cellY);
        // Statics and preview pieces stay; everything else goes.
        while (item && !(item->IsLand() || item->IsDynamic() || !item->IsObject())) {
            item = item->cellNext;
        }
        if (!item) {
            break;
        }
        // Unlinked before its fate is decided, so that the next search from the head does not meet
        // it again.
        item->RemoveFromDrawList();
        if (item->IsPlayer()) {
            player = item;
        } else if (item->IsMobile() && isPartyMember && isPartyMember(item)) {
            // kept, unlinked, for its status bar
        } else {
            item->Release();
        }
    }
    // The player goes back only after the loop; added inside it, he could land in this same cell
    // and be purged without end.
    if (player) {
        InvalidateAll();
        player->AddToDrawList();
    }
}

void DrawManager::PurgeAll() {
    for (int cy = 0; cy < kCells; ++cy) {
        for (int cx = 0; cx < kCells; ++cx) {
            PurgeCell(cx, cy);
        }
    }
}

// Moves the window to a new centre and empties the slots whose world cells change; it does not
// fill them. Returns true when the whole window was purged, false when just a strip was or nothing
// moved.
bool DrawManager::Scroll(int centreX, int centreY) {
    NoteGridChange();
    const int newX = centreX - kWindowHalf;
    const int newY = centreY - kWindowHalf;
    if (newX == lastBaseX && newY == lastBaseY) {
        return false;
    }
    // Runs only if the old centre lay left of the wrap width. The old base is moved to the other
    // side of the edge so that a step across it stays short: from 5060 to -10 the old base becomes
    // -60, a distance of 50 instead of 5070.
    if (lastBaseX + kWindowHalf < kWrapWidth) {
        if (lastBaseX >= kCrossX && newX < 0) {
            lastBaseX -= kWrapWidth;
        } else if (lastBaseX < 0 && newX > kCrossX) {
            lastBaseX += kWrapWidth;
        }
        if (lastBaseY >= kCrossY && newY < 0) {
            lastBaseY -= kWrapHeight;
        } else if (lastBaseY < 0 && newY > kCrossY) {
            lastBaseY += kWrapHeight;
        }
    }
    // At 64 or more cells along either axis the two windows share nothing.
    const bool purgedAll = std::abs(newX - lastBaseX) >= kCells || std::abs(newY - lastBaseY) >= kCells;
    if (purgedAll) {
        for (int cx = 0; cx < kCells; ++cx) {
            for (int cy = 0; cy < kCells; ++cy) {
                PurgeCell(cx, cy);
            }
        }
    } else {
        // Leaving and entering columns share slots, so one range serves both directions. Between
        // bases 100 and 103, columns 100 to 102 and 164 to 166 both use slots 36 to 38.
        const int fromX = newX > lastBaseX ? lastBaseX : newX;
        const int toX = newX > lastBaseX ? newX : lastBaseX;
        for (int column = fromX; column < toX; ++column) {
            for (int cy = 0; cy < kCells; ++cy) {
                PurgeCell(column & (kCells - 1), cy);
            }
        }
        const int fromY = newY > lastBaseY ? lastBaseY : newY;
        const int toY = newY > lastBaseY ? newY : lastBaseY;
        for (int rowY = fromY; rowY < toY; ++rowY) {
            for (int cx = 0; cx < kCells; ++cx) {
                PurgeCell(cx, rowY & (kCells - 1));
            }
        }
    }
    lastBaseX = newX;
    lastBaseY = newY;
    // The mask also brings negative bases into range: -10 becomes 54.
    baseX = newX & (kCells - 1);
    baseY = newY & (kCells - 1);
    return purgedAll;
}

// A change that covers the last picked screen point makes the remembered pick stale; changes
// elsewhere leave it usable, which spares a walk. DirtyRect calls this for each rect it is given.
void DrawManager::NoteScreenChange(const Rect& r) {
    if (lastPick.valid && lastPick.screenX >= r.left && lastPick.screenX < r.right &&
        lastPick.screenY >= r.top && lastPick.screenY < r.bottom) {
        NoteGridChange();
    }
}

// Drops the remembered pick if it is this item, so the pointer is not read after the item is gone.
void DrawManager::ForgetPick(const CDrawItem* item) {
    if (item && lastPick.found == item) {
        lastPick.valid = false;
    }
}

// Clears the pick, the highlight and onMobile wherever they refer to this item; other references
// are left alone.
void DrawManager::ForgetItem(const CDrawItem* item) {
    ForgetPick(item);
    if (highlightedItem == item) {
        highlightedItem = nullptr;
    }
    if (onMobile == item) {
        onMobile = nullptr;
    }
}

// Null is allowed: PurgeCell then releases every mobile it removes except the player.
void DrawManager::SetPurgeHooks(ItemTest partyMember) {
    isPartyMember = partyMember;
}

int DrawManager::ResetCount() {
    return resetCount;
}

bool DrawManager::IsStarted() {
    return started;
}

// Restores counters, modes, cut-offs and the base, but leaves the grid and the built draw order as
// they are.
void DrawManager::ResetForTests() {
    resetCount = 0;
    started = false;
    cutoffZ = kNoCutoff;
    roofZ = kNoCutoff;
    roofRecompute = false;
    zLimitMode = false;
    zLimit = 0;
    sliceDrawing = false;
    baseX = 0;
    baseY = 0;
    lastBaseX = kResetLastBase;
    lastBaseY = kResetLastBase;
    isPartyMember = nullptr;
    highlightedItem = nullptr;
    onMobile = nullptr;
}
