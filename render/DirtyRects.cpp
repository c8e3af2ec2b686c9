/*
 * Collects the changed rects of the game area as disjoint pieces and redraws them in batches
 * through the render hooks. Marks go through DirtyRect, which clips them and splits them at the
 * ring seam, then through DirtyRect_Internal, which cuts away what is already listed. Scrolling
 * moves the ring start instead of pixels, shifts the listed rects along and marks the strips that
 * come into view. A list that overflows turns into one full redraw. All functions share one static
 * DirtyState and BackBuffer::ringStart, so the ring start must not change without the list being
 * shifted or emptied.
 */
#include "render/DirtyRects.h"

#include <algorithm>
#include <cstring>

#include "app/KVReport.h"
#include "app/Settings.h"
#include "render/BackBuffer.h"
#include "render/DrawManager.h"
#include "render/FrameDamage.h"
#include "render/GraphicManager.h"
#include "render/RenderHooks.h"
#include "render/StaticArt.h"

namespace {

// Only the first count entries of list are meaningful.
struct DirtyState {
    Rect list[kDirtyListSize];
    int count = 0;
    // While set, the list already covers the whole game area, so further marks and scrolls are
    // ignored until RenderWorld clears it.
    bool fullRedrawPending = false;
    bool largeCapacity = false;
};

DirtyState& State() {
    static DirtyState state;
    return state;
}

int GameWidth() {
    return GraphicManager::getGameplayWindowPixelWidth();
}
int GameHeight() {
    return GraphicManager::getGameplayWindowPixelHeight();
}
// Falls back on the game width when the buffer reports no positive pitch, so the seam arithmetic
// does not divide by that value.
size_t Pitch() {
    const int pitch = BackBuffer::Pitch();
    return static_cast<size_t>(pitch > 0 ? pitch : GameWidth());
}
size_t BufferSize() {
    return BackBuffer::Size();
}

void Insert(const Rect& r) {
    DirtyRect_Internal(&r);
}

// Sets game-area pixels of a rect to 0, following the ring.
void ClearGameRect(int left, int top, int right, int bottom) {
    uint16_t* buffer = BackBuffer::Pixels();
    const size_t size = BufferSize();
    if (!buffer || size == 0) {
        return;
    }
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, GameWidth());
    bottom = std::min(bottom, GameHeight());
    const size_t pitch = Pitch();
    for (int y = top; y < bottom; ++y) {
        // The modulo finds the row's first pixel in the ring; the inner loop then wraps by hand,
        // because a row may run over the buffer's end.
        size_t offset =
            (BackBuffer::ringStart + static_cast<size_t>(y) * pitch + static_cast<size_t>(left)) % size;
        for (int x = left; x < right; ++x) {
            buffer[offset] = 0;
            if (++offset == size) {
                offset = 0;
            }
        }
    }
}

} // namespace

// With the ring start at 0 the seam equals the buffer size, so the whole buffer lies on one side.
// With 307200 pixels and a ring start of 1000 it is 306200.
size_t RingSeam() {
    const size_t size = BufferSize();
    return size == 0 ? 0 : size - BackBuffer::ringStart;
}

int DirtyRectCount() {
    return State().count;
}

// The index is not checked; it must be below DirtyRectCount(). The reference points into the live
// list, whose entries change with scrolling and new marks.
const Rect& DirtyRectAt(int index) {
    return State().list[index];
}

bool FullRedrawPending() {
    return State().fullRedrawPending;
}

void SetDirtyLargeCapacity(bool on) {
    State().largeCapacity = on;
}

void ResetDirtyRects() {
    DirtyState& s = State();
    s.count = 0;
    s.fullRedrawPending = false;
    s.largeCapacity = false;
}

void DirtyRect(const Rect& rect) {
    DirtyRect(&rect);
}

// The pick is told of the change before any early return, since it can go stale even when the rect
// is not listed. During a death fade or a pending full redraw nothing is added.
void DirtyRect(const Rect* rect) {
    if (!rect) {
        KVReport::error("DirtyRect: r == 0\n");
        return;
    }
    // What changes on the screen may change what lies under the mouse.
    DrawManager::NoteScreenChange(*rect);
    DirtyState& s = State();
    if (s.fullRedrawPending || GraphicManager::DeathFadeRunning()) {
        return;
    }
    const int width = GameWidth();
    const int height = GameHeight();
    if (rect->left >= width || rect->right <= 0 || rect->top >= height || rect->bottom <= 0) {
        return;
    }
    Rect r = *rect;
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, width);
    r.bottom = std::min(r.bottom, height);
    if (r.IsEmpty()) {
        return;
    }
    const size_t pitch = Pitch();
    const size_t seam = RingSeam();
    const size_t first = static_cast<size_t>(r.top) * pitch + static_cast<size_t>(r.left);
    const size_t last = static_cast<size_t>(r.bottom - 1) * pitch + static_cast<size_t>(r.right - 1);
    // Game-area offsets grow along rows, so if the first and last pixel lie on the same side of
    // the seam, the whole rect does.
    if (BufferSize() == 0 || (first < seam) == (last < seam)) {
        Insert(r);
        return;
    }
    const int seamRow = static_cast<int>(seam / pitch);
    const int seamCol = static_cast<int>(seam % pitch);
    // The seam cuts through the rect's columns, so its left part changes sides one row later than
    // its right part. With pitch 640 and seam 306200 (row 478, column 280), {200,470,300,480}
    // becomes {200,470,280,479}, {280,470,300,478}, {280,478,300,480} and {200,479,280,480}.
    // Pieces that come out empty are dropped by DirtyRect_Internal.
    if (r.left < seamCol && seamCol < r.right) {
        Insert(Rect{r.left, r.top, seamCol, seamRow + 1});
        Insert(Rect{seamCol, r.top, r.right, seamRow});
        Insert(Rect{seamCol, seamRow, r.right, r.bottom});
        Insert(Rect{r.left, seamRow + 1, seamCol, r.bottom});
        return;
    }
    // Here the rect's part of the seam row lies on one side: past the seam when the seam column is
    // at or left of the rect, before it otherwise. Two pieces are enough.
    const int splitRow = seamCol <= r.left ? seamRow : seamRow + 1;
    Insert(Rect{r.left, r.top, r.right, splitRow});
    Insert(Rect{r.left, splitRow, r.right, r.bottom});
}

// Keeps the list disjoint by recursion: only the parts of the new rect outside the first
// overlapping entry are inserted, and each part is tested against the whole list again. A rect
// lying inside an entry adds nothing.
void DirtyRect_Internal(const Rect* rect) {
    if (!rect) {
        KVReport::error("DirtyRect_Internal: r == 0\n");
        return;
    }
    DirtyState& s = State();
    if (s.fullRedrawPending) {
        return;
    }
    const Rect r = *rect;
    if (r.left >= GameWidth() || r.right <= 0 || r.top >= GameHeight() || r.bottom <= 0 ||
        r.right <= r.left || r.bottom <= r.top) {
        return;
    }
    // Tested before the overlap search, so at a full list even a rect that is already covered asks
    // for a full redraw.
    const int capacity = s.largeCapacity ? kDirtyListSize : kDirtyUsableCapacity;
    if (s.count >= capacity) {
        InvalidateAll();
        return;
    }
    for (int i = 0; i < s.count; ++i) {
        // A copy, because inserting a piece can overflow the list and have InvalidateAll rewrite
        // it.
        const Rect q = s.list[i];
        if (!RectsOverlap(r, q)) {
            continue;
        }
        // The side pieces take just the rows shared with q, the top and bottom pieces the full
        // width, so the four do not overlap. With q {10,10,20,20} and r {5,5,25,25} they are
        // {5,10,10,20}, {20,10,25,20}, {5,5,25,10} and {5,20,25,25}.
        if (r.left < q.left) {
            Insert(Rect{r.left, std::max(r.top, q.top), q.left, std::min(r.bottom, q.bottom)});
        }
        if (q.right < r.right) {
            Insert(Rect{q.right, std::max(r.top, q.top), r.right, std::min(r.bottom, q.bottom)});
        }
        if (r.top < q.top) {
            Insert(Rect{r.left, r.top, r.right, q.top});
        }
        if (q.bottom < r.bottom) {
            Insert(Rect{r.left, q.bottom, r.right, r.bottom});
        }
        return;
    }
    s.list[s.count++] = r;
}

void InvalidateAll() {
    DrawManager::NoteGridChange();
    DirtyState& s = State();
    if (s.fullRedrawPending || GraphicManager::DeathFadeRunning()) {
        return;
    }
    // The ring goes back to 0 before the full rect is marked, so that rect is not split at an old
    // seam.
    BackBuffer::SetRingStart(0);
    s.count = 0;
    DirtyRect(Rect{0, 0, GameWidth(), GameHeight()});
    // Set after the DirtyRect call, which would otherwise return without listing the rect.
    s.fullRedrawPending = true;
    if (uint16_t* buffer = BackBuffer::Pixels()) {
        std::memset(buffer, 0, BufferSize() * sizeof(uint16_t));
    }
    FrameDamage::MarkAll();
}

// The flag is dropped first because InvalidateAll does nothing while a full redraw is pending.
void ResetAndInvalidateAll() {
    State().fullRedrawPending = false;
    InvalidateAll();
}

// Positive dx and dy move the picture right and down. The strips pushed out are cleared before the
// ring start moves, since their pixels reappear at the opposite edge.
void ScrollBackBuffer(int dx, int dy) {
    DrawManager::NoteGridChange();
    DirtyState& s = State();
    if (s.fullRedrawPending) {
        return;
    }
    const int width = GameWidth();
    const int height = GameHeight();
    // The strips that leave the game area are cleared.
    int rowTop = 0;
    int rowBottom = height;
    if (dy > 0) {
        ClearGameRect(0, height - dy, width, height);
        rowBottom = height - dy;
    } else if (dy < 0) {
        ClearGameRect(0, 0, width, -dy);
        rowTop = -dy;
    }
    if (dx > 0) {
        ClearGameRect(width - dx, rowTop, width, rowBottom);
    } else if (dx < 0) {
        ClearGameRect(0, rowTop, -dx, rowBottom);
    }
    const size_t size = BufferSize();
    if (size != 0) {
        const long long n = static_cast<long long>(size);
        long long start = static_cast<long long>(BackBuffer::ringStart) - dx -
                          static_cast<long long>(dy) * static_cast<long long>(Pitch());
        // The remainder of a negative number is zero or negative, so it is lifted back into range:
        // scrolling down one row of 640 from start 0 gives -640, then 306560 in a buffer of
        // 307200.
        start %= n;
        if (start < 0) {
            start += n;
        }
        BackBuffer::SetRingStart(static_cast<size_t>(start));
    }
    // Listed rects follow the picture and keep covering the same buffer pixels, so they need no
    // new split. One pushed wholly outside becomes empty and RenderWorld skips it.
    for (int i = 0; i < s.count; ++i) {
        Rect& r = s.list[i];
        r.left = std::max(r.left + dx, 0);
        r.right = std::min(r.right + dx, width);
        r.top = std::max(r.top + dy, 0);
        r.bottom = std::min(r.bottom + dy, height);
    }
}

void ScrollView(int dx, int dy) {
    ScrollBackBuffer(dx, dy);
    if (State().fullRedrawPending) {
        return;
    }
    const int width = GameWidth();
    const int height = GameHeight();
    // The vertical strip takes the full height and the horizontal one leaves out their shared
    // corner. In an 800 x 600 area, dx = -44 and dy = 22 mark {756,0,800,600} and {0,0,756,22}.
    if (dx < 0) {
        DirtyRect(Rect{width + dx, 0, width, height});
        if (dy < 0) {
            DirtyRect(Rect{0, height + dy, width + dx, height});
        } else if (dy > 0) {
            DirtyRect(Rect{0, 0, width + dx, dy});
        }
    } else if (dx > 0) {
        DirtyRect(Rect{0, 0, dx, height});
        if (dy > 0) {
            DirtyRect(Rect{dx, 0, width, dy});
        } else if (dy < 0) {
            DirtyRect(Rect{dx, height + dy, width, height});
        }
    } else if (dy > 0) {
        DirtyRect(Rect{0, 0, width, dy});
    } else if (dy < 0) {
        DirtyRect(Rect{0, height + dy, width, height});
    }
}

// Dirty entries drawn per batch of RenderWorld.
constexpr int kRenderBatch = 64;

// The preview is shown before the list is read, so the rects it marks belong to this pass. The
// caller's span target is put back at the end.
void RenderWorld() {
    RenderHooks& hooks = Hooks();
    const bool preview = hooks.MultiPreviewActive && hooks.MultiPreviewActive();
    if (preview && hooks.ShowMultiPreviewUnderMouse) {
        hooks.ShowMultiPreviewUnderMouse();
    }
    DirtyState& s = State();
    const SpanTarget saved = GetSpanTarget();
    const size_t pitch = Pitch();
    const size_t seam = RingSeam();
    const ptrdiff_t start = static_cast<ptrdiff_t>(BackBuffer::ringStart);
    const ptrdiff_t size = static_cast<ptrdiff_t>(BufferSize());
    // Entries are clamped to the game area and to the back buffer: a game area larger than the
    // client (800 x 600 in a 640 x 480 window) is drawn only where the buffer has pixels, so no
    // row runs into the next one or past the buffer's end.
    const int drawWidth = std::min(GameWidth(), BackBuffer::Pitch());
    const int drawHeight = std::min(GameHeight(), BackBuffer::Rows());
    SpanTarget target;
    target.pixels = BackBuffer::Pixels();
    target.pitch = static_cast<int>(pitch);
    target.limit = BufferSize();
    // The entries are drawn in batches, one walk of the draw grid each; rectangles added while
    // drawing are drawn by the next batch of the same pass.
    Rect rects[kRenderBatch];
    ptrdiff_t offsets[kRenderBatch];
    int next = 0;
    while (next < s.count) {
        int n = 0;
        for (; next < s.count && n < kRenderBatch; ++next) {
            Rect r = s.list[next];
            r.left = std::max(r.left, 0);
            r.top = std::max(r.top, 0);
            r.right = std::min(r.right, drawWidth);
            r.bottom = std::min(r.bottom, drawHeight);
            if (r.IsEmpty()) {
                continue;
            }
            const size_t first = static_cast<size_t>(r.top) * pitch + static_cast<size_t>(r.left);
            rects[n] = r;
            // One offset serves a whole entry because none crosses the seam. Past the seam it is
            // negative: start 1000 in 307200 pixels gives -306200, so row 479 at pitch 640 begins
            // at pixel 360.
            offsets[n] = first < seam ? start : start - size;
            ++n;
        }
        if (n == 0) {
            break;
        }
        if (hooks.DrawRects) {
            target.offset = offsets[0];
            SetSpanTarget(target);
            hooks.DrawRects(rects, offsets, n);
        } else if (hooks.DrawRect) {
            for (int i = 0; i < n; ++i) {
                target.offset = offsets[i];
                SetSpanTarget(target);
                hooks.DrawRect(rects[i]);
            }
        }
        // Lighting waits until the whole batch is drawn, so that it is laid over finished pixels.
        for (int i = 0; i < n; ++i) {
            target.offset = offsets[i];
            SetSpanTarget(target);
            FrameDamage::MarkGameArea(rects[i]);
            if (settings.ColoredLighting) {
                if (hooks.CompositeLightsColored) {
                    hooks.CompositeLightsColored(rects[i]);
                }
            } else if (hooks.CompositeLightsMono) {
                hooks.CompositeLightsMono(rects[i]);
            }
        }
    }
    SetSpanTarget(saved);
    // Cleared before the preview is hidden, so that the marks made by hiding it are kept for the
    // next pass.
    s.fullRedrawPending = false;
    s.count = 0;
    if (preview) {
        // Hiding may mark many small rects; the larger limit lets up to 1024 entries gather before
        // a full redraw takes over.
        s.largeCapacity = true;
        if (hooks.HideMultiPreview) {
            hooks.HideMultiPreview();
        }
        s.largeCapacity = false;
    }
}
