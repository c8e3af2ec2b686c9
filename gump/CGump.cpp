/*
 * Places, links, hit-tests, draws and tears down gumps as a tree. Siblings are linked front to
 * back, from pFirstChild inside a parent or from CGumpManager::pHead at the top level, so hit
 * tests walk forward and drawing walks back from the tail. Positions are relative to the parent,
 * and the two coordinate conversions sum them up the pParent chain. Walks check a gump with
 * IsLiveGump or CheckGump before following its links, and stop at a bad one. The destructor needs
 * those links until its end, so it clears the shared CGumpManager pointers and deletes the
 * children before it calls Unlink.
 */
#include "gump/CGump.h"

#include "app/KVReport.h"
#include "app/ShellState.h"
#include "gump/CButtonGump.h"
#include "gump/CDragGump.h"
#include "gump/CGumpManager.h"
#include "gump/CResizeGump.h"
#include "gump/CWaitingGump.h"
#include "gump/GumpHooks.h"
#include "gump/GumpScreen.h"
#include "gump/MouseManager.h"
#include "render/BackBuffer.h"
#include "render/FramePresentation.h"
#include "render/GumpArt.h"

#include <algorithm>

namespace {

// At least this much of a clamped gump stays on the screen on each axis.
constexpr int kClampVisible = 50;

const char* const kBreakOut = "breaking out of loop.";

// The game view's top-left corner in the client area.
void GameViewOffset(int& ox, int& oy) {
    const DisplayState& d = Display();
    ox = d.viewScrollX;
    oy = d.viewScrollY;
}

// The offsets summed over the gump and its ancestors, and whether one is game-view relative.
void SumOffsets(const CGump* gump, const char* operation, int& sx, int& sy) {
    sx = 0;
    sy = 0;
    bool gameView = false;
    for (const CGump* g = gump; g; g = g->pParent) {
        if (!CheckGump(g, operation, "pGump", kBreakOut)) {
            break;
        }
        sx += g->x;
        sy += g->y;
        gameView = gameView || g->IsGameViewRelative();
    }
    // Added once, however many ancestors are game-view relative. A child at (5, 5) in such a
    // parent at (100, 40), with the view at (8, 20), comes to (113, 65).
    if (gameView) {
        int ox = 0;
        int oy = 0;
        GameViewOffset(ox, oy);
        sx += ox;
        sy += oy;
    }
}

} // namespace

// The order counts: ValidationWord reads through the pointer, so it is asked only after the null
// test and IsLive have passed.
bool IsLiveGump(const CGump* gump) {
    return gump && CValidatedObject::IsLive(gump) &&
           gump->ValidationWord() == MemoryManager::VALID_OBJECT_BIT_PATTERN;
}

// Only reports; the consequence is just text for the message, and the caller has to carry it out
// itself.
bool CheckGump(const CGump* gump, const char* operation, const char* name, const char* consequence) {
    if (IsLiveGump(gump)) {
        return true;
    }
    KVReport::error("%s: either pointer '%s' is not valid, or the data it points to is not valid. %s\n",
                    operation, name, consequence);
    return false;
}

CGump::CGump() = default;

// The pitch is the width rounded up to a multiple of 8: 101 gives 104, and 104 stays 104. The
// parent is not linked here. Both saved places start at (x, y), so minimizing has a valid position
// even if none was ever set.
CGump::CGump(int x, int y, CGump* parent, CObj* owner, int frameCount, int width, int height)
    : numFrames(frameCount), pitch((width + 7) & ~7), width(width), height(height), x(x), y(y), pOwner(owner),
      restoreX(x), restoreY(y), miniX(x), miniY(y) {
    (void)parent;
    // A negative count would become a huge size_t, hence the max. The slots are null until
    // CreateFrame fills them.
    pFrames.resize(static_cast<size_t>(std::max(frameCount, 0)));
    const GumpHooks& hooks = GetGumpHooks();
    if (owner && hooks.ownerIsPlayer && hooks.ownerIsPlayer(owner)) {
        // From here on HitTest goes by the pixels of gump art 0 instead of the current frame,
        // because it takes any value from 0 up as art.
        gumpArt = 0;
    }
}

// pNext, pPrev and pParent must stay intact until step 8, since the steps before it read them.
// Derived parts are already gone, so virtual calls on this gump reach CGump's own versions.
CGump::~CGump() {
    // 1. The minimized-arrangement slot belongs to the window code that hands it out.
    if (const GumpHooks& hooks = GetGumpHooks(); hooks.gumpDestroyed) {
        hooks.gumpDestroyed(this);
    }
    // 2. The manager's iteration cursors step past this gump.
    if (CGumpManager::pSafeNext == this) {
        CGumpManager::pSafeNext = pNext;
    }
    if (CGumpManager::pUpdateNext == this) {
        CGumpManager::pUpdateNext = pNext;
    }
    // 3. Capture, hover and every manager pointer that names this gump.
    MouseManager::ReleaseCaptureOf(this);
    // Holds the addresses of the pointers so that one loop can null them. A new manager pointer
    // that can name a gump belongs here too, or it would dangle; pFocus is left out because step 4
    // ends it through ClearFocus.
    CGump** const pointers[] = {
        &CGumpManager::mouseonGump, &CGumpManager::pHoverGump,       &CGumpManager::helpTextGump,
        &CGumpManager::pToolTip,    &CGumpManager::pModal,           &CGumpManager::pOptionsGump,
        &CGumpManager::pRadarGump,  &CGumpManager::pPointerGump,     &CGumpManager::pGMChatGump,
        &CGumpManager::pWebGump,    &CGumpManager::pMessageListGump, &CGumpManager::pPartyChatGump};
    for (CGump** p : pointers) {
        if (*p == this) {
            *p = nullptr;
        }
    }
    // A resize outline that follows this gump lets go of it.
    CResizeGump::ForgetTarget(this);
    // The held item's picture stops marking a layer of this paperdoll.
    CDragGump::ForgetGump(this);
    if (pParent && IsLiveGump(pParent) && pParent->pPressedChild == this) {
        pParent->pPressedChild = nullptr;
    }
    // 4. The keyboard focus.
    if (CGumpManager::pFocus == this) {
        CGumpManager::ClearFocus();
    }
    // 5. Waiting boxes forget this gump as the one to show again and as their previous focus.
    for (CGump* g = CWaitingGump::LiveCount() > 0 ? CGumpManager::pHead : nullptr; g; g = g->pNext) {
        if (!IsLiveGump(g)) {
            break;
        }
        // This gump is still in the list at this point, so it has to be skipped.
        if (g != this && g->IsWaitingGump()) {
            static_cast<CWaitingGump*>(g)->ForgetGump(this);
        }
    }
    // 6. The owner forgets its open gump.
    const GumpHooks& hooks = GetGumpHooks();
    if (pOwner && hooks.ownerGumpDestroyed) {
        hooks.ownerGumpDestroyed(pOwner, this);
    }
    // 7. The children, front to back, without focus redraws.
    const bool wasQuitting = quitting.exchange(true);
    CGump* savedNext = CGumpManager::pSafeNext;
    // The loop moves on only because the child's destructor calls Unlink, which sets pFirstChild
    // to the next child. That works while this gump still counts as live, as Unlink tests the
    // parent first.
    while (pFirstChild) {
        CGump* child = pFirstChild;
        if (!IsLiveGump(child)) {
            KVReport::error(
                "CGump::~CGump: either pointer 'pChild' is not valid, or the data it points to is not "
                "valid. breaking out of loop.\n");
            // Nothing behind a bad link can be reached, so the list is dropped and the loop can
            // end.
            pFirstChild = nullptr;
            pLastChild = nullptr;
            break;
        }
        delete child; // unlinks itself
    }
    CGumpManager::pSafeNext = savedNext;
    // A nested destructor finds true and puts true back, so the flag returns to its earlier value
    // only when the outermost one gets here.
    quitting = wasQuitting;
    // 8. Out of the parent's or the manager's list.
    Unlink();
    // 9, 10: the frames go with the object; the validity stamp ends with CValidatedObject.
}

// A gump in the middle leaves both list ends alone, while a sole one sets both to null. The
// siblings are joined even if the parent is no longer live. With its links nulled at the end, a
// second call changes nothing.
void CGump::Unlink() {
    if (pParent) {
        CGump* parent = pParent;
        if (IsLiveGump(parent)) {
            if (parent->pFirstChild == this) {
                parent->pFirstChild = pNext;
            }
            if (parent->pLastChild == this) {
                parent->pLastChild = pPrev;
            }
        }
    } else {
        if (CGumpManager::pHead == this) {
            CGumpManager::pHead = pNext;
        }
        if (CGumpManager::pTail == this) {
            CGumpManager::pTail = pPrev;
        }
    }
    if (pPrev) {
        pPrev->pNext = pNext;
    }
    if (pNext) {
        pNext->pPrev = pPrev;
    }
    pNext = nullptr;
    pPrev = nullptr;
    pParent = nullptr;
}

// Takes a point local to this gump and returns the deepest gump hit, or null for a miss. The
// exclusion covers direct children only, as the recursion passes null.
CGump* CGump::GetGumpAt(int px, int py, CGump* exclude) {
    if (!HitTest(px, py)) {
        return nullptr;
    }
    int sx = px;
    int sy = py;
    // Going by way of the screen, rather than subtracting child->x, also gives the right point for
    // a child that is game-view relative when its parent is not.
    GumpToScreenCoords(this, sx, sy);
    for (CGump* child = pFirstChild; child; child = child->pNext) {
        if (!CheckGump(child, "CGump::GetGumpAt", "pGump", "returning FALSE.")) {
            return nullptr;
        }
        if (!child->visible || (child->page != 0 && child->page != page) || child == exclude) {
            continue;
        }
        // A minimized gump offers only its buttons with liveWhenMinimized set, an open one only
        // those without it. Other children are not filtered.
        if (child->IsButtonGump() &&
            (static_cast<CButtonGump*>(child)->liveWhenMinimized != 0) != (minimized != 0)) {
            continue;
        }
        int cx = sx;
        int cy = sy;
        ScreenToGumpCoords(child, cx, cy);
        if (child->HitTest(cx, cy)) {
            return child->GetGumpAt(cx, cy, nullptr);
        }
    }
    return this;
}

Rect CGump::ScreenRect() const {
    int sx = 0;
    int sy = 0;
    GumpToScreenCoords(this, sx, sy);
    return Rect{sx, sy, sx + width, sy + height};
}

void CGump::PreDraw(const Rect& clip) {
    if (!visible) {
        return;
    }
    const GumpScreen& screen = CurrentGumpScreen();
    Rect r = ScreenRect();
    // Taken before the clamp to the screen, so a child is compared with the whole gump and one
    // that merely lies off the screen along with it does not count as sticking out.
    const Rect own = r;
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, screen.width);
    r.bottom = std::min(r.bottom, screen.height);
    if (r.IsEmpty() || !RectsOverlap(r, clip)) {
        return;
    }
    Rect part;
    RectIntersect(r, clip, &part);
    drawn = 1;
    CGumpManager::SaveUnder(part);
    // Children that reach outside this gump would otherwise leave their pixels in the world.
    for (CGump* child = pFirstChild; child; child = child->pNext) {
        if (!IsLiveGump(child)) {
            break;
        }
        const Rect c = child->ScreenRect();
        if (c.left < own.left || c.top < own.top || c.right > own.right || c.bottom > own.bottom) {
            child->PreDraw(clip);
        }
    }
}

void CGump::Draw(const Rect& clip) {
    if (!visible) {
        return;
    }
    const Bitmap16* picture = Frame(curFrame);
    if (picture) {
        const Rect r = ScreenRect();
        // The gump may be larger than its picture; the smaller size keeps the blit from reading
        // past the pixels.
        const int w = std::min(width, static_cast<int>(picture->width));
        const int h = std::min(height, static_cast<int>(picture->height));
        BlitToGumpScreen(IsColorKeyed() ? SpanCopyOpaque : nullptr, picture->Pixels(), picture->width, w, h,
                         r.left, r.top, clip);
    }
    DrawChildren(clip, "CGump::Draw");
}

void CGump::DrawChildren(const Rect& clip, const char* method) {
    // Back to front, so that the children in front paint over those behind.
    for (CGump* child = pLastChild; child; child = child->pPrev) {
        if (!CheckGump(child, method, "pGump", kBreakOut)) {
            break;
        }
        child->Draw(clip);
    }
}

bool CGump::HitChildren(int px, int py) {
    for (CGump* child = pFirstChild; child; child = child->pNext) {
        if (!IsLiveGump(child)) {
            break;
        }
        if (child->visible && child->HitTest(px - child->x, py - child->y)) {
            return true;
        }
    }
    return false;
}

bool CGump::HitTest(int px, int py) {
    // Art from 0 up decides alone: its own size and nonzero pixels count, and width, height and
    // frames are ignored.
    if (gumpArt >= 0) {
        int w = 0;
        int h = 0;
        GetGumpArtSize(static_cast<uint32_t>(gumpArt), &w, &h);
        return px >= 0 && py >= 0 && px < w && py < h &&
               GetGumpArtPixel(static_cast<uint32_t>(gumpArt), px, py) != 0;
    }
    if (px < 0 || py < 0 || px >= width || py >= height) {
        return false;
    }
    // A gump without a picture shows nothing and is never hit.
    const Bitmap16* picture = Frame(curFrame);
    if (!picture) {
        return false;
    }
    // Without a color key the whole width by height is hit, even where the picture is smaller.
    if (!IsColorKeyed()) {
        return true;
    }
    // Contains comes first because the gump can be wider or taller than the picture that At reads.
    return picture->Contains(px, py) && picture->At(px, py) != 0;
}

void CGump::HandleLButtonDown(int, int) {}
void CGump::HandleLButtonUp(int, int) {}
void CGump::HandleRButtonDown(int, int) {}
void CGump::HandleRButtonUp(int, int) {}

void CGump::HandleMouseMove(int, int) {
    RestoreDefaultCursor(0);
}

void CGump::HandleMouseMoveAway() {
    MouseManager::SetCursorKind(0);
}

void CGump::HandleMouseDrag(int, int) {}
void CGump::HandleMouseTick() {}
void CGump::HandleScroll(int, int, CGump*) {}
void CGump::HandleScrollEnd(int, int, CGump*) {}
void CGump::Resize(int, int, int) {}
void CGump::RequestHelpAt(int, int) {}

int CGump::GetToolTipId(int, int) {
    return toolTipId != kNoToolTipOverride ? toolTipId : gumpArt;
}

void CGump::GumpToScreenCoords(const CGump* gump, int& px, int& py) {
    if (!gump) {
        return;
    }
    int sx = 0;
    int sy = 0;
    SumOffsets(gump, "CGump::GumpToScreenCoords", sx, sy);
    px += sx;
    py += sy;
}

// The inverse of GumpToScreenCoords: in the example of SumOffsets, (113, 65) gives (5, 5) again. A
// null gump leaves the point as it is.
void CGump::ScreenToGumpCoords(const CGump* gump, int& px, int& py) {
    if (!gump) {
        return;
    }
    int sx = 0;
    int sy = 0;
    SumOffsets(gump, "CGump::ScreenToGumpCoords", sx, sy);
    px -= sx;
    py -= sy;
}

// Returns the horizontal distance really moved, after clamping. A gump 200 wide on a 640 wide
// screen is kept between -150 and 590, so moving it by 30 from 580 returns 10.
int CGump::Move(int dx, int dy, bool clamp) {
    const int oldX = x;
    const int oldY = y;
    x += dx;
    y += dy;
    if (clamp) {
        const int w = minimized ? miniWidth : width;
        const int h = minimized ? miniHeight : height;
        // A gump smaller than kClampVisible uses its own size, which keeps it wholly on the
        // screen: 30 wide gives 0 to 610 on a 640 wide screen.
        const int m = std::min(w, kClampVisible);
        const int n = std::min(h, kClampVisible);
        const int screenW = BackBuffer::Pitch() > 0 ? BackBuffer::Pitch() : CurrentGumpScreen().width;
        const int screenH = BackBuffer::Rows() > 0 ? BackBuffer::Rows() : CurrentGumpScreen().height;
        x = std::max(std::min(x, screenW - m), m - w);
        y = std::max(std::min(y, screenH - n), n - h);
    }
    // The window's labels go the same way.
    const int movedX = x - oldX;
    const int movedY = y - oldY;
    if (movedX != 0 || movedY != 0) {
        // Labels move by the clamped distance, not by dx and dy, or they would drift away from a
        // window stopped at the edge.
        for (CGump* g = CGumpManager::pHead; g && IsLiveGump(g); g = g->pNext) {
            if (g != this && g->IsBarkGump() && g->AttachedWindow() == this) {
                g->x += movedX;
                g->y += movedY;
            }
        }
    }
    return movedX;
}

bool CGump::IsDescendantOf(const CGump* ancestor) const {
    for (const CGump* g = pParent; g; g = g->pParent) {
        if (!IsLiveGump(g)) {
            return false;
        }
        if (g == ancestor) {
            return true;
        }
    }
    return false;
}

void CGump::BringToFront(bool keepFocus) {
    if (IsCharCreationGump()) {
        return;
    }
    CGump* focus = CGumpManager::pFocus;
    // Only a focus gump that is a direct child of this one keeps the focus. This happens before
    // the test for being in front already, so a click on the front window can still clear it.
    if (!keepFocus && focus && focus->pParent != this) {
        CGumpManager::ClearFocus();
    }
    // References to the real list ends, so the relinking below serves a parent's children and the
    // top-level list alike.
    CGump*& head = pParent ? pParent->pFirstChild : CGumpManager::pHead;
    CGump*& tail = pParent ? pParent->pLastChild : CGumpManager::pTail;
    if (head == this) {
        return;
    }
    if (pPrev) {
        pPrev->pNext = pNext;
    }
    if (pNext) {
        pNext->pPrev = pPrev;
    }
    if (tail == this) {
        tail = pPrev;
    }
    pPrev = nullptr;
    pNext = head;
    if (head) {
        head->pPrev = this;
    }
    head = this;
    // Reached with no tail only when the list was empty; the gump then becomes both ends.
    if (!tail) {
        tail = this;
    }
    // The window's labels stay in front of it, in their order: raised from the back.
    if (!IsBarkGump()) {
        // With labels b1 and b2, the list W, A, b1, b2 becomes b2, W, A, b1 and then b1, b2, W, A,
        // so b1 stays in front of b2.
        CGump* g = CGumpManager::pTail;
        while (g && g != this && IsLiveGump(g)) {
            // Read before the raise, which sets g->pPrev to null and would end the walk early.
            CGump* before = g->pPrev;
            if (g->IsBarkGump() && g->AttachedWindow() == this) {
                g->BringToFront(false);
            }
            g = before;
        }
    }
    if (IsShopGump()) {
        if (CGump* bill = BillWindow(); bill && bill != this && IsLiveGump(bill)) {
            // Raised last so that it lands in front of the shop gump, and with keepFocus so that
            // the focus is not cleared on its account.
            bill->BringToFront(true);
        }
    }
}

void CGump::Minimize() {
    // A second call would otherwise store the minimized place as the one to restore.
    if (minimized) {
        return;
    }
    restoreX = x;
    restoreY = y;
    x = miniX;
    y = miniY;
    minimized = 1;
}

void CGump::Restore() {
    if (!minimized) {
        return;
    }
    miniX = x;
    miniY = y;
    x = restoreX;
    y = restoreY;
    minimized = 0;
}

Bitmap16* CGump::Frame(int i) const {
    if (i < 0 || static_cast<size_t>(i) >= pFrames.size()) {
        return nullptr;
    }
    return pFrames[static_cast<size_t>(i)].get();
}

// Replaces and frees any picture already in the slot, so pointers got earlier from Frame(i) are
// dead afterwards. The vector grows as needed, and slots skipped on the way stay null.
Bitmap16* CGump::CreateFrame(int i, int frameWidth, int frameHeight) {
    if (i < 0) {
        return nullptr;
    }
    if (static_cast<size_t>(i) >= pFrames.size()) {
        pFrames.resize(static_cast<size_t>(i) + 1);
        numFrames = static_cast<int>(pFrames.size());
    }
    // Clamped before the cast, which would wrap: 70000 becomes 65535 rather than 4464.
    pFrames[static_cast<size_t>(i)] =
        std::make_unique<Bitmap16>(static_cast<uint16_t>(std::clamp(frameWidth, 0, 0xFFFF)),
                                   static_cast<uint16_t>(std::clamp(frameHeight, 0, 0xFFFF)));
    return pFrames[static_cast<size_t>(i)].get();
}

// Goes by the size of frame 0, whatever curFrame and the gump's own width and height say.
bool HitTestFrameRect(const CGump* gump, int px, int py) {
    const Bitmap16* picture = gump->Frame(0);
    return picture && px >= 0 && py >= 0 && px < picture->width && py < picture->height;
}

bool HitTestFirstFramePixel(const CGump* gump, int px, int py) {
    // The rectangle test has to come first: it proves that frame 0 exists and holds the point
    // before At reads it.
    return HitTestFrameRect(gump, px, py) && gump->Frame(0)->At(px, py) != 0;
}

void CloseWindowCallback(CGump* window) {
    if (window && IsLiveGump(window)) {
        delete window;
    }
}
