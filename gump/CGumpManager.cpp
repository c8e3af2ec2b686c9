/*
 * Keeps the linked list of top-level windows and runs what acts on the whole list: opening by
 * kind, hit testing, drawing, updating, closing, keyboard focus and the modal box. The list runs
 * from pHead, in front, to pTail, at the back, so hit tests walk forward and drawing walks
 * backward. A frame saves the world pixels under the gumps, draws them, presents and then copies
 * the world back. Window classes and game queries come in through registered factories and hooks,
 * so these must be set before OpenGump can build the special kinds. The state is static and
 * startup resets it.
 */
#include "gump/CGumpManager.h"

#include "app/CUnicodeString.h"
#include "app/KVReport.h"
#include "app/Settings.h"
#include "app/ShellState.h"
#include "gump/CGump.h"
#include "gump/CWaitingGump.h"
#include "gump/Desktop.h"
#include "gump/GenericGump.h"
#include "gump/GumpHooks.h"
#include "gump/GumpScreen.h"
#include "gump/MouseManager.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "render/BackBuffer.h"
#include "render/DirtyRects.h"
#include "render/FrameDamage.h"
#include "render/FramePresentation.h"
#include "render/GumpArt.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

// Window kinds OpenGump knows by number.
constexpr int kKindJournal = 7;
constexpr int kKindStatus = 8;
constexpr int kKindPaperdoll = 10;
constexpr int kKindShop = 48;
constexpr int kKindStack = 49;
constexpr int kKindOptions = 5000;
constexpr int kKindOptionsSecondArt = 5001;
constexpr int kKindRadarSmall = 5010;
constexpr int kKindRadarLarge = 5011;
// Container windows cascade by this step and keep this margin from the screen's edges.
constexpr int kCascadeStep = 16;
constexpr int kCascadeStart = 16;
// The buy window's place and the stack window's offset from the mouse.
constexpr int kShopX = 150;
constexpr int kShopY = 5;
constexpr int kStackOffsetX = 50;
constexpr int kStackOffsetY = 37;
// Tooltips flip to the other side of the mouse past these points; a cursor wider than this
// does not push the tooltip right.
constexpr int kToolTipFlipX = 320;
constexpr int kToolTipFlipY = 240;
constexpr int kToolTipWideCursor = 250;
// A gump with this name gets no tooltip: DrawPass compares the text of gumpName, not a type query.
const char* const kTutorialGumpName = "tutorial gump";
// The entry fields' backgrounds with and without the focus.
constexpr int kFocusedFieldArt = 2444;
constexpr int kUnfocusedFieldArt = 2443;

CGumpManager::Counters counters;
std::map<int, GumpFactory> factories;
GumpHooks hooks;

// The pitch stands in for the screen width in pixels. With no back buffer yet the size falls back
// to 640 by 480, so window placement still has usable numbers.
int ScreenWidth() {
    return BackBuffer::Pitch() > 0 ? BackBuffer::Pitch() : 640;
}
int ScreenHeight() {
    return BackBuffer::Rows() > 0 ? BackBuffer::Rows() : 480;
}

// A null object or an unset hook answers false. With no hooks installed, FindGumpForObject can
// therefore match only course and stack gumps.
bool OwnerIs(const std::function<bool(const CObj*)>& query, const CObj* object) {
    return object && query && query(object);
}

// Brings a found window forward and restores it when minimized.
CGump* Raise(CGump* gump) {
    gump->BringToFront(false);
    if (gump->minimized) {
        gump->Restore();
    }
    return gump;
}

// The key picks the factory while kind is handed on to it. The two differ for containers, which
// share one factory under kContainerFactory whatever their art. An unregistered key or an empty
// factory gives null, which OpenGump passes on as "no window".
CGump* MakeByFactory(int key, CObj* owner, int kind, CGump* parent, int w, int h) {
    auto found = factories.find(key);
    if (found == factories.end() || !found->second) {
        return nullptr;
    }
    return found->second(owner, kind, parent, w, h);
}

} // namespace

GumpHooks& GetGumpHooks() {
    return hooks;
}

void ResetGumpHooks() {
    hooks = GumpHooks{};
}

CGump* CGumpManager::pHead = nullptr;
CGump* CGumpManager::pTail = nullptr;
CGump* CGumpManager::pSafeNext = nullptr;
CGump* CGumpManager::pUpdateNext = nullptr;
CGump* CGumpManager::pFocus = nullptr;
CGump* CGumpManager::pModal = nullptr;
CGump* CGumpManager::mouseonGump = nullptr;
CGump* CGumpManager::helpTextGump = nullptr;
CGump* CGumpManager::pToolTip = nullptr;
CGump* CGumpManager::pHoverGump = nullptr;
uint32_t CGumpManager::hoverStart = 0;
CGump* CGumpManager::pOptionsGump = nullptr;
CGump* CGumpManager::pRadarGump = nullptr;
CGump* CGumpManager::pPointerGump = nullptr;
CGump* CGumpManager::pGMChatGump = nullptr;
CGump* CGumpManager::pWebGump = nullptr;
CGump* CGumpManager::pMessageListGump = nullptr;
CGump* CGumpManager::pPartyChatGump = nullptr;
int CGumpManager::containerX = kCascadeStart;
int CGumpManager::containerY = kCascadeStart;
int CGumpManager::noMemoryDC = 1;
std::vector<CGumpManager::RestoreEntry> CGumpManager::restoreList;

// Drops the pointers without deleting anything, so gumps of an earlier session must be gone by
// now, through shutdown. Factories and hooks are left alone and may be registered before or after
// this call.
void CGumpManager::startup() {
    KVReport::message("CGumpManager::startup(): begin.\n");
    containerX = kCascadeStart;
    containerY = kCascadeStart;
    noMemoryDC = 1;
    pHead = pTail = pSafeNext = pUpdateNext = nullptr;
    pFocus = pModal = mouseonGump = helpTextGump = pToolTip = pHoverGump = nullptr;
    pOptionsGump = pRadarGump = pPointerGump = pGMChatGump = pWebGump = pMessageListGump = pPartyChatGump =
        nullptr;
    hoverStart = 0;
    restoreList.clear();
    restoreList.reserve(kRestoreListSize);
}

void CGumpManager::shutdown() {
    KVReport::message("CGumpManager::shutdown(): begin.\n");
    // The loop reads pHead afresh each time and depends on the gump's destructor unlinking it. A
    // head that is no longer live cannot be deleted or followed, so the list is dropped there
    // instead of looping forever.
    while (pHead) {
        CGump* g = pHead;
        if (!IsLiveGump(g)) {
            pHead = pTail = nullptr;
            break;
        }
        delete g;
    }
    // The tooltip is normally deleted at the end of the draw pass that made it. The live check
    // covers one that already went with the list above.
    if (pToolTip && IsLiveGump(pToolTip)) {
        delete pToolTip;
    }
    pToolTip = nullptr;
    pFocus = nullptr;
    restoreList.clear();
}

// Links at the front of the parent's children, or of the top-level list when parent is null.
// Adding A and then B gives pHead = B and pTail = A, so B is drawn last and hit first. The tail
// changes only when the list was empty.
void CGumpManager::AddGump(CGump* gump, CGump* parent) {
    if (!gump) {
        return;
    }
    // A gump alone in its list has no neighbours, so the link pointers are not enough to show that
    // it is linked. The comparisons with pHead and with the parent's first child catch that case.
    // Linking twice would corrupt the list.
    if (gump->pPrev || gump->pNext || gump == pHead ||
        (gump->pParent && gump->pParent->pFirstChild == gump)) {
        KVReport::error("CGumpManager::AddGump: gump '%s' is already linked, not added again.\n",
                        gump->gumpName);
        return;
    }
    gump->pParent = parent;
    gump->pPrev = nullptr;
    if (parent) {
        gump->pNext = parent->pFirstChild;
        if (parent->pFirstChild) {
            parent->pFirstChild->pPrev = gump;
        }
        parent->pFirstChild = gump;
        if (!parent->pLastChild) {
            parent->pLastChild = gump;
        }
        return;
    }
    gump->pNext = pHead;
    if (pHead) {
        pHead->pPrev = gump;
    }
    pHead = gump;
    if (!pTail) {
        pTail = gump;
    }
}

void CGumpManager::RegisterGumpFactory(int kind, GumpFactory factory) {
    // Registering a kind again replaces its factory.
    factories[kind] = std::move(factory);
}

// Returns the window now in front for this request, which may be one that was already open, or
// null when none could be made. The new gump is linked here, so callers must not add it
// themselves.
CGump* CGumpManager::OpenGump(CObj* owner, int kind, CGump* parent, bool container) {
    // Reopening the radar calls this method again, so one such request counts twice and leaves
    // 5011 as the last kind.
    ++counters.openGump;
    counters.lastOpenedKind = kind;
    // 1. The owner's window already open.
    if (owner) {
        // This comes before the shop clean-up below, so asking again for the same owner's shop
        // raises the open window instead of rebuilding it.
        CGump* found = FindGumpForObject(owner, kind == kKindPaperdoll, kind == kKindShop, pHead);
        if (found) {
            return Raise(found);
        }
    }
    // 2. Single windows.
    if (kind == kKindOptions && pOptionsGump && IsLiveGump(pOptionsGump)) {
        return Raise(pOptionsGump);
    }
    if ((kind == kKindRadarSmall || kind == kKindRadarLarge) && pRadarGump && IsLiveGump(pRadarGump)) {
        // An open radar is replaced, not raised, and the replacement is the large kind whichever
        // was asked for. Opening 5010 twice thus gives the small radar first and 5011 second. With
        // the pointer cleared, the inner call passes this test and builds the window.
        delete pRadarGump;
        pRadarGump = nullptr;
        return OpenGump(nullptr, kKindRadarLarge, nullptr, false);
    }
    if (kind == kKindJournal) {
        for (CGump* g = pHead; g && IsLiveGump(g); g = g->pNext) {
            if (g->IsTextGump()) {
                return Raise(g);
            }
        }
    }
    if (kind == kKindShop) {
        // At most one top-level shop stays open. This runs before the owner check further down, so
        // a shop request without an owner still closes the open shop and then returns null.
        DeleteWhere([](CGump* g) { return g->IsShopGump(); });
    }
    // 3. The art size and the screen width.
    int artW = 0;
    int artH = 0;
    // A negative kind has no art number, and the cast would turn it into a huge one. The sizes
    // then stay 0.
    if (kind >= 0) {
        GetGumpArtSize(static_cast<uint32_t>(kind), &artW, &artH);
    }
    const int screenW = ScreenWidth();
    const int screenH = ScreenHeight();
    // 4. The window by kind.
    CGump* gump = nullptr;
    switch (kind) {
    case kKindJournal:
    case kKindStatus:
    case kKindPaperdoll:
    case kKindStack:
        gump = MakeByFactory(kind, owner, kind, parent, artW, artH);
        if (gump && kind == kKindPaperdoll) {
            // Flush with the right edge: on a 640 pixel wide screen, art 260 wide is placed at x =
            // 380.
            gump->x = screenW - artW;
            gump->y = 0;
        } else if (gump && kind == kKindStack) {
            int mx = 0;
            int my = 0;
            MouseManager::GetMousePos(mx, my);
            gump->x = mx - kStackOffsetX;
            gump->y = my - kStackOffsetY;
        }
        break;
    case kKindShop:
        if (!owner) {
            KVReport::warning("CGumpManager::OpenGump, case '48': Prevented client crash by not calling 'NEW "
                              "CShopGump(150, 5, pObj);' when pObj==NULL. Return value will also be NULL.\n");
            return nullptr;
        }
        gump = MakeByFactory(kind, owner, kind, parent, artW, artH);
        if (gump) {
            gump->x = kShopX;
            gump->y = kShopY;
        }
        break;
    case kKindOptions: {
        int w2 = 0;
        int h2 = 0;
        GetGumpArtSize(kKindOptionsSecondArt, &w2, &h2);
        // Both art pieces must have a width before the window is built. A missing one is reported
        // to the user and no options window opens.
        if (artW == 0 || w2 == 0) {
            platform::ShowMessageBox("Error", "Missing ClientCfg GUMP art!");
            return nullptr;
        }
        gump = MakeByFactory(kind, owner, kind, parent, artW, artH);
        if (gump) {
            pOptionsGump = gump;
        }
        break;
    }
    case kKindRadarSmall:
    case kKindRadarLarge:
        gump = MakeByFactory(kind, owner, kind, parent, artW, artH);
        if (gump) {
            pRadarGump = gump;
        }
        break;
    default:
        if (container) {
            gump = MakeByFactory(kContainerFactory, owner, kind, parent, artW, artH);
            if (gump) {
                if (settings.OffsetGumps) {
                    // The step comes before the use, so the first container after startup lands at
                    // 32, 32. The place is kept between calls to let the next one cascade on.
                    containerX += kCascadeStep;
                    containerY += kCascadeStep;
                    // Each axis wraps on its own. With a 640 wide screen and art 200 wide, x = 416
                    // still fits because 616 is below 624, while 432 gives 632 and goes back to
                    // 16. Art too wide for the screen simply stays at 16.
                    if (containerX + artW >= screenW - kCascadeStep) {
                        containerX = kCascadeStart;
                    }
                    if (containerY + artH >= screenH - kCascadeStep) {
                        containerY = kCascadeStart;
                    }
                    gump->x = containerX;
                    gump->y = containerY;
                } else {
                    gump->x = screenW - artW - 10;
                    gump->y = 10;
                }
            }
        } else {
            // A plain window that shows its gump art.
            gump = new CGump(screenW - artW, 0, parent, owner, 1, artW, artH);
            if (artW > 0 && artH > 0) {
                gump->gumpArt = kind;
                Bitmap16* picture = gump->CreateFrame(0, artW, artH);
                DrawGumpArt(SpanCopy, static_cast<uint32_t>(kind), 0, 0, picture->Pixels(), artW, artH);
            }
        }
        break;
    }
    if (!gump) {
        return nullptr; // the window of this kind is not part of the program yet
    }
    // 5. Linked at the front.
    if (!gump->pParent && gump != pHead && !gump->pPrev && !gump->pNext) {
        // The test above leaves out a gump that its factory has already linked, whether as a
        // child, as the head or between neighbours.
        AddGump(gump, parent);
    }
    return gump;
}

// False for a bark without an owner. GetGumpAt uses this with barkFilter to look through labels
// whose owner is neither a mobile nor a corpse.
bool BarkOwnerAcceptsHover(const CGump* bark) {
    const CObj* owner = bark ? bark->pOwner : nullptr;
    return owner && (OwnerIs(hooks.ownerIsMobile, owner) || OwnerIs(hooks.ownerIsCorpse, owner));
}

// Depth first: a gump is tested before its children, and those before the next sibling. Pass pHead
// to search everything. A bad pointer among the children ends only that inner walk, and the outer
// one goes on.
CGump* CGumpManager::FindGumpForObject(CObj* object, bool wantPaperdoll, bool wantShop, CGump* first) {
    for (CGump* g = first; g; g = g->pNext) {
        if (!CheckGump(g, "CGumpManager::FindGumpForObject", "pGump", "returning NULL.")) {
            return nullptr;
        }
        if (g->pOwner == object) {
            // These two kinds match on the owner alone, whatever the want flags say.
            if (g->IsCourseGump() || g->IsStackGump()) {
                return g;
            }
            if (OwnerIs(hooks.ownerIsContainer, object) && !wantPaperdoll && !wantShop &&
                g->IsContainerGump()) {
                return g;
            }
            if (OwnerIs(hooks.ownerIsMobile, object)) {
                // For a mobile the flags must agree with the window. With its paperdoll and
                // another window open, wantPaperdoll finds the first, and neither flag finds the
                // second.
                if ((wantPaperdoll && g->IsPaperdollGump()) || (wantShop && g->IsShopGump()) ||
                    (!wantPaperdoll && !wantShop && !g->IsPaperdollGump() && !g->IsShopGump())) {
                    return g;
                }
            }
        }
        if (g->pFirstChild) {
            if (CGump* found = FindGumpForObject(object, wantPaperdoll, wantShop, g->pFirstChild)) {
                return found;
            }
        }
    }
    return nullptr;
}

CGump* CGumpManager::GetGumpAt(int x, int y, CGump* exclude, bool barkFilter) {
    // While a modal gump is open it alone can be hit. A point outside it yields null, so the
    // windows beneath get nothing. The bark filter is not applied here.
    if (pModal) {
        if (!CheckGump(pModal, "CGumpManager::GetGumpAt", "pModal", "returning NULL.")) {
            // A dead modal is forgotten, so the next call searches the list again, though this
            // call still returns null.
            pModal = nullptr;
            return nullptr;
        }
        int mx = x;
        int my = y;
        CGump::ScreenToGumpCoords(pModal, mx, my);
        if (!pModal->HitTest(mx, my)) {
            return nullptr;
        }
        return pModal->GetGumpAt(mx, my, exclude);
    }
    for (CGump* g = pHead; g; g = g->pNext) {
        if (!CheckGump(g, "CGumpManager::GetGumpAt", "pGump", "returning NULL.")) {
            return nullptr;
        }
        if (g == exclude || !g->visible) {
            continue;
        }
        if (barkFilter && g->IsBarkGump() && !BarkOwnerAcceptsHover(g)) {
            continue;
        }
        int gx = x;
        int gy = y;
        CGump::ScreenToGumpCoords(g, gx, gy);
        if (!g->HitTest(gx, gy)) {
            continue;
        }
        // The first gump from the front whose HitTest accepts the point settles the result. If its
        // own GetGumpAt returns null, the gumps behind it are not tried.
        return g->GetGumpAt(gx, gy, exclude);
    }
    return nullptr;
}

// Called while the gumps prepare to draw; the rectangle is half open, so 10 to 60 by 20 to 50
// saves 30 rows of 50 pixels. The damage is marked before the early returns, so it is recorded
// even when nothing can be saved.
void CGumpManager::SaveUnder(const Rect& r) {
    // The gump draws here this frame: the present looks at it.
    FrameDamage::MarkClient(r);
    GumpScreen& s = CurrentGumpScreen();
    if (!s.pixels || !s.save || r.IsEmpty()) {
        return;
    }
    // Testing the first and the last pixel rejects a rectangle that leaves the buffer or wraps
    // round its end, since the copy below assumes evenly spaced rows.
    const ptrdiff_t index = s.Index(r.left, r.top);
    const ptrdiff_t last = s.Index(r.right - 1, r.bottom - 1);
    if (index < 0 || last < 0 || last < index) {
        return;
    }
    // The list grows past its first size rather than leave window pixels over the world.
    restoreList.push_back(RestoreEntry{r, index});
    const size_t count = static_cast<size_t>(r.Width());
    for (int row = 0; row < r.Height(); ++row) {
        const size_t at =
            static_cast<size_t>(index) + static_cast<size_t>(row) * static_cast<size_t>(s.pitch);
        std::memcpy(s.save + at, s.pixels + at, count * sizeof(uint16_t));
    }
}

void CGumpManager::RestoreWorld() {
    uint16_t* back = BackBuffer::Pixels();
    uint16_t* save = BackBuffer::SaveUnder();
    const size_t size = BackBuffer::Size();
    const size_t pitch = static_cast<size_t>(BackBuffer::Pitch());
    // The capacity is in bytes and the size in pixels, hence the division. A save buffer smaller
    // than the back buffer is not read at all.
    if (back && save && BackBuffer::SaveUnderCapacity() / sizeof(uint16_t) >= size) {
        for (auto e = restoreList.rbegin(); e != restoreList.rend(); ++e) {
            FrameDamage::MarkClient(e->rect);
            const size_t count = static_cast<size_t>(e->rect.Width());
            for (int row = 0; row < e->rect.Height(); ++row) {
                // The stored index already holds the ring offset of the pass that saved it. The
                // gump screen is back at offset 0 by now, so the position must not be computed
                // again from the rectangle.
                const size_t at = static_cast<size_t>(e->index) + static_cast<size_t>(row) * pitch;
                if (at + count > size) {
                    break;
                }
                std::memcpy(back + at, save + at, count * sizeof(uint16_t));
            }
        }
    }
    // Cleared even when nothing was copied, or old entries would be restored over a later frame.
    restoreList.clear();
}

void CGumpManager::PresentRect(const Rect& area) {
    // Until RecreateMemoryDC has run there is nothing to present to. Callers still go on to
    // restore the world.
    if (noMemoryDC) {
        return;
    }
    (void)area; // the whole frame is shown
    PresentFrame();
}

// Draws the gumps over the area and, with flush set, presents the frame and then takes the gumps
// off the buffer again. A split area passes flush only to its last piece, so the frame is shown
// once, when the other pieces are complete.
void CGumpManager::DrawAllGumps(const Rect& area, int flush) {
    if (area.IsEmpty()) {
        // The last piece of a split can be empty, for example when the seam lies in the bottom
        // row. The earlier pieces have still been drawn and need presenting and restoring.
        if (flush) {
            PresentRect(area);
            RestoreWorld();
        }
        return;
    }
    // 2. Split at the ring seam so every piece is straight rows of the buffer.
    const size_t size = BackBuffer::Size();
    const int pitch = BackBuffer::Pitch();
    const size_t start = EffectiveRingStart();
    if (size > 0 && pitch > 0 && start != 0) {
        // The seam is the client pixel that sits at index 0 of the ring. With pitch 640, size
        // 307200 and start 64200 it is 243000, which is column 440 of row 379.
        const size_t seam = size - start;
        const size_t first =
            static_cast<size_t>(std::max(area.top, 0)) * pitch + static_cast<size_t>(std::max(area.left, 0));
        const size_t last = static_cast<size_t>(std::max(area.bottom - 1, 0)) * pitch +
                            static_cast<size_t>(std::max(area.right - 1, 0));
        // The corners are the lowest and highest positions in the area. If both lie on the same
        // side of the seam, so does everything between them and no split is needed.
        if ((first < seam) != (last < seam)) {
            const int sx = static_cast<int>(seam % pitch);
            const int sy = static_cast<int>(seam / pitch);
            const Rect& a = area;
            if (a.left < sx && sx < a.right) {
                // In the example above the left part, columns 0 to 439, reaches down through row
                // 379, and the right part, from column 440, stops after row 378. The other two
                // pieces start where these end, so no pixel is drawn twice or left out.
                DrawAllGumps(Rect{a.left, a.top, sx, sy + 1}, 0);
                DrawAllGumps(Rect{sx, a.top, a.right, sy}, 0);
                DrawAllGumps(Rect{sx, sy, a.right, a.bottom}, 0);
                DrawAllGumps(Rect{a.left, sy + 1, sx, a.bottom}, flush);
            } else {
                // When the seam column is at or left of the area, row sy already lies past the
                // seam and goes to the lower piece. When it is right of the area, row sy still
                // belongs to the upper one.
                const int s = sx <= a.left ? sy : sy + 1;
                DrawAllGumps(Rect{a.left, a.top, a.right, s}, 0);
                DrawAllGumps(Rect{a.left, s, a.right, a.bottom}, flush);
            }
            return;
        }
        // 3. Client coordinates address the ring directly during this pass.
        const ptrdiff_t offset = first < seam ? static_cast<ptrdiff_t>(start)
                                              : static_cast<ptrdiff_t>(start) - static_cast<ptrdiff_t>(size);
        SetGumpScreenFromBackBuffer(offset);
    } else {
        SetGumpScreenFromBackBuffer(0);
    }
    // The offset set above is valid for this piece only, so it is put back to 0 straight after the
    // pass.
    DrawPass(area, flush);
    SetGumpScreenFromBackBuffer(0);
    if (flush) {
        // Presenting must come first: once RestoreWorld has run, the gumps are gone from the
        // buffer.
        PresentRect(area);
        RestoreWorld();
    }
}

void CGumpManager::DrawPass(const Rect& area, int) {
    // 4. The tooltip of the gump under the mouse.
    if (settings.UseToolTips && hooks.createToolTip && !pToolTip) {
        int mx = 0;
        int my = 0;
        MouseManager::GetMousePos(mx, my);
        int cw = 0;
        int ch = 0;
        MouseManager::GetCursorSize(cw, ch);
        CGump* under = GetGumpAt(mx, my, nullptr, false);
        if (under && std::strcmp(under->gumpName, kTutorialGumpName) != 0) {
            const int id = under->GetToolTipId(mx, my);
            const uint32_t now = platform::GetClock().TickCount();
            // Reaching a different gump only starts the timer. The text appears in a later pass,
            // once more than ToolTipPreDelay ticks have gone by on the same gump. The unsigned
            // subtraction stays right when the tick count wraps.
            if (under != pHoverGump) {
                pHoverGump = under;
                hoverStart = now;
            } else if (id != kToolTipNone &&
                       now - hoverStart > static_cast<uint32_t>(settings.ToolTipPreDelay)) {
                const CUnicodeString* text = GetToolTipText(id);
                if (text && !text->IsEmpty()) {
                    pToolTip = hooks.createToolTip(text->GetBuffer());
                }
            }
        }
        if (pToolTip) {
            // With the mouse at x = 400 a tooltip 100 wide starts at 300. At x = 200 with a cursor
            // 32 wide it starts at 232, clear of the cursor.
            pToolTip->x =
                mx > kToolTipFlipX ? mx - pToolTip->width : (cw <= kToolTipWideCursor ? mx + cw : mx);
            pToolTip->y = my > kToolTipFlipY ? my - pToolTip->height : my;
            if (pToolTip->x >= ScreenWidth() || pToolTip->y >= ScreenHeight()) {
                delete pToolTip;
                pToolTip = nullptr;
            }
        }
    }
    // 5. Save the world under every gump, back to front.
    for (CGump* g = pTail; g; g = g->pPrev) {
        if (!IsLiveGump(g)) {
            KVReport::error(
                "CGumpManager::DrawAllGumps: either pointer 'pGump' is not valid, or the data it points "
                "to is not valid. deleting gump and breaking out of pre-draw loop.\n");
            break; // a gump that is not live has no memory of ours left to delete
        }
        // All saving must finish before the first Draw. If the two loops were merged, an upper
        // gump would save the pixels of the one below it as world, and these would remain after
        // the restore.
        g->PreDraw(area);
    }
    // 6. Draw them, back to front.
    for (CGump* g = pTail; g; g = g->pPrev) {
        if (!IsLiveGump(g)) {
            KVReport::error(
                "CGumpManager::DrawAllGumps: either pointer 'pGump' is not valid, or the data it points "
                "to is not valid. deleting gump and breaking out of draw loop.\n");
            break;
        }
        g->Draw(area);
    }
    // 7. The tooltip lives for this frame only.
    if (pToolTip) {
        delete pToolTip;
        pToolTip = nullptr;
    }
}

void CGumpManager::Update() {
    ++counters.update;
    CGump* saved = pUpdateNext;
    for (CGump* g = pHead; g; g = pUpdateNext) {
        if (!CheckGump(g, "CGumpManager::Update", "pGump", "breaking out of loop.")) {
            break;
        }
        // The next gump is read before the call because g may delete itself in Update. It is kept
        // in a static, not a local, so that code outside this loop can move it when that next gump
        // goes away.
        pUpdateNext = g->pNext;
        g->Update();
    }
    // Gives an enclosing walk its own position back when Update was entered from inside another
    // one.
    pUpdateNext = saved;
}

// Tests top-level gumps only; children go with their parent. The predicate must not delete the
// gump itself. A bad pointer is logged under the name CloseAllGumps whichever caller started the
// walk.
void CGumpManager::DeleteWhere(const std::function<bool(CGump*)>& shouldDelete) {
    CGump* saved = pSafeNext;
    for (CGump* g = pHead; g; g = pSafeNext) {
        if (!CheckGump(g, "CGumpManager::CloseAllGumps", "pGump", "breaking out of loop.")) {
            break;
        }
        pSafeNext = g->pNext;
        if (shouldDelete(g)) {
            delete g;
        }
    }
    pSafeNext = saved;
}

void CGumpManager::CloseAllGumps() {
    DeleteWhere([](CGump* g) { return g->IsDisposable(); });
}

void CGumpManager::CloseAllButPartyChat() {
    DeleteWhere([](CGump* g) { return g->IsDisposable() && g != pPartyChatGump; });
}

void CGumpManager::CloseGameGumps() {
    // Goes by kind and ignores IsDisposable, so windows that survive CloseAllGumps are closed here
    // unless they are one of these four kinds.
    DeleteWhere([](CGump* g) {
        return !g->IsMapGump() && !g->IsGameAreaEdgeGump() && !g->IsInputGump() && !g->IsPointerGump();
    });
    // The closed windows' pixels go with a full redraw, even when one is already pending.
    ResetAndInvalidateAll();
}

void CGumpManager::CloseGenericGumps(uint32_t gumpId, uint32_t buttonId) {
    // A matching gump replies and deletes itself: the walk keeps the next gump safe.
    CGump* saved = pSafeNext;
    for (CGump* g = pHead; g; g = pSafeNext) {
        if (!CheckGump(g, "CGumpManager::CloseGenericGumps", "pGump", "breaking out of loop.")) {
            break;
        }
        pSafeNext = g->pNext;
        if (g->IsGenericGump()) {
            // The cast is unchecked, so a class may answer true to IsGenericGump only if it
            // derives from GenericGump.
            static_cast<GenericGump*>(g)->CloseByServer(gumpId, buttonId);
        }
    }
    pSafeNext = saved;
}

void CGumpManager::CloseMissileGumps() {
    DeleteWhere([](CGump* g) { return g->IsMissileGump(); });
}

void CGumpManager::OpenMessengerGump() {
    if (GumpHooks& h = GetGumpHooks(); h.openMessenger) {
        h.openMessenger();
    }
}

void CGumpManager::OpenMessengerWebGump() {
    if (GumpHooks& h = GetGumpHooks(); h.openMessengerWeb) {
        h.openMessengerWeb();
    }
}

void CGumpManager::ClearFocus() {
    CGump* old = pFocus;
    if (!old) {
        return;
    }
    // Cleared before the hooks run, so that drawing done from them already sees no focus.
    pFocus = nullptr;
    // While quitting, the old gump is not touched and no hook is called, since what they rely on
    // may be half torn down.
    if (quitting) {
        return;
    }
    if (IsLiveGump(old)) {
        // An entry field shows its unfocused background.
        if ((old->IsInputControlGump() || old->IsUnicodeInputControlGump()) &&
            old->gumpArt == kFocusedFieldArt) {
            old->gumpArt = kUnfocusedFieldArt;
        }
        if (hooks.drawWithoutFocus) {
            hooks.drawWithoutFocus(old);
        }
    }
    const bool inWorld = hooks.inWorld ? hooks.inWorld() : inGameFlag;
    if (inWorld && hooks.redrawInputLine) {
        hooks.redrawInputLine();
    }
}

// Null is allowed and just clears the focus. Setting the current gump again does nothing, not even
// a redraw. Otherwise the old gump loses the focus first and the input line is redrawn once the
// new one is in place.
void CGumpManager::SetFocus(CGump* gump) {
    if (pFocus == gump) {
        return;
    }
    ClearFocus();
    pFocus = gump;
    if (hooks.redrawInputLine) {
        hooks.redrawInputLine();
    }
}

CGump* CGumpManager::OpenMessageGump(const char* text, CGump* showAgain, bool blocking, bool resetOnClose,
                                     bool unicode) {
    auto* box = new CWaitingGump(-1, -1, text, showAgain, false, blocking, resetOnClose, unicode);
    // Modal boxes form a stack: opening B while A is up stores A in B and makes B the modal one. A
    // modal that is no longer live is left out of the chain.
    box->pPrevModal = pModal && IsLiveGump(pModal) ? pModal : nullptr;
    pModal = box;
    AddGump(box, nullptr);
    return box;
}

void CGumpManager::SaveDesktop() {
    ++counters.saveDesktop;
    SaveDesktopFile();
}

void CGumpManager::RecreateMemoryDC() {
    ++counters.recreateMemoryDC;
    CreateBackBuffer();
    // From here on PresentRect really shows frames.
    noMemoryDC = 0;
}

void CGumpManager::UpdateReopenQueue() {
    ++counters.updateReopenQueue;
    UpdateDesktopReopenQueue();
}

const CGumpManager::Counters& CGumpManager::GetCounters() {
    return counters;
}

void CGumpManager::ResetForTests() {
    // Setting quitting during the deletions makes ClearFocus return early, so no focus hook fires
    // from a half-cleared state. The earlier value is put back afterwards.
    const bool wasQuitting = quitting.exchange(true);
    while (pHead && IsLiveGump(pHead)) {
        delete pHead;
    }
    quitting = wasQuitting;
    counters = {};
    ResetDesktopStateForTests();
    // Hooks are not reset here; ResetGumpHooks does that separately.
    factories.clear();
    pHead = pTail = pSafeNext = pUpdateNext = nullptr;
    pFocus = pModal = mouseonGump = helpTextGump = pToolTip = pHoverGump = nullptr;
    pOptionsGump = pRadarGump = pPointerGump = pGMChatGump = pWebGump = pMessageListGump = pPartyChatGump =
        nullptr;
    containerX = kCascadeStart;
    containerY = kCascadeStart;
    noMemoryDC = 1;
    hoverStart = 0;
    restoreList.clear();
    SetToolTipLookup(nullptr);
    ClearGumpArtPictures();
}
